/*
 * Runs test code in forked children and turns each child's exit status into a pass or failure of
 * the calling test. RunInChildProcess does this in one go, while SteppedChildProcess holds its
 * child between two steps with a pair of one-byte pipes. Both children leave through EndChild and
 * both parents wait in WaitForChild, so a verdict is formed and read in one way only.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace prtpersistence {
namespace {

// Ends a child: its leaks checked under the sanitizers, its verdict in its
// exit status, none of the parent's exit handlers run.
[[noreturn]] void EndChild(const char* what) {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << what << ": memory leaked in the child";
#else
  (void)what;
#endif
  // _exit skips the stdio flush that exit would do, so failure messages still buffered would be
  // lost without this.
  std::fflush(nullptr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

void WaitForChild(const char* what, pid_t pid) {
  int status = 0;
  pid_t waited;
  // A signal handled in the parent can interrupt waitpid; EINTR therefore means wait again, not
  // failure.
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  ASSERT_EQ(pid, waited) << what;
  // The exit code is meaningful only after a normal exit, so a signalled child must return here
  // first.
  ASSERT_TRUE(WIFEXITED(status)) << what << ": the child ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status)) << what << ": failed in the child (see its output above)";
}

}  // namespace

void RunInChildProcess(const char* what, const std::function<void()>& body) {
  // Unwritten output would otherwise be written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << "fork failed for: " << what;
  if (pid == 0) {
    body();
    EndChild(what);
  }
  WaitForChild(what, pid);
}

SteppedChildProcess::SteppedChildProcess(const char* what, const std::function<void()>& prepare,
                                         const std::function<void()>& act)
    : _what(what) {
  int ready[2], go[2];
  if (pipe(ready) != 0) {
    ADD_FAILURE() << "pipe failed for: " << what;
    return;
  }
  if (pipe(go) != 0) {
    close(ready[0]);
    close(ready[1]);
    ADD_FAILURE() << "pipe failed for: " << what;
    return;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    // While the child held this write end itself, its read of go could never reach end of file.
    close(go[1]);
    prepare();
    const char byte = 'r';
    const bool told = write(ready[1], &byte, 1) == 1;
    close(ready[1]);
    char received = 0;
    ssize_t got;
    do {
      got = read(go[0], &received, 1);
    } while (got < 0 && errno == EINTR);
    close(go[0]);
    EXPECT_TRUE(told) << what;
    if (got == 1) act();  // the parent gave up otherwise
    EndChild(what);
  }
  // With the parent's copy closed, a child that dies early gives WaitUntilReady end of file
  // instead of blocking it.
  close(ready[1]);
  close(go[0]);
  if (pid < 0) {
    close(ready[0]);
    close(go[1]);
    ADD_FAILURE() << "fork failed for: " << what;
    return;
  }
  // Set only once everything has succeeded; after a failed pipe or fork the members stay -1 and
  // the other methods return at once.
  _pid = pid;
  _ready = ready[0];
  _go = go[1];
}

SteppedChildProcess::~SteppedChildProcess() {
  if (_pid > 0) Finish();
  if (_ready >= 0) close(_ready);
  if (_go >= 0) close(_go);
}

void SteppedChildProcess::WaitUntilReady() {
  if (_ready < 0) return;
  char byte = 0;
  ssize_t got;
  do {
    got = read(_ready, &byte, 1);
  } while (got < 0 && errno == EINTR);
  EXPECT_EQ(1, got) << _what << ": the child ended before it was ready";
}

void SteppedChildProcess::Go() {
  if (_go < 0) return;
  const char byte = 'g';
  EXPECT_EQ(1, write(_go, &byte, 1)) << _what;
  close(_go);
  _go = -1;
}

void SteppedChildProcess::Finish() {
  if (_pid <= 0) return;
  if (_go >= 0) {
    close(_go);  // a child never let go ends without acting
    _go = -1;
  }
  const pid_t pid = _pid;
  // Cleared before the wait, so the destructor does not wait again after an explicit Finish.
  _pid = -1;
  WaitForChild(_what, pid);
}

}  // namespace prtpersistence

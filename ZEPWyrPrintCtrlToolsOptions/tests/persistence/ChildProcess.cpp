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

void RunInChildProcess(const char* what, const std::function<void()>& body) {
  // Unwritten output would otherwise be written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << "fork failed for: " << what;
  if (pid == 0) {
    body();
#if defined(__SANITIZE_ADDRESS__)
    // _exit skips the leak check at exit, and the child did the work.
    EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << what << ": memory leaked in the child";
#endif
    std::fflush(nullptr);
    // _exit: the child must not run the parent's exit handlers.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  ASSERT_EQ(pid, waited) << what;
  ASSERT_TRUE(WIFEXITED(status)) << what << ": the child ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status)) << what << ": failed in the child (see its output above)";
}

}  // namespace prtpersistence

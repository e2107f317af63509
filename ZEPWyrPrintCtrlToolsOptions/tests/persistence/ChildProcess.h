// Running part of a test in a process of its own.
//
// The component keeps one controller per process, and the repository reads
// its files once, when that controller is first made. To see what another
// process finds on disk, a test therefore forks before its own process has
// made any controller and lets the child make its own. The parent process of
// a test never makes the controller.
#ifndef ChildProcess_h
#define ChildProcess_h

#include <functional>

namespace prtpersistence {

// Forks, runs `body` in the child and waits for it. Assertions inside `body`
// (and, under the sanitizers, leaks) are reported by the child's own output;
// the child's exit status carries the verdict back, and a child that failed,
// crashed or was killed fails the calling test here with `what` in the
// message.
void RunInChildProcess(const char* what, const std::function<void()>& body);

}  // namespace prtpersistence

#endif

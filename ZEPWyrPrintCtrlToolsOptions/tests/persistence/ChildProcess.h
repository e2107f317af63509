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

// A child process run in two steps that the parent orders against other
// children: it runs `prepare` at once, tells the parent it is ready, and
// runs `act` when the parent lets it go. Two children that both prepared
// before either acts work from copies loaded before the other's change.
class SteppedChildProcess {
 public:
  SteppedChildProcess(const char* what, const std::function<void()>& prepare,
                      const std::function<void()>& act);
  ~SteppedChildProcess();
  SteppedChildProcess(const SteppedChildProcess&) = delete;
  SteppedChildProcess& operator=(const SteppedChildProcess&) = delete;

  // Blocks until the child has prepared.
  void WaitUntilReady();
  // Lets the child act.
  void Go();
  // Waits for the child to end; a child that failed fails the calling test.
  void Finish();

 private:
  const char* _what;
  int _pid = -1;
  int _ready = -1;  // read end: one byte once prepared
  int _go = -1;     // write end: one byte lets the child act
};

}  // namespace prtpersistence

#endif

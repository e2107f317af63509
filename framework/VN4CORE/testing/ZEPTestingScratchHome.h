// Test seam: the home a test program runs in.
//
// For tests only. The test main makes one for its whole run, before any
// test: HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME name directories inside a
// fresh temporary directory, so that a test which sets none of them (the
// last good copies of administration levels go to $XDG_CACHE_HOME/zep, the
// tool's settings to $XDG_CONFIG_HOME/zep) never reads or writes the user's
// own. Tests that need other values set them over these.
#ifndef ZEPTestingScratchHome_h
#define ZEPTestingScratchHome_h

#include <sys/types.h>

#include <memory>

#include "ZEPTestingTemporaryDirectory.h"

namespace zeptesting {

class ScratchHome {
 public:
  // Makes the directories and sets the variables; throws std::system_error
  // when the directory cannot be made.
  ScratchHome();
  // The variables keep naming the directory, which goes with everything in
  // it (only in the process that made it: a test's child leaves it alone).
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

 private:
  std::unique_ptr<TemporaryDirectory> _directory;
  pid_t _maker;
};

}  // namespace zeptesting

#endif

// ZEPSettingRepositorySlots: the registry's slots, as the testing library
// reaches them to install a repository of its own for a name.
//
// Nothing here is exported. When libVN4CORE is loaded, the registry hands its
// slots to ZEPTestingReceiveRepositorySlots, a function that only test
// programs define (the testing library does, and exports it from the
// program); the library refers to it weakly, so in every other program it is
// null and the registry hands nothing to anyone.
#ifndef ZEPSettingRepositorySlots_h
#define ZEPSettingRepositorySlots_h

#include <memory>

#include "ZEPSettingRepository.h"

class ZEPSettingRepositorySlots {
 public:
  // Puts `repository` in the slot of `name` (null empties it, so that the
  // next acquisition makes a real repository) and answers what the slot held
  // (null when nothing was made for the name). Safe from any thread.
  virtual std::shared_ptr<ZEPSettingRepository> Replace(
      const char* name, std::shared_ptr<ZEPSettingRepository> repository) = 0;

 protected:
  ~ZEPSettingRepositorySlots() = default;
};

// Called once, while libVN4CORE is loaded; the slots live until the process
// ends.
extern "C" __attribute__((weak)) void ZEPTestingReceiveRepositorySlots(
    ZEPSettingRepositorySlots* slots);

#endif

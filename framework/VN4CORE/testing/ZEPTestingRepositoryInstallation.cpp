// zeptesting::InstallRepository, through the slots the registry hands to a
// test program when libVN4CORE is loaded (ZEPSettingRepositorySlots.h): the
// library itself exports no way to replace a repository.
#include <cstdio>
#include <cstdlib>

#include "ZEPTestingScriptedRepository.h"
#include "settings/ZEPSettingRepositorySlots.h"

namespace {

// Set while libVN4CORE is loaded, before any of the program's own
// initialisers run: constant-initialised, so none of them resets it.
constinit ZEPSettingRepositorySlots* gSlots = nullptr;

}  // namespace

// Visible, so that the program can export it to the library.
extern "C" __attribute__((visibility("default"))) void ZEPTestingReceiveRepositorySlots(
    ZEPSettingRepositorySlots* slots) {
  gSlots = slots;
}

std::shared_ptr<ZEPSettingRepository> zeptesting::InstallRepository(
    const char* name, std::shared_ptr<ZEPSettingRepository> repository) {
  if (gSlots == nullptr) {
    // The program does not export the receiver, so the library never found
    // it: a test built so could only pass by accident.
    std::fprintf(stderr,
                 "zeptesting::InstallRepository: libVN4CORE handed no repository slots to this "
                 "program; link it with VN4CORETesting, which exports "
                 "ZEPTestingReceiveRepositorySlots\n");
    std::abort();
  }
  return gSlots->Replace(name, std::move(repository));
}

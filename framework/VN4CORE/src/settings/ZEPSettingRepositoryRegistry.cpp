// The process-wide registry of repositories by name.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingRepository.h"
#include "settings/ZEPLayeredSettingRepositoryImpl.h"
#include "settings/ZEPSettingRepositorySlots.h"

namespace {

// The mutex guards the map. Each slot shares ownership of its repository, which therefore stays
// loaded after its last user lets go, until the slot is replaced.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ZEPSettingRepository>> repositories;
};

// Never destroyed: controllers with static storage may still release their
// repository while the process exits.
Registry& TheRegistry() {
  // Made on first use, so callers that run while other static objects are still being constructed
  // find it ready; the language lets only one thread run the initializer.
  static Registry* registry = new Registry;
  return *registry;
}

// A null name maps to a fixed key, because building a std::string from a null pointer is
// undefined.
std::string KeyOf(const char* name) { return name != nullptr ? name : ""; }

}  // namespace

// The lookup inserts a null slot for a new name, which the test below then fills; later calls
// share that repository. If the making answers null, the slot stays null and the next call tries
// again. The mutex is not recursive, so the making must not come back into the registry, and
// requests for other names wait until it ends.
std::shared_ptr<ZEPSettingRepository> ZEPAcquireSettingRepository(const char* repositoryName) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  std::shared_ptr<ZEPSettingRepository>& slot = registry.repositories[KeyOf(repositoryName)];
  if (!slot) {
    // Loaded under the registry's lock, so that two threads asking at once
    // for a new name get one working set.
    slot = ZEPMakeLayeredSettingRepository(repositoryName, nullptr);
  }
  return slot;
}

// Asking for the result makes and loads the repository if the name has none yet.
HRESULT ZEPSettingRepositoryLoadResult(const char* repositoryName) {
  std::shared_ptr<ZEPSettingRepository> repository = ZEPAcquireSettingRepository(repositoryName);
  return repository ? ZEPSettingRepositoryLoadResultOf(*repository) : S_OK;
}

std::string ZEPSettingRepositoryLoadFailureFile(const char* repositoryName) {
  std::shared_ptr<ZEPSettingRepository> repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = dynamic_cast<const ZEPLayeredSettingRepositoryImpl*>(repository.get());
  return layered != nullptr ? layered->GetLoadFailureFile() : std::string();
}

namespace {

// Null when the slot holds another kind of repository, as one installed through Replace may be;
// each caller then answers its own fallback. The pointer owns nothing, so callers keep the
// shared_ptr in a local variable until their call is done.
ZEPLayeredSettingRepositoryImpl* LayeredOf(
    const std::shared_ptr<ZEPSettingRepository>& repository) {
  return dynamic_cast<ZEPLayeredSettingRepositoryImpl*>(repository.get());
}

}  // namespace

std::vector<ZEPSettingLayerStatus> ZEPSettingRepositoryLayers(const char* repositoryName) {
  // The temporary shared_ptr lives to the end of this statement, so replacing the slot meanwhile
  // does not destroy the repository during the call.
  return ZEPSettingRepositoryLayersOf(*ZEPAcquireSettingRepository(repositoryName));
}

std::vector<ZEPSettingLayerStatus> ZEPSettingRepositoryLayersOf(
    const ZEPSettingRepository& repository) {
  auto* layered = dynamic_cast<const ZEPLayeredSettingRepositoryImpl*>(&repository);
  return layered != nullptr ? layered->GetLayers() : std::vector<ZEPSettingLayerStatus>();
}

HRESULT ZEPSettingRepositoryHistory(const char* repositoryName, int level, std::size_t limit,
                                    std::vector<ZEPSettingFileRecord>* records) {
  if (records == nullptr) return E_POINTER;
  // Cleared before the lookup, so a refusal leaves an empty list and not the records of an earlier
  // call.
  records->clear();
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->GetHistory(level, limit, records) : E_INVALIDARG;
}

HRESULT ZEPSettingRepositoryWalkHistory(const char* repositoryName, int level, std::size_t limit,
                                        const ZEPSettingHistoryVisitor& visit) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  // The && binds tighter than the ?:, so an empty visitor is refused with E_INVALIDARG just as a
  // repository of another kind is.
  return layered != nullptr && visit ? layered->WalkHistory(level, limit, visit) : E_INVALIDARG;
}

HRESULT ZEPSettingRepositoryRestoreVersion(const char* repositoryName, std::int64_t version,
                                           std::int64_t* oldest, std::string* refusedKey) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  // On E_INVALIDARG from here, neither oldest nor refusedKey has been written.
  return layered != nullptr ? layered->RestoreVersion(version, oldest, refusedKey) : E_INVALIDARG;
}

HRESULT ZEPSettingRepositorySetLockReason(const char* repositoryName, const char* reason) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->SetLockReason(reason) : E_INVALIDARG;
}

std::vector<ZEPSettingLayerContent> ZEPSettingRepositoryLayerContents(const char* repositoryName) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->GetLayerContents() : std::vector<ZEPSettingLayerContent>();
}

ZEPSettingLayerContent ZEPSettingRepositoryEffectiveContent(const char* repositoryName) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->GetEffectiveContent() : ZEPSettingLayerContent();
}

HRESULT ZEPSettingRepositoryPublishedContent(const char* repositoryName,
                                             ZEPSettingLayerContent* content,
                                             std::vector<ZEPSettingLayerStatus>* levels) {
  // Both outputs are required. Unlike the history's records they are not cleared here, so they
  // keep their old content when the repository is of another kind.
  if (content == nullptr || levels == nullptr) return E_POINTER;
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->GetPublishedContent(content, levels) : E_INVALIDARG;
}

ZEPSettingSaveProblem ZEPSettingRepositoryLastSaveProblem(const char* repositoryName) {
  auto repository = ZEPAcquireSettingRepository(repositoryName);
  auto* layered = LayeredOf(repository);
  return layered != nullptr ? layered->GetLastSaveProblem() : ZEPSettingSaveProblem();
}

HRESULT ZEPSettingRepositoryLoadResultOf(const ZEPSettingRepository& repository) {
  auto* layered = dynamic_cast<const ZEPLayeredSettingRepositoryImpl*>(&repository);
  return layered != nullptr ? layered->GetLoadResult() : S_OK;
}

namespace {

class RegistrySlots final : public ZEPSettingRepositorySlots {
 public:
  std::shared_ptr<ZEPSettingRepository> Replace(
      const char* name, std::shared_ptr<ZEPSettingRepository> repository) override {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    const std::string key = KeyOf(name);
    std::shared_ptr<ZEPSettingRepository> replaced;
    auto it = registry.repositories.find(key);
    if (it != registry.repositories.end()) {
      // Moved out before the erase and handed to the caller, so the old repository's destructor
      // does not run under the registry's lock. Whoever acquired it earlier goes on using it.
      replaced = std::move(it->second);
      registry.repositories.erase(it);
    }
    if (repository) {
      // The erase above matters here: emplace does nothing when the key is already present.
      registry.repositories.emplace(key, std::move(repository));
    }
    return replaced;
  }
};

RegistrySlots gSlots;

// Only a test program defines the receiver (see ZEPSettingRepositorySlots.h).
const bool gSlotsHandedOver = [] {
  // A weak function that nobody defines has a null address, so it must be tested before the call.
  // gSlots is defined above and so is ready by now, and the registry is made on demand, so the
  // receiver may call Replace at once.
  if (ZEPTestingReceiveRepositorySlots == nullptr) return false;
  ZEPTestingReceiveRepositorySlots(&gSlots);
  return true;
}();

}  // namespace

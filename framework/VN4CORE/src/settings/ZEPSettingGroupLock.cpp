#include "ZEPSettingGroupLock.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// The locks by repository name; neither the map nor a lock is ever
// destroyed (see the header).
std::recursive_mutex& LockOf(const char* repositoryName) {
  static std::mutex* guard = new std::mutex;
  static auto* locks = new std::map<std::string, std::recursive_mutex>;
  const std::lock_guard<std::mutex> held(*guard);
  return (*locks)[repositoryName != nullptr ? repositoryName : ""];
}

}  // namespace

ZEPSettingGroupLock::ZEPSettingGroupLock(const char* repositoryName) {
  std::recursive_mutex& mutex = LockOf(repositoryName);
  mutex.lock();
  _mutex = &mutex;
}

ZEPSettingGroupLock::~ZEPSettingGroupLock() {
  static_cast<std::recursive_mutex*>(_mutex)->unlock();
}

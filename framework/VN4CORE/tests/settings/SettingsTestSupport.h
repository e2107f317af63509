// Helpers shared by the settings tests: a controller that opens up the
// protected repository operations, typed read/write helpers and settings
// files. The temporary directory and the environment variables of a test
// come from the testing library (ZEPTestingTemporaryDirectory.h,
// ZEPTestingEnvironment.h).
#ifndef SettingsTestSupport_h
#define SettingsTestSupport_h

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZEPSettingLayerContent.h"
#include "ZEPSettingRepository.h"
#include "ZEPSysSettingController.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPUnicodeString.h"

namespace settingstest {

class TestController : public ZEPSysSettingController {
 public:
  explicit TestController(const char* repositoryName) : ZEPSysSettingController(repositoryName) {}

  using ZEPSysSettingController::GetInfo;
  using ZEPSysSettingController::Lock;
  using ZEPSysSettingController::ReadAttr;
  using ZEPSysSettingController::RestoreSavepoint;
  using ZEPSysSettingController::SetSavepoint;
  using ZEPSysSettingController::Unlock;
  using ZEPSysSettingController::WriteAttr;

  void SetParamMapList(ZEPSysParamMap* list) { _ParamMapList = list; }
};

// Writes through the integer / string-array forms; the result of WriteAttr.
long WriteIntegers(TestController& controller, const char* key, std::vector<int> values);
long WriteStrings(TestController& controller, const char* key,
                  const std::vector<std::string>& values);
// Reads up to `count` values; nullopt when the read filled fewer than `count`.
std::optional<std::vector<int>> ReadIntegers(TestController& controller, const char* key,
                                             long count);
std::optional<std::vector<std::string>> ReadStrings(TestController& controller, const char* key,
                                                    long count);
// The single-string form; nullopt when the read did not return 1.
std::optional<std::string> ReadString(TestController& controller, const char* key);

// The same on a repository directly (the caller is null).
long WriteIntegers(ZEPSettingRepository& repository, const char* key, std::vector<int> values);
long WriteStrings(ZEPSettingRepository& repository, const char* key,
                  const std::vector<std::string>& values);
std::optional<std::vector<int>> ReadIntegers(ZEPSettingRepository& repository, const char* key,
                                             long count);
std::optional<std::vector<std::string>> ReadStrings(ZEPSettingRepository& repository,
                                                    const char* key, long count);

// Settings-file helpers. ReadFileBytes answers "<missing>" or "<not a file>"
// for a path that holds no regular file.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
unsigned FileMode(const std::string& path);  // permission bits, or ~0u when missing

// An entry for storage-level fixtures.
ZEPSettingEntry IntegerEntry(std::vector<int> values, bool locked = false);
ZEPSettingEntry StringEntry(std::vector<std::string> values, bool locked = false);
ZEPSettingEntry LockOnlyEntry();

// Writes a whole file with the storage over the SQLite backend, as an
// administrator would.
void WriteRepositoryFile(const std::string& directory, const std::string& name,
                         const ZEPSettingLayerContent& content);

}  // namespace settingstest

#endif

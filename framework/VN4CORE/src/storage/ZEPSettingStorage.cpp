#include "ZEPSettingStorage.h"

#include "storage/ZEPLevelPublishRecord.h"
#include "storage/ZEPSettingFileSystem.h"

ZEPSettingStorage::~ZEPSettingStorage() {}

void ZEPSettingStorage::SetKeysInUse(std::shared_ptr<const std::set<std::string>>) {}

std::string ZEPSettingStorage::FailedFile(const std::string& directory, const std::string& name,
                                          HRESULT) {
  return directory + "/" + name;
}

HRESULT ZEPSettingStorage::Stamp(const std::string&, const std::string&,
                                 ZEPSettingFileStamp* stamp) {
  if (stamp != nullptr) *stamp = ZEPSettingFileStamp();
  return S_FALSE;
}

std::string ZEPSQLiteSettingFilePath(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') {
    path.push_back('/');
  }
  // The suffix keeps the file apart from a directory of the same name (the
  // "Printers" directory that holds the driver configuration, for one).
  return path + name + ".zepsettings";
}

std::string ZEPSQLiteSettingLockFilePath(const std::string& directory, const std::string& name) {
  return ZEPSQLiteSettingFilePath(directory, name) + ".lock";
}

std::string ZEPSQLiteSettingPublishRecordPath(const std::string& directory,
                                              const std::string& name) {
  return ZEPLevelPublishRecordPath(ZEPSQLiteSettingFilePath(directory, name));
}

std::string ZEPSQLiteSettingFileObstacle(const std::string& directory, const std::string& name) {
  return ZEPFindSettingFileObstacle(ZEPSQLiteSettingFilePath(directory, name));
}

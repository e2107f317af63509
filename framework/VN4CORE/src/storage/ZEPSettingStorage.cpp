#include "ZEPSettingStorage.h"

#include "storage/ZEPLevelPublishRecord.h"
#include "storage/ZEPLevelVersionMark.h"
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

HRESULT ZEPSettingStorage::HistoryAndContent(const std::string&, const std::string&, bool,
                                             std::size_t,
                                             std::vector<ZEPSettingFileRecord>* records,
                                             ZEPSettingLayerContent* content) {
  if (records != nullptr) records->clear();
  if (content != nullptr) content->clear();
  return E_NOTIMPL;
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

std::string ZEPSQLiteSettingVersionMarkPath(const std::string& directory, const std::string& name) {
  return ZEPLevelVersionMarkPath(ZEPSQLiteSettingFilePath(directory, name));
}

std::string ZEPSQLiteSettingFileObstacle(const std::string& directory, const std::string& name) {
  return ZEPFindSettingFileObstacle(ZEPSQLiteSettingFilePath(directory, name));
}

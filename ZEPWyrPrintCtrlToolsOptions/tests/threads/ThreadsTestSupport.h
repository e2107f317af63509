// What the threaded tests share: a repository that counts the calls it
// forwards to the real one, a start line for threads, the printer settings
// file written and read with the real storage, and a record of what went
// wrong, safe to add to from any thread.
#ifndef ThreadsTestSupport_h
#define ThreadsTestSupport_h

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PrtGenerationValues.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPSettingRepository.h"

namespace prtthreads {

// Every operation forwarded to `inner` (the real layered repository over the
// SQLite files); counts each operation by key.
class CountingRepository : public ZEPSettingRepository {
 public:
  enum Operation { kRead, kWrite, kLock, kInfo, kCommit, kRollback, kReset, kSave, kSavepoint };

  explicit CountingRepository(std::shared_ptr<ZEPSettingRepository> inner)
      : _inner(std::move(inner)) {}

  // Calls of `operation` on `key` ("" for the operations without a key).
  long Count(Operation operation, const std::string& key = "") const;
  // Calls of `operation` on any key.
  long Total(Operation operation) const;

  long ReadIntegers(const ZEPSysSettingController* caller, const char* key, int* values,
                    long count) override;
  long ReadStrings(const ZEPSysSettingController* caller, const char* key,
                   ZEPUnicodeString** values, long count) override;
  long ReadString(const ZEPSysSettingController* caller, const char* key,
                  ZEPUnicodeString* value) override;
  long WriteIntegers(const ZEPSysSettingController* caller, const char* key, const int* values,
                     long count) override;
  long WriteStrings(const ZEPSysSettingController* caller, const char* key,
                    ZEPUnicodeString* const* values, long count) override;
  long WriteString(const ZEPSysSettingController* caller, const char* key,
                   const ZEPUnicodeString* value) override;
  long Lock(const ZEPSysSettingController* caller, const char* key) override;
  long Unlock(const ZEPSysSettingController* caller, const char* key) override;
  long GetInfo(const ZEPSysSettingController* caller, const char* key, ZEPSettingInfo* info,
               int flags) override;
  HRESULT Commit(const ZEPSysSettingController* caller, int save) override;
  HRESULT Rollback(const ZEPSysSettingController* caller) override;
  HRESULT ResetToAdminValues(const ZEPSysSettingController* caller, char** names,
                             int count) override;
  HRESULT SaveRepository(const ZEPSysSettingController* caller,
                         const char* repositoryName) override;
  // Setting and restoring a savepoint both count as kSavepoint.
  HRESULT SetSavepoint(const ZEPSysSettingController* caller, char** keys, int count,
                       ZEPSettingSavepoint* savepoint) override;
  HRESULT RestoreSavepoint(const ZEPSysSettingController* caller,
                           ZEPSettingSavepoint* savepoint) override;
  unsigned long long ChangeCount(const ZEPSysSettingController* caller) const override;

 private:
  void Note(Operation operation, const char* key);

  const std::shared_ptr<ZEPSettingRepository> _inner;
  mutable std::mutex _mutex;
  std::map<std::pair<Operation, std::string>, long> _counts;
};

// A counting repository over a real one loaded now from the environment,
// installed for "Printers" before any controller is made.
std::shared_ptr<CountingRepository> InstallCountingRepository();

// The printer settings of write `tag` saved into the user's file named by the
// environment, with a repository of its own (outside the registry), as
// another process would have left them: the result of the save.
long SaveSettingsFile(const prtgen::Tag& tag, const prtgen::Shape& shape);

// What the user's file in `directory` holds, read with the real storage.
// S_OK, S_FALSE when there is no file, or the storage's failure.
long ReadSettingsFile(const std::string& directory, ZEPSettingLayerContent* content);

// What went wrong, from any thread: a count, a count per kind (what comes
// before the first ':' of each text), and the first examples.
class Findings {
 public:
  void Add(std::string what);
  long Count() const { return _count.load(); }
  // The counts per kind, then the examples, one per line.
  std::string Examples() const;

 private:
  std::atomic<long> _count{0};
  mutable std::mutex _mutex;
  std::map<std::string, long> _kinds;
  std::vector<std::string> _examples;
};

}  // namespace prtthreads

#endif

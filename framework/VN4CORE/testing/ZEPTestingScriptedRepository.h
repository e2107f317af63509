// Test seam: a scripted settings repository.
//
// For tests only; production code never includes this header. A
// ScriptedRepository is the stand-in's own layered repository
// (ZEPMakeLayeredSettingRepository) over a MemorySettingBackend, so every
// operation that is not scripted follows the real repository's rules: the
// working set, the rollback point, the counting rules, locks, GetInfo,
// resets and saves. Its layers do not come from the process's environment:
// it is always in user mode, without administration levels, and its own file
// lives in memory, so Commit(1) and SaveRepository succeed there. On top of
// that it records every call it receives, in order, and answers chosen
// results for a key and an operation.
//
// Install it for a repository name before the first controller over that
// name is constructed:
//
//   auto repository = std::make_shared<zeptesting::ScriptedRepository>();
//   zeptesting::InstallRepository("Printers", repository);
//   repository->StoreIntegers("Version", {1});
//   repository->Script(zeptesting::RepositoryOperation::WriteStrings, "List", 0);
//
// Make it while no other thread reads the environment: the real repository
// reads its layers from there, and the scripted one sets them for that
// moment. Every operation is safe to call from several threads.
#ifndef ZEPTestingScriptedRepository_h
#define ZEPTestingScriptedRepository_h

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZEPSettingRepository.h"
#include "ZEPSysParamMap.h"

namespace zeptesting {

enum class RepositoryOperation {
  ReadIntegers,
  ReadStrings,
  ReadString,
  WriteIntegers,
  WriteStrings,
  WriteString,
  Lock,
  Unlock,
  GetInfo,
  Commit,
  Rollback,
  ResetToAdminValues,
  SaveRepository,
  SetSavepoint,
  RestoreSavepoint
};

const char* OperationName(RepositoryOperation operation);

struct RepositoryCall {
  RepositoryOperation operation;
  std::string key;            // the key, the repository name for SaveRepository, else ""
  long count = 0;             // values asked for or given; Commit's and GetInfo's int argument;
                              // SetSavepoint's number of keys
  std::vector<int> integers;  // integers written
  std::vector<std::optional<std::string>> strings;  // strings written (nullopt: null entry)
  bool recordGiven = false;                         // GetInfo: the record was not null
  std::vector<std::string> names;                // ResetToAdminValues' names, SetSavepoint's keys
  long result = 0;                               // what the repository answered
  const ZEPSysParamMap* paramMapList = nullptr;  // the caller's maps at the call
};

// What a script does instead of the real operation: the operation does not
// run (no write stores, no Lock locks, no Commit commits), except that a
// read with `fill` fills values for real.
struct ScriptedAnswer {
  long result = 0;           // the value answered; for the operations that answer result
                             // codes (all but reads and writes) taken as a 32-bit code,
                             // so 0x80004005 answers E_FAIL, negative
  std::optional<long> fill;  // reads: fill this many values for real (at most those asked
                             // for and stored), then answer `result`
  std::optional<ZEPSettingOrigin> origin;  // GetInfo: fill the record with this origin...
  int locked = 0;                          // ...and this lock flag
};

class ScriptedRepository : public ZEPSettingRepository {
 public:
  // `name` is the real repository's own: SaveRepository(name) saves its own
  // file, any other name another file in memory.
  explicit ScriptedRepository(const std::string& name = "Scripted");
  ~ScriptedRepository() override;

  // Seeds the working set as writes and resets without a caller do, but
  // without recording a call or consulting a script: a seed the real
  // repository refuses (a key or text beyond its bounds) stores nothing.
  void StoreIntegers(const std::string& key, std::vector<int> values);
  void StoreStrings(const std::string& key, std::vector<std::string> values);
  // Drops the key's value; a lock on it stays.
  void Erase(const std::string& key);
  // What the working set holds under a key, if values of that type.
  std::optional<std::vector<int>> Integers(const std::string& key) const;
  std::optional<std::vector<std::string>> Strings(const std::string& key) const;
  // Whether the working set locks the key: a Lock that ran, not undone by
  // an Unlock or a Rollback since.
  bool IsLocked(const std::string& key) const;

  // From now on, `operation` on `key` answers `answer` instead of running
  // (reads with `fill` run partly, see ScriptedAnswer). An empty key scripts
  // the operation for every key. The latest script for a pair wins.
  void Script(RepositoryOperation operation, const std::string& key, ScriptedAnswer answer);
  void Script(RepositoryOperation operation, const std::string& key, long result);
  void ClearScripts();

  std::vector<RepositoryCall> Calls() const;
  // The calls of one operation, in order.
  std::vector<RepositoryCall> Calls(RepositoryOperation operation) const;
  void ClearCalls();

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
  // A script for SetSavepoint is found by its first key; one for
  // RestoreSavepoint by none ("").
  HRESULT SetSavepoint(const ZEPSysSettingController* caller, char** keys, int count,
                       ZEPSettingSavepoint* savepoint) override;
  HRESULT RestoreSavepoint(const ZEPSysSettingController* caller,
                           ZEPSettingSavepoint* savepoint) override;
  // The real repository's, grown by every Script and ClearScripts too: a
  // script changes what reads answer.
  unsigned long long ChangeCount(const ZEPSysSettingController* caller) const override;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

// Makes `repository` the one answered for `name` to every controller
// constructed afterwards (null: the next one gets a real repository again);
// returns the one it replaces (or null). libVN4CORE exports nothing for it:
// it reaches the registry through the slots the library hands, when it is
// loaded, to the program that links VN4CORETesting.
std::shared_ptr<ZEPSettingRepository> InstallRepository(
    const char* name, std::shared_ptr<ZEPSettingRepository> repository);

}  // namespace zeptesting

#endif

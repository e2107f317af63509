// What the fault sweeps share: the contents a save turns the old file into,
// what a file holds read back by a fresh storage, what a repository shows,
// and the figures each sweep reports.
#ifndef FaultSweepSupport_h
#define FaultSweepSupport_h

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPSettingRepository.h"

namespace faultsweep {

inline constexpr const char* kName = "Printers";

ZEPSettingEntry Integers(std::vector<int> values, bool locked = false);
ZEPSettingEntry Strings(std::vector<std::string> values, bool locked = false);
ZEPSettingEntry LockOnly();

// The file before and after the save under test. Between the two, lists
// grow and shrink (so that a mix of the two shows in a count), keys come and
// go, locks are taken and given back, and fillers spread the change over
// several pages of the file. Keys are prefixed, so that two layers of one
// repository hold different keys.
ZEPSettingLayerContent OldContent(const std::string& prefix = "");
ZEPSettingLayerContent NewContent(const std::string& prefix = "");

// The changes, whole entries, that make `after` of `before`.
std::vector<ZEPSettingChange> ChangesBetween(const ZEPSettingLayerContent& before,
                                             const ZEPSettingLayerContent& after);

// Writes through `repository` what makes its own layer `after` when it holds
// `before`: values written or dropped, locks taken or given back. Empty when
// every call was accepted, else what was refused.
std::string ChangeRepository(ZEPSettingRepository& repository, const ZEPSettingLayerContent& before,
                             const ZEPSettingLayerContent& after);

// The value a repository shows for `key`, and whether it reports the key
// locked by any layer.
std::optional<ZEPSettingValue> VisibleValue(ZEPSettingRepository& repository,
                                            const std::string& key);
bool ReportsLocked(ZEPSettingRepository& repository, const std::string& key);

// Empty when `repository` shows every key of `expected` as it holds it
// (value and lock), and no value for `absentKeys`; else what differs.
std::string ShowsContent(ZEPSettingRepository& repository, const ZEPSettingLayerContent& expected,
                         const std::vector<std::string>& absentKeys);

// What a file holds, read back by a fresh storage: the read's code (S_FALSE
// when there is no file), the content and the version of its last record.
struct FileState {
  HRESULT read = S_OK;
  ZEPSettingLayerContent content;
  std::int64_t version = 0;
};
FileState ReadUserFile(const std::string& directory);
FileState ReadLevelFile(const std::string& directory);

// Whether `code` tells a file that could not be read or written: what a
// failed call must come to (a full disk among them), never a damaged file,
// a foreign one or a link.
bool IsIoFailure(HRESULT code);

// "0x800A0003 ZEP_E_REPOSITORY_WRITE".
std::string CodeText(HRESULT code);
// "12 keys: A=[1,2], B={a,b} locked, ...", for a message.
std::string ContentText(const ZEPSettingLayerContent& content);
// "0x00000000 S_OK, version 2, 12 keys: ...".
std::string StateText(HRESULT code, std::int64_t version, const ZEPSettingLayerContent& content);

bool Exists(const std::string& path);
unsigned Mode(const std::string& path);  // permission bits, ~0u when missing
// The names in `directory`, sorted; empty when it does not exist.
std::vector<std::string> Entries(const std::string& directory);

// The figures of one sweep: how many fault points its operation has, what
// the runs that failed one came to, by the function failed. With
// ZEP_FAULT_SWEEP_RUNS set, each run's outcome is printed as it comes.
struct SweepFigures {
  std::size_t points = 0;
  std::map<std::string, std::size_t> outcomes;   // outcome -> runs
  std::map<std::string, std::size_t> functions;  // function failed -> runs
  std::vector<std::string> problems;

  // What a run came to, once per run; Note adds what else it did.
  void Count(const std::string& outcome, const std::string& injectedCall);
  void Note(const std::string& outcome);
  // One problem of run `run` (failing `injectedCall`).
  void Problem(std::size_t run, const std::string& injectedCall, const std::string& what);
  // Prints the figures as lines and records them as test properties.
  void Report(const std::string& sweep) const;
};

}  // namespace faultsweep

#endif

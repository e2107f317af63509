// Every change of the layered repository is all or nothing when memory runs
// out: swept the way SQLite sweeps its faults (every allocation from the Nth
// on fails, for N = 0, 1, ... until a run meets none), a change that throws
// or answers a failure leaves what reads and GetInfo answer, and what a save
// afterwards writes, as before it; one that answers success, as after it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingSavepoint.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"
#include "ZEPTestingAllocationFailure.h"
#include "ZEPTestingMemorySettingBackend.h"

using settingstest::IntegerEntry;
using settingstest::StringEntry;
using settingstest::TestController;

namespace {

constexpr char kUser[] = "/memory/user";
constexpr char kName[] = "Exhausted";
// The order here is the index into values and locked of Observed. "Fresh", which some changes
// write, is not listed, so it shows only in the saved content.
const char* const kKeys[] = {"Count", "Names", "Printers", "Loose"};

// What reads and GetInfo answer for every key, and what the own file holds
// after a save.
struct Observed {
  // An entry is nullopt when neither read answered more than zero, so a missing key and an empty
  // value look alike here; the saved content is compared as well.
  std::vector<std::optional<ZEPSettingValue>> values;
  std::vector<int> locked;
  ZEPSettingLayerContent saved;
  bool operator==(const Observed&) const = default;
};

// Found by GoogleTest when a comparison fails. The saved content is compared but not printed, so
// two observations that print alike differ there.
void PrintTo(const Observed& observed, std::ostream* os) {
  for (std::size_t i = 0; i < observed.values.size(); ++i) {
    *os << kKeys[i] << (observed.locked[i] ? " (locked)" : "") << ": ";
    const auto& value = observed.values[i];
    if (!value) {
      *os << "none";
    } else {
      for (int n : value->integers) *os << n << ' ';
      for (const std::string& s : value->strings) *os << '"' << s << "\" ";
    }
    *os << "; ";
  }
}

// A repository over a memory backend of its own, its own file seeded, and a
// caller whose parameter map names the setting Count, Names, Printers.
struct Subject {
  Subject() {
    // Seeded before the repository is made, so that its working set starts from these values.
    memory->PutFile(kUser, kName,
                    ZEPSettingLayerContent{{"Count", IntegerEntry({2})},
                                           {"Names", StringEntry({"a", "b"})},
                                           {"Printers", StringEntry({"p", "q"})},
                                           {"Loose", StringEntry({"l"}, true)}});
    // Lives to the end of the constructor, so the repository has to be made inside it to take its
    // layers from these paths.
    const zeptesting::ScopedEnvironment layers({{"ZEPUserSettingPath", std::string(kUser)},
                                                {"ZEPReferenceSettingPath", std::nullopt},
                                                {"ZEPSettingAdministrationMode", std::nullopt}});
    repository = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage(memory));
    caller.SetParamMapList(maps);
    // Commits without saving: the seeded values become the rollback point that the Rollback case
    // returns to.
    repository->Commit(&caller, 0);
  }

  // Reads every key first and saves last. The commit moves the rollback point and writes the file,
  // so a subject is observed once, as its final step.
  Observed Observe() {
    Observed observed;
    for (const char* key : kKeys) {
      ZEPSettingInfo info;
      repository->GetInfo(&caller, key, &info, 0);
      observed.locked.push_back(info.Locked);
      // Four places are enough for the longest value a case writes, which has three entries.
      int integers[4] = {};
      ZEPUnicodeString texts[4];
      ZEPUnicodeString* pointers[4] = {&texts[0], &texts[1], &texts[2], &texts[3]};
      // The answer is the number of entries read, so [integers, integers + n) is the value. A key
      // that gives no integers is tried as strings.
      if (const long n = repository->ReadIntegers(&caller, key, integers, 4); n > 0) {
        observed.values.push_back(ZEPSettingValue::OfIntegers({integers, integers + n}));
      } else if (const long m = repository->ReadStrings(&caller, key, pointers, 4); m > 0) {
        std::vector<std::string> strings;
        for (long i = 0; i < m; ++i) strings.emplace_back(texts[i].ConvertToChar());
        observed.values.push_back(ZEPSettingValue::OfStrings(strings));
      } else {
        observed.values.emplace_back();
      }
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(S_OK, repository->Commit(&caller, 1));
    observed.saved = memory->File(kUser, kName).value_or(ZEPSettingLayerContent());
    return observed;
  }

  std::shared_ptr<zeptesting::MemorySettingBackend> memory =
      std::make_shared<zeptesting::MemorySettingBackend>();
  std::shared_ptr<ZEPSettingRepository> repository;
  char settingName[8] = "Setting";
  char count[6] = "Count";
  char names[6] = "Names";
  char printers[9] = "Printers";
  char loose[6] = "Loose";
  // The setting's name comes first, then its keys, closed by a null. Loose is left out, so it is a
  // key of no setting.
  char* table[5] = {settingName, count, names, printers, nullptr};
  // Must stay declared before map: members are initialized in order, and map is given the address
  // of this head. Declared after it, the nullptr would overwrite what map's constructor put there.
  ZEPSysParamMap* maps = nullptr;
  ZEPSysParamMap map{&maps, table};
  TestController caller{"ExhaustedCaller"};
};

struct ChangeCase {
  const char* name;
  // Made before the sweep's failure starts, as a caller would have them.
  std::function<void(Subject&)> prepare;
  // Answers whether the change says it was made.
  std::function<bool(Subject&)> change;
};

void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }

// Expects both vectors empty, since the second loop adds a pointer for everything in storage. The
// pointers are taken only once storage has stopped growing, because growth may move the strings.
void Strings(std::vector<ZEPUnicodeString>& storage, std::vector<ZEPUnicodeString*>& pointers,
             std::initializer_list<const char*> texts) {
  for (const char* text : texts) storage.emplace_back(text);
  for (ZEPUnicodeString& string : storage) pointers.push_back(&string);
}

// Arguments of the changes, made outside the failing allocations.
struct Given {
  std::vector<ZEPUnicodeString> texts;
  std::vector<ZEPUnicodeString*> pointers;
  ZEPUnicodeString one{"a text longer than a short string keeps inline"};
  ZEPSettingSavepoint savepoint;
};
// Made on the first call and kept for the whole run. The sweep's unrestricted run of the change
// comes first, so this allocation never falls among the failing ones.
Given& Arguments() {
  static Given* given = new Given;
  return *given;
}

const ChangeCase kCases[] = {
    {"WriteIntegersOfASetting", [](Subject&) {},
     [](Subject& s) {
       const int values[] = {3, 4, 5};
       return s.repository->WriteIntegers(&s.caller, "Count", values, 3) == 1;
     }},
    {"WriteStringsOfASetting",
     [](Subject&) {
       Given& g = Arguments();
       g.texts.clear();
       g.pointers.clear();
       Strings(g.texts, g.pointers,
               {"first of three long strings", "second of three long strings", "third"});
     },
     [](Subject& s) {
       return s.repository->WriteStrings(&s.caller, "Names", Arguments().pointers.data(), 3) == 1;
     }},
    {"WriteStringOfNoSetting", [](Subject&) {},
     [](Subject& s) {
       return s.repository->WriteString(&s.caller, "Fresh", &Arguments().one) == 1;
     }},
    {"LockANewKey", [](Subject&) {},
     [](Subject& s) { return s.repository->Lock(&s.caller, "Names") == S_OK; }},
    {"Unlock", [](Subject&) {},
     [](Subject& s) { return s.repository->Unlock(&s.caller, "Loose") == S_OK; }},
    {"ResetASetting", [](Subject&) {},
     [](Subject& s) {
       // The name of the setting, the first entry of the table, not of one of its keys.
       char* names[] = {s.settingName};
       return s.repository->ResetToAdminValues(&s.caller, names, 1) == S_OK;
     }},
    {"ResetEveryKey", [](Subject&) {},
     [](Subject& s) { return s.repository->ResetToAdminValues(&s.caller, nullptr, 0) == S_OK; }},
    {"Rollback",
     [](Subject& s) {
       // Leaves a changed key, two reset keys and a new one, so the rollback has to put back,
       // restore and remove.
       const int values[] = {9};
       s.repository->WriteIntegers(&s.caller, "Count", values, 1);
       char* names[] = {s.names, s.loose};
       s.repository->ResetToAdminValues(&s.caller, names, 2);
       s.repository->WriteString(&s.caller, "Fresh", &Arguments().one);
     },
     [](Subject& s) { return s.repository->Rollback(&s.caller) == S_OK; }},
    {"SetSavepoint", [](Subject&) {},
     [](Subject& s) {
       // Noting what the keys hold changes nothing a read answers.
       char* keys[] = {s.count, s.names, s.printers};
       s.repository->SetSavepoint(&s.caller, keys, 3, &Arguments().savepoint);
       return false;
     }},
    {"RestoreSavepoint",
     [](Subject& s) {
       char* keys[] = {s.count, s.names, s.printers, s.loose};
       // Taken before the changes below: Count is 2 in the savepoint and 7 when the sweep starts,
       // so a restore that fails must leave 7 and one that succeeds 2.
       ASSERT_EQ(S_OK, s.repository->SetSavepoint(&s.caller, keys, 4, &Arguments().savepoint));
       const int values[] = {7};
       s.repository->WriteIntegers(&s.caller, "Count", values, 1);
       char* names[] = {s.names, s.loose};
       s.repository->ResetToAdminValues(&s.caller, names, 2);
     },
     [](Subject& s) {
       return s.repository->RestoreSavepoint(&s.caller, &Arguments().savepoint) == S_OK;
     }},
};

class RepositoryChangeUnderExhaustion : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RepositoryChangeUnderExhaustion, LeavesWhatWasOrWhatIsAfter) {
  const ChangeCase& row = GetParam();
  Observed before;
  Observed after;
  {
    // The two expected states come from separate subjects, because observing saves and would
    // disturb the change that follows.
    Subject subject;
    row.prepare(subject);
    before = subject.Observe();
  }
  {
    Subject subject;
    row.prepare(subject);
    const bool made = row.change(subject);
    after = made ? subject.Observe() : before;
  }
  long failedRuns = 0;
  // A change that allocates three times fails with 0, 1 and 2 allowed and runs through with 3,
  // which ends the loop after three failed runs.
  for (long allowed = 0;; ++allowed) {
    ASSERT_LT(allowed, 10000) << "the change never ran through";
    SCOPED_TRACE("allowed allocations: " + std::to_string(allowed));
    Subject subject;
    row.prepare(subject);
    bool failed = false;
    bool made = false;
    {
      // Covers the change alone: it ends before Observe, which needs memory itself, and Failed
      // must be asked while it still lives.
      zeptesting::ScopedExhaustedMemory exhausted(allowed);
      try {
        // A throw leaves made false, so the state before is expected.
        made = row.change(subject);
      } catch (const std::bad_alloc&) {
      }
      failed = exhausted.Failed();
    }
    const Observed observed = subject.Observe();
    if (!failed) {
      EXPECT_EQ(after, observed);
      break;
    }
    ++failedRuns;
    // A change may meet a failed allocation and still answer success; then it must be complete.
    EXPECT_EQ(made ? after : before, observed) << (made ? "made" : "not made");
  }
  RecordProperty("failedRuns", std::to_string(failedRuns));
}

INSTANTIATE_TEST_SUITE_P(Changes, RepositoryChangeUnderExhaustion, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

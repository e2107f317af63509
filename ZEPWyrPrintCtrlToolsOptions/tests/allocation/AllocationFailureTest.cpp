// Memory exhaustion at each allocation: the Nth nothrow allocation fails, for
// N = 1, 2, ... until a run completes without a fault. Every run must give an
// allowed result and hand out no partial data; the sanitizer build checks
// that nothing leaks.
#include <algorithm>
#include <functional>

#include "PrtTestSupport.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTestingAllocationFailure.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// The first creation, one allocation failing per process (each test runs in
// a fresh process, so each sees the first creation).
class PrtCreationUnderFailure : public ::testing::TestWithParam<long> {};

constexpr long kCreationSweep = 120;

// Every read a complete Initialize makes over StoreValidSettings, in order:
// each getter checks "Version" first; the empty lists read their
// placeholders.
const char* const kInitializeReads[] = {"ReadIntegers:Version",
                                        "ReadIntegers:PrintersDirsCount",
                                        "ReadStrings:PrintersDirs",
                                        "ReadStrings:PrintersDirsState",
                                        "ReadIntegers:Version",
                                        "ReadString:AddPrintersDir",
                                        "ReadIntegers:Version",
                                        "ReadString:DriverCfgPath",
                                        "ReadIntegers:Version",
                                        "ReadIntegers:PrintersGroupsCount",
                                        "ReadStrings:PrintersGroupsNames",
                                        "ReadStrings:PrintersNamesByGroup"};

// What the first GetTheController gives when its Nth nothrow allocation
// fails. The component's own allocations, in order: the instance; the
// printer settings adaptor of Initialize's query; per placeholder list the
// string array and its one string (directories, then states); the new
// printer directory's temporary; the driver configuration path's temporary;
// the groups' arrays and strings as for the directories; the adaptor that
// answers the caller. Stored paths are not empty, so no default is built.
struct CreationCase {
  long nth;
  long result;
  bool initializes;        // Initialize reached its reads
  const char* readMissed;  // the one read skipped for want of its buffer, or null
  bool commits;            // Commit(0) was called
  long allocations;        // nothrow allocations asked for, the failed one included
};

const CreationCase kCreationCases[] = {
    // No instance: nothing is read, _TheCtrl stays null.
    {1, static_cast<long>(E_OUTOFMEMORY), false, nullptr, false, 1},
    // Initialize cannot get its adaptor (the object model answers
    // E_OUTOFMEMORY), so it fails before reading.
    {2, kFail, false, nullptr, false, 2},
    // Any getter failing fails Initialize; the other getters still run, and
    // no adaptor is made for the caller. A missing array also spares its
    // string; a missing string still leaves the read to be made.
    {3, kFail, true, "ReadStrings:PrintersDirs", false, 11},
    {4, kFail, true, nullptr, false, 12},
    {5, kFail, true, "ReadStrings:PrintersDirsState", false, 11},
    {6, kFail, true, nullptr, false, 12},
    {7, kFail, true, "ReadString:AddPrintersDir", false, 12},
    {8, kFail, true, "ReadString:DriverCfgPath", false, 12},
    {9, kFail, true, "ReadStrings:PrintersGroupsNames", false, 11},
    {10, kFail, true, nullptr, false, 12},
    {11, kFail, true, "ReadStrings:PrintersNamesByGroup", false, 11},
    {12, kFail, true, nullptr, false, 12},
    // Initialised and committed; only the caller's adaptor is missing, and
    // the query's own code is passed on.
    {13, static_cast<long>(E_OUTOFMEMORY), true, nullptr, true, 13},
};
// From here on the creation completes.
constexpr long kCreationAllocations = 13;

std::vector<std::string> ExpectedCreationCalls(const CreationCase& row) {
  std::vector<std::string> calls;
  if (row.initializes) {
    for (const char* read : kInitializeReads)
      if (!row.readMissed || std::string(read) != row.readMissed) calls.emplace_back(read);
  }
  if (row.commits) calls.emplace_back("Commit:");
  return calls;
}

std::vector<std::string> RecordedCalls(const ScriptedRepository& repository) {
  std::vector<std::string> calls;
  for (const auto& call : repository.Calls())
    calls.push_back(std::string(zeptesting::OperationName(call.operation)) + ":" + call.key);
  return calls;
}

TEST_P(PrtCreationUnderFailure, GivesAnAllowedResultAndTheNextRequestSucceeds) {
  SetEnvironment("ZEPPrintersPath", nullptr);
  SetEnvironment("ZEPUserSettingPath", nullptr);
  auto repository = InstallScriptedRepository();
  StoreValidSettings(*repository);
  IUnknown* settings = nullptr;
  zeptesting::FailNthNothrowAllocation(GetParam());
  const long result = ZEPPrtPrintersSettingCtrl::GetTheController(
      IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings));
  zeptesting::StopFailingNothrowAllocations();
  const bool injected = zeptesting::NothrowAllocationFailed();
  // The sweep is long enough: its last run meets no fault.
  if (GetParam() == kCreationSweep) {
    EXPECT_FALSE(injected);
  }
  if (!injected) {
    EXPECT_EQ(0, result);
  } else if (GetParam() == 1) {
    // The instance is the first allocation: nothing made, nothing read.
    EXPECT_EQ(static_cast<long>(E_OUTOFMEMORY), result);
    EXPECT_TRUE(repository->Calls().empty());
  } else {
    // Initialisation failed, or the adaptor could not be made, which the
    // object model's query reports in its own words.
    EXPECT_TRUE(result == 0 || result == kFail || result == static_cast<long>(E_NOINTERFACE) ||
                result == static_cast<long>(E_OUTOFMEMORY))
        << std::hex << result;
  }
  if (result != 0) {
    EXPECT_EQ(nullptr, settings);
  }
  if (result == kFail) {
    EXPECT_TRUE(repository->Calls(RepositoryOperation::Commit).empty());
  }

  // Each run is tied to the allocation that failed.
  CreationCase expected{GetParam(), 0, true, nullptr, true, kCreationAllocations};
  if (GetParam() <= kCreationAllocations) expected = kCreationCases[GetParam() - 1];
  ASSERT_EQ(GetParam(), expected.nth);
  EXPECT_EQ(GetParam() <= kCreationAllocations, injected);
  EXPECT_EQ(expected.result, result) << std::hex << result;
  EXPECT_EQ(ExpectedCreationCalls(expected), RecordedCalls(*repository));
  for (const auto& commit : repository->Calls(RepositoryOperation::Commit))
    EXPECT_EQ(0, commit.count);
  EXPECT_EQ(expected.allocations, zeptesting::NothrowAllocationsSinceArming());
  if (settings) settings->Release();

  // The next request is answered; only a failed instance allocation makes it
  // initialise again.
  repository->ClearCalls();
  IUnknown* again = nullptr;
  ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(
                   IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&again)));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(injected && GetParam() == 1 ? 1u : 0u,
            repository->Calls(RepositoryOperation::Commit).size());
  // Without an instance the next request reads everything; on an instance
  // (initialised or not) it reads nothing.
  if (GetParam() == 1) {
    EXPECT_EQ(ExpectedCreationCalls({1, 0, true, nullptr, true, kCreationAllocations}),
              RecordedCalls(*repository));
  } else {
    EXPECT_TRUE(repository->Calls().empty());
  }
  again->Release();
}

INSTANTIATE_TEST_SUITE_P(PrtNth, PrtCreationUnderFailure, ::testing::Range(1L, kCreationSweep + 1));

// Memory running out for every form of allocation during the first creation,
// over the real repository: each request answers a code (never an
// exception), 0x8007000E only while no controller could be made, and once
// one completes undisturbed the controller answers.
TEST(PrtCreationUnderExhaustion, EveryRequestAnswersACodeUntilTheControllerIsMade) {
  const zeptesting::TemporaryDirectory directory("prtcreation");
  const zeptesting::ScopedSettingsEnvironment environment(directory.Path());
  for (long allowed = 0;; ++allowed) {
    ASSERT_LT(allowed, 100000) << "the creation never ran through";
    SCOPED_TRACE("allowed allocations: " + std::to_string(allowed));
    IUnknown* settings = nullptr;
    long result = 0;
    bool failed = false;
    {
      zeptesting::ScopedExhaustedMemory exhausted(allowed);
      result = ZEPPrtPrintersSettingCtrl::GetTheController(
          IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings));
      failed = exhausted.Failed();
    }
    if (settings) settings->Release();
    // An empty repository fails the first initialisation by design.
    EXPECT_TRUE(result == 0 || result == kFail || result == static_cast<long>(E_OUTOFMEMORY) ||
                result == static_cast<long>(E_NOINTERFACE))
        << std::hex << result;
    if (!failed) break;
  }
  IUnknown* settings = nullptr;
  ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(
                   IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)));
  settings->Release();
}

TEST(PrtCreateInstanceUnderFailure, ControllerOutOfMemoryGivesFailAndLeavesTheOutPointer) {
  InstallScriptedRepository();
  IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  ASSERT_NE(nullptr, creator);
  void* out = &out;
  zeptesting::FailNthNothrowAllocation(1);  // the controller instance
  EXPECT_EQ(E_FAIL, static_cast<ZEPICreateInstance*>(creator)->CreateInstance(&out));
  zeptesting::StopFailingNothrowAllocations();
  EXPECT_TRUE(zeptesting::NothrowAllocationFailed());
  EXPECT_EQ(static_cast<void*>(&out), out);
  creator->Release();
}

// An instance-creation adaptor whose extension cannot be made is never
// handed out: a call on it would run on nothing.
TEST(PrtCreateInstanceUnderFailure, AnAdaptorWithoutItsExtensionIsNeverHandedOut) {
  InstallScriptedRepository();
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    zeptesting::FailNthNothrowAllocation(nth);
    IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
    zeptesting::StopFailingNothrowAllocations();
    const bool injected = zeptesting::NothrowAllocationFailed();
    if (creator) {
      EXPECT_EQ(0, static_cast<ZEPBaseUnknown*>(creator)->IsNull());
      creator->Release();
    }
    EXPECT_EQ(0, ZEPTieLiveAdaptorCount());
    if (!injected) {
      EXPECT_NE(nullptr, creator);
      break;
    }
    ASSERT_LT(nth, 20) << "the creation never completed";
  }
}

// One operation on a made controller, swept in this process.
struct SweepCase {
  const char* name;
  std::function<void(ScriptedRepository&)> store;
  // Runs the operation with the `nth` nothrow allocation failing, checks the
  // outcome and answers whether a fault happened.
  std::function<bool(ZEPIPrtPrintersSettingAtt*, ScriptedRepository&, long)> run;
};

void PrintTo(const SweepCase& row, std::ostream* os) { *os << row.name; }

template <class Operation>
bool UnderFault(long nth, Operation operation) {
  zeptesting::FailNthNothrowAllocation(nth);
  operation();
  zeptesting::StopFailingNothrowAllocations();
  return zeptesting::NothrowAllocationFailed();
}

void StoreDirectories(ScriptedRepository& r) {
  r.StoreIntegers("PrintersDirsCount", {3});
  r.StoreStrings("PrintersDirs", {"/a", "/b", "/c"});
  r.StoreStrings("PrintersDirsState", {"Lock", "Free", "Protect"});
}
void StoreGroups(ScriptedRepository& r) {
  r.StoreIntegers("PrintersGroupsCount", {2});
  r.StoreStrings("PrintersGroupsNames", {"g1", "g2"});
  r.StoreStrings("PrintersNamesByGroup", {"p1", "p2"});
}

// A getter of two lists: success gives the whole expected lists, failure
// empty lists; never part of them.
std::function<bool(ZEPIPrtPrintersSettingAtt*, ScriptedRepository&, long)> ListGetter(
    HRESULT (ZEPIPrtPrintersSettingAtt::*get)(ZEPListValZEPUnicodeString&,
                                              ZEPListValZEPUnicodeString&),
    Strings first, Strings second) {
  return [=](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
    ZEPListValZEPUnicodeString a = MakeList({"x"}), b = MakeList({"y"});
    long result = 0;
    const bool injected = UnderFault(nth, [&] { result = (s->*get)(a, b); });
    if (!injected) {
      EXPECT_EQ(0, result);
    }
    if (result == 0) {
      EXPECT_EQ(first, Items(a));
      EXPECT_EQ(second, Items(b));
    } else {
      EXPECT_EQ(kFail, result);
      EXPECT_EQ(0, a.Size());
      EXPECT_EQ(0, b.Size());
    }
    return injected;
  };
}

const Strings kDirectoryKeys = {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"};
const Strings kGroupKeys = {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"};

// A list setter (its `keys`: count, then the two arrays) over the lists
// stored by the row: success stores the new count and arrays whole; failure
// (0x80004005, only when a fault was injected) leaves the count and both
// arrays exactly as they were.
template <class Setter>
std::function<bool(ZEPIPrtPrintersSettingAtt*, ScriptedRepository&, long)> ListSetter(
    Setter set, Strings keys, Strings first, Strings second, Strings storedFirst,
    Strings storedSecond) {
  return [=](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
    const auto countBefore = r.Integers(keys[0]);
    const auto firstBefore = r.Strings(keys[1]);
    const auto secondBefore = r.Strings(keys[2]);
    ZEPListValZEPUnicodeString a, b;
    for (const std::string& item : first) a.Append(ZEPUnicodeString(item.c_str()));
    for (const std::string& item : second) b.Append(ZEPUnicodeString(item.c_str()));
    long result = -1;
    const bool injected = UnderFault(nth, [&] { result = (s->*set)(a, b); });
    EXPECT_EQ(injected ? kFail : 0, result);
    EXPECT_EQ(second, Items(b));  // the given lists are left as they were
    if (result == 0) {
      EXPECT_EQ(std::vector<int>{static_cast<int>(first.size())}, r.Integers(keys[0]));
      EXPECT_EQ(storedFirst, r.Strings(keys[1]));
      EXPECT_EQ(storedSecond, r.Strings(keys[2]));
    } else {
      EXPECT_EQ(countBefore, r.Integers(keys[0]));
      EXPECT_EQ(firstBefore, r.Strings(keys[1]));
      EXPECT_EQ(secondBefore, r.Strings(keys[2]));
    }
    return injected;
  };
}

// The outcome of one run of a one-string getter.
struct StringOutcome {
  long result;
  const char* text;  // the out string afterwards
  bool reads;        // the key was read (its temporary could be made)
};

// A getter of one string whose runs are pinned one by one: runs[i] is the
// outcome when allocation i + 1 fails, the last entry the run that meets no
// fault. The getter allocates, in order, the temporary for the read and,
// when the driver configuration default is built, its two buffers.
std::function<bool(ZEPIPrtPrintersSettingAtt*, ScriptedRepository&, long)> StringGetter(
    HRESULT (ZEPIPrtPrintersSettingAtt::*get)(ZEPUnicodeString&), const char* key,
    const char* textBefore, std::vector<StringOutcome> runs) {
  return [=](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
    r.ClearCalls();
    ZEPUnicodeString value(textBefore);
    long result = 0;
    const bool injected = UnderFault(nth, [&] { result = (s->*get)(value); });
    const long faultFree = static_cast<long>(runs.size());
    EXPECT_EQ(nth < faultFree, injected) << "the getter makes " << faultFree - 1 << " allocations";
    const StringOutcome& expected = runs[static_cast<std::size_t>(std::min(nth, faultFree) - 1)];
    EXPECT_EQ(expected.result, result) << std::hex << result;
    EXPECT_STREQ(expected.text, value.ConvertToChar());
    EXPECT_EQ(expected.reads ? 1u : 0u, r.Calls(RepositoryOperation::ReadString).size());
    for (const auto& call : r.Calls(RepositoryOperation::ReadString)) EXPECT_EQ(key, call.key);
    return injected;
  };
}

// Stores `value` under `key` (none when null) and sets ZEPUserSettingPath,
// which decides whether the driver configuration default is built.
std::function<void(ScriptedRepository&)> StoreString(const char* key, const char* value,
                                                     const char* userSettingPath) {
  return [=](ScriptedRepository& r) {
    SetEnvironment("ZEPUserSettingPath", userSettingPath);
    if (value) r.StoreStrings(key, {value});
  };
}

constexpr char kUserReference[] = "${ZEPUserSettingPath}";
constexpr char kDriverDefault[] = "${ZEPUserSettingPath}/Printers/Drivers.cfg";

const SweepCase kSweepCases[] = {
    {"GetStoredDirectories", StoreDirectories,
     ListGetter(&ZEPIPrtPrintersSettingAtt::GetPrinterDirectories, {"/a", "/b", "/c"},
                {"Protect", "Free", "Protect"})},
    {"GetDefaultDirectories",
     [](ScriptedRepository& r) {
       r.StoreIntegers("PrintersDirsCount", {0});
       r.StoreStrings("PrintersDirs", {"$ZEPUserSettingPath"});
       r.StoreStrings("PrintersDirsState", {"Unlock"});
     },
     ListGetter(&ZEPIPrtPrintersSettingAtt::GetPrinterDirectories,
                {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}", "${ZEPPrintersPath}"},
                {"Free", "Free", "Free"})},
    {"GetStoredGroups", StoreGroups,
     ListGetter(&ZEPIPrtPrintersSettingAtt::GetPrinterGroups, {"g1", "g2"}, {"p1", "p2"})},
    {"GetEmptyGroups",
     [](ScriptedRepository& r) {
       r.StoreIntegers("PrintersGroupsCount", {0});
       r.StoreStrings("PrintersGroupsNames", {""});
       r.StoreStrings("PrintersNamesByGroup", {""});
     },
     ListGetter(&ZEPIPrtPrintersSettingAtt::GetPrinterGroups, {}, {})},
    // A set that fails for want of memory leaves the stored list as it was;
    // one that succeeds stores the new list whole.
    {"SetDirectories", StoreDirectories,
     ListSetter(&ZEPIPrtPrintersSettingAtt::SetPrinterDirectories, kDirectoryKeys, {"/x", "/y"},
                {"Protect", "Free"}, {"/x", "/y"}, {"Protect", "Free"})},
    {"SetEmptyDirectories", StoreDirectories,
     ListSetter(&ZEPIPrtPrintersSettingAtt::SetPrinterDirectories, kDirectoryKeys, {}, {},
                {"$ZEPUserSettingPath"}, {"Unlock"})},
    {"SetGroups", StoreGroups,
     ListSetter(&ZEPIPrtPrintersSettingAtt::SetPrinterGroups, kGroupKeys, {"n1", "n2", "n3"},
                {"q1", "q2", "q3"}, {"n1", "n2", "n3"}, {"q1", "q2", "q3"})},
    {"SetEmptyGroups", StoreGroups,
     ListSetter(&ZEPIPrtPrintersSettingAtt::SetPrinterGroups, kGroupKeys, {}, {}, {""}, {""})},
    {"GetStoredNewPrinterDirectory", StoreString("AddPrintersDir", "/stored", "/home/user"),
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
       ZEPUnicodeString value;
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->GetNewPrinterDirectory(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       // Without the temporary, the default fills the empty string.
       EXPECT_STREQ(result == 0 ? "/stored" : "${ZEPUserSettingPath}", value.ConvertToChar());
       return injected;
     }},
    // Without its temporary the getter fails before reading; the default
    // still fills an empty string and never replaces text.
    {"GetStoredNewPrinterDirectoryPinned", StoreString("AddPrintersDir", "/stored", "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, "AddPrintersDir", "",
                  {{kFail, kUserReference, false}, {0, "/stored", true}})},
    {"GetStoredNewPrinterDirectoryOverText", StoreString("AddPrintersDir", "/stored", "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, "AddPrintersDir", "/old",
                  {{kFail, "/old", false}, {0, "/stored", true}})},
    {"GetStoredEmptyNewPrinterDirectory", StoreString("AddPrintersDir", "", nullptr),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, "AddPrintersDir", "",
                  {{kFail, kUserReference, false}, {0, kUserReference, true}})},
    {"GetMissingNewPrinterDirectory", StoreString("AddPrintersDir", nullptr, nullptr),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, "AddPrintersDir", "",
                  {{kFail, kUserReference, false}, {kFail, kUserReference, true}})},
    {"GetMissingNewPrinterDirectoryOverText", StoreString("AddPrintersDir", nullptr, nullptr),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory, "AddPrintersDir", "/old",
                  {{kFail, "/old", false}, {kFail, "/old", true}})},
    {"SetNewPrinterDirectory", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const ZEPUnicodeString value("/n");
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->SetNewPrinterDirectory(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       // Nothing was stored before: a failed write stores nothing.
       if (result == 0) {
         EXPECT_EQ(Strings{"/n"}, r.Strings("AddPrintersDir"));
       } else {
         EXPECT_EQ(std::nullopt, r.Strings("AddPrintersDir"));
       }
       return injected;
     }},
    // Allocation 1 is the temporary, 2 and 3 the default's buffers: a
    // missing temporary fails the read but the default is still built; a
    // missing buffer leaves the empty string empty.
    {"GetDefaultDriverConfigurationPath", StoreString("DriverCfgPath", "", "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "",
                  {{kFail, kDriverDefault, false},
                   {0, "", true},
                   {0, "", true},
                   {0, kDriverDefault, true}})},
    {"GetMissingDriverConfigurationPath", StoreString("DriverCfgPath", nullptr, "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "",
                  {{kFail, kDriverDefault, false},
                   {kFail, "", true},
                   {kFail, "", true},
                   {kFail, kDriverDefault, true}})},
    // Text in the out string, or a stored value, needs no default: only the
    // temporary is allocated.
    {"GetMissingDriverConfigurationPathOverText",
     StoreString("DriverCfgPath", nullptr, "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "/old",
                  {{kFail, "/old", false}, {kFail, "/old", true}})},
    {"GetStoredDriverConfigurationPath", StoreString("DriverCfgPath", "/d.cfg", "/home/user"),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "",
                  {{kFail, kDriverDefault, false}, {0, "/d.cfg", true}})},
    // Without ZEPUserSettingPath there is no default to build.
    {"GetDefaultDriverConfigurationPathUnset", StoreString("DriverCfgPath", "", nullptr),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "",
                  {{kFail, "", false}, {0, "", true}})},
    {"GetMissingDriverConfigurationPathEmptyVariable", StoreString("DriverCfgPath", nullptr, ""),
     StringGetter(&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath, "DriverCfgPath", "",
                  {{kFail, "", false}, {kFail, "", true}})},
    {"SetDriverConfigurationPath", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const ZEPUnicodeString value("/d");
       long result = 0;
       const bool injected =
           UnderFault(nth, [&] { result = s->SetDriverConfigurationPath(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       // Nothing was stored before: a failed write stores nothing.
       if (result == 0) {
         EXPECT_EQ(Strings{"/d"}, r.Strings("DriverCfgPath"));
       } else {
         EXPECT_EQ(std::nullopt, r.Strings("DriverCfgPath"));
       }
       return injected;
     }},
    {"CreateInstanceAdaptor", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt*, ScriptedRepository&, long nth) {
       IUnknown* creator = nullptr;
       const bool injected = UnderFault(nth, [&] {
         creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
       });
       if (!injected) {
         EXPECT_NE(nullptr, creator);
       }
       if (creator) creator->Release();
       return injected;
     }},
};

class PrtOperationUnderFailure : public PrtControllerTest,
                                 public ::testing::WithParamInterface<SweepCase> {};

TEST_P(PrtOperationUnderFailure, EveryRunGivesAnAllowedOutcome) {
  SetEnvironment("ZEPPrintersPath", "/printers");
  SetEnvironment("ZEPUserSettingPath", "/home/user");
  const SweepCase& row = GetParam();
  bool completed = false;
  long nth = 1;
  for (; nth < 500 && !completed; ++nth) {
    SCOPED_TRACE(testing::Message() << "failing allocation " << nth);
    EraseAllSettings(*repository);
    row.store(*repository);
    completed = !row.run(settings, *repository, nth);
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(nth, 2) << "the operation allocates nothing to fail";
}

INSTANTIATE_TEST_SUITE_P(PrtSweep, PrtOperationUnderFailure, ::testing::ValuesIn(kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prttest

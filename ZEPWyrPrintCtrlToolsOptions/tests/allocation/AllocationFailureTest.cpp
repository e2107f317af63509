// Memory exhaustion at each allocation: the Nth nothrow allocation fails, for
// N = 1, 2, ... until a run completes without a fault. Every run must give an
// allowed result and hand out no partial data; the sanitizer build checks
// that nothing leaks.
#include <functional>

#include "FailingNothrowAllocator.h"
#include "PrtTestSupport.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// The first creation, one allocation failing per process (each test runs in
// a fresh process, so each sees the first creation).
class PrtCreationUnderFailure : public ::testing::TestWithParam<long> {};

constexpr long kCreationSweep = 120;

TEST_P(PrtCreationUnderFailure, GivesAnAllowedResultAndTheNextRequestSucceeds) {
  auto repository = InstallScriptedRepository();
  StoreValidSettings(*repository);
  IUnknown* settings = nullptr;
  ArmAllocationFailure(GetParam());
  const long result = ZEPPrtPrintersSettingCtrl::GetTheController(
      IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings));
  DisarmAllocationFailure();
  const bool injected = AllocationFailureInjected();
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
  again->Release();
}

INSTANTIATE_TEST_SUITE_P(PrtNth, PrtCreationUnderFailure, ::testing::Range(1L, kCreationSweep + 1));

TEST(PrtCreateInstanceUnderFailure, ControllerOutOfMemoryGivesFailAndLeavesTheOutPointer) {
  InstallScriptedRepository();
  IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  ASSERT_NE(nullptr, creator);
  void* out = &out;
  ArmAllocationFailure(1);  // the controller instance
  EXPECT_EQ(E_FAIL, static_cast<ZEPICreateInstance*>(creator)->CreateInstance(&out));
  DisarmAllocationFailure();
  EXPECT_TRUE(AllocationFailureInjected());
  EXPECT_EQ(static_cast<void*>(&out), out);
  creator->Release();
}

// An instance-creation adaptor whose extension cannot be made is never
// handed out: a call on it would run on nothing.
TEST(PrtCreateInstanceUnderFailure, AnAdaptorWithoutItsExtensionIsNeverHandedOut) {
  InstallScriptedRepository();
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    ArmAllocationFailure(nth);
    IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
    DisarmAllocationFailure();
    const bool injected = AllocationFailureInjected();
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
  ArmAllocationFailure(nth);
  operation();
  DisarmAllocationFailure();
  return AllocationFailureInjected();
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
    {"SetDirectories", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const auto directories = MakeList({"/x", "/y"});
       const auto states = MakeList({"Protect", "Free"});
       long result = 0;
       const bool injected =
           UnderFault(nth, [&] { result = s->SetPrinterDirectories(directories, states); });
       EXPECT_EQ(injected ? kFail : 0, result);
       if (result == 0) {
         EXPECT_EQ((Strings{"/x", "/y"}), r.Strings("PrintersDirs"));
         EXPECT_EQ((Strings{"Protect", "Free"}), r.Strings("PrintersDirsState"));
       }
       return injected;
     }},
    {"SetEmptyDirectories", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
       ZEPListValZEPUnicodeString empty;
       long result = -1;
       const bool injected = UnderFault(nth, [&] { result = s->SetPrinterDirectories(empty, empty); });
       EXPECT_EQ(0, result);
       return injected;
     }},
    {"SetGroups", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const auto names = MakeList({"g1", "g2"});
       auto printers = MakeList({"p1", "p2"});
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->SetPrinterGroups(names, printers); });
       EXPECT_EQ(injected ? kFail : 0, result);
       EXPECT_EQ((Strings{"p1", "p2"}), Items(printers));
       if (result == 0) {
         EXPECT_EQ((Strings{"g1", "g2"}), r.Strings("PrintersGroupsNames"));
         EXPECT_EQ((Strings{"p1", "p2"}), r.Strings("PrintersNamesByGroup"));
       }
       return injected;
     }},
    {"SetEmptyGroups", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
       ZEPListValZEPUnicodeString empty, emptyPrinters;
       long result = -1;
       const bool injected =
           UnderFault(nth, [&] { result = s->SetPrinterGroups(empty, emptyPrinters); });
       EXPECT_EQ(0, result);
       return injected;
     }},
    {"GetStoredNewPrinterDirectory",
     [](ScriptedRepository& r) { r.StoreStrings("AddPrintersDir", {"/stored"}); },
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
       ZEPUnicodeString value;
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->GetNewPrinterDirectory(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       // Without the temporary, the default fills the empty string.
       EXPECT_STREQ(result == 0 ? "/stored" : "${ZEPUserSettingPath}", value.ConvertToChar());
       return injected;
     }},
    {"SetNewPrinterDirectory", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const ZEPUnicodeString value("/n");
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->SetNewPrinterDirectory(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       if (result == 0) {
         EXPECT_EQ(Strings{"/n"}, r.Strings("AddPrintersDir"));
       }
       return injected;
     }},
    {"GetDefaultDriverConfigurationPath",
     [](ScriptedRepository& r) { r.StoreStrings("DriverCfgPath", {""}); },
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository&, long nth) {
       ZEPUnicodeString value;
       long result = 0;
       const bool injected = UnderFault(nth, [&] { result = s->GetDriverConfigurationPath(value); });
       const std::string text = value.ConvertToChar();
       if (!injected) {
         EXPECT_EQ(0, result);
         EXPECT_EQ("${ZEPUserSettingPath}/Printers/Drivers.cfg", text);
       }
       // A default that cannot be built leaves the string as it was.
       EXPECT_TRUE(text.empty() || text == "${ZEPUserSettingPath}/Printers/Drivers.cfg") << text;
       EXPECT_TRUE(result == 0 || result == kFail);
       return injected;
     }},
    {"SetDriverConfigurationPath", [](ScriptedRepository&) {},
     [](ZEPIPrtPrintersSettingAtt* s, ScriptedRepository& r, long nth) {
       const ZEPUnicodeString value("/d");
       long result = 0;
       const bool injected =
           UnderFault(nth, [&] { result = s->SetDriverConfigurationPath(value); });
       EXPECT_EQ(injected ? kFail : 0, result);
       if (result == 0) {
         EXPECT_EQ(Strings{"/d"}, r.Strings("DriverCfgPath"));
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
  SetEnv("ZEPPrintersPath", "/printers");
  SetEnv("ZEPUserSettingPath", "/home/user");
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

// Dump against a recording automation object of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ZEPDictionary.h"
#include "ZEPMetaClass.h"
#include "ZEPPrtAutomationFreeLog.h"
#include "ZEPPrtDumpTestEnvironment.h"
#include "ZEPPrtRecordingAutomation.h"

namespace zepprtdump {
namespace {

// Every call of a walk over two directories and two groups, in order.
const std::vector<int> kFullWalk = {
    kDirectoriesGetter, kDirectoryQuery,   kDirectoryQuery, kDirectoriesInfo, kNewDirectoryGetter,
    kNewDirectoryInfo,  kDriverPathGetter, kDriverPathInfo, kGroupsGetter,    kGroupQuery,
    kGroupQuery,        kGroupsInfo,       kRelease};

// Keeps the calls in recorded order, so a test can compare texts item by item. Each text was read
// back out of the string the walk passed in, so the non-ASCII names also check the conversion both
// ways. No matching call gives an empty vector.
std::vector<std::string> QueriedTexts(int position) {
  std::vector<std::string> texts;
  for (const RecordedCall& call : RecordingAutomation::Instance().Calls()) {
    if (call.position == position) {
      texts.push_back(call.text);
    }
  }
  return texts;
}

// Gives a test a controller whose automation interface is answered by the recording object. A test
// scripts that object first, runs the walk with Dump, then reads the recorded calls and the free
// log. Tests that need no working implementation use plain TEST, because this SetUp registers one
// for the rest of the process.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = MakeControllerWithStoredSettings(RepositoryKind::Scripted);
    // A fatal failure here makes GoogleTest skip the test body, so the tests use controller_
    // without a null check.
    ASSERT_NE(controller_, nullptr);
    RecordingAutomation::Register();
    Automation().Reset();
    AutomationFreeLog::Instance().Clear();
  }

  static RecordingAutomation& Automation() { return RecordingAutomation::Instance(); }

  long Dump() { return controller_->Dump(nullptr, 0); }

  // Everything handed out was freed exactly once, nothing else was freed,
  // and the interface was given back.
  static void ExpectEverythingGivenBack() {
    EXPECT_EQ(AutomationFreeLog::Instance().Faults(), std::vector<std::string>());
    EXPECT_EQ(Automation().References(), 0);
    // HandedOut only grows and Reset leaves it alone, so 1 holds after exactly one walk in the
    // process. Tests that walk several times cannot use this helper.
    EXPECT_EQ(Automation().HandedOut(), 1);
  }

  // Borrowed: MakeControllerWithStoredSettings has already released its reference, so the fixture
  // must not release it again.
  ZEPPrtPrintersSettingCtrl* controller_ = nullptr;
};

TEST_F(DumpTest, WalksEverySettingInOrderAndReturnsTheLastInformationCode) {
  EXPECT_EQ(Dump(), 0);
  EXPECT_EQ(Automation().Positions(), kFullWalk);
  EXPECT_EQ(QueriedTexts(kDirectoryQuery), (std::vector<std::string>{"Drucker/Größe", "打印机"}));
  EXPECT_EQ(QueriedTexts(kGroupQuery), (std::vector<std::string>{"Büro 🖨️", "组"}));
  ExpectEverythingGivenBack();
  // Two arrays; two directory and two group strings, two strings from each
  // of the four information calls and two path strings.
  EXPECT_EQ(AutomationFreeLog::Instance().FreedArrays(), 2);
  EXPECT_EQ(AutomationFreeLog::Instance().FreedStrings(), 14);
}

// Success codes can be above 0, so the walk has to test the sign and not compare with S_OK. Only
// the last information code may reach the caller: a scripted S_FALSE there gives 1.
TEST_F(DumpTest, PositiveCodesGoOnAndTheGroupsInformationCodeIsReturned) {
  const struct {
    HRESULT groupsInformation;
    long expected;
  } cases[] = {{S_OK, 0},
               {S_FALSE, 1},
               {ZEP_S_ADMIN_VALUE, ZEP_S_ADMIN_VALUE},
               {ZEP_S_DEFAULT_VALUE, ZEP_S_DEFAULT_VALUE}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.groupsInformation);
    Automation().Reset();
    AutomationFreeLog::Instance().Clear();
    const int handedOutBefore = Automation().HandedOut();
    // Every other call answers a positive code too; none of them stops the walk.
    for (int position : kFullWalk) {
      // Occurrence 0 covers both calls of a per-item query. Scripting kRelease has no effect,
      // since Release drops the scripted result.
      Automation().ScriptResult(position, 0, S_FALSE);
    }
    // Has to come after the loop, because it overwrites the S_FALSE stored under the same key.
    Automation().ScriptResult(kGroupsInfo, 0, row.groupsInformation);
    EXPECT_EQ(Dump(), row.expected);
    EXPECT_EQ(Automation().Positions(), kFullWalk);
    EXPECT_EQ(AutomationFreeLog::Instance().Faults(), std::vector<std::string>());
    EXPECT_EQ(Automation().References(), 0);
    EXPECT_EQ(Automation().HandedOut(), handedOutBefore + 1);
  }
}

TEST_F(DumpTest, TheArgumentsMakeNoDifference) {
  char first[] = "--all";
  char second[] = "Drucker";
  char* arguments[] = {first, second, nullptr};
  // A null pointer with count 7 exposes a Dump that trusts the count, and a valid pointer with
  // count 0 one that looks at the pointer alone.
  const struct {
    char** arguments;
    unsigned int count;
  } cases[] = {{nullptr, 0}, {arguments, 2}, {nullptr, 7}, {arguments, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.count);
    Automation().Reset();
    AutomationFreeLog::Instance().Clear();
    // A nonzero code shows that the walk's own result comes back and not a fixed 0.
    Automation().ScriptResult(kGroupsInfo, 0, ZEP_S_DEFAULT_VALUE);
    EXPECT_EQ(controller_->Dump(row.arguments, row.count), ZEP_S_DEFAULT_VALUE);
    EXPECT_EQ(Automation().Positions(), kFullWalk);
    EXPECT_EQ(AutomationFreeLog::Instance().Faults(), std::vector<std::string>());
    EXPECT_EQ(Automation().References(), 0);
  }
}

// The getters succeed but leave their out pointer alone. The 13 steps of kFullWalk lose their 4
// per-item queries, which leaves 9, and there is no array to free.
TEST_F(DumpTest, ANullArrayMeansNoPerItemQuery) {
  Automation().ScriptDirectories(std::nullopt);
  Automation().ScriptGroups(std::nullopt);
  EXPECT_EQ(Dump(), 0);
  EXPECT_EQ(Automation().Positions(),
            (std::vector<int>{kDirectoriesGetter, kDirectoriesInfo, kNewDirectoryGetter,
                              kNewDirectoryInfo, kDriverPathGetter, kDriverPathInfo, kGroupsGetter,
                              kGroupsInfo, kRelease}));
  ExpectEverythingGivenBack();
  EXPECT_EQ(AutomationFreeLog::Instance().FreedArrays(), 0);
}

// Unlike nullopt, an empty vector hands out a real array of length 0, which the walk owns and has
// to free although it holds no item.
TEST_F(DumpTest, AnEmptyArrayIsFreedAndQueriesNothing) {
  Automation().ScriptDirectories(std::vector<ScriptedElement>{});
  Automation().ScriptGroups(std::vector<ScriptedElement>{});
  EXPECT_EQ(Dump(), 0);
  EXPECT_EQ(QueriedTexts(kDirectoryQuery), std::vector<std::string>());
  EXPECT_EQ(QueriedTexts(kGroupQuery), std::vector<std::string>());
  EXPECT_EQ(AutomationFreeLog::Instance().FreedArrays(), 2);
  ExpectEverythingGivenBack();
}

// The stand-in's conversion stops at the first element that has no text
// form, so such an element makes it report fewer strings than the array has.
TEST_F(DumpTest, AConversionThatReportsFewerStringsShortensTheWalk) {
  // The walk must follow the number of converted strings and not the array's length: 2 of the 3
  // directories are queried. No group is, because the first element stops the conversion before
  // "nie" is reached.
  Automation().ScriptDirectories(
      std::vector<ScriptedElement>{Text("erste"), Text("zweite"), Unconvertible()});
  Automation().ScriptGroups(std::vector<ScriptedElement>{Unconvertible(), Text("nie")});
  EXPECT_EQ(Dump(), 0);
  EXPECT_EQ(QueriedTexts(kDirectoryQuery), (std::vector<std::string>{"erste", "zweite"}));
  EXPECT_EQ(QueriedTexts(kGroupQuery), std::vector<std::string>());
  EXPECT_EQ(AutomationFreeLog::Instance().FreedArrays(), 2);
  ExpectEverythingGivenBack();
}

// The recording object answers 7 to each group query, so a value carried over would show up as 7
// in the second and third calls.
TEST_F(DumpTest, TheGroupQueryValueIsClearedBeforeEveryCall) {
  Automation().ScriptGroups(std::vector<ScriptedElement>{Text("a"), Text("b"), Text("c")});
  EXPECT_EQ(Dump(), 0);
  int groupQueries = 0;
  for (const RecordedCall& call : Automation().Calls()) {
    if (call.position == kGroupQuery) {
      ++groupQueries;
      EXPECT_EQ(call.valueOnEntry, 0) << call.text;
    }
  }
  // Without this count the test would pass even if no group had been queried.
  EXPECT_EQ(groupQueries, 3);
}

// The query takes its string by reference, so the walk must free what the variable holds after the
// call. Freeing a pointer kept from before would free the old string twice and leak the new one.
// The 14 strings of a default walk and 4 replacements make 18.
TEST_F(DumpTest, AQueryThatReplacesItsStringHasTheReplacementFreed) {
  Automation().ReplaceQueriedStrings(true);
  EXPECT_EQ(Dump(), 0);
  EXPECT_EQ(Automation().Positions(), kFullWalk);
  // The four strings made for the queries were freed by the queries, their
  // four replacements by the walk.
  EXPECT_EQ(AutomationFreeLog::Instance().FreedStrings(), 18);
  ExpectEverythingGivenBack();
}

struct FailureCase {
  int position;
  // Counted from 1 within its position. 0 would script every call, but WalkUntil would not find a
  // match for it.
  int occurrence;
  HRESULT code;
};

// GoogleTest finds this overload through the namespace of FailureCase and prints the parameter
// with it instead of dumping its bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
  *out << "position " << failure.position << " call " << failure.occurrence << " code 0x"
       << std::hex << static_cast<std::uint32_t>(failure.code) << std::dec;
}

class DumpFailureTest : public DumpTest, public ::testing::WithParamInterface<FailureCase> {};

// The walk up to and including the failing call, then the release.
std::vector<int> WalkUntil(int position, int occurrence) {
  std::vector<int> walk;
  int seen = 0;
  for (int step : kFullWalk) {
    walk.push_back(step);
    // The counter moves only on steps of the wanted position. For kDirectoryQuery and occurrence 2
    // the loop collects 27, 28, 28, and the release added below completes the walk as 27, 28, 28,
    // 2.
    if (step == position && ++seen == occurrence) {
      break;
    }
  }
  walk.push_back(kRelease);
  return walk;
}

// The scripted codes differ, yet E_FAIL is expected each time: a failure during the walk is
// reduced to one code. A failure to get the interface is passed on as it is, which the
// DumpWithoutAutomation tests check.
TEST_P(DumpFailureTest, StopsAtTheFailingCallWithEverythingFreed) {
  const FailureCase& failure = GetParam();
  Automation().ScriptResult(failure.position, failure.occurrence, failure.code);
  // Strings handed out by a failing call are freed all the same.
  Automation().HandOutStringsOnFailure(true);
  EXPECT_EQ(Dump(), static_cast<long>(E_FAIL));
  EXPECT_EQ(Automation().Positions(), WalkUntil(failure.position, failure.occurrence));
  ExpectEverythingGivenBack();
}

// Has a row for each of the 12 steps before kRelease in kFullWalk, with separate rows for the
// first and second item of an array. A step added to the walk needs a row here as well.
INSTANTIATE_TEST_SUITE_P(
    EveryPosition, DumpFailureTest,
    ::testing::Values(
        FailureCase{kDirectoriesGetter, 1, E_INVALIDARG}, FailureCase{kDirectoryQuery, 1, E_FAIL},
        FailureCase{kDirectoryQuery, 2, E_ACCESSDENIED},
        FailureCase{kDirectoriesInfo, 1, ZEP_E_REPOSITORY_CORRUPT},
        FailureCase{kNewDirectoryGetter, 1, E_OUTOFMEMORY},
        FailureCase{kNewDirectoryInfo, 1, E_NOTIMPL}, FailureCase{kDriverPathGetter, 1, E_POINTER},
        FailureCase{kDriverPathInfo, 1, E_INVALIDARG}, FailureCase{kGroupsGetter, 1, E_FAIL},
        FailureCase{kGroupQuery, 1, E_INVALIDARG}, FailureCase{kGroupQuery, 2, E_NOINTERFACE},
        FailureCase{kGroupsInfo, 1, ZEP_E_REPOSITORY_WRITE}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // GoogleTest needs unique names without punctuation. Position and occurrence together are
      // unique in the list, as in Position28Call2.
      return "Position" + std::to_string(info.param.position) + "Call" +
             std::to_string(info.param.occurrence);
    });

// Without an implementation of the automation interface registered, the
// controller's answer comes back unchanged and nothing else happens.
TEST(DumpWithoutAutomation, PassesTheControllersAnswerOnUnchanged) {
  ZEPPrtPrintersSettingCtrl* controller =
      MakeControllerWithStoredSettings(RepositoryKind::Scripted);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(QueryAutomationResult(), static_cast<long>(E_NOINTERFACE));
  EXPECT_EQ(controller->Dump(nullptr, 0), static_cast<long>(E_NOINTERFACE));
}

// A registered creation function that makes nothing: whatever the controller
// answers then is what the walk returns.
IUnknown* CreateNothing(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }

TEST(DumpWithoutAutomation, PassesAFailedCreationOnUnchanged) {
  ZEPPrtPrintersSettingCtrl* controller =
      MakeControllerWithStoredSettings(RepositoryKind::Scripted);
  ASSERT_NE(controller, nullptr);
  // Static, like the registration below, so that both stay alive after the test body ends.
  static ZEPMetaClass* meta =
      new ZEPMetaClass(IID_ZEPOLPrintersSettingAtt, "ZEPOLPrintersSettingAtt", nullptr,
                       ZEPPrtPrintersSettingCtrl::MetaObject(), ZEPTypeOfClassTieOnImplementation);
  static ZEPFillDictionary registration(ZEPPrtPrintersSettingCtrl::MetaObject(), meta,
                                        &CreateNothing, nullptr, 1);
  // Asked before Dump, because the test only requires this code to be a failure and then expects
  // Dump to return the very same one.
  const long answered = QueryAutomationResult();
  EXPECT_LT(answered, 0);
  EXPECT_EQ(controller->Dump(nullptr, 0), answered);
}

}  // namespace
}  // namespace zepprtdump

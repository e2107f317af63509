// Bad input gets a clear code and changes nothing that is stored.
#include <gtest/gtest.h>

#include <functional>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

// Everything the native interface reads, as text.
std::vector<std::string> StoredSettings(ZEPIPrtPrintersSettingAtt* native) {
  // The texts go in one fixed order: directories, their states, group names, their printers, then
  // the two paths. Two snapshots are equal only if every text and its place agree, so a reordered
  // list counts as a change too.
  std::vector<std::string> texts;
  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one. A getter that fails is reported and the rest is still read.
  EXPECT_EQ(native->GetPrinterDirectories(first, second), 0);
  for (const auto& list : {first, second}) {
    for (const std::string& text : TextsOf(list)) {
      texts.push_back(text);
    }
  }
  // The same two lists are passed again, so the getter has to replace what they hold, not append
  // to it.
  EXPECT_EQ(native->GetPrinterGroups(first, second), 0);
  for (const auto& list : {first, second}) {
    for (const std::string& text : TextsOf(list)) {
      texts.push_back(text);
    }
  }
  ZEPUnicodeString path;
  EXPECT_EQ(native->GetNewPrinterDirectory(path), 0);
  texts.push_back(path.ConvertToChar());
  // Emptied first, so that the new-printer directory cannot pass for the driver path if the next
  // getter writes nothing.
  path = "";
  EXPECT_EQ(native->GetDriverConfigurationPath(path), 0);
  texts.push_back(path.ConvertToChar());
  return texts;
}

// Stores two directories, two groups and both paths before each test. The count of two matters:
// the tests use position 3 as the first one past the end. Every value StoredSettings reads is
// filled, so a bad call that clears or overwrites one shows up.
class AutomationBadInputTest : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test compares
    // against settings that were only partly stored.
    ASSERT_EQ(
        Native()->SetPrinterDirectories(ListOf({kUmlauts, kChinese}), ListOf({"Protect", "Free"})),
        0);
    ZEPListValZEPUnicodeString printers = ListOf({"P1 P2", "甲"});
    ASSERT_EQ(Native()->SetPrinterGroups(ListOf({kEmoji, "Büro"}), printers), 0);
    ASSERT_EQ(Native()->SetNewPrinterDirectory(ZEPUnicodeString(kChinese)), 0);
    ASSERT_EQ(Native()->SetDriverConfigurationPath(ZEPUnicodeString(kUmlauts)), 0);
  }
};

// One refused call: its label in failure messages, the exact code it must answer, and the call
// itself. The object is a parameter of the call, so the table needs no access to the fixture.
struct BadCall {
  const char* what;
  HRESULT expected;
  std::function<HRESULT(ZEPOLPrintersSettingAtt*)> call;
};

TEST_F(AutomationBadInputTest, AnswersAClearCodeAndChangesNothing) {
  // The calls below capture these inputs by reference, so they have to be declared before the
  // table and live until its last row has run.
  Array two({"a", "b"});
  Array one({"a"});
  auto twoWithInteger = Array::WithIntegerAt({"a", "b"}, 1);
  // The valid state comes first and the unknown one second. Code that stored entries while
  // checking them would have written something before it noticed the bad one.
  Array badStates({"Protect", "Locked"});
  Array goodStates({"Protect", "Free"});
  // Again the known name comes first: a reset that worked through the names one by one would
  // already have reset the groups when it met the unknown name.
  Array unknownNames({"PrinterGroups", "Nonsense"});
  String absent("/nicht/da");
  // Near misses of real names. This one differs from "PrinterGroups" by a space, the next by case
  // alone, and "AddPrintersDir" is a repository key that belongs to a setting but is not a
  // setting's name.
  String unknownSetting("Printer Groups");
  String wrongCase("printergroups");
  String aKey("AddPrintersDir");
  String empty("");

  // A null array answers E_POINTER, but a null name answers E_INVALIDARG: a null BSTR
  // conventionally means an empty string, so it is treated as a name that matches no setting.
  const BadCall cases[] = {
      {"directories: null array", E_POINTER,
       [&](auto* a) { return a->SetPrinterDirectories(nullptr, two.Get()); }},
      {"directories: null states", E_POINTER,
       [&](auto* a) { return a->SetPrinterDirectories(two.Get(), nullptr); }},
      {"directories: sizes differ", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterDirectories(two.Get(), one.Get()); }},
      {"directories: an integer directory", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterDirectories(twoWithInteger->Get(), goodStates.Get()); }},
      {"directories: an integer state", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterDirectories(two.Get(), twoWithInteger->Get()); }},
      {"directories: an unknown state", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterDirectories(two.Get(), badStates.Get()); }},
      {"add: state 2", E_INVALIDARG,
       [&](auto* a) { return a->AddPrinterDirectory(absent.Get(), 2); }},
      {"add: state -1", E_INVALIDARG,
       [&](auto* a) { return a->AddPrinterDirectory(absent.Get(), -1); }},
      {"remove: absent directory", E_INVALIDARG,
       [&](auto* a) { return a->RemovePrinterDirectory(absent.Get()); }},
      {"groups: null names", E_POINTER,
       [&](auto* a) { return a->SetPrinterGroups(nullptr, two.Get()); }},
      {"groups: null printers", E_POINTER,
       [&](auto* a) { return a->SetPrinterGroups(two.Get(), nullptr); }},
      {"groups: sizes differ", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterGroups(one.Get(), two.Get()); }},
      {"groups: an integer name", E_INVALIDARG,
       [&](auto* a) { return a->SetPrinterGroups(twoWithInteger->Get(), two.Get()); }},
      {"remove: absent group", E_INVALIDARG,
       [&](auto* a) { return a->RemovePrinterGroup(absent.Get()); }},
      {"reset: an unknown name among known ones", E_INVALIDARG,
       [&](auto* a) { return a->ResetToAdminValues(unknownNames.Get()); }},
      {"reset: an integer name", E_INVALIDARG,
       [&](auto* a) { return a->ResetToAdminValues(twoWithInteger->Get()); }},
      {"reset setting: unknown", E_INVALIDARG,
       [&](auto* a) { return a->ResetSetting(unknownSetting.Get()); }},
      {"reset setting: a key is no setting", E_INVALIDARG,
       [&](auto* a) { return a->ResetSetting(aKey.Get()); }},
      {"reset setting: null", E_INVALIDARG, [&](auto* a) { return a->ResetSetting(nullptr); }},
      {"lock: names match exactly", E_INVALIDARG,
       [&](auto* a) { return a->SetSettingLock(wrongCase.Get(), 1); }},
  };
  // Taken once, before the first call. All rows share one object and one store, so a change made
  // by one row also fails the rows after it; the first failing trace names the culprit.
  const std::vector<std::string> stored = StoredSettings(Native());
  for (const BadCall& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.call(Automation()), row.expected);
    // Read through the native interface, so the check does not depend on the automation getters.
    EXPECT_EQ(StoredSettings(Native()), stored);
  }
}

TEST_F(AutomationBadInputTest, QueriesRefuseBadArgumentsAndHandOutNothing) {
  String unknownSetting("Nonsense");
  String lock("Lock");
  // Positions count from 1 and two entries are stored, so 1 and 2 are valid; the rows try 0, 3 and
  // -1. State numbers are 0 and 1, which makes 2 the first unknown one.
  const struct {
    const char* what;
    HRESULT expected;
    std::function<HRESULT(ZEPOLPrintersSettingAtt*, BSTR*)> call;
  } stringCases[] = {
      {"directory 0", E_INVALIDARG,
       [](auto* a, BSTR* out) { return a->GetPrinterDirectoryAt(0, out); }},
      {"directory 3 of 2", E_INVALIDARG,
       [](auto* a, BSTR* out) { return a->GetPrinterDirectoryAt(3, out); }},
      {"group name -1", E_INVALIDARG,
       [](auto* a, BSTR* out) { return a->GetPrinterGroupNameAt(-1, out); }},
      {"group printers 3 of 2", E_INVALIDARG,
       [](auto* a, BSTR* out) { return a->GetPrinterGroupPrintersAt(3, out); }},
      {"state name 2", E_INVALIDARG,
       [](auto* a, BSTR* out) { return a->GetProtectionStateName(2, out); }},
  };
  for (const auto& row : stringCases) {
    SCOPED_TRACE(row.what);
    // A non-null marker that is no real string. It becomes null only if the call writes to it, and
    // the call must overwrite it without freeing it.
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(row.call(Automation(), &out), row.expected);
    EXPECT_EQ(out, nullptr);
  }

  const struct {
    const char* what;
    HRESULT expected;
    std::function<HRESULT(ZEPOLPrintersSettingAtt*, std::int32_t*)> call;
  } numberCases[] = {
      {"directory state 0", E_INVALIDARG,
       [](auto* a, std::int32_t* out) { return a->GetPrinterDirectoryStateAt(0, out); }},
      {"state of \"Lock\"", E_INVALIDARG,
       [&](auto* a, std::int32_t* out) { return a->GetProtectionStateValue(lock.Get(), out); }},
      {"state of null", E_INVALIDARG,
       [](auto* a, std::int32_t* out) { return a->GetProtectionStateValue(nullptr, out); }},
  };
  for (const auto& row : numberCases) {
    SCOPED_TRACE(row.what);
    // 9 is no protection state, so reading 0 afterwards proves that the call wrote the output even
    // though it failed.
    std::int32_t out = 9;
    EXPECT_EQ(row.call(Automation(), &out), row.expected);
    EXPECT_EQ(out, 0);
  }

  SAFEARRAY* keys = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(Automation()->GetSettingKeys(unknownSetting.Get(), &keys), E_INVALIDARG);
  EXPECT_EQ(keys, nullptr);
  // All three outputs start out set, so each must be cleared on its own when the name is unknown.
  BSTR origin = reinterpret_cast<BSTR>(1);
  BSTR lockLevel = reinterpret_cast<BSTR>(1);
  ZEPBoolean locked = 1;
  EXPECT_EQ(Automation()->GetSettingInfo(unknownSetting.Get(), &origin, &lockLevel, &locked),
            E_INVALIDARG);
  EXPECT_EQ(origin, nullptr);
  EXPECT_EQ(lockLevel, nullptr);
  EXPECT_EQ(locked, 0);
}

// The output pointer is checked ahead of the other arguments. GetProtectionStateValue with a null
// word answers E_INVALIDARG when its output is valid, but E_POINTER here, where both are null.
TEST_F(AutomationBadInputTest, NullOutPointersAreRefused) {
  String name("PrinterGroups");
  // Serves both as a null input string and as a valid output beside a null one. The info rows put
  // the null pointer second, first and third in turn.
  BSTR text = nullptr;
  ZEPBoolean flag = 0;
  const struct {
    const char* what;
    std::function<HRESULT(ZEPOLPrintersSettingAtt*)> call;
  } cases[] = {
      {"repository name", [](auto* a) { return a->get_RepositoryName(nullptr); }},
      {"setting names", [](auto* a) { return a->get_SettingNames(nullptr); }},
      {"setting keys", [&](auto* a) { return a->GetSettingKeys(name.Get(), nullptr); }},
      {"setting info",
       [&](auto* a) { return a->GetSettingInfo(name.Get(), &text, nullptr, &flag); }},
      {"directories", [](auto* a) { return a->get_PrinterDirectories(nullptr); }},
      {"directory states", [](auto* a) { return a->get_PrinterDirectoryStates(nullptr); }},
      {"directory count", [](auto* a) { return a->get_PrinterDirectoryCount(nullptr); }},
      {"directory state", [&](auto* a) { return a->GetPrinterDirectoryState(text, nullptr); }},
      {"find directory", [](auto* a) { return a->FindPrinterDirectory(nullptr, nullptr); }},
      {"directories info",
       [&](auto* a) { return a->GetPrinterDirectoriesInfo(nullptr, &text, &flag); }},
      {"new directory", [](auto* a) { return a->get_NewPrinterDirectory(nullptr); }},
      {"driver path", [](auto* a) { return a->get_DriverConfigurationPath(nullptr); }},
      {"driver path info",
       [&](auto* a) { return a->GetDriverConfigurationPathInfo(&text, &text, nullptr); }},
      {"groups", [](auto* a) { return a->get_PrinterGroups(nullptr); }},
      {"group printers", [](auto* a) { return a->get_PrinterGroupPrinters(nullptr); }},
      {"group count", [](auto* a) { return a->get_PrinterGroupCount(nullptr); }},
      {"printer count", [&](auto* a) { return a->GetPrinterGroupPrinterCount(text, nullptr); }},
      {"state value", [](auto* a) { return a->GetProtectionStateValue(nullptr, nullptr); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.call(Automation()), E_POINTER);
  }
  // No call may have put a string into the valid output before refusing the null one beside it.
  EXPECT_EQ(text, nullptr);
}

}  // namespace
}  // namespace zepprtautomation

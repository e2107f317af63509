// Printer directories through the automation interface.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using AutomationDirectoriesTest = AutomationTest;

// The order counts: tests pair these with states by index and expect position `index` to hold
// `kDirectories[index - 1]`.
const std::vector<std::string> kDirectories = {kUmlauts, kChinese, kEmoji};

// Gives several tests the same start: kUmlauts protected, kChinese free, kEmoji protected. A
// failed ASSERT_EQ returns from this helper only, which must be void for it, and the calling test
// goes on.
void StoreDirectories(ZEPOLPrintersSettingAtt* automation) {
  Array directories(kDirectories);
  // States in any case the native vocabulary matches.
  Array states({"Protect", "free", "PROTECT"});
  ASSERT_EQ(automation->SetPrinterDirectories(directories.Get(), states.Get()), S_OK);
}

// Stores through the automation interface and reads back through both interfaces. Texts must come
// back unchanged, while states come back in one spelling: "free" as "Free" and "PROTECT" as
// "Protect".
TEST_F(AutomationDirectoriesTest, RoundTripsNonAsciiDirectoriesAndTheirStates) {
  StoreDirectories(Automation());

  Array directories;
  ASSERT_EQ(Automation()->get_PrinterDirectories(directories.Out()), S_OK);
  EXPECT_EQ(directories.Texts(), kDirectories);
  Array states;
  ASSERT_EQ(Automation()->get_PrinterDirectoryStates(states.Out()), S_OK);
  EXPECT_EQ(states.Texts(), (std::vector<std::string>{"Protect", "Free", "Protect"}));

  // The native interface holds the same.
  ZEPListValZEPUnicodeString nativeDirectories;
  ZEPListValZEPUnicodeString nativeStates;
  // The native getter fills both lists in one call and answers 0 for success, where the automation
  // interface has one getter per list.
  ASSERT_EQ(Native()->GetPrinterDirectories(nativeDirectories, nativeStates), 0);
  EXPECT_EQ(TextsOf(nativeDirectories), kDirectories);
  EXPECT_EQ(TextsOf(nativeStates), (std::vector<std::string>{"Protect", "Free", "Protect"}));
}

TEST_F(AutomationDirectoriesTest, AnswersEachDirectorysStateAsANumber) {
  StoreDirectories(Automation());
  const struct {
    const char* directory;
    // 1 stands for "Protect" and 0 for "Free".
    std::int32_t state;
  } cases[] = {{kUmlauts, 1}, {kChinese, 0}, {kEmoji, 1}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.directory);
    String directory(row.directory);
    // Starts at -1, which is neither state, so a call that leaves its out value untouched fails
    // the comparison.
    std::int32_t state = -1;
    EXPECT_EQ(Automation()->GetPrinterDirectoryState(directory.Ref(), &state), S_OK);
    EXPECT_EQ(state, row.state);
    // The query leaves its string as it was.
    EXPECT_EQ(directory.Text(), row.directory);
  }
  String absent("/nicht/da");
  std::int32_t state = -1;
  // An unknown directory is an error that also sets the out value to 0. As 0 is "Free" too, only
  // the result code tells the two apart.
  EXPECT_EQ(Automation()->GetPrinterDirectoryState(absent.Ref(), &state), E_INVALIDARG);
  EXPECT_EQ(state, 0);
}

// Positions count from 1. Each text read by position is looked up again by name and must lead back
// to the same position.
TEST_F(AutomationDirectoriesTest, AnswersItemsByPositionAndFindsThemByName) {
  StoreDirectories(Automation());
  std::int32_t count = 0;
  ASSERT_EQ(Automation()->get_PrinterDirectoryCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  for (std::int32_t index = 1; index <= 3; ++index) {
    SCOPED_TRACE(index);
    String directory;
    ASSERT_EQ(Automation()->GetPrinterDirectoryAt(index, directory.Out()), S_OK);
    EXPECT_EQ(directory.Text(), kDirectories[index - 1]);
    std::int32_t state = -1;
    ASSERT_EQ(Automation()->GetPrinterDirectoryStateAt(index, &state), S_OK);
    // Only the second entry, kChinese, was stored as free.
    EXPECT_EQ(state, index == 2 ? 0 : 1);
    std::int32_t found = -1;
    ASSERT_EQ(Automation()->FindPrinterDirectory(directory.Get(), &found), S_OK);
    EXPECT_EQ(found, index);
  }
  String absent("打印");
  std::int32_t found = -1;
  // A name not in the list is no error here, unlike in GetPrinterDirectoryState: the call answers
  // S_OK with 0, which cannot be mistaken for a position because those start at 1.
  EXPECT_EQ(Automation()->FindPrinterDirectory(absent.Get(), &found), S_OK);
  EXPECT_EQ(found, 0);
}

// Makes three edits on the stored list and checks their sum natively. The new directory goes to
// the end, kUmlauts keeps its place but turns from "Protect" to "Free", and kChinese drops out, so
// kEmoji moves up to second with its own state.
TEST_F(AutomationDirectoriesTest, AddsChangesAndRemovesDirectories) {
  StoreDirectories(Automation());
  String added("/srv/Ünïcödé");
  EXPECT_EQ(Automation()->AddPrinterDirectory(added.Get(), 0), S_OK);
  // Adding one that is there changes its state only.
  String existing(kUmlauts);
  EXPECT_EQ(Automation()->AddPrinterDirectory(existing.Get(), 0), S_OK);
  String removed(kChinese);
  EXPECT_EQ(Automation()->RemovePrinterDirectory(removed.Get()), S_OK);

  ZEPListValZEPUnicodeString directories;
  ZEPListValZEPUnicodeString states;
  ASSERT_EQ(Native()->GetPrinterDirectories(directories, states), 0);
  EXPECT_EQ(TextsOf(directories), (std::vector<std::string>{kUmlauts, kEmoji, "/srv/Ünïcödé"}));
  EXPECT_EQ(TextsOf(states), (std::vector<std::string>{"Free", "Protect", "Free"}));

  // The entry went with the first removal, so removing it again is an invalid argument.
  EXPECT_EQ(Automation()->RemovePrinterDirectory(removed.Get()), E_INVALIDARG);
}

TEST_F(AutomationDirectoriesTest, AnEmptyListGivesTheDefaultList) {
  // One empty array serves as both arguments, since directories and states must match in length.
  Array none(std::vector<std::string>{});
  ASSERT_EQ(Automation()->SetPrinterDirectories(none.Get(), none.Get()), S_OK);
  Array directories;
  ASSERT_EQ(Automation()->get_PrinterDirectories(directories.Out()), S_OK);
  EXPECT_EQ(directories.Texts(),
            (std::vector<std::string>{"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}"}));
}

// A query for an item answers from the list as it is at the time of the
// query, whatever changed it since the last read: a write through the
// native interface, a reset, a rollback, or (for the default entries) the
// environment.
TEST_F(AutomationDirectoriesTest, EveryQueryAnswersTheListAsItIsNow) {
  StoreDirectories(Automation());
  String umlauts(kUmlauts);
  String added("/srv/neu");
  // Folds result and state into one number: the state itself on S_OK, and -1 on E_INVALIDARG,
  // where the comparison gives 1 and is negated. So -1 below means that the list has no such
  // entry.
  auto stateOf = [&](String& directory) {
    std::int32_t state = -1;
    const HRESULT result = Automation()->GetPrinterDirectoryState(directory.Ref(), &state);
    return result == S_OK ? state : -static_cast<std::int32_t>(result == E_INVALIDARG);
  };
  Array read;
  // Reads the whole list first, so that the queries after each later change would show it if they
  // still answered from this read.
  ASSERT_EQ(Automation()->get_PrinterDirectories(read.Out()), S_OK);
  EXPECT_EQ(1, stateOf(umlauts));
  EXPECT_EQ(-1, stateOf(added));

  // Written through the native interface.
  ASSERT_EQ(
      Native()->SetPrinterDirectories(ListOf({"/srv/neu", kUmlauts}), ListOf({"Protect", "Free"})),
      0);
  // The native write replaced the whole list and swapped the states: the new directory is
  // protected, kUmlauts is now free, and two entries remain.
  EXPECT_EQ(1, stateOf(added));
  EXPECT_EQ(0, stateOf(umlauts));
  std::int32_t count = 0;
  EXPECT_EQ(Automation()->get_PrinterDirectoryCount(&count), S_OK);
  EXPECT_EQ(2, count);
  // Back to the last commit.
  ASSERT_EQ(Automation()->Commit(0), S_OK);
  ASSERT_EQ(Native()->SetPrinterDirectories(ListOf({kChinese}), ListOf({"Protect"})), 0);
  String chinese(kChinese);
  EXPECT_EQ(1, stateOf(chinese));
  ASSERT_EQ(Automation()->Rollback(), S_OK);
  EXPECT_EQ(-1, stateOf(chinese));
  EXPECT_EQ(1, stateOf(added));

  // Stored empty, the list reads as the default entries, which follow the
  // environment at each query.
  Array none(std::vector<std::string>{});
  ASSERT_EQ(Automation()->SetPrinterDirectories(none.Get(), none.Get()), S_OK);
  String printersPath("${ZEPPrintersPath}");
  // The default entry for this variable is listed only while the variable has a value. The three
  // queries see it absent, present with state 0, and absent again, with no write to the setting in
  // between.
  zeptesting::SetEnvironment("ZEPPrintersPath", nullptr);
  EXPECT_EQ(-1, stateOf(printersPath));
  zeptesting::SetEnvironment("ZEPPrintersPath", "/opt/printers");
  EXPECT_EQ(0, stateOf(printersPath));
  zeptesting::SetEnvironment("ZEPPrintersPath", nullptr);
  EXPECT_EQ(-1, stateOf(printersPath));
}

// Adding a directory where the list holds no entry of its own: the result
// holds the added directory alone, never the default entries the list reads
// back as. A list that holds the default entries as its own values keeps
// them.
struct FirstDirectoryCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits
  // only, as GoogleTest requires.
  const char* name;
  // Brings the setting into its starting state. As a plain function pointer it takes only lambdas
  // that capture nothing.
  void (*prepare)(ZEPOLPrintersSettingAtt* automation);
  // The whole list expected after "/srv/neu" has been added with state 1; `states` runs parallel
  // to it.
  std::vector<std::string> directories;
  std::vector<std::string> states;
};

// GoogleTest finds this through the struct's namespace and prints the row's name in failures
// instead of its raw bytes.
void PrintTo(const FirstDirectoryCase& row, std::ostream* os) { *os << row.name; }

// Has the signature of `prepare`, so rows can name it directly.
void StoreNoDirectories(ZEPOLPrintersSettingAtt* automation) {
  Array none(std::vector<std::string>{});
  ASSERT_EQ(automation->SetPrinterDirectories(none.Get(), none.Get()), S_OK);
}

const FirstDirectoryCase kFirstDirectoryCases[] = {
    {"NothingStored", [](ZEPOLPrintersSettingAtt*) {}, {"/srv/neu"}, {"Protect"}},
    {"EmptyListStored", StoreNoDirectories, {"/srv/neu"}, {"Protect"}},
    {"EmptyListStoredWithThreeDefaults",
     [](ZEPOLPrintersSettingAtt* automation) {
       // With the variable set, the empty list reads back with a third default entry; that one
       // must not get into the result either.
       zeptesting::SetEnvironment("ZEPPrintersPath", "/opt/printers");
       StoreNoDirectories(automation);
     },
     {"/srv/neu"},
     {"Protect"}},
    {"UserListReset",
     [](ZEPOLPrintersSettingAtt* automation) {
       // Stores three entries first, so that the reset has something to drop.
       StoreDirectories(automation);
       String setting("PrinterDirectories");
       ASSERT_EQ(automation->ResetSetting(setting.Get()), S_OK);
     },
     {"/srv/neu"},
     {"Protect"}},
    {"DefaultEntriesStoredAsValues",
     [](ZEPOLPrintersSettingAtt* automation) {
       // The same texts as the defaults, but stored as the list's own values, so both stay and
       // "/srv/neu" becomes the third entry.
       Array directories({"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}"});
       Array states({"Free", "Free"});
       ASSERT_EQ(automation->SetPrinterDirectories(directories.Get(), states.Get()), S_OK);
     },
     {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}", "/srv/neu"},
     {"Free", "Free", "Protect"}},
};

// Adds only the parameter interface, because AutomationTest already derives from ::testing::Test
// and TestWithParam would bring in a second one.
class AutomationFirstDirectoryTest : public AutomationTest,
                                     public ::testing::WithParamInterface<FirstDirectoryCase> {};

TEST_P(AutomationFirstDirectoryTest, AddingStartsFromTheListsOwnEntries) {
  const FirstDirectoryCase& row = GetParam();
  row.prepare(Automation());
  // A failed assertion inside `prepare` ends only that function; without this check the test would
  // go on from the wrong starting state.
  if (HasFatalFailure()) return;

  String added("/srv/neu");
  ASSERT_EQ(Automation()->AddPrinterDirectory(added.Get(), 1), S_OK);
  ZEPListValZEPUnicodeString directories;
  ZEPListValZEPUnicodeString states;
  ASSERT_EQ(Native()->GetPrinterDirectories(directories, states), 0);
  EXPECT_EQ(TextsOf(directories), row.directories);
  EXPECT_EQ(TextsOf(states), row.states);

  // The next one is appended to what the first made.
  String next(kEmoji);
  ASSERT_EQ(Automation()->AddPrinterDirectory(next.Get(), 0), S_OK);
  // Passes the same two lists again, so the exact match below also requires the getter to replace
  // their contents rather than append to them.
  ASSERT_EQ(Native()->GetPrinterDirectories(directories, states), 0);
  std::vector<std::string> expected = row.directories;
  expected.push_back(kEmoji);
  EXPECT_EQ(TextsOf(directories), expected);
}

INSTANTIATE_TEST_SUITE_P(StoredStates, AutomationFirstDirectoryTest,
                         ::testing::ValuesIn(kFirstDirectoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Turns each number into its word and that word back into the number, so both directions must
// agree.
TEST_F(AutomationDirectoriesTest, TranslatesProtectionStates) {
  const struct {
    std::int32_t number;
    const char* word;
  } cases[] = {{1, "Protect"}, {0, "Free"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.word);
    String word;
    ASSERT_EQ(Automation()->GetProtectionStateName(row.number, word.Out()), S_OK);
    EXPECT_EQ(word.Text(), row.word);
    std::int32_t number = -1;
    ASSERT_EQ(Automation()->GetProtectionStateValue(word.Get(), &number), S_OK);
    EXPECT_EQ(number, row.number);
  }
  // Words are matched in any case, though the name handed out is always "Protect".
  String lowercase("protect");
  std::int32_t number = -1;
  EXPECT_EQ(Automation()->GetProtectionStateValue(lowercase.Get(), &number), S_OK);
  EXPECT_EQ(number, 1);
}

}  // namespace
}  // namespace zepprtautomation

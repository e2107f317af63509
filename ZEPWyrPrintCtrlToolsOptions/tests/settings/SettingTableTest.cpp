// The settings table against the controller: every row's operations are
// its own setting's, its keys the ones they read and write, and its
// defaults, placeholders and state words what the controller hands out,
// stores and takes. Clients work from the table alone, so a row that says
// otherwise than the controller does would mislead every one of them.
#include "PrtTestSupport.h"
#include "ZEPPrtPrintersSettingTable.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

Strings KeysOfRow(const ZEPPrtSettingRow& row) {
  return Strings(row.keys, row.keys + row.keyCount);
}

}  // namespace
}  // namespace prttest

// Test names and messages name the row.
void PrintTo(const ZEPPrtSettingRow& row, std::ostream* os) { *os << row.name; }

namespace prttest {
namespace {

class SettingTable : public PrtControllerTest,
                     public ::testing::WithParamInterface<ZEPPrtSettingRow> {};

TEST_P(SettingTable, LockAndInformationAreTheRowsOwn) {
  const ZEPPrtSettingRow& row = GetParam();
  EXPECT_EQ((settings->*row.setLock)(1), 0);
  EXPECT_EQ(KeysOf(RepositoryOperation::Lock), KeysOfRow(row));

  repository->ClearCalls();
  ZEPSettingInfo info;
  EXPECT_GE((settings->*row.getInfo)(&info), 0);
  EXPECT_EQ(KeysOf(RepositoryOperation::GetInfo), Strings{row.keys[0]});
  ASSERT_NE(info.GetSettingName(), nullptr);
  EXPECT_STREQ(info.GetSettingName(), row.name);
  // The record calls back the row's lock operation.
  repository->ClearCalls();
  EXPECT_EQ(info.CallLockFunction(0), 0);
  EXPECT_EQ(KeysOf(RepositoryOperation::Unlock), KeysOfRow(row));
}

TEST_P(SettingTable, GetAndSetWorkOnTheRowsKeys) {
  const ZEPPrtSettingRow& row = GetParam();
  ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind& path) {
        EXPECT_EQ((settings->*path.set)(ZEPUnicodeString("/table/path")), 0);
        EXPECT_EQ(repository->Strings(row.keys[0]), Strings{"/table/path"});
        ZEPUnicodeString read;
        EXPECT_EQ((settings->*path.get)(read), 0);
        EXPECT_STREQ(read.ConvertToChar(), "/table/path");
      },
      [&](const ZEPPrtListKind& list) {
        // A column of state words takes them; another any text.
        const char* second = list.stateWords.empty() ? "second text" : list.stateWords[0];
        EXPECT_EQ(
            list.set(*settings, MakeList({"/table/a", "/table/b"}), MakeList({second, second})), 0);
        EXPECT_EQ(repository->Integers(row.keys[0]), std::vector<int>{2});
        EXPECT_EQ(repository->Strings(row.keys[1]), (Strings{"/table/a", "/table/b"}));
        EXPECT_EQ(repository->Strings(row.keys[2]), (Strings{second, second}));
        ZEPListValZEPUnicodeString first, seconds;
        EXPECT_EQ((settings->*list.get)(first, seconds), 0);
        EXPECT_EQ(Items(first), (Strings{"/table/a", "/table/b"}));
        EXPECT_EQ(Items(seconds), (Strings{second, second}));
      });
}

// What each row says is handed out for nothing stored, or for a stored empty
// value, in each environment its default depends on.
TEST_P(SettingTable, DefaultsAndPlaceholdersAreTheControllers) {
  const ZEPPrtSettingRow& row = GetParam();
  for (const char* variable : {"ZEPUserSettingPath", "ZEPPrintersPath"}) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "/set/here"}) {
      SCOPED_TRACE(std::string(variable) + "=" + (value == nullptr ? "(unset)" : value));
      const zeptesting::ScopedEnvironment environment(
          variable, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      EraseAllSettings(*repository);
      ZEPPrtVisitKind(
          row,
          [&](const ZEPPrtPathKind& path) {
            const char* expected = path.DefaultNow();
            ZEPUnicodeString read;
            EXPECT_EQ((settings->*path.get)(read), kFail);
            EXPECT_STREQ(read.ConvertToChar(), expected != nullptr ? expected : "");
            ASSERT_EQ((settings->*path.set)(ZEPUnicodeString("")), 0);
            ZEPUnicodeString empty;
            EXPECT_EQ((settings->*path.get)(empty), 0);
            EXPECT_STREQ(empty.ConvertToChar(), expected != nullptr ? expected : "");
          },
          [&](const ZEPPrtListKind& list) {
            ASSERT_EQ(list.set(*settings, MakeList({}), MakeList({})), 0);
            EXPECT_EQ(repository->Integers(row.keys[0]), std::vector<int>{0});
            EXPECT_EQ(repository->Strings(row.keys[1]), Strings{list.first.placeholder});
            EXPECT_EQ(repository->Strings(row.keys[2]), Strings{list.second.placeholder});
            Strings expectedFirst, expectedSecond;
            for (const ZEPPrtDefaultEntry& entry : list.defaults) {
              if (!ZEPPrtDefaultApplies(entry.onlyWith)) continue;
              expectedFirst.emplace_back(entry.first);
              expectedSecond.emplace_back(entry.second);
            }
            ZEPListValZEPUnicodeString first, second;
            EXPECT_EQ((settings->*list.get)(first, second), 0);
            EXPECT_EQ(Items(first), expectedFirst);
            EXPECT_EQ(Items(second), expectedSecond);
          });
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingTable, ::testing::ValuesIn(ZEPPrtSettingTable),
                         [](const auto& info) { return std::string(info.param.name); });

// A column of state words takes each of them, in any case of its ASCII
// letters, stored as the table writes it; and refuses any other word.
TEST_F(PrtControllerTest, StateWordsAreTheOnesTheListSetterTakes) {
  int columns = 0;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const ZEPPrtListKind* list = std::get_if<ZEPPrtListKind>(&row.kind);
    if (list == nullptr || list->stateWords.empty()) continue;
    ++columns;
    for (const char* word : list->stateWords) {
      SCOPED_TRACE(std::string(row.name) + " " + word);
      std::string lower = word;
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      ASSERT_EQ(list->set(*settings, MakeList({"/table/a"}), MakeList({lower.c_str()})), 0);
      EXPECT_EQ(repository->Strings(row.keys[2]), Strings{word});
    }
    EXPECT_EQ(list->set(*settings, MakeList({"/table/a"}), MakeList({"no such word"})), kFail)
        << row.name;
  }
  // The printer directories' states, at least.
  EXPECT_GE(columns, 1);
}

}  // namespace
}  // namespace prttest

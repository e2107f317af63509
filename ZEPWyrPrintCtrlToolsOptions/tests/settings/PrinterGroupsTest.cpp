// The printer groups setting: opaque texts in two parallel arrays.
#include <functional>

#include "PrtTestSupport.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// Stores count 2 and both arrays but no Version, so the "two_groups" row also shows that a missing
// Version does not make the getter fail. Rows that need a variation call this first and then store
// a further key or store one again, so the order of calls in a row matters.
void StoreTwoGroups(ScriptedRepository& r) {
  r.StoreIntegers("PrintersGroupsCount", {2});
  r.StoreStrings("PrintersGroupsNames", {"Office", "Lab"});
  r.StoreStrings("PrintersNamesByGroup", {"p1;p2, p3", ""});
}

// One row of the getter test: `store` fills the repository, `result` is the expected return value,
// and the two lists are what the caller must hold afterwards. Rows that expect kFail leave both
// lists empty, because a failed read must hand out no partial groups.
struct GetCase {
  const char* name;
  std::function<void(ScriptedRepository&)> store;
  long result;
  Strings names;
  Strings printers;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// GetCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const GetCase& row, std::ostream* os) { *os << row.name; }

// clang-format off
const GetCase kGetCases[] = {
    {"nothing_stored", [](ScriptedRepository&) {}, kFail, {}, {}},
    {"two_groups", StoreTwoGroups, 0, {"Office", "Lab"}, {"p1;p2, p3", ""}},
    {"version_0",
     [](ScriptedRepository& r) { StoreTwoGroups(r); r.StoreIntegers("Version", {0}); }, kFail, {},
     {}},
    {"version_2",
     [](ScriptedRepository& r) { StoreTwoGroups(r); r.StoreIntegers("Version", {2}); }, 0,
     {"Office", "Lab"}, {"p1;p2, p3", ""}},
    {"empty_with_placeholders",
     [](ScriptedRepository& r) {
       // With count 0 each array still holds one empty text. The getter must succeed and return no
       // groups, not one group with an empty name.
       r.StoreIntegers("PrintersGroupsCount", {0});
       r.StoreStrings("PrintersGroupsNames", {""});
       r.StoreStrings("PrintersNamesByGroup", {""});
     },
     0, {}, {}},
    {"negative_count_with_placeholders",
     [](ScriptedRepository& r) {
       // A negative count is taken like 0: the call succeeds, and "x" and "y" are ignored although
       // they are not empty.
       r.StoreIntegers("PrintersGroupsCount", {-1});
       r.StoreStrings("PrintersGroupsNames", {"x"});
       r.StoreStrings("PrintersNamesByGroup", {"y"});
     },
     0, {}, {}},
    {"count_0_without_arrays",
     [](ScriptedRepository& r) { r.StoreIntegers("PrintersGroupsCount", {0}); }, kFail, {}, {}},
    {"count_0_without_printers_placeholder",
     [](ScriptedRepository& r) {
       // The names array is there, so only the absent printers array can cause the failure. Both
       // arrays must exist even when the count is 0.
       r.StoreIntegers("PrintersGroupsCount", {0});
       r.StoreStrings("PrintersGroupsNames", {""});
     },
     kFail, {}, {}},
    {"count_3_with_two_names",
     [](ScriptedRepository& r) {
       // Three groups are counted and three printer texts stored, but only two names. The short
       // array fails the whole call, and the two complete pairs are not returned.
       r.StoreIntegers("PrintersGroupsCount", {3});
       r.StoreStrings("PrintersGroupsNames", {"a", "b"});
       r.StoreStrings("PrintersNamesByGroup", {"1", "2", "3"});
     },
     kFail, {}, {}},
    {"count_2_with_one_printer_string",
     [](ScriptedRepository& r) { StoreTwoGroups(r); r.StoreStrings("PrintersNamesByGroup", {"x"}); },
     kFail, {}, {}},
};
// clang-format on

class PrinterGroupsGet : public PrtControllerTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(PrinterGroupsGet, AnswersTheStoredState) {
  const GetCase& row = GetParam();
  row.store(*repository);
  // Both lists start with an entry, so a getter that returned early without clearing them would
  // fail the rows that expect empty lists.
  ZEPListValZEPUnicodeString names = MakeList({"old"});
  ZEPListValZEPUnicodeString printers = MakeList({"old"});
  EXPECT_EQ(row.result, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ(row.names, Items(names));
  EXPECT_EQ(row.printers, Items(printers));
  // Reading must not write anything back, not even a missing Version.
  EXPECT_TRUE(WrittenKeys().empty());
}

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PrtStored, PrinterGroupsGet, ::testing::ValuesIn(kGetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A count beyond what a key can hold (a damaged repository) fails like a
// short array, without making that many temporaries or reading at all.
TEST_F(PrtControllerTest, GroupsCountBeyondTheRepositoryBoundFailsWithoutReading) {
  repository->StoreIntegers("PrintersGroupsCount",
                            {static_cast<int>(ZEPSettingMaxValuesPerKey + 1)});
  repository->StoreStrings("PrintersGroupsNames", {"Office"});
  repository->StoreStrings("PrintersNamesByGroup", {"lp1"});
  // Drops the calls recorded so far, so that the check at the end sees only what the getter itself
  // reads.
  repository->ClearCalls();
  ZEPListValZEPUnicodeString names, printers;
  EXPECT_EQ(kFail, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ(0, names.Size());
  EXPECT_EQ(0, printers.Size());
  EXPECT_TRUE(KeysOf(RepositoryOperation::ReadStrings).empty());
}

// A damaged count within the bound, far above what the keys hold, fails
// like a short array without making that many temporaries.
TEST_F(PrtControllerTest, GroupsCountFarAboveTheStoredOnesReadsOnlyWhatIsThere) {
  // Exactly the bound, one less than in the test above, so the count is accepted and the getter
  // goes on to read the arrays.
  repository->StoreIntegers("PrintersGroupsCount", {static_cast<int>(ZEPSettingMaxValuesPerKey)});
  repository->StoreStrings("PrintersGroupsNames", {"Office"});
  repository->StoreStrings("PrintersNamesByGroup", {"lp1"});
  repository->ClearCalls();
  ZEPListValZEPUnicodeString names, printers;
  EXPECT_EQ(kFail, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ(0, names.Size());
  EXPECT_EQ(0, printers.Size());
  for (const auto& call : repository->Calls(RepositoryOperation::ReadStrings)) {
    // A first round of at most 1,024 entries, not the million counted.
    EXPECT_LE(call.count, 1024) << call.key;
  }
}

// Neither array is stored. The failed read of the names must not cut the call short: the printers
// key is still read, and after the names.
TEST_F(PrtControllerTest, GroupsBothPlaceholdersAreReadEvenWhenTheFirstIsMissing) {
  repository->StoreIntegers("PrintersGroupsCount", {0});
  ZEPListValZEPUnicodeString names, printers;
  EXPECT_EQ(kFail, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ((Strings{"PrintersGroupsNames", "PrintersNamesByGroup"}),
            KeysOf(RepositoryOperation::ReadStrings));
}

// "B group" before "A group" would show any sorting, and the empty texts and separators would show
// any trimming or splitting. The setter takes the printers list as non-const, hence the check that
// it comes back unchanged.
TEST_F(PrtControllerTest, GroupsRoundTripKeepsTextsOrderAndTheCallersList) {
  const ZEPListValZEPUnicodeString names = MakeList({"B group", "A group", ""});
  ZEPListValZEPUnicodeString printers = MakeList({"x|y|z", "", " ;, "});
  ASSERT_EQ(0, settings->SetPrinterGroups(names, printers));
  EXPECT_EQ((Strings{"x|y|z", "", " ;, "}), Items(printers));
  EXPECT_EQ(std::vector<int>{3}, repository->Integers("PrintersGroupsCount"));
  EXPECT_EQ(
      (Strings{"Version", "PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}),
      WrittenKeys());
  ZEPListValZEPUnicodeString readNames, readPrinters;
  ASSERT_EQ(0, settings->GetPrinterGroups(readNames, readPrinters));
  EXPECT_EQ((Strings{"B group", "A group", ""}), Items(readNames));
  EXPECT_EQ((Strings{"x|y|z", "", " ;, "}), Items(readPrinters));
}

// The setter writes one empty text per array because the getter fails on count 0 when an array is
// missing. The read back then clears the stale entries.
TEST_F(PrtControllerTest, GroupsEmptyListsStoreEmptyPlaceholders) {
  ZEPListValZEPUnicodeString empty, emptyPrinters;
  EXPECT_EQ(0, settings->SetPrinterGroups(empty, emptyPrinters));
  EXPECT_EQ(std::vector<int>{0}, repository->Integers("PrintersGroupsCount"));
  EXPECT_EQ(Strings{""}, repository->Strings("PrintersGroupsNames"));
  EXPECT_EQ(Strings{""}, repository->Strings("PrintersNamesByGroup"));
  ZEPListValZEPUnicodeString names = MakeList({"stale"}), printers = MakeList({"stale"});
  EXPECT_EQ(0, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ(0, names.Size());
  EXPECT_EQ(0, printers.Size());
}

// One name against two printer texts. Version is already written when the mismatch ends the call,
// but the count and arrays stay untouched.
TEST_F(PrtControllerTest, GroupsListsOfDifferentSizesWriteOnlyVersion) {
  ZEPListValZEPUnicodeString printers = MakeList({"p", "q"});
  EXPECT_EQ(kFail, settings->SetPrinterGroups(MakeList({"g"}), printers));
  EXPECT_EQ(Strings{"Version"}, WrittenKeys());
  EXPECT_EQ(std::vector<int>{1}, repository->Integers("Version"));
}

class PrinterGroupsWriteFailure : public PrtControllerTest,
                                  public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(PrinterGroupsWriteFailure, StopsOrGoesOnAsEachKeyRequires) {
  const WriteFailureCase& row = GetParam();
  // The script covers one operation on one key, so the row's result and key list show how the
  // setter reacts to that single failure.
  repository->Script(row.operation, row.key, 0);
  ZEPListValZEPUnicodeString printers = MakeList({"p", "q"});
  EXPECT_EQ(row.result, settings->SetPrinterGroups(MakeList({"g", "h"}), printers));
  // The list includes the write that failed: the "count" row ends with PrintersGroupsCount itself.
  EXPECT_EQ(row.written, WrittenKeys());
}

// The comparison is by position, so this also fixes the order of the writes.
const Strings kAllGroupWrites = {"Version", "PrintersGroupsCount", "PrintersGroupsNames",
                                 "PrintersNamesByGroup"};

// A failed Version write is ignored and the call still returns 0. A failed count stops before the
// arrays. A failed names write still lets the printers be written, but the call returns kFail.
INSTANTIATE_TEST_SUITE_P(
    PrtKeys, PrinterGroupsWriteFailure,
    ::testing::Values(WriteFailureCase{"version", RepositoryOperation::WriteIntegers, "Version", 0,
                                       kAllGroupWrites},
                      WriteFailureCase{"count",
                                       RepositoryOperation::WriteIntegers,
                                       "PrintersGroupsCount",
                                       kFail,
                                       {"Version", "PrintersGroupsCount"}},
                      WriteFailureCase{"names", RepositoryOperation::WriteStrings,
                                       "PrintersGroupsNames", kFail, kAllGroupWrites},
                      WriteFailureCase{"printers", RepositoryOperation::WriteStrings,
                                       "PrintersNamesByGroup", kFail, kAllGroupWrites}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prttest

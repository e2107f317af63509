// The printer directories setting: what the getter answers for each stored
// state, what the setter stores, and the default list.
#include <functional>

#include "PrtTestSupport.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// The placeholders are expected as literal text. This two-entry list holds while ZEPPrintersPath
// has no value; with a value, a third entry follows, as PrinterDirectoriesDefault checks.
const Strings kDefaultTwo = {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}"};
// Defaults carry one state per directory, and it is Free throughout.
const Strings kFreeTwo = {"Free", "Free"};

struct GetCase {
  const char* name;
  // Prepares the repository before the getter runs. std::function lets a row name a helper such as
  // StoreTwo or give its own lambda.
  std::function<void(ScriptedRepository&)> store;
  long result;
  // Both lists are empty in the rows that expect kFail: on failure the getter hands out no partial
  // result.
  Strings directories;
  Strings states;
};

void PrintTo(const GetCase& row, std::ostream* os) { *os << row.name; }

// A consistent setting that many rows start from and then damage in one key, so a failure points
// at that key. It stores no Version, which the getter accepts.
void StoreTwo(ScriptedRepository& r) {
  r.StoreIntegers("PrintersDirsCount", {2});
  r.StoreStrings("PrintersDirs", {"/a", "/b"});
  r.StoreStrings("PrintersDirsState", {"Protect", "Free"});
}

// The same state the setter leaves for two empty lists: count 0 and one placeholder in each array.
// The getter needs the placeholders to be present but does not return them as entries.
void StoreEmpty(ScriptedRepository& r) {
  r.StoreIntegers("PrintersDirsCount", {0});
  r.StoreStrings("PrintersDirs", {"$ZEPUserSettingPath"});
  r.StoreStrings("PrintersDirsState", {"Unlock"});
}

// clang-format off
const GetCase kGetCases[] = {
    {"nothing stored", [](ScriptedRepository&) {}, kFail, {}, {}},
    {"two stored", StoreTwo, 0, {"/a", "/b"}, {"Protect", "Free"}},
    {"version 0", [](ScriptedRepository& r) { StoreTwo(r); r.StoreIntegers("Version", {0}); },
     kFail, {}, {}},
    {"version -1", [](ScriptedRepository& r) { StoreTwo(r); r.StoreIntegers("Version", {-1}); },
     kFail, {}, {}},
    {"version 2", [](ScriptedRepository& r) { StoreTwo(r); r.StoreIntegers("Version", {2}); },
     0, {"/a", "/b"}, {"Protect", "Free"}},
    {"version stored as text is no value",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("Version", {"0"}); },
     0, {"/a", "/b"}, {"Protect", "Free"}},
    {"count 0 with placeholders", StoreEmpty, 0, kDefaultTwo, kFreeTwo},
    {"negative count behaves like 0",
     [](ScriptedRepository& r) { StoreEmpty(r); r.StoreIntegers("PrintersDirsCount", {-4}); },
     0, kDefaultTwo, kFreeTwo},
    {"count 0 without directory placeholder",
     [](ScriptedRepository& r) { StoreEmpty(r); r.Erase("PrintersDirs"); }, kFail, {}, {}},
    {"count 0 without state placeholder",
     [](ScriptedRepository& r) { StoreEmpty(r); r.Erase("PrintersDirsState"); }, kFail, {}, {}},
    {"count 0 without any placeholder",
     [](ScriptedRepository& r) { r.StoreIntegers("PrintersDirsCount", {0}); }, kFail, {}, {}},
    {"count stored as text",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirsCount", {"2"}); },
     kFail, {}, {}},
    {"lock words read as states",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirsState", {"Lock", "UnLock"}); },
     0, {"/a", "/b"}, {"Protect", "Free"}},
    {"states match without regard to case",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirsState", {"FREE", "protect"}); },
     0, {"/a", "/b"}, {"Free", "Protect"}},
    {"lock words match without regard to case",
     [](ScriptedRepository& r) {
       // The older words map onto the states: any spelling of Lock reads as Protect and of Unlock
       // as Free, so the caller sees just the two state words.
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"lOCK", "unlock"});
     },
     0, {"/a", "/b"}, {"Protect", "Free"}},
    {"every letter's case may differ",
     [](ScriptedRepository& r) {
       // The result carries the standard spelling, not the stored one: "pROTECT" comes back as
       // "Protect".
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"pROTECT", "fReE"});
     },
     0, {"/a", "/b"}, {"Protect", "Free"}},
    {"a state with a trailing space is unknown",
     [](ScriptedRepository& r) {
       // The whole text has to match. Nothing is trimmed, so one extra space makes the state
       // unknown and the read fails.
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"Protect ", "Free"});
     },
     kFail, {}, {}},
    {"a state cut short is unknown",
     [](ScriptedRepository& r) {
       // "Fre" is a prefix of "Free", so a comparison that stops at the end of the stored text
       // would wrongly accept it.
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"Protect", "Fre"});
     },
     kFail, {}, {}},
    {"a longer word is unknown",
     [](ScriptedRepository& r) {
       // "Locked" starts with "Lock", so a comparison that stops at the end of the known word
       // would wrongly accept it.
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"Locked", "Free"});
     },
     kFail, {}, {}},
    {"an empty state is unknown",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirsState", {"Free", ""}); },
     kFail, {}, {}},
    {"a state differing beyond ASCII letters is unknown",
     [](ScriptedRepository& r) {
       // This text is four bytes long, just like "Free", so its length does not rule it out. Its
       // last two bytes are outside ASCII and match no letter when case is ignored.
       StoreTwo(r);
       r.StoreStrings("PrintersDirsState", {"Fr\xC3\xA9", "Free"});
     },
     kFail, {}, {}},
    {"count 2 with one directory",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirs", {"/a"}); }, kFail, {}, {}},
    {"count 2 with one state",
     [](ScriptedRepository& r) { StoreTwo(r); r.StoreStrings("PrintersDirsState", {"Free"}); },
     kFail, {}, {}},
    {"one unrecognised state among recognised ones",
     [](ScriptedRepository& r) {
       // The bad state sits between two good ones. It spoils the whole answer: "/a" and "/c" are
       // not returned either.
       r.StoreIntegers("PrintersDirsCount", {3});
       r.StoreStrings("PrintersDirs", {"/a", "/b", "/c"});
       r.StoreStrings("PrintersDirsState", {"Protect", "Maybe", "Free"});
     },
     kFail, {}, {}},
    {"more stored than counted reads the counted ones",
     [](ScriptedRepository& r) {
       // The count decides, not the array length. With count 1, "/b" and its state are left out
       // and the read still succeeds.
       r.StoreIntegers("PrintersDirsCount", {1});
       r.StoreStrings("PrintersDirs", {"/a", "/b"});
       r.StoreStrings("PrintersDirsState", {"Protect", "Free"});
     },
     0, {"/a"}, {"Protect"}},
    {"count read answering 2 values",
     [](ScriptedRepository& r) {
       // The stored count is a valid 2. Just the answer of the read is changed, to claim two
       // values where one was asked for, and that is not taken as success.
       StoreTwo(r);
       r.Script(RepositoryOperation::ReadIntegers, "PrintersDirsCount", 2);
     },
     kFail, {}, {}},
};
// clang-format on

class PrinterDirectoriesGet : public PrtControllerTest,
                              public ::testing::WithParamInterface<GetCase> {};

TEST_P(PrinterDirectoriesGet, AnswersTheStoredState) {
  const GetCase& row = GetParam();
  // Stored before the lists are made and the getter runs, so the row alone decides what there is
  // to read.
  row.store(*repository);
  // Whatever the lists held before is replaced or emptied.
  ZEPListValZEPUnicodeString directories = MakeList({"old"});
  // The two lists start with different lengths, one and two entries, so leftovers or appended
  // results would show in either of them.
  ZEPListValZEPUnicodeString states = MakeList({"old", "older"});
  EXPECT_EQ(row.result, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ(row.directories, Items(directories));
  EXPECT_EQ(row.states, Items(states));
  // The getter never writes, defaults included.
  EXPECT_TRUE(WrittenKeys().empty());
}

INSTANTIATE_TEST_SUITE_P(PrtStored, PrinterDirectoriesGet, ::testing::ValuesIn(kGetCases),
                         [](const auto& info) {
                           // Row names hold spaces, hyphens and apostrophes, which googletest does
                           // not allow in test names. "version -1" becomes "version__1", so two
                           // names must not differ in such characters alone.
                           std::string name = info.param.name;
                           // Going by reference changes the copy in place. The cast below is
                           // needed because isalnum is undefined for negative char values.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(PrtControllerTest, DirectoriesGetterReadsInOrderAndAsksForTheCount) {
  StoreTwo(*repository);
  ZEPListValZEPUnicodeString directories, states;
  ASSERT_EQ(0, settings->GetPrinterDirectories(directories, states));
  const auto calls = repository->Calls();
  // Four calls and no more: two integer reads and one read for each array. The ASSERT also guards
  // the indexes below.
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("Version", calls[0].key);
  EXPECT_EQ(1, calls[0].count);
  EXPECT_EQ("PrintersDirsCount", calls[1].key);
  EXPECT_EQ("PrintersDirs", calls[2].key);
  // The value just read from PrintersDirsCount, here 2, becomes the number of strings asked for in
  // both arrays.
  EXPECT_EQ(2, calls[2].count);
  EXPECT_EQ("PrintersDirsState", calls[3].key);
  EXPECT_EQ(2, calls[3].count);
}

// A count beyond what a key can hold (a damaged repository) fails like a
// short array, without making that many temporaries or reading at all.
TEST_F(PrtControllerTest, DirectoriesCountBeyondTheRepositoryBoundFailsWithoutReading) {
  StoreTwo(*repository);
  // One more than the limit, while both arrays stay intact, so the count alone causes the failure.
  repository->StoreIntegers("PrintersDirsCount", {static_cast<int>(ZEPSettingMaxValuesPerKey + 1)});
  repository->ClearCalls();
  ZEPListValZEPUnicodeString directories, states;
  // A list that already holds something shows that this early way out empties the output as the
  // later ones do.
  directories.Append("stale");
  EXPECT_EQ(kFail, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ(0, directories.Size());
  EXPECT_EQ(0, states.Size());
  EXPECT_TRUE(KeysOf(RepositoryOperation::ReadStrings).empty());
}

// A damaged count within the bound, far above what the keys hold, fails
// like a short array, and no read asks for more than twice what is stored
// or the first read's size: a count of a million costs no million strings.
TEST_F(PrtControllerTest, DirectoriesCountFarAboveTheStoredOnesReadsOnlyWhatIsThere) {
  StoreTwo(*repository);
  // Exactly the limit, so it passes the check that limit plus one fails, and the arrays do get
  // read.
  repository->StoreIntegers("PrintersDirsCount", {static_cast<int>(ZEPSettingMaxValuesPerKey)});
  repository->ClearCalls();
  ZEPListValZEPUnicodeString directories, states;
  EXPECT_EQ(kFail, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ(0, directories.Size());
  EXPECT_EQ(0, states.Size());
  // One read for each array. Two strings come back where far more were asked for, and that short
  // answer ends the reading instead of starting another round.
  EXPECT_EQ((Strings{"PrintersDirs", "PrintersDirsState"}),
            KeysOf(RepositoryOperation::ReadStrings));
  for (const auto& call : repository->Calls(RepositoryOperation::ReadStrings)) {
    // A first round of at most 1,024 entries, not the million counted.
    EXPECT_LE(call.count, 1024) << call.key;
  }
}

// A long list is read whole, however many reads that takes: in one read,
// just past it, and over several rounds.
TEST_F(PrtControllerTest, DirectoriesLongListIsReadWhole) {
  // 1000 fits in a first round of 1,024, 1025 is one too many for it, and 9000 is more than eight
  // times its size.
  for (const int count : {1000, 1025, 9000}) {
    Strings stored;
    Strings free;
    // The index makes each directory different, so an entry lost, repeated or swapped where two
    // rounds meet shows up in the comparison.
    for (int i = 0; i < count; ++i) {
      std::string directory = "/d";
      directory += std::to_string(i);
      stored.push_back(directory);
      free.push_back("Free");
    }
    // Storing again under the same keys replaces the shorter list of the previous pass.
    repository->StoreIntegers("PrintersDirsCount", {count});
    repository->StoreStrings("PrintersDirs", stored);
    repository->StoreStrings("PrintersDirsState", free);
    ZEPListValZEPUnicodeString directories, states;
    ASSERT_EQ(0, settings->GetPrinterDirectories(directories, states)) << count;
    EXPECT_EQ(stored, Items(directories)) << count;
    EXPECT_EQ(free, Items(states)) << count;
  }
}

TEST_F(PrtControllerTest, DirectoriesStatesAreReadEvenWhenTheDirectoriesFail) {
  StoreTwo(*repository);
  // The count still says 2 but the directory array is gone, so the first array read fails. The
  // states are expected to be read all the same before the getter answers kFail.
  repository->Erase("PrintersDirs");
  ZEPListValZEPUnicodeString directories, states;
  EXPECT_EQ(kFail, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ((Strings{"Version", "PrintersDirsCount"}), KeysOf(RepositoryOperation::ReadIntegers));
  EXPECT_EQ((Strings{"PrintersDirs", "PrintersDirsState"}),
            KeysOf(RepositoryOperation::ReadStrings));
}

struct DefaultCase {
  // Null leaves the variable unset and "" sets it to nothing. Both are expected to give the
  // two-entry list.
  const char* printersPath;
  Strings directories;
};

// Streaming a null char pointer is undefined, so the unset case needs a word of its own.
void PrintTo(const DefaultCase& row, std::ostream* os) {
  *os << (row.printersPath ? row.printersPath : "unset");
}

class PrinterDirectoriesDefault : public PrtControllerTest,
                                  public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(PrinterDirectoriesDefault, DependsOnlyOnWhetherPrintersPathHasAValue) {
  SetEnvironment("ZEPPrintersPath", GetParam().printersPath);
  // This variable has a value in all rows and yet must not show in the result, where its
  // placeholder stays unexpanded.
  SetEnvironment("ZEPUserSettingPath", "/ignored/user");
  ZEPListValZEPUnicodeString empty;
  // Defaults are handed out for a stored empty setting, not for a missing one. Without this call
  // the getter would answer kFail with empty lists.
  ASSERT_EQ(0, settings->SetPrinterDirectories(empty, empty));
  ZEPListValZEPUnicodeString directories, states;
  EXPECT_EQ(0, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ(GetParam().directories, Items(directories));
  // Builds as many "Free" entries as there are directories, two or three, so the lists stay
  // paired.
  EXPECT_EQ(Strings(GetParam().directories.size(), "Free"), Items(states));
}

// The last row gives ZEPPrintersPath the same text as an entry already in the list and still
// expects the third entry, so the value is not compared with the others. No name function is
// given, so googletest numbers these tests.
INSTANTIATE_TEST_SUITE_P(
    PrtEnvironment, PrinterDirectoriesDefault,
    ::testing::Values(DefaultCase{nullptr, kDefaultTwo}, DefaultCase{"", kDefaultTwo},
                      DefaultCase{"/any/value",
                                  {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}",
                                   "${ZEPPrintersPath}"}},
                      DefaultCase{"${ZEPUserSettingPath}",
                                  {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}",
                                   "${ZEPPrintersPath}"}}));

TEST_F(PrtControllerTest, DirectoriesRoundTripKeepsOrderAndStates) {
  // The states mix spellings on purpose: "free" and "PROTECT" are accepted and should be stored as
  // "Free" and "Protect".
  ASSERT_EQ(0, settings->SetPrinterDirectories(MakeList({"/p/one", "/p/two", "/p/three"}),
                                               MakeList({"Protect", "free", "PROTECT"})));
  EXPECT_EQ(std::vector<int>{1}, repository->Integers("Version"));
  EXPECT_EQ(std::vector<int>{3}, repository->Integers("PrintersDirsCount"));
  EXPECT_EQ((Strings{"/p/one", "/p/two", "/p/three"}), repository->Strings("PrintersDirs"));
  // The vocabulary's word is stored, not the given text.
  EXPECT_EQ((Strings{"Protect", "Free", "Protect"}), repository->Strings("PrintersDirsState"));
  ZEPListValZEPUnicodeString directories, states;
  ASSERT_EQ(0, settings->GetPrinterDirectories(directories, states));
  // Order is compared in both lists because a directory and its state belong together by position
  // alone.
  EXPECT_EQ((Strings{"/p/one", "/p/two", "/p/three"}), Items(directories));
  EXPECT_EQ((Strings{"Protect", "Free", "Protect"}), Items(states));
}

TEST_F(PrtControllerTest, DirectoriesEmptyListsStorePlaceholders) {
  ZEPListValZEPUnicodeString empty;
  EXPECT_EQ(0, settings->SetPrinterDirectories(empty, empty));
  EXPECT_EQ(std::vector<int>{0}, repository->Integers("PrintersDirsCount"));
  // The arrays must not be left out or stored empty: the getter fails on count 0 when either
  // placeholder is missing, and then no default would be given.
  EXPECT_EQ(Strings{"$ZEPUserSettingPath"}, repository->Strings("PrintersDirs"));
  EXPECT_EQ(Strings{"Unlock"}, repository->Strings("PrintersDirsState"));
  // The order is fixed, with the version first and the count before the arrays it describes.
  EXPECT_EQ((Strings{"Version", "PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}),
            WrittenKeys());
}

// Clearing a list whose keys are refused (an administrator's lock, say) is a
// failure like any other write of it: every write is still tried.
TEST_F(PrtControllerTest, DirectoriesEmptyListsFailWhenAWriteIsRefused) {
  for (const char* refused : {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}) {
    SCOPED_TRACE(refused);
    repository->ClearScripts();
    repository->ClearCalls();
    // The refusal is scripted for both kinds of write because the loop does not know which one a
    // key uses: the count is written as an integer, the other two as strings.
    repository->Script(RepositoryOperation::WriteIntegers, refused, 0);
    repository->Script(RepositoryOperation::WriteStrings, refused, 0);
    ZEPListValZEPUnicodeString empty;
    EXPECT_EQ(kFail, settings->SetPrinterDirectories(empty, empty));
    // Unlike with filled lists, a refused count does not stop the array writes here; the count
    // case of PrinterDirectoriesWriteFailure ends after the count.
    EXPECT_EQ((Strings{"Version", "PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}),
              WrittenKeys());
  }
}

// Each row holds a pair of lists the setter must turn down as a whole, either for unequal sizes or
// for a state outside its vocabulary.
struct RefusedCase {
  const char* name;
  ZEPListValZEPUnicodeString directories;
  ZEPListValZEPUnicodeString states;
};

void PrintTo(const RefusedCase& row, std::ostream* os) { *os << row.name; }

class PrinterDirectoriesRefused : public PrtControllerTest,
                                  public ::testing::WithParamInterface<RefusedCase> {};

// Refused lists write "Version" only: the stored setting stays whole.
TEST_P(PrinterDirectoriesRefused, WritesNothingButVersion) {
  // An earlier setting has to be there, so that a write of a count or an array before the lists
  // are checked would be noticed.
  StoreTwo(*repository);
  EXPECT_EQ(kFail, settings->SetPrinterDirectories(GetParam().directories, GetParam().states));
  // The version is written before the lists are checked, so it appears in the log although the
  // call fails.
  EXPECT_EQ(Strings{"Version"}, WrittenKeys());
  EXPECT_EQ(std::vector<int>{2}, repository->Integers("PrintersDirsCount"));
  EXPECT_EQ((Strings{"/a", "/b"}), repository->Strings("PrintersDirs"));
  EXPECT_EQ((Strings{"Protect", "Free"}), repository->Strings("PrintersDirsState"));
}

// The setter is stricter than the getter: "Lock" and "UnLock" are understood when read but refused
// when given. In state_Lock the first state is good and the second is not, so checking has to
// finish before anything of the list is written.
INSTANTIATE_TEST_SUITE_P(
    PrtLists, PrinterDirectoriesRefused,
    ::testing::Values(RefusedCase{"sizes_2_and_3", MakeList({"/x", "/y"}),
                                  MakeList({"Free", "Free", "Free"})},
                      RefusedCase{"sizes_1_and_0", MakeList({"/x"}), MakeList({})},
                      RefusedCase{"state_Lock", MakeList({"/x", "/y"}), MakeList({"Free", "Lock"})},
                      RefusedCase{"state_UnLock", MakeList({"/x"}), MakeList({"UnLock"})},
                      RefusedCase{"state_empty", MakeList({"/x"}), MakeList({""})},
                      RefusedCase{"state_Protected", MakeList({"/x"}), MakeList({"Protected"})},
                      RefusedCase{"state_Fre", MakeList({"/x"}), MakeList({"Fre"})}),
    [](const auto& info) { return std::string(info.param.name); });

class PrinterDirectoriesWriteFailure : public PrtControllerTest,
                                       public ::testing::WithParamInterface<WriteFailureCase> {};

// The expected keys are the attempted writes, so the refused key itself is among them.
TEST_P(PrinterDirectoriesWriteFailure, StopsOrGoesOnAsEachKeyRequires) {
  const WriteFailureCase& row = GetParam();
  repository->Script(row.operation, row.key, 0);
  EXPECT_EQ(row.result,
            settings->SetPrinterDirectories(MakeList({"/x", "/y"}), MakeList({"Protect", "Free"})));
  EXPECT_EQ(row.written, WrittenKeys());
}

// The full sequence, shared by the rows in which a refused write does not stop the later ones.
const Strings kAllWrites = {"Version", "PrintersDirsCount", "PrintersDirs", "PrintersDirsState"};

// A refused version is ignored and the call still answers 0. A refused count ends the call at
// once, leaving both arrays as they were. A refused directory array makes the call fail, but the
// states are still written.
INSTANTIATE_TEST_SUITE_P(
    PrtKeys, PrinterDirectoriesWriteFailure,
    ::testing::Values(WriteFailureCase{"version", RepositoryOperation::WriteIntegers, "Version", 0,
                                       kAllWrites},
                      WriteFailureCase{"count",
                                       RepositoryOperation::WriteIntegers,
                                       "PrintersDirsCount",
                                       kFail,
                                       {"Version", "PrintersDirsCount"}},
                      WriteFailureCase{"directories", RepositoryOperation::WriteStrings,
                                       "PrintersDirs", kFail, kAllWrites},
                      WriteFailureCase{"states", RepositoryOperation::WriteStrings,
                                       "PrintersDirsState", kFail, kAllWrites}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrtControllerTest, DirectoriesWriteAnsweringMoreThanOneIsAFailure) {
  // A string-array write succeeds on 1, not on the number of strings.
  repository->Script(RepositoryOperation::WriteStrings, "PrintersDirs", 2);
  EXPECT_EQ(kFail,
            settings->SetPrinterDirectories(MakeList({"/x", "/y"}), MakeList({"Protect", "Free"})));
}

}  // namespace
}  // namespace prttest

// What a storage does with its files, for the SQLite storage and for the
// testing library's memory storage, which must answer alike: reads, writes of
// values and locks apart, replacing a file whole, and what neither stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingMemorySettingStorage.h"

using settingstest::IntegerEntry;
using settingstest::LockOnlyEntry;
using settingstest::StringEntry;

namespace {

// The test parameter: every TEST_P below runs once for each storage, so an expectation there must
// hold for both.
enum class Kind { SQLite, Memory };

// GoogleTest makes a new fixture for each test, so tests start with their own storage and
// directory, while the rows within one test share a file.
class SettingStorage : public ::testing::TestWithParam<Kind> {
 protected:
  std::shared_ptr<ZEPSettingStorage> _storage =
      GetParam() == Kind::SQLite ? ZEPMakeSQLiteSettingStorage()
                                 : std::make_shared<zeptesting::MemorySettingStorage>();
  zeptesting::TemporaryDirectory _temporary;
  // Must be declared after _temporary, since members are initialised in declaration order and this
  // one is made from it.
  const std::string _directory = _temporary.Sub("settings");

  // Expects S_OK, so using it on a missing file, which answers S_FALSE, fails the test.
  ZEPSettingLayerContent Read(const std::string& name = "Printers") {
    ZEPSettingLayerContent content;
    EXPECT_EQ(S_OK, _storage->Read(_directory, name, &content));
    return content;
  }
};

TEST_P(SettingStorage, AMissingFileReadsEmpty) {
  // Starts with an entry so that the check for emptiness shows that Read cleared it.
  ZEPSettingLayerContent content{{"left", LockOnlyEntry()}};
  EXPECT_EQ(S_FALSE, _storage->Read(_directory, "Printers", &content));
  EXPECT_TRUE(content.empty());
  // Filled again, because the first read has emptied it and ReadReference has to prove the same.
  content = {{"left", LockOnlyEntry()}};
  EXPECT_EQ(S_FALSE, _storage->ReadReference(_directory, "Printers", &content));
  EXPECT_TRUE(content.empty());
}

// Each row writes its changes over the same file and gives what the file
// holds afterwards.
TEST_P(SettingStorage, WritesEachPartOfAnEntryApart) {
  struct Row {
    const char* name;
    std::vector<ZEPSettingChange> changes;
    bool replaceAll;
    ZEPSettingLayerContent after;
  };
  // The rows build on each other, so their order matters. Count is written as 2, then locked
  // without losing the 2, and later removed whole, value and lock together. List loses its value
  // in the fourth row but stays as an entry because its lock remains, whereas "Locked only" has
  // nothing left once unlocked and disappears.
  const Row rows[] = {
      {"a new file",
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"a", "b"}, true)}},
       false,
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"a", "b"}, true)}}},
      {"a value keeps the lock",
       {ZEPSettingChange::OfValue("List", ZEPSettingValue::OfStrings({"c"}))},
       false,
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"c"}, true)}}},
      {"a lock keeps the value",
       {ZEPSettingChange::OfLock("Count", true), ZEPSettingChange::OfLock("Locked only", true)},
       false,
       {{"Count", IntegerEntry({2}, true)},
        {"List", StringEntry({"c"}, true)},
        {"Locked only", LockOnlyEntry()}}},
      {"an emptied entry goes",
       {ZEPSettingChange::OfLock("Locked only", false),
        ZEPSettingChange::OfValue("List", std::nullopt)},
       false,
       {{"Count", IntegerEntry({2}, true)}, {"List", LockOnlyEntry()}}},
      {"a removed entry goes", {{"Count", std::nullopt}}, false, {{"List", LockOnlyEntry()}}},
      {"empty values stay values",
       {{"No integers", IntegerEntry({})}, {"No strings", StringEntry({})}},
       false,
       {{"List", LockOnlyEntry()},
        {"No integers", IntegerEntry({})},
        {"No strings", StringEntry({})}}},
      {"replacing all",
       {{"Only", StringEntry({""})}, {"Removed", std::nullopt}},
       true,
       {{"Only", StringEntry({""})}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The stale entry must be gone afterwards: the storage replaces the output instead of adding
    // to it.
    ZEPSettingLayerContent after{{"stale", LockOnlyEntry()}};
    ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers", row.changes, row.replaceAll, &after));
    EXPECT_EQ(row.after, after);
    // Reads the file again, so the content reported by Write is compared with what was really
    // kept.
    EXPECT_EQ(row.after, Read());
  }
  // An empty change list without replaceAll leaves the file as the last row made it, and a null
  // output is accepted.
  EXPECT_EQ(S_OK, _storage->Write(_directory, "Printers", {}, false, nullptr));
  EXPECT_EQ(rows[std::size(rows) - 1].after, Read());
  // Another name is another file.
  EXPECT_EQ(ZEPSettingLayerContent(), [&] {
    ZEPSettingLayerContent content;
    EXPECT_EQ(S_FALSE, _storage->Read(_directory, "Other", &content));
    return content;
  }());
}

TEST_P(SettingStorage, RefusesWhatItCannotStoreAndKeepsTheFile) {
  // One byte over the limit, the shortest length that has to be refused.
  const std::string tooLong(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x');
  const ZEPSettingLayerContent before{{"Key", IntegerEntry({7})}};
  // Replaces the whole file, so the content to compare with is known exactly.
  ASSERT_EQ(S_OK,
            _storage->Write(_directory, "Printers", {{"Key", IntegerEntry({7})}}, true, nullptr));
  struct Row {
    const char* name;
    ZEPSettingChange change;
    bool replaceAll;
    HRESULT expected;
  };
  const Row rows[] = {
      {"a text too long", {"Key", StringEntry({"short", tooLong})}, false, ZEP_E_REPOSITORY_WRITE},
      {"a key too long", {tooLong, IntegerEntry({1})}, false, ZEP_E_REPOSITORY_WRITE},
      {"a key too long removed", {tooLong, std::nullopt}, false, ZEP_E_REPOSITORY_WRITE},
      {"a key too long locked", ZEPSettingChange::OfLock(tooLong, true), true,
       ZEP_E_REPOSITORY_WRITE},
      // Replacing all, a removal binds nothing.
      {"a key too long removed from a new whole", {tooLong, std::nullopt}, true, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZEPSettingLayerContent after{{"left", LockOnlyEntry()}};
    // Each row's change travels with a valid one for "Other". If the storage applied changes
    // before refusing, "Other" would show up in the file.
    const HRESULT result = _storage->Write(
        _directory, "Printers", {{"Other", IntegerEntry({2})}, row.change}, row.replaceAll, &after);
    EXPECT_EQ(row.expected, result);
    // After a refusal both the file and the caller's output must be as before. The last row
    // succeeds and replaces the file, so a refused row placed after it would no longer find the
    // expected content.
    if (ZEP_FAILED(result)) {
      EXPECT_EQ((ZEPSettingLayerContent{{"left", LockOnlyEntry()}}), after);
      EXPECT_EQ(before, Read());
    }
  }
  // A slash in the repository name is refused with its own code rather than as a failed write.
  EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME,
            _storage->Write(_directory, "a/b", {{"Key", IntegerEntry({1})}}, false, nullptr));
}

// A repository made over the storage finds its own file and its levels there.
TEST_P(SettingStorage, ALayeredRepositoryLoadsAndSavesThroughIt) {
  // A second directory, which plays the level above the repository's own one.
  const std::string level = _temporary.Sub("level");
  ASSERT_EQ(S_OK,
            _storage->Write(level, "Printers", {{"Key", IntegerEntry({1}, true)}}, true, nullptr));
  ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers",
                                  {{"Key", IntegerEntry({2})}, {"Own", StringEntry({"o"})}}, true,
                                  nullptr));
  // The repository is given only a name and a storage, so the two directories reach it through
  // this environment, which is set up first.
  zeptesting::ScopedSettingsEnvironment environment(_directory, level);
  auto repository = ZEPMakeLayeredSettingRepository("Printers", _storage);
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
  // The level's value 1 is locked, so it wins over the 2 in the repository's own file.
  EXPECT_EQ(std::vector<int>{1}, settingstest::ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ(std::vector<std::string>{"o"}, settingstest::ReadStrings(*repository, "Own", 1));
  ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "New", {3}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  // Saving writes the repository's own entries: Key stays 2 and does not take on the level's 1,
  // and the level's lock is not copied either.
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({2})},
                                    {"New", IntegerEntry({3})},
                                    {"Own", StringEntry({"o"})}}),
            Read());
}

// The lambda's text becomes part of each test's name, so a failure shows which storage it came
// from. GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Storages, SettingStorage, ::testing::Values(Kind::SQLite, Kind::Memory),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::SQLite ? "SQLite" : "Memory";
                         });

// The memory storage's own inspection: what a file holds, and a file put
// whole (as an administrator would publish a level).
TEST(MemorySettingStorage, ShowsAndReplacesWholeFiles) {
  zeptesting::MemorySettingStorage storage;
  EXPECT_EQ(std::nullopt, storage.File("/d", "Printers"));
  // "Empty" has neither a value nor a lock. Such an entry holds nothing, so the checks below
  // expect it to be dropped.
  storage.PutFile("/d", "Printers",
                  ZEPSettingLayerContent{{"Key", IntegerEntry({1})}, {"Empty", ZEPSettingEntry()}});
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({1})}}), storage.File("/d", "Printers"));
  ZEPSettingLayerContent content;
  EXPECT_EQ(S_OK, storage.Read("/d", "Printers", &content));
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({1})}}), content);
  // The same name in another directory is a different file.
  EXPECT_EQ(S_FALSE, storage.Read("/other", "Printers", &content));
  storage.PutFile("/d", "Printers", std::nullopt);
  // A removed file gives nullopt, not an empty content.
  EXPECT_EQ(std::nullopt, storage.File("/d", "Printers"));
}

}  // namespace

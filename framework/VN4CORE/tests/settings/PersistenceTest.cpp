// Saving and loading the user's file: round trips, what a save writes, the
// file's format and permissions, reads that never touch the file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"

using settingstest::ReadIntegers;
using settingstest::ReadString;
using settingstest::ReadStrings;
using settingstest::WriteIntegers;
using settingstest::WriteStrings;
using zeptesting::TemporaryDirectory;

namespace {

class Persistence : public ::testing::Test {
 protected:
  // A repository as a new process would load it: a fresh working set read
  // from the files now.
  std::shared_ptr<ZEPSettingRepository> Load(const char* name = "Printers") {
    return ZEPMakeLayeredSettingRepository(name, ZEPMakeSettingStorage());
  }
  std::string FileOf(const char* name = "Printers") const {
    return ZEPSQLiteSettingFilePath(_user, name);
  }

  TemporaryDirectory _temporary;
  std::string _user = _temporary.Sub("home/settings");
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _user};
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", std::nullopt};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
};

TEST_F(Persistence, RoundTripsIntegersAndStringsExactly) {
  std::vector<std::string> large;
  for (int i = 0; i < 10000; ++i) large.push_back("entry " + std::to_string(i) + " \xC3\xA9");
  const std::vector<std::string> texts = {"",
                                          "Gr\xC3\xBC\xC3\x9F"
                                          "e",
                                          "\xE6\x97\xA5\xE6\x9C\xAC",
                                          "\xF0\x9F\x96\xA8 printer",
                                          "a:b;c,d",
                                          ""};
  {
    auto repository = Load();
    ASSERT_EQ(1, WriteIntegers(*repository, "Count", {-2147483647 - 1, 0, 2147483647}));
    ASSERT_EQ(1, WriteStrings(*repository, "Texts", texts));
    ASSERT_EQ(1, WriteStrings(*repository, "Large", large));
    ASSERT_EQ(1, WriteStrings(*repository, "EmptyList", {}));
    ASSERT_EQ(1, WriteIntegers(*repository, "EmptyInts", {}));
    ASSERT_EQ(0, repository->Lock(nullptr, "Count"));
    ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  auto reloaded = Load();
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*reloaded));
  EXPECT_EQ((std::vector<int>{-2147483647 - 1, 0, 2147483647}),
            ReadIntegers(*reloaded, "Count", 3));
  EXPECT_EQ(texts, ReadStrings(*reloaded, "Texts", 6));
  EXPECT_EQ(large, ReadStrings(*reloaded, "Large", 10000));
  ZEPSettingInfo info;
  EXPECT_EQ(0, reloaded->GetInfo(nullptr, "EmptyList", &info, 0));  // an empty value is a value
  EXPECT_EQ(0, reloaded->GetInfo(nullptr, "EmptyInts", &info, 0));
  EXPECT_EQ(0, reloaded->GetInfo(nullptr, "Count", &info, 0));
  EXPECT_EQ(1, info.Locked);
  EXPECT_EQ(ZEPSettingLevelUser, info.LockLevel);
}

TEST_F(Persistence, CommitSavesOnlyWhenAskedAndRollbackPointFollows) {
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 0));
  EXPECT_EQ(~0u, settingstest::FileMode(FileOf()));  // nothing saved, nothing made
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 1));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*Load(), "Key", 1));

  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {2}));
  ASSERT_EQ(S_OK, repository->Rollback(nullptr));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, ""));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*Load(), "Key", 1));
}

// A save takes the rollback point along where it held what the file held:
// a rollback then keeps what was saved. Checked with many more keys changed
// since the commit than since the file was saved, and the other way round.
TEST_F(Persistence, ARollbackAfterASaveKeepsWhatWasSaved) {
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 1));

  // Changed since the commit: 50 keys and Key; since the save before: Key.
  for (int i = 0; i < 50; ++i) {
    std::string key = "Many";
    key += std::to_string(i);
    ASSERT_EQ(1, WriteIntegers(*repository, key.c_str(), {i}));
  }
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {2}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(S_OK, repository->Rollback(nullptr));
  EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ(std::vector<int>{49}, ReadIntegers(*repository, "Many49", 1));

  // Changed since the save: 50 keys (committed, unsaved) and Key; since the
  // commit: Key alone. The rollback point held what the file held for Key.
  for (int i = 0; i < 50; ++i) {
    std::string key = "Many";
    key += std::to_string(i);
    ASSERT_EQ(1, WriteIntegers(*repository, key.c_str(), {100 + i}));
  }
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 0));
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {3}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(S_OK, repository->Rollback(nullptr));
  EXPECT_EQ(std::vector<int>{3}, ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ(std::vector<int>{149}, ReadIntegers(*repository, "Many49", 1));

  // A rollback point that differs from the file keeps its own: Key is 4 at
  // the commit but 3 in the file, so the save of 5 is rolled back to 4.
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {4}));
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 0));
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {5}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(S_OK, repository->Rollback(nullptr));
  EXPECT_EQ(std::vector<int>{4}, ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ(std::vector<int>{5}, ReadIntegers(*Load(), "Key", 1));
}

TEST_F(Persistence, MakesTheDirectoryAndFileOwnerOnly) {
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(0700u, settingstest::FileMode(_temporary.Sub("home")));
  EXPECT_EQ(0700u, settingstest::FileMode(_user));
  EXPECT_EQ(0600u, settingstest::FileMode(FileOf()));
  EXPECT_EQ(_user + "/Printers.zepsettings", FileOf());
}

TEST_F(Persistence, FileIsMarkedWithOurApplicationIdAndSchemaVersion) {
  auto repository = Load();
  ASSERT_EQ(1, WriteStrings(*repository, "Key", {"v"}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(FileOf().c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
  auto pragma = [db](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
    EXPECT_EQ(SQLITE_ROW, sqlite3_step(statement));
    std::string text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return text;
  };
  EXPECT_EQ("1514491987", pragma("PRAGMA application_id"));
  EXPECT_EQ("3", pragma("PRAGMA user_version"));
  EXPECT_EQ("delete", pragma("PRAGMA journal_mode"));
  EXPECT_EQ("v", pragma("SELECT value FROM setting_value WHERE key = 'Key' AND position = 0"));
  // The save is recorded: version 1, the key it changed, and what it
  // changed: a key the file did not hold (state 0) to one string (state 3),
  // "v".
  EXPECT_EQ("1", pragma("SELECT version FROM save_record"));
  EXPECT_EQ("Key", pragma("SELECT key FROM save_record_key WHERE version = 1"));
  EXPECT_EQ("1", pragma("SELECT values_kept FROM save_record WHERE version = 1"));
  EXPECT_EQ("0 3", pragma("SELECT before_state || ' ' || after_state FROM save_record_change "
                          "WHERE version = 1 AND position = 0"));
  EXPECT_EQ("v", pragma("SELECT value FROM save_record_value WHERE version = 1 AND side = 1"));
  sqlite3_close(db);
}

TEST_F(Persistence, ReadsNeverTouchTheFile) {
  {
    auto writer = Load();
    ASSERT_EQ(1, WriteIntegers(*writer, "Key", {1}));
    ASSERT_EQ(S_OK, writer->SaveRepository(nullptr, nullptr));
  }
  auto reader = Load();
  ASSERT_EQ(0, unlink(FileOf().c_str()));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*reader, "Key", 1));
  ZEPSettingInfo info;
  EXPECT_EQ(0, reader->GetInfo(nullptr, "Key", &info, 0));
  EXPECT_EQ(~0u, settingstest::FileMode(FileOf()));
}

TEST_F(Persistence, SaveKeepsWhatOthersSavedToOtherKeysAndTakesItUp) {
  auto first = Load();
  auto second = Load();  // as another process: its own working set
  ASSERT_EQ(1, WriteIntegers(*first, "FirstKey", {1}));
  ASSERT_EQ(1, WriteIntegers(*first, "Shared", {1}));
  ASSERT_EQ(S_OK, first->SaveRepository(nullptr, nullptr));

  ASSERT_EQ(1, WriteIntegers(*second, "SecondKey", {2}));
  ASSERT_EQ(S_OK, second->Commit(nullptr, 1));
  // The second save wrote only its key and now sees the first's.
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*second, "FirstKey", 1));
  // ... also in its rollback point, so a rollback does not undo others' saves.
  ASSERT_EQ(S_OK, second->Rollback(nullptr));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*second, "FirstKey", 1));

  // Both change one key: the last save wins, whole.
  ASSERT_EQ(1, WriteIntegers(*first, "Shared", {10, 11, 12}));
  ASSERT_EQ(1, WriteIntegers(*second, "Shared", {20}));
  ASSERT_EQ(S_OK, first->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(S_OK, second->SaveRepository(nullptr, nullptr));
  auto after = Load();
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*after, "FirstKey", 1));
  EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*after, "SecondKey", 1));
  EXPECT_EQ(1, after->ReadIntegers(nullptr, "Shared", std::vector<int>(3).data(), 3));
  EXPECT_EQ(std::vector<int>{20}, ReadIntegers(*after, "Shared", 1));

  // A key that one side removed is removed, unless the other changed it.
  ASSERT_EQ(S_OK, first->SaveRepository(nullptr, nullptr));  // nothing changed: writes nothing
  EXPECT_EQ((std::vector<int>{10, 11, 12}), ReadIntegers(*first, "Shared", 3));
  char key[] = "SecondKey";
  char* names[] = {key};
  ASSERT_EQ(S_OK, second->ResetToAdminValues(nullptr, names, 1));
  ASSERT_EQ(S_OK, second->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(std::nullopt, ReadIntegers(*Load(), "SecondKey", 1));
}

// A list setting kept in several keys (its count and one key per column):
// two processes change it, the last save wins the whole setting.
TEST_F(Persistence, ASettingsKeysAreSavedTogether) {
  char name[] = "Folders", count[] = "FolderCount", dirs[] = "FolderDirs",
       states[] = "FolderStates", otherName[] = "Other", otherKey[] = "OtherKey";
  char* folders[] = {name, count, dirs, states, nullptr};
  char* other[] = {otherName, otherKey, nullptr};
  ZEPSysParamMap* head = nullptr;
  ZEPSysParamMap otherMap(&head, other);
  ZEPSysParamMap foldersMap(&head, folders);
  settingstest::TestController caller("CallerOnly");
  caller.SetParamMapList(head);

  struct SaveCase {
    const char* name;
    bool throughCommit;
  };
  const SaveCase cases[] = {{"SaveRepository", false}, {"Commit", true}};
  for (const SaveCase& each : cases) {
    SCOPED_TRACE(each.name);
    {
      auto seed = Load();
      ASSERT_EQ(1, WriteIntegers(*seed, count, {2}));
      ASSERT_EQ(1, WriteStrings(*seed, dirs, {"a", "b"}));
      ASSERT_EQ(1, WriteStrings(*seed, states, {"Free", "Free"}));
      ASSERT_EQ(1, WriteIntegers(*seed, otherKey, {0}));
      ASSERT_EQ(S_OK, seed->SaveRepository(nullptr, nullptr));
    }
    auto first = Load();
    auto second = Load();
    ASSERT_EQ(1, WriteStrings(*first, dirs, {"x", "y"}));
    ASSERT_EQ(1, WriteIntegers(*second, count, {3}));
    ASSERT_EQ(1, WriteStrings(*second, dirs, {"p", "q", "r"}));
    ASSERT_EQ(1, WriteStrings(*second, states, {"Free", "Busy", "Free"}));
    ASSERT_EQ(1, WriteIntegers(*second, otherKey, {7}));
    ASSERT_EQ(S_OK, second->SaveRepository(&caller, nullptr));
    ASSERT_EQ(S_OK, each.throughCommit ? first->Commit(&caller, 1)
                                       : first->SaveRepository(&caller, nullptr));

    auto after = Load();
    EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*after, count, 1));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), ReadStrings(*after, dirs, 2));
    EXPECT_EQ((std::vector<std::string>{"Free", "Free"}), ReadStrings(*after, states, 2));
    EXPECT_EQ(std::nullopt, ReadStrings(*after, dirs, 3));
    // A setting the first did not touch keeps what the second saved.
    EXPECT_EQ(std::vector<int>{7}, ReadIntegers(*after, otherKey, 1));
  }
}

TEST_F(Persistence, SaveUnderAnotherNameWritesTheWholeWorkingSetBeside) {
  auto repository = Load();
  ASSERT_EQ(1, WriteStrings(*repository, "Key", {"copy"}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, "Backup"));
  EXPECT_EQ(~0u, settingstest::FileMode(FileOf()));  // the own file is not written
  auto backup = Load("Backup");
  EXPECT_EQ(std::vector<std::string>{"copy"}, ReadStrings(*backup, "Key", 1));

  // It replaces what the other file held.
  ASSERT_EQ(1, WriteIntegers(*backup, "Stale", {1}));
  ASSERT_EQ(S_OK, backup->SaveRepository(nullptr, nullptr));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, "Backup"));
  EXPECT_EQ(std::nullopt, ReadIntegers(*Load("Backup"), "Stale", 1));
  EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, repository->SaveRepository(nullptr, "../Printers"));
  EXPECT_EQ(~0u, settingstest::FileMode(_temporary.Sub("home/Printers.zepsettings")));
}

TEST_F(Persistence, TheRegistryLoadsOnFirstAcquisition) {
  {
    auto writer = Load("Loaded");
    ASSERT_EQ(1, WriteStrings(*writer, "Key", {"stored"}));
    ASSERT_EQ(S_OK, writer->SaveRepository(nullptr, nullptr));
  }
  settingstest::TestController controller("Loaded");
  EXPECT_EQ("stored", ReadString(controller, "Key"));
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResult("Loaded"));
}

// The keys of a setting stay together however the save is asked for: the
// setting of each key is taken from the controller that wrote it, so a save
// by a controller without parameter maps (or by none) writes it whole too.
TEST_F(Persistence, ASettingsKeysAreSavedTogetherWhoeverSaves) {
  char name[] = "Folders", count[] = "FolderCount", dirs[] = "FolderDirs",
       states[] = "FolderStates";
  char* folders[] = {name, count, dirs, states, nullptr};
  ZEPSysParamMap* head = nullptr;
  ZEPSysParamMap foldersMap(&head, folders);
  settingstest::TestController writer("WriterOnly");
  writer.SetParamMapList(head);
  settingstest::TestController withoutMaps("SaverOnly");

  struct SaveCase {
    const char* name;
    const ZEPSysSettingController* saver;
    bool throughCommit;
  };
  const SaveCase cases[] = {{"saved by no controller", nullptr, false},
                            {"committed by a controller without maps", &withoutMaps, true}};
  for (const SaveCase& each : cases) {
    SCOPED_TRACE(each.name);
    {
      auto seed = Load();
      ASSERT_EQ(1, WriteIntegers(*seed, count, {2}));
      ASSERT_EQ(1, WriteStrings(*seed, dirs, {"a", "b"}));
      ASSERT_EQ(1, WriteStrings(*seed, states, {"Free", "Free"}));
      ASSERT_EQ(S_OK, seed->SaveRepository(nullptr, nullptr));
    }
    auto first = Load();
    auto second = Load();
    ZEPUnicodeString x("x"), y("y");
    ZEPUnicodeString* written[] = {&x, &y};
    ASSERT_EQ(1, first->WriteStrings(&writer, dirs, written, 2));
    ASSERT_EQ(1, WriteIntegers(*second, count, {3}));
    ASSERT_EQ(1, WriteStrings(*second, dirs, {"p", "q", "r"}));
    ASSERT_EQ(1, WriteStrings(*second, states, {"Free", "Busy", "Free"}));
    ASSERT_EQ(S_OK, second->SaveRepository(nullptr, nullptr));
    ASSERT_EQ(S_OK, each.throughCommit ? first->Commit(each.saver, 1)
                                       : first->SaveRepository(each.saver, nullptr));

    auto after = Load();
    EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*after, count, 1));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), ReadStrings(*after, dirs, 2));
    EXPECT_EQ((std::vector<std::string>{"Free", "Free"}), ReadStrings(*after, states, 2));
    EXPECT_EQ(std::nullopt, ReadStrings(*after, states, 3));
  }
}

// Texts a file holds that are not valid UTF-8 (another program wrote them)
// are read as the string class makes them, U+FFFD for each ill-formed part,
// wherever the part stands among runs of ASCII; valid texts as they are.
TEST_F(Persistence, TextsThatAreNotUtf8AreReadAsTheStringClassMakesThem) {
  const std::vector<std::string> texts = {
      "plain ascii, longer than a few words",
      "\xFF",
      "abcdefg\xFF",
      "abcdefgh\xFFijk",
      "abcdefghijklmno\xC3",
      "abcdefghijklmnop\xE6\x97",
      "abcdefgh\xC3\xA9ijklmnop\xF0\x9F\x96\xA8 printer",
      "abcdefghijklmnopq\xED\xA0\x80",  // an encoded surrogate
      "abcdefgh\xEF\xBF\xBDijklmnop",   // U+FFFD itself is valid
      "abcdefghijklmnopqrstuvw\x80",
  };
  {
    auto repository = Load();
    std::vector<std::string> placeholders(texts.size(), "x");
    ASSERT_EQ(1, WriteStrings(*repository, "Texts", placeholders));
    ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(FileOf().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
  sqlite3_stmt* update = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                          "UPDATE setting_value SET value = ?1 "
                                          "WHERE key = 'Texts' AND position = ?2",
                                          -1, &update, nullptr));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    sqlite3_bind_text(update, 1, texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_STATIC);
    sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(i));
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(update));
    sqlite3_reset(update);
  }
  sqlite3_finalize(update);
  sqlite3_close(db);

  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    expected.push_back(ZEPUnicodeString(text.c_str()).ConvertToChar());
  }
  EXPECT_EQ(texts[0], expected[0]);
  EXPECT_EQ(texts[8], expected[8]);
  EXPECT_NE(texts[3], expected[3]);
  auto reloaded = Load();
  ASSERT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*reloaded));
  EXPECT_EQ(expected, ReadStrings(*reloaded, "Texts", static_cast<long>(texts.size())));
}

// The longest text a value holds is saved and read back; a longer one is
// refused when written and never stops later saves.
TEST_F(Persistence, TheLongestKeyWithTheLongestTextIsSaved) {
  const std::string longest(static_cast<std::size_t>(ZEPSettingMaxValueBytes), 'z');
  const std::string longestKey(static_cast<std::size_t>(ZEPSettingMaxKeyBytes), 'k');
  const std::string tooLongKey = longestKey + "k";
  {
    auto repository = Load();
    // Refused whole: what the working set keeps can always be saved.
    ASSERT_EQ(0, settingstest::WriteStrings(*repository, longestKey.c_str(), {longest + "z"}));
    ASSERT_EQ(0, settingstest::WriteStrings(*repository, tooLongKey.c_str(), {"t"}));
    ASSERT_EQ(E_INVALIDARG, repository->Lock(nullptr, tooLongKey.c_str()));
    ASSERT_EQ(1, settingstest::WriteStrings(*repository, "Other", {"o"}));
    ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
    ASSERT_EQ(1, settingstest::WriteStrings(*repository, longestKey.c_str(), {longest}));
    ASSERT_EQ(S_OK, repository->Lock(nullptr, longestKey.c_str()));
    ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  auto reloaded = Load();
  ASSERT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*reloaded));
  EXPECT_EQ(std::vector<std::string>{"o"}, ReadStrings(*reloaded, "Other", 1));
  EXPECT_EQ(std::nullopt, ReadStrings(*reloaded, tooLongKey.c_str(), 1));
  const auto text = ReadStrings(*reloaded, longestKey.c_str(), 1);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(std::vector<std::string>{longest} == *text);
}

}  // namespace

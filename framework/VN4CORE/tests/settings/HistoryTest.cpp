// What a file's records keep of each save (the old and the new entry of
// every key it changed, a list's changed part alone, within a bound), the
// history walked back from the file's content, a version put back as a new
// one, files of an older schema, and the versions of a level, which only
// grow whatever is put in the level's place.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::IntegerEntry;
using settingstest::LockOnlyEntry;
using settingstest::ReadFileBytes;
using settingstest::StringEntry;
using settingstest::WriteFileBytes;
using zeptesting::TemporaryDirectory;

namespace {

constexpr char kName[] = "Printers";

// One walk of a file's history: per version, the content after it (none:
// not told) and whether its changes were told.
struct Walked {
  std::int64_t version;
  std::optional<ZEPSettingLayerContent> after;
  std::optional<std::vector<ZEPSettingKeyHistory>> changes;
};

std::vector<Walked> Walk(int level, std::size_t limit = ZEPSettingKeptRecords) {
  std::vector<Walked> walked;
  EXPECT_EQ(S_OK, ZEPSettingRepositoryWalkHistory(
                      kName, level, limit,
                      [&](const ZEPSettingFileRecord& record,
                          const std::vector<ZEPSettingKeyHistory>* changes,
                          const ZEPSettingLayerContent* after) {
                        Walked step{record.version, std::nullopt, std::nullopt};
                        if (after != nullptr) step.after = *after;
                        if (changes != nullptr) step.changes = *changes;
                        walked.push_back(std::move(step));
                        return true;
                      }));
  return walked;
}

ZEPSettingEntry Locked(ZEPSettingEntry entry, const std::string& reason) {
  entry.locked = true;
  entry.lockReason = reason;
  return entry;
}

class History : public ::testing::Test {
 protected:
  // The process's repository is the test's own, made by Fresh(), and none
  // once the test ends.
  ~History() override { zeptesting::InstallRepository(kName, nullptr); }

  // A controller over the repository of the process, made afresh from the
  // environment.
  std::shared_ptr<ZEPSettingRepository> Fresh() {
    auto repository = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
    zeptesting::InstallRepository(kName, repository);
    return repository;
  }
  // Makes the own layer hold `content` (every other key dropped) and saves.
  void SaveAs(const ZEPSettingLayerContent& content) {
    auto repository = Fresh();
    ASSERT_EQ(S_OK, repository->ResetToAdminValues(nullptr, nullptr, 0));
    for (const auto& [key, entry] : content) {
      if (entry.value && entry.value->kind == ZEPSettingValue::Kind::Integers) {
        ASSERT_EQ(1, settingstest::WriteIntegers(*repository, key.c_str(), entry.value->integers));
      } else if (entry.value) {
        ASSERT_EQ(1, settingstest::WriteStrings(*repository, key.c_str(), entry.value->strings));
      }
      ASSERT_EQ(S_OK, ZEPSettingRepositorySetLockReason(kName, entry.lockReason.c_str()));
      ASSERT_EQ(S_OK, entry.locked ? repository->Lock(nullptr, key.c_str())
                                   : repository->Unlock(nullptr, key.c_str()));
    }
    // Unlocking what no longer holds anything leaves it out.
    ASSERT_EQ(S_OK, repository->Commit(nullptr, 1));
  }
  std::string UserFile() const { return ZEPSQLiteSettingFilePath(_user, kName); }
  std::string LevelFile() const { return ZEPSQLiteSettingFilePath(_level, kName); }

  TemporaryDirectory _temporary;
  std::string _user = _temporary.Sub("user");
  std::string _level = _temporary.Sub("site");
  std::string _copies = _temporary.Sub("cache");
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _user};
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", std::nullopt};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
  zeptesting::ScopedEnvironment _cache{"XDG_CACHE_HOME", _copies};
};

// The states a file goes through, told back from its content: values,
// locks and their reasons, a list whose middle changed, a key removed.
TEST_F(History, TheWalkTellsEveryStateTheFileWentThrough) {
  const ZEPSettingLayerContent states[] = {
      {{"K", IntegerEntry({1})}, {"L", StringEntry({"a", "b", "c"})}},
      {{"K", Locked(IntegerEntry({1}), "ask the help desk")}, {"L", StringEntry({"a", "b", "c"})}},
      {{"K", Locked(IntegerEntry({1}), "ask the help desk")}, {"L", StringEntry({"a", "x", "c"})}},
      {{"K", IntegerEntry({2})}},
      {{"K", IntegerEntry({2})}, {"Only", LockOnlyEntry()}},
  };
  for (const auto& state : states) SaveAs(state);
  Fresh();
  const std::vector<Walked> walked = Walk(ZEPSettingLevelUser);
  ASSERT_EQ(std::size(states), walked.size());
  for (std::size_t i = 0; i < walked.size(); ++i) {
    const std::size_t version = std::size(states) - i;
    SCOPED_TRACE(version);
    EXPECT_EQ(static_cast<std::int64_t>(version), walked[i].version);
    ASSERT_TRUE(walked[i].after);
    EXPECT_EQ(states[version - 1], *walked[i].after);
    ASSERT_TRUE(walked[i].changes);
    // Each key the save changed, whole on both sides.
    for (const ZEPSettingKeyHistory& change : *walked[i].changes) {
      auto after = states[version - 1].find(change.key);
      EXPECT_EQ(after != states[version - 1].end() ? std::optional(after->second) : std::nullopt,
                change.after)
          << change.key;
      if (version > 1) {
        auto before = states[version - 2].find(change.key);
        EXPECT_EQ(
            before != states[version - 2].end() ? std::optional(before->second) : std::nullopt,
            change.before)
            << change.key;
      }
    }
  }
  // The list's change keeps its middle alone: "b" became "x", between one
  // shared value at each end.
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, ZEPSettingRepositoryHistory(kName, ZEPSettingLevelUser, 10, &records));
  const ZEPSettingFileRecord& third = records[2];
  ASSERT_EQ(3, third.version);
  ASSERT_TRUE(third.valuesKept);
  ASSERT_EQ(std::vector<std::string>{"L"}, third.keys);
  EXPECT_EQ(1, third.changes[0].sharedStart);
  EXPECT_EQ(1, third.changes[0].sharedEnd);
  EXPECT_EQ(StringEntry({"b"}), third.changes[0].before);
  EXPECT_EQ(StringEntry({"x"}), third.changes[0].after);
}

// A publish that changes one directory of a long list keeps that one, so
// the level's history costs what was changed, not what the level holds.
TEST_F(History, AChangedEntryOfALongListIsAllARecordKeeps) {
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", _level);
  zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
  std::vector<std::string> directories;
  for (int i = 0; i < 10000; ++i) directories.push_back("/srv/printers/" + std::to_string(i));
  SaveAs({{"Dirs", StringEntry(directories)}});
  const auto firstSize = std::filesystem::file_size(LevelFile());
  for (int round = 0; round < 5; ++round) {
    directories[5000] = "/srv/printers/changed-" + std::to_string(round);
    SaveAs({{"Dirs", StringEntry(directories)}});
  }
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, ZEPSettingRepositoryHistory(kName, 0, 10, &records));
  ASSERT_EQ(6u, records.size());
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    SCOPED_TRACE(records[i].version);
    ASSERT_TRUE(records[i].valuesKept);
    ASSERT_EQ(1u, records[i].changes.size());
    EXPECT_EQ(5000, records[i].changes[0].sharedStart);
    EXPECT_EQ(4999, records[i].changes[0].sharedEnd);
    EXPECT_EQ(1u, records[i].changes[0].after->value->strings.size());
  }
  // Five such publishes grow the level by a few pages, not by five lists.
  EXPECT_LT(std::filesystem::file_size(LevelFile()), firstSize + 5 * 4096)
      << "first publish " << firstSize;
  // The walk gives each version whole.
  const std::vector<Walked> walked = Walk(0);
  ASSERT_EQ(6u, walked.size());
  ASSERT_TRUE(walked[5].after);
  EXPECT_EQ("/srv/printers/5000", walked[5].after->at("Dirs").value->strings[5000]);
}

// The values records keep take at most ZEPSettingKeptHistoryBytes: the
// oldest records lose theirs first, and the walk stops where they go.
TEST_F(History, ValuesBeyondTheBoundAreDroppedOldestFirst) {
  const std::string big(1024 * 1024, 'v');
  for (char c : {'a', 'b', 'c', 'd', 'e'}) SaveAs({{"Text", StringEntry({big + c})}});
  std::vector<ZEPSettingFileRecord> records;
  Fresh();
  ASSERT_EQ(S_OK, ZEPSettingRepositoryHistory(kName, ZEPSettingLevelUser, 10, &records));
  ASSERT_EQ(5u, records.size());
  // Each change of the text keeps both of its sides, 2 MiB: the newest one
  // fits in the 4 MiB, the next would not.
  std::vector<bool> kept;
  for (const auto& record : records) kept.push_back(record.valuesKept);
  EXPECT_EQ((std::vector<bool>{true, false, false, false, false}), kept);
  const std::vector<Walked> walked = Walk(ZEPSettingLevelUser);
  ASSERT_EQ(5u, walked.size());
  EXPECT_TRUE(walked[0].changes);
  EXPECT_TRUE(walked[1].after);
  EXPECT_FALSE(walked[1].changes);
  EXPECT_FALSE(walked[2].after);
  // The file changed in place reuses the pages that values it no longer
  // keeps took: more such saves do not make it larger.
  const auto size = std::filesystem::file_size(UserFile());
  for (char c : {'f', 'g', 'h', 'i', 'j', 'k'}) SaveAs({{"Text", StringEntry({big + c})}});
  EXPECT_LE(std::filesystem::file_size(UserFile()), size);
}

// A file of schema version 2 (records without values) reads, and its next
// save takes it to version 3: that save keeps its values, the older records
// none, so the walk tells no state before them.
TEST_F(History, AFileOfTheSchemaBeforeKeepsItsRecordsAndGainsValues) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(UserFile().c_str(), &db));
  ASSERT_EQ(SQLITE_OK,
            sqlite3_exec(db,
                         "CREATE TABLE setting(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL"
                         " CHECK (kind IN (0, 1, 2)), locked INTEGER NOT NULL CHECK (locked IN (0,"
                         " 1))) STRICT, WITHOUT ROWID;"
                         "CREATE TABLE setting_value(key TEXT NOT NULL, position INTEGER NOT NULL"
                         " CHECK (position >= 0), value ANY NOT NULL, PRIMARY KEY (key, position))"
                         " STRICT, WITHOUT ROWID;"
                         "CREATE TABLE save_record(version INTEGER NOT NULL PRIMARY KEY CHECK"
                         " (version > 0), time TEXT NOT NULL, user TEXT NOT NULL, host TEXT NOT"
                         " NULL, key_count INTEGER NOT NULL CHECK (key_count >= 0)) STRICT;"
                         "CREATE TABLE save_record_key(version INTEGER NOT NULL, position INTEGER"
                         " NOT NULL CHECK (position >= 0), key TEXT NOT NULL, PRIMARY KEY"
                         " (version, position)) STRICT, WITHOUT ROWID;"
                         "INSERT INTO setting VALUES('Old', 1, 1);"
                         "INSERT INTO setting_value VALUES('Old', 0, 7);"
                         "INSERT INTO save_record VALUES(4, '2026-01-01T00:00:00Z', 'me', 'h', 1);"
                         "INSERT INTO save_record_key VALUES(4, 0, 'Old');"
                         "PRAGMA application_id = 1514491987; PRAGMA user_version = 2;",
                         nullptr, nullptr, nullptr));
  sqlite3_close(db);
  auto repository = Fresh();
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
  EXPECT_EQ(std::vector<int>{7}, settingstest::ReadIntegers(*repository, "Old", 1));
  ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "New", {8}));
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 1));

  const std::vector<Walked> walked = Walk(ZEPSettingLevelUser);
  ASSERT_EQ(2u, walked.size());
  EXPECT_EQ(5, walked[0].version);
  ASSERT_TRUE(walked[0].changes);
  EXPECT_EQ((std::vector<ZEPSettingKeyHistory>{{"New", std::nullopt, IntegerEntry({8})}}),
            *walked[0].changes);
  EXPECT_EQ(4, walked[1].version);
  ASSERT_TRUE(walked[1].after);
  EXPECT_EQ((ZEPSettingLayerContent{{"Old", IntegerEntry({7}, true)}}), *walked[1].after);
  EXPECT_FALSE(walked[1].changes) << "a record of the older schema keeps no values";
  // The file is of the current schema now, its lock still there.
  Fresh();
  ZEPSettingInfo info;
  EXPECT_EQ(S_OK, ZEPAcquireSettingRepository(kName)->GetInfo(nullptr, "Old", &info, 0));
  EXPECT_EQ(1, info.Locked);
}

// A version put back: the own layer as it was then, values and locks, saved
// as a new version; one the history no longer tells is refused, naming the
// oldest it tells.
TEST_F(History, AVersionIsPutBackAsANewOne) {
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", _level);
  zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
  const ZEPSettingLayerContent first{{"K", Locked(IntegerEntry({1}), "first")},
                                     {"L", StringEntry({"a"})}};
  SaveAs(first);
  SaveAs({{"K", IntegerEntry({2})}, {"M", StringEntry({"m"})}});
  SaveAs({{"K", Locked(IntegerEntry({3}), "third")}});
  auto repository = Fresh();
  std::int64_t oldest = -1;
  std::string refused;
  ASSERT_EQ(S_OK, ZEPSettingRepositoryRestoreVersion(kName, 1, &oldest, &refused));
  ASSERT_EQ(S_OK, repository->Commit(nullptr, 1));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, ZEPMakeSettingStorage()->ReadLevel(_level, kName, "", &content, &read));
  EXPECT_EQ(first, content);
  EXPECT_EQ(4, read.record.version);

  // Version 1 is no longer in the level's history once more records came:
  // the oldest that still is, is named.
  for (int more = 0; more < ZEPSettingKeptRecords; ++more) {
    SaveAs({{"K", IntegerEntry({100 + more})}});
  }
  Fresh();
  EXPECT_EQ(ZEP_E_HISTORY_NOT_KEPT,
            ZEPSettingRepositoryRestoreVersion(kName, 1, &oldest, &refused));
  EXPECT_EQ(5, oldest);
  EXPECT_EQ(E_INVALIDARG, ZEPSettingRepositoryRestoreVersion(kName, 0, &oldest, &refused));
}

// A user's own version put back where a level now locks one of its keys:
// refused, naming the key, and nothing changes.
TEST_F(History, AVersionThatALevelNowLocksIsRefused) {
  SaveAs({{"K", IntegerEntry({1})}});
  SaveAs({{"K", IntegerEntry({2})}});
  settingstest::WriteRepositoryFile(_level, kName, {{"K", IntegerEntry({9}, true)}});
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", _level);
  auto repository = Fresh();
  std::int64_t oldest = 0;
  std::string refused;
  EXPECT_EQ(E_ACCESSDENIED, ZEPSettingRepositoryRestoreVersion(kName, 1, &oldest, &refused));
  EXPECT_EQ("K", refused);
  EXPECT_EQ(ZEPSettingLayerContent({{"K", IntegerEntry({2})}}),
            ZEPSettingRepositoryLayerContents(kName).back());
}

// Publish A, keep its file, publish B and C, put the kept file back (with
// its record, or with the record removed, as a file put back alone needs),
// publish D: D takes version 4, never an old number, and a user who read C
// keeps C until then.
TEST_F(History, ALevelsVersionsNeverRepeatWhateverIsPutInItsPlace) {
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", _level);
  const std::string record = ZEPSettingStorage().PublishRecordPath(_level, kName);
  const struct {
    const char* name;
    bool withRecord;    // the kept record is put back too
    bool removeRecord;  // the record is removed (what is done for a file put back alone)
  } cases[] = {
      {"the file and its record", true, false},
      {"the file, its record removed", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(_level);
    std::filesystem::remove_all(_copies);
    std::string keptFile, keptRecord;
    for (const char* value : {"A", "B", "C"}) {
      zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
      SaveAs({{"Value", StringEntry({value})}});
      if (keptFile.empty()) {
        keptFile = ReadFileBytes(LevelFile());
        keptRecord = ReadFileBytes(record);
      }
    }
    // A user reads C, and keeps its copy.
    Fresh();
    ASSERT_EQ(3, ZEPSettingRepositoryLayers(kName)[0].record.version);

    WriteFileBytes(LevelFile(), keptFile);
    if (c.withRecord) WriteFileBytes(record, keptRecord);
    if (c.removeRecord) std::remove(record.c_str());
    // The user does not go back to A: the copy of C serves, saying why.
    Fresh();
    const ZEPSettingLayerStatus seen = ZEPSettingRepositoryLayers(kName)[0];
    EXPECT_EQ(ZEPSettingLevelSource::Copy, seen.source);
    EXPECT_EQ(ZEP_E_LEVEL_OLDER_THAN_COPY, seen.problem);
    EXPECT_EQ(1, seen.refusedVersion);
    EXPECT_EQ(3, seen.record.version);
    EXPECT_EQ(std::vector<std::string>{"C"},
              settingstest::ReadStrings(*ZEPAcquireSettingRepository(kName), "Value", 1));
    {
      zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
      SaveAs({{"Value", StringEntry({"D"})}});
    }
    Fresh();
    const ZEPSettingLayerStatus after = ZEPSettingRepositoryLayers(kName)[0];
    EXPECT_EQ(ZEPSettingLevelSource::File, after.source);
    EXPECT_EQ(4, after.record.version);
    EXPECT_EQ(std::vector<std::string>{"D"},
              settingstest::ReadStrings(*ZEPAcquireSettingRepository(kName), "Value", 1));
    EXPECT_EQ("zep-level-version-mark 1\nhighest 4\n",
              ReadFileBytes(ZEPSettingStorage().VersionMarkPath(_level, kName)).substr(0, 35));
  }
}

// A layer's status names the save it was read at without holding what the
// save changed: the save that stored a long list would hold it twice. The
// file keeps the values, and the history reads them back. Each way a status
// is made: the own file read, the own save, a level read, a level published.
TEST_F(History, ALayersStatusKeepsItsRecordsFactsAndTheFileItsValues) {
  std::vector<std::string> list;
  for (int i = 0; i < 1000; ++i) list.push_back("/srv/printers/directory-" + std::to_string(i));
  const auto expectFactsOnly = [](const ZEPSettingLayerStatus& status, std::int64_t version) {
    EXPECT_EQ(version, status.record.version);
    EXPECT_EQ(std::vector<std::string>{"L"}, status.record.keys);
    EXPECT_TRUE(status.record.valuesKept);
    EXPECT_TRUE(status.record.changes.empty());
  };
  const auto expectValuesInFile = [&](int level, std::int64_t version) {
    std::vector<ZEPSettingFileRecord> records;
    ASSERT_EQ(S_OK, ZEPSettingRepositoryHistory(kName, level, 1, &records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(version, records[0].version);
    ASSERT_EQ(1u, records[0].changes.size());
    ASSERT_TRUE(records[0].changes[0].after && records[0].changes[0].after->value);
    EXPECT_EQ(list, records[0].changes[0].after->value->strings);
  };
  {
    SCOPED_TRACE("the user's own file");
    SaveAs({{"L", StringEntry(list)}});
    // The repository that saved, then one that reads the file.
    expectFactsOnly(ZEPSettingRepositoryLayers(kName).back(), 1);
    Fresh();
    expectFactsOnly(ZEPSettingRepositoryLayers(kName).back(), 1);
    expectValuesInFile(ZEPSettingLevelUser, 1);
  }
  {
    SCOPED_TRACE("an administration level");
    zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", _level);
    {
      zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
      SaveAs({{"L", StringEntry(list)}});
      expectFactsOnly(ZEPSettingRepositoryLayers(kName).front(), 1);
      Fresh();
      expectFactsOnly(ZEPSettingRepositoryLayers(kName).front(), 1);
    }
    Fresh();
    expectFactsOnly(ZEPSettingRepositoryLayers(kName).front(), 1);
    expectValuesInFile(0, 1);
  }
}

}  // namespace

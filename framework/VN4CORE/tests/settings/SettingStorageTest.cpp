// What a storage does with its files, over the SQLite backend and over the
// testing library's memory backend, which must answer alike: reads, writes of
// values and locks apart, replacing a file whole, records of saves, levels
// and their last good copies, levels taken only whole and bounded, and what
// neither stores.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingMemorySettingBackend.h"

using settingstest::IntegerEntry;
using settingstest::LockOnlyEntry;
using settingstest::StringEntry;
using settingstest::WriteFileBytes;

namespace {

enum class Kind { SQLite, Memory };

class SettingStorage : public ::testing::TestWithParam<Kind> {
 protected:
  std::shared_ptr<ZEPSettingStorage> _storage = ZEPMakeSettingStorage(
      GetParam() == Kind::SQLite ? nullptr : std::make_shared<zeptesting::MemorySettingBackend>());
  zeptesting::TemporaryDirectory _temporary;
  const std::string _directory = _temporary.Sub("settings");

  ZEPSettingLayerContent Read(const std::string& name = "Printers") {
    ZEPSettingLayerContent content;
    EXPECT_EQ(S_OK, _storage->Read(_directory, name, &content));
    return content;
  }
  std::vector<std::int64_t> Versions(const std::string& directory, bool level) {
    std::vector<ZEPSettingFileRecord> records;
    EXPECT_EQ(S_OK, _storage->History(directory, "Printers", level, 10, &records));
    std::vector<std::int64_t> versions;
    for (const ZEPSettingFileRecord& record : records) versions.push_back(record.version);
    return versions;
  }
};

TEST_P(SettingStorage, AMissingFileReadsEmpty) {
  ZEPSettingLayerContent content{{"left", LockOnlyEntry()}};
  EXPECT_EQ(S_FALSE, _storage->Read(_directory, "Printers", &content));
  EXPECT_TRUE(content.empty());
  std::vector<ZEPSettingFileRecord> records(1);
  EXPECT_EQ(S_FALSE, _storage->History(_directory, "Printers", false, 10, &records));
  EXPECT_TRUE(records.empty());
}

// One step of a file's writes: its changes, and what the file holds
// afterwards and the keys its record names.
struct WriteRow {
  const char* name;
  std::vector<ZEPSettingChange> changes;
  bool replaceAll;
  ZEPSettingLayerContent after;
  std::vector<std::string> recordedKeys;
};

// Writes of each part of an entry apart, in order over one file: values,
// locks, entries emptied and removed, kinds changed, a whole replaced.
std::vector<WriteRow> EntryPartRows() {
  return {
      {"a new file",
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"a", "b"}, true)}},
       false,
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"a", "b"}, true)}},
       {"Count", "List"}},
      {"a value keeps the lock",
       {ZEPSettingChange::OfValue("List", ZEPSettingValue::OfStrings({"c"}))},
       false,
       {{"Count", IntegerEntry({2})}, {"List", StringEntry({"c"}, true)}},
       {"List"}},
      {"a lock keeps the value",
       {ZEPSettingChange::OfLock("Count", true), ZEPSettingChange::OfLock("Locked only", true)},
       false,
       {{"Count", IntegerEntry({2}, true)},
        {"List", StringEntry({"c"}, true)},
        {"Locked only", LockOnlyEntry()}},
       {"Count", "Locked only"}},
      {"an emptied entry goes",
       {ZEPSettingChange::OfLock("Locked only", false),
        ZEPSettingChange::OfValue("List", std::nullopt)},
       false,
       {{"Count", IntegerEntry({2}, true)}, {"List", LockOnlyEntry()}},
       {"List", "Locked only"}},
      {"a removed entry goes",
       {{"Count", std::nullopt}},
       false,
       {{"List", LockOnlyEntry()}},
       {"Count"}},
      {"empty values stay values",
       {{"No integers", IntegerEntry({})}, {"No strings", StringEntry({})}},
       false,
       {{"List", LockOnlyEntry()},
        {"No integers", IntegerEntry({})},
        {"No strings", StringEntry({})}},
       {"No integers", "No strings"}},
      {"replacing all",
       {{"Only", StringEntry({""})}, {"Removed", std::nullopt}},
       true,
       {{"Only", StringEntry({""})}},
       {"List", "No integers", "No strings", "Only"}},
      {"nothing changed", {{"Only", StringEntry({""})}}, false, {{"Only", StringEntry({""})}}, {}},
      {"a kind and a lock change",
       {{"Only", IntegerEntry({4, 5}, true)}},
       false,
       {{"Only", IntegerEntry({4, 5}, true)}},
       {"Only"}},
      {"a value changes, its kind and lock stay",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfIntegers({6}))},
       false,
       {{"Only", IntegerEntry({6}, true)}},
       {"Only"}},
      {"a lock goes, the value stays",
       {ZEPSettingChange::OfLock("Only", false)},
       false,
       {{"Only", IntegerEntry({6})}},
       {"Only"}},
      {"a value goes, a lock comes",
       {{"Only", LockOnlyEntry()}},
       false,
       {{"Only", LockOnlyEntry()}},
       {"Only"}},
      {"a value comes under the lock",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfStrings({"s", "t"}))},
       false,
       {{"Only", StringEntry({"s", "t"}, true)}},
       {"Only"}},
      {"a list grows under its lock",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfStrings({"s", "u", "v"}))},
       false,
       {{"Only", StringEntry({"s", "u", "v"}, true)}},
       {"Only"}},
      {"a list shrinks under its lock",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfStrings({"w"}))},
       false,
       {{"Only", StringEntry({"w"}, true)}},
       {"Only"}},
      {"a list empties and stays a value",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfStrings({}))},
       false,
       {{"Only", StringEntry({}, true)}},
       {"Only"}},
      {"an empty list fills",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfStrings({"x", "y"}))},
       false,
       {{"Only", StringEntry({"x", "y"}, true)}},
       {"Only"}},
      {"integers in place of strings",
       {{"Only", IntegerEntry({1, 2, 3})}},
       false,
       {{"Only", IntegerEntry({1, 2, 3})}},
       {"Only"}},
      {"integers rewritten and cut",
       {ZEPSettingChange::OfValue("Only", ZEPSettingValue::OfIntegers({9, 8}))},
       false,
       {{"Only", IntegerEntry({9, 8})}},
       {"Only"}},
  };
}

// Each row writes its changes over the same file and gives what the file
// holds afterwards and the keys its record names.
TEST_P(SettingStorage, WritesEachPartOfAnEntryApartAndRecordsEachSave) {
  const std::vector<WriteRow> rows = EntryPartRows();
  std::int64_t version = 0;
  for (const WriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    ZEPSettingLayerContent after{{"stale", LockOnlyEntry()}};
    ZEPSettingFileRecord recorded;
    ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers", row.changes, row.replaceAll, &after,
                                    &recorded));
    EXPECT_EQ(row.after, after);
    EXPECT_EQ(row.after, Read());
    EXPECT_EQ(++version, recorded.version);
    EXPECT_EQ(row.recordedKeys, recorded.keys);
    EXPECT_EQ(static_cast<std::int64_t>(row.recordedKeys.size()), recorded.keyCount);
    EXPECT_FALSE(recorded.time.empty());
    EXPECT_FALSE(recorded.user.empty());
    ZEPSettingFileRecord last;
    ZEPSettingLayerContent content;
    ASSERT_EQ(S_OK, _storage->Read(_directory, "Printers", &content, &last));
    EXPECT_EQ(recorded, last);
  }
  // Newest first, as many as asked for.
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, _storage->History(_directory, "Printers", false, 3, &records));
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(version, records[0].version);
  EXPECT_EQ(version - 2, records[2].version);
  // Another name is another file.
  ZEPSettingLayerContent other;
  EXPECT_EQ(S_FALSE, _storage->Read(_directory, "Other", &other));
}

TEST_P(SettingStorage, RefusesWhatItCannotStoreAndKeepsTheFile) {
  const std::string tooLong(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x');
  const ZEPSettingLayerContent before{{"Key", IntegerEntry({7})}};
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
    const HRESULT result = _storage->Write(
        _directory, "Printers", {{"Other", IntegerEntry({2})}, row.change}, row.replaceAll, &after);
    EXPECT_EQ(row.expected, result);
    if (ZEP_FAILED(result)) {
      EXPECT_EQ((ZEPSettingLayerContent{{"left", LockOnlyEntry()}}), after);
      EXPECT_EQ(before, Read());
    }
  }
  for (const char* name : {"a/b", "..", "", "tab\tname"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME,
              _storage->Write(_directory, name, {{"Key", IntegerEntry({1})}}, false, nullptr));
    EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME,
              _storage->Publish(_directory, name, {}, true, nullptr, nullptr, nullptr));
  }
}

// A text too long written over a shorter text of the same key fails the
// whole write, as over any other: the file keeps what it held.
TEST_P(SettingStorage, ATextTooLongOverAShorterOneKeepsTheFile) {
  const std::string tooLong(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x');
  const ZEPSettingLayerContent before{{"List", StringEntry({"a", "b"})},
                                      {"Other", IntegerEntry({1})}};
  ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers",
                                  {{"List", StringEntry({"a", "b"})}, {"Other", IntegerEntry({1})}},
                                  true, nullptr));
  for (const std::vector<std::string>& texts :
       {std::vector<std::string>{tooLong}, std::vector<std::string>{"a", tooLong},
        std::vector<std::string>{"a", "b", tooLong}}) {
    SCOPED_TRACE(texts.size());
    const std::vector<ZEPSettingChange> changes = {
        ZEPSettingChange::OfValue("Other", ZEPSettingValue::OfIntegers({2})),
        ZEPSettingChange::OfValue("List", ZEPSettingValue::OfStrings(texts))};
    EXPECT_EQ(ZEP_E_REPOSITORY_WRITE,
              _storage->Write(_directory, "Printers", changes, false, nullptr));
    EXPECT_EQ(before, Read());
  }
}

// A level is read as what its file holds; kept as the user's last good copy
// when read whole, the copy serves when the file cannot be read; a missing
// file is an empty level only in a directory that exists.
TEST_P(SettingStorage, ReadsLevelsAndServesTheirLastGoodCopy) {
  const std::string level = _temporary.Sub("level");
  const std::string copies = _temporary.Sub("copies");
  const ZEPSettingLayerContent published{{"Key", IntegerEntry({1}, true)}};
  ZEPSettingFileRecord recorded;
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Key", IntegerEntry({1}, true)}}, true,
                                    nullptr, &recorded, nullptr));
  EXPECT_EQ(1, recorded.version);
  EXPECT_EQ(std::vector<std::int64_t>{1}, Versions(level, true));

  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_EQ(published, content);
  EXPECT_EQ(recorded, read.record);

  // The level's file gone, its directory there: the copy serves.
  const std::string moved = _temporary.Sub("moved");
  ASSERT_EQ(0, std::rename(_storage->FilePath(level, "Printers").c_str(), moved.c_str()));
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(published, content);
  EXPECT_EQ(S_FALSE, read.problem);
  EXPECT_FALSE(read.copiedAt.empty());
  // Without copies, an absent level.
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", "", &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Absent, read.source);
  EXPECT_TRUE(content.empty());

  // A directory that is not there: nothing serves without a copy.
  const std::string gone = _temporary.Sub("gone");
  EXPECT_EQ(ZEP_E_REPOSITORY_READ, _storage->ReadLevel(gone, "Printers", "", &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
  EXPECT_EQ(ZEP_E_REPOSITORY_READ, read.problem);
  EXPECT_EQ(gone, read.problemFile);
  EXPECT_TRUE(content.empty());
}

// A repository made over the storage finds its own file and its levels there.
TEST_P(SettingStorage, ALayeredRepositoryLoadsAndSavesThroughIt) {
  const std::string level = _temporary.Sub("level");
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Key", IntegerEntry({1}, true)}}, true,
                                    nullptr, nullptr, nullptr));
  ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers",
                                  {{"Key", IntegerEntry({2})}, {"Own", StringEntry({"o"})}}, true,
                                  nullptr));
  zeptesting::ScopedSettingsEnvironment environment(_directory, level);
  zeptesting::ScopedEnvironment cache("XDG_CACHE_HOME", _temporary.Sub("cache"));
  auto repository = ZEPMakeLayeredSettingRepository("Printers", _storage);
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
  EXPECT_EQ(std::vector<int>{1}, settingstest::ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ(std::vector<std::string>{"o"}, settingstest::ReadStrings(*repository, "Own", 1));
  ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "New", {3}));
  ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(
      (ZEPSettingLayerContent{
          {"Key", IntegerEntry({2})}, {"New", IntegerEntry({3})}, {"Own", StringEntry({"o"})}}),
      Read());
  EXPECT_EQ((std::vector<std::int64_t>{2, 1}), Versions(_directory, false));
}

// The rules of levels hold whatever the backend: a level is served only as
// the file its publish record names (bytes the backend reads well but that
// no publish made are not the level: the copy serves), only up to its
// size bound, and only up to the bound on what it holds beyond the
// settings' keys; what was not taken never becomes the copy.
TEST_P(SettingStorage, TakesALevelOnlyWholeAndBoundedWhateverItsBackend) {
  const std::string level = _temporary.Sub("level");
  const std::string copies = _temporary.Sub("cache") + "/zep/levels";
  const ZEPSettingLayerContent published{{"Key", IntegerEntry({1}, true)}};
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Key", IntegerEntry({1}, true)}}, true,
                                    nullptr, nullptr, nullptr));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  ASSERT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_TRUE(read.provenWhole);
  const std::string file = _storage->FilePath(level, "Printers");
  const std::string whole = settingstest::ReadFileBytes(file);

  // Another file of the same backend put in place by hand: well formed, but
  // not the one the record names. Nothing is published over it either.
  const std::string other = _temporary.Sub("other");
  ASSERT_EQ(S_OK, _storage->Publish(other, "Printers", {{"Key", IntegerEntry({2})}}, true, nullptr,
                                    nullptr, nullptr));
  WriteFileBytes(file, settingstest::ReadFileBytes(_storage->FilePath(other, "Printers")));
  EXPECT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_LEVEL_NOT_WHOLE, read.problem);
  EXPECT_EQ(published, content);
  EXPECT_EQ(ZEP_E_LEVEL_NOT_WHOLE,
            _storage->Publish(level, "Printers", {}, false, nullptr, nullptr, nullptr));
  // Larger than the bound: refused unread.
  ASSERT_EQ(0, truncate(file.c_str(), ZEPSettingMaxFileBytes + 1));
  EXPECT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_REPOSITORY_TOO_LARGE, read.problem);
  EXPECT_EQ(published, content);
  WriteFileBytes(file, whole);
  EXPECT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);

  // More than the bound under keys no setting uses.
  const std::vector<std::string> junk(ZEPSettingMaxLevelForeignBytes / 1024 + 1,
                                      std::string(1024, 'j'));
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Junk", StringEntry(junk)}}, false,
                                    nullptr, nullptr, nullptr));
  _storage->SetKeysInUse(
      std::make_shared<const std::set<std::string>>(std::set<std::string>{"Key"}));
  EXPECT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_LEVEL_FOREIGN_KEYS, read.problem);
  EXPECT_EQ(published, content);
  _storage->SetKeysInUse(nullptr);
  EXPECT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_EQ(2u, content.size());
}

// What the storage keeps of levels above the seam holds whatever the
// backend: a level unchanged since its copy was taken is looked at, not
// read; a publish takes a version above every one the level has had, also
// when its file and record went; a level put back to an older file is not
// followed while the copy holds a later one; and a file's history is read
// with its content, each record keeping what its save changed (lock
// reasons included).
TEST_P(SettingStorage, LooksAtUnchangedLevelsNumbersPublishesAndKeepsHistoryWhateverItsBackend) {
  const std::string level = _temporary.Sub("level");
  const std::string copies = _temporary.Sub("cache") + "/zep/levels";
  const std::string file = _storage->FilePath(level, "Printers");
  const std::string record = _storage->PublishRecordPath(level, "Printers");
  const ZEPSettingEntry first(ZEPSettingValue::OfIntegers({1}), true, "ask IT");
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Key", first}}, true, nullptr, nullptr,
                                    nullptr));
  const std::string firstFile = settingstest::ReadFileBytes(file);
  const std::string firstRecord = settingstest::ReadFileBytes(record);

  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_FALSE(read.lookedAtOnly);
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", first}}), content);
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_TRUE(read.lookedAtOnly);
  EXPECT_TRUE(read.provenWhole);
  EXPECT_EQ(1, read.record.version);
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", first}}), content);

  // A new value keeps the lock and its reason; the level is read again.
  ASSERT_EQ(S_OK,
            _storage->Publish(level, "Printers",
                              {ZEPSettingChange::OfValue("Key", ZEPSettingValue::OfIntegers({2}))},
                              false, nullptr, nullptr, nullptr));
  const ZEPSettingEntry second(ZEPSettingValue::OfIntegers({2}), true, "ask IT");
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_FALSE(read.lookedAtOnly);
  EXPECT_EQ(2, read.record.version);
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", second}}), content);
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, _storage->HistoryAndContent(level, "Printers", true, 10, &records, &content));
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", second}}), content);
  ASSERT_EQ(2u, records.size());
  ASSERT_TRUE(records[0].valuesKept);
  ASSERT_EQ(1u, records[0].changes.size());
  EXPECT_EQ(first, records[0].changes[0].before);
  EXPECT_EQ(second, records[0].changes[0].after);

  // The file and its record gone: the next publish still takes version 3.
  ASSERT_EQ(0, std::remove(file.c_str()));
  ASSERT_EQ(0, std::remove(record.c_str()));
  ZEPSettingFileRecord recorded;
  ASSERT_EQ(S_OK, _storage->Publish(level, "Printers", {{"Key", IntegerEntry({3})}}, true, nullptr,
                                    &recorded, nullptr));
  EXPECT_EQ(3, recorded.version);
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(3, read.record.version);

  // The first publish put back whole by hand: the copy of version 3 serves.
  WriteFileBytes(record, firstRecord);
  WriteFileBytes(file, firstFile);
  ASSERT_EQ(S_OK, _storage->ReadLevel(level, "Printers", copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_LEVEL_OLDER_THAN_COPY, read.problem);
  EXPECT_EQ(1, read.refusedVersion);
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({3})}}), content);

  // The user's own file: its history with what it holds, from one read.
  ASSERT_EQ(S_OK, _storage->Write(_directory, "Printers",
                                  {ZEPSettingChange::OfLock("Own", true, "kept")}, false, nullptr));
  ASSERT_EQ(S_OK,
            _storage->HistoryAndContent(_directory, "Printers", false, 10, &records, &content));
  EXPECT_EQ(Read(), content);
  EXPECT_EQ("kept", content["Own"].lockReason);
  ASSERT_EQ(1u, records.size());
  ASSERT_TRUE(records[0].valuesKept);
  ASSERT_EQ(1u, records[0].changes.size());
  EXPECT_FALSE(records[0].changes[0].before.has_value());
  EXPECT_EQ(content["Own"], records[0].changes[0].after);
}

INSTANTIATE_TEST_SUITE_P(Storages, SettingStorage, ::testing::Values(Kind::SQLite, Kind::Memory),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::SQLite ? "SQLite" : "Memory";
                         });

// The same writes by a caller that holds the file as last saved (its stamp):
// only the changed keys are read, only the rows that change are written, and
// the file must hold the same as when it is read whole.
TEST(SQLiteSettingStorage, WritesOverAFileKnownByItsStampHoldTheSame) {
  const std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
  zeptesting::TemporaryDirectory temporary;
  const std::string directory = temporary.Sub("settings");
  ZEPSettingFileStamp stamp;
  std::int64_t version = 0;
  for (const WriteRow& row : EntryPartRows()) {
    SCOPED_TRACE(row.name);
    const bool known = stamp.known;
    ZEPSettingLayerContent after{{"stale", LockOnlyEntry()}};
    ZEPSettingFileRecord recorded;
    bool reread = false;
    ASSERT_EQ(S_OK, storage->Write(directory, "Printers", row.changes, row.replaceAll, &after,
                                   &recorded, &stamp, &reread));
    // Every write knows the state it left, also the one that made the file
    // (empty when the transaction began: its first transaction counts once),
    // and it is what the file's header says now.
    ASSERT_TRUE(stamp.known);
    ZEPSettingFileStamp now;
    ASSERT_EQ(S_OK, storage->Stamp(directory, "Printers", &now));
    EXPECT_EQ(0, now.newestRecord);
    now.newestRecord = stamp.newestRecord;
    EXPECT_EQ(stamp, now);
    // Read again unless the stamp said nobody else wrote since.
    EXPECT_EQ(!known || row.replaceAll, reread);
    if (reread) {
      EXPECT_EQ(row.after, after);
    } else {
      EXPECT_EQ((ZEPSettingLayerContent{{"stale", LockOnlyEntry()}}), after);
    }
    EXPECT_EQ(row.recordedKeys, recorded.keys);
    // Each save records the next version, also when the newest one comes
    // from the stamp.
    EXPECT_EQ(++version, recorded.version);
    ZEPSettingLayerContent content;
    ZEPSettingFileRecord last;
    ZEPSettingFileStamp readAt;
    ASSERT_EQ(S_OK, storage->Read(directory, "Printers", &content, &last, &readAt));
    EXPECT_EQ(row.after, content);
    EXPECT_EQ(recorded, last);
    EXPECT_EQ(version, readAt.newestRecord);
    if (stamp.known) {
      EXPECT_EQ(stamp, readAt);
    }
  }
}

// The save that made the file (missing, or there but empty) leaves a stamp
// as every later save does: the next save reads only its changed keys. A
// writer in between is still noticed, whether it saved into the file or put
// another file in its place, and its keys are taken up.
TEST(SQLiteSettingStorage, TheSaveAfterTheSaveThatMadeTheFileReadsItAgainOnlyAfterAnotherWriter) {
  struct Case {
    const char* name;
    bool fileThereEmpty;  // the first save finds the file made empty, else no file
    // What happens between the two saves; empty for nothing.
    std::function<void(ZEPSettingStorage&, const std::string& directory,
                       const std::string& elsewhere)>
        between;
    bool noticed;
  };
  const ZEPSettingChange otherKey("Other", IntegerEntry({7}));
  const Case cases[] = {
      {"made by the save, nobody else", false, {}, false},
      {"there empty, nobody else", true, {}, false},
      {"made by the save, another writer saves", false,
       [&](ZEPSettingStorage& storage, const std::string& directory, const std::string&) {
         ASSERT_EQ(S_OK, storage.Write(directory, "Printers", {otherKey}, false, nullptr));
       },
       true},
      {"there empty, another writer saves", true,
       [&](ZEPSettingStorage& storage, const std::string& directory, const std::string&) {
         ASSERT_EQ(S_OK, storage.Write(directory, "Printers", {otherKey}, false, nullptr));
       },
       true},
      // A file made elsewhere by one save has the same change counter as the
      // one it replaces: only its identity tells it apart.
      {"made by the save, another file put in its place", false,
       [&](ZEPSettingStorage& storage, const std::string& directory, const std::string& elsewhere) {
         ASSERT_EQ(S_OK, storage.Write(elsewhere, "Printers",
                                       {{"First", StringEntry({"a"})}, otherKey}, false, nullptr));
         std::filesystem::rename(ZEPSQLiteSettingFilePath(elsewhere, "Printers"),
                                 ZEPSQLiteSettingFilePath(directory, "Printers"));
       },
       true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
    zeptesting::TemporaryDirectory temporary;
    const std::string directory = temporary.Sub("settings");
    const std::string elsewhere = temporary.Sub("elsewhere");
    const std::string file = ZEPSQLiteSettingFilePath(directory, "Printers");
    if (row.fileThereEmpty) {
      ASSERT_TRUE(std::filesystem::create_directories(directory));
      WriteFileBytes(file, "");
      ASSERT_EQ(0, chmod(file.c_str(), 0600));
    }
    ZEPSettingFileStamp stamp;
    bool reread = false;
    ASSERT_EQ(S_OK, storage->Write(directory, "Printers", {{"First", StringEntry({"a"})}}, false,
                                   nullptr, nullptr, &stamp, &reread));
    ASSERT_TRUE(stamp.known) << "the save that made the file knows its state";
    if (row.between) row.between(*storage, directory, elsewhere);
    ZEPSettingLayerContent after{{"stale", LockOnlyEntry()}};
    ASSERT_EQ(S_OK, storage->Write(directory, "Printers", {{"Second", IntegerEntry({2})}}, false,
                                   &after, nullptr, &stamp, &reread));
    EXPECT_EQ(row.noticed, reread);
    ZEPSettingLayerContent expected{{"First", StringEntry({"a"})}, {"Second", IntegerEntry({2})}};
    if (row.noticed) expected.emplace("Other", IntegerEntry({7}));
    if (row.noticed) {
      EXPECT_EQ(expected, after) << "the other writer's key is taken up";
    } else {
      EXPECT_EQ((ZEPSettingLayerContent{{"stale", LockOnlyEntry()}}), after);
    }
    ZEPSettingLayerContent content;
    ASSERT_EQ(S_OK, storage->Read(directory, "Printers", &content));
    EXPECT_EQ(expected, content);
  }
}

// Stamp tells a file's state from its header alone, and only where that is
// what a reader would see: not for a missing file, another kind of file, a
// link, or a file with a journal or a log beside it.
TEST(SQLiteSettingStorage, StampsOnlyAFileItCanTellFromItsHeader) {
  const std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
  zeptesting::TemporaryDirectory temporary;
  const std::string directory = temporary.Sub("settings");
  const std::string file = ZEPSQLiteSettingFilePath(directory, "Printers");
  ZEPSettingFileStamp stamp;
  stamp.known = true;
  EXPECT_EQ(S_FALSE, storage->Stamp(directory, "Printers", &stamp));
  EXPECT_FALSE(stamp.known) << "a missing file";
  ZEPSettingFileStamp saved;
  ASSERT_EQ(S_OK, storage->Write(directory, "Printers",
                                 {ZEPSettingChange::OfValue("k", ZEPSettingValue::OfIntegers({1}))},
                                 false, nullptr, nullptr, &saved));
  ASSERT_EQ(S_OK, storage->Stamp(directory, "Printers", &stamp));
  EXPECT_EQ(saved.changes, stamp.changes);

  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<void()> undo;
  };
  const std::string moved = file + ".moved";
  const std::vector<Case> cases = {
      {"a journal beside it", [&] { WriteFileBytes(file + "-journal", "x"); },
       [&] { std::filesystem::remove(file + "-journal"); }},
      {"a log beside it", [&] { WriteFileBytes(file + "-wal", "x"); },
       [&] { std::filesystem::remove(file + "-wal"); }},
      {"not a database",
       [&] {
         std::filesystem::rename(file, moved);
         WriteFileBytes(file, std::string(100, 'x'));
       },
       [&] { std::filesystem::rename(moved, file); }},
      {"a link in its place",
       [&] {
         std::filesystem::rename(file, moved);
         std::filesystem::create_symlink(moved, file);
       },
       [&] {
         std::filesystem::remove(file);
         std::filesystem::rename(moved, file);
       }},
      {"a directory in its place",
       [&] {
         std::filesystem::rename(file, moved);
         std::filesystem::create_directory(file);
       },
       [&] {
         std::filesystem::remove(file);
         std::filesystem::rename(moved, file);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    each.make();
    stamp.known = true;
    EXPECT_EQ(S_FALSE, storage->Stamp(directory, "Printers", &stamp));
    EXPECT_FALSE(stamp.known);
    each.undo();
    ASSERT_EQ(S_OK, storage->Stamp(directory, "Printers", &stamp));
    EXPECT_EQ(saved.changes, stamp.changes);
  }
  // Another write moves the counter on.
  ASSERT_EQ(S_OK, storage->Write(directory, "Printers",
                                 {ZEPSettingChange::OfValue("k", ZEPSettingValue::OfIntegers({2}))},
                                 false, nullptr));
  ASSERT_EQ(S_OK, storage->Stamp(directory, "Printers", &stamp));
  EXPECT_NE(saved.changes, stamp.changes);
}

// The login name of `uid`, or its number, as a save's record names it.
std::string UserNameOf(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0'
             ? std::string(entry->pw_name)
             : std::to_string(uid);
}

// Each save records the effective user it was made as, also when the
// process changes its effective user between two saves.
TEST(SQLiteSettingStorage, RecordsTheEffectiveUserOfEachSave) {
  if (geteuid() != 0) GTEST_SKIP() << "changing the effective user needs root";
  const uid_t root = geteuid();
  const uid_t other = 65534;
  const std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
  zeptesting::TemporaryDirectory temporary;
  ASSERT_EQ(0, chmod(temporary.Path().c_str(), 0711));
  const std::string own = temporary.Sub("root");
  const std::string others = temporary.Sub("other");
  ASSERT_EQ(0, mkdir(others.c_str(), 0700));
  ASSERT_EQ(0, chown(others.c_str(), other, other));

  auto save = [&](const std::string& directory, int value) {
    ZEPSettingFileRecord recorded;
    EXPECT_EQ(S_OK, storage->Write(directory, "Printers", {{"Key", IntegerEntry({value})}}, false,
                                   nullptr, &recorded));
    return recorded.user;
  };
  EXPECT_EQ(UserNameOf(root), save(own, 1));
  ASSERT_EQ(0, seteuid(other));
  const std::string asOther = save(others, 2);
  ASSERT_EQ(0, seteuid(root));
  EXPECT_EQ(UserNameOf(other), asOther);
  EXPECT_EQ(UserNameOf(root), save(own, 3));
}

// The memory backend's own inspection: what the user's file in memory
// holds, and a file put whole without a record.
TEST(MemorySettingBackend, ShowsAndReplacesTheUsersFilesInMemory) {
  auto memory = std::make_shared<zeptesting::MemorySettingBackend>();
  ZEPSettingStorage storage(memory);
  EXPECT_EQ(std::nullopt, memory->File("/d", "Printers"));
  memory->PutFile("/d", "Printers",
                  ZEPSettingLayerContent{{"Key", IntegerEntry({1})}, {"Empty", ZEPSettingEntry()}});
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({1})}}), memory->File("/d", "Printers"));
  ZEPSettingLayerContent content;
  ZEPSettingFileRecord last;
  EXPECT_EQ(S_OK, storage.Read("/d", "Printers", &content, &last));
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({1})}}), content);
  EXPECT_EQ(0, last.version);
  EXPECT_EQ(S_FALSE, storage.Read("/other", "Printers", &content));
  ASSERT_EQ(S_OK, storage.Write("/d", "Printers", {{"New", StringEntry({"n"})}}, false, nullptr));
  EXPECT_EQ((ZEPSettingLayerContent{{"Key", IntegerEntry({1})}, {"New", StringEntry({"n"})}}),
            memory->File("/d", "Printers"));
  EXPECT_FALSE(std::filesystem::exists("/d")) << "the user's file in memory touched the disk";
  memory->PutFile("/d", "Printers", std::nullopt);
  EXPECT_EQ(std::nullopt, memory->File("/d", "Printers"));
  std::vector<ZEPSettingFileRecord> records(1);
  EXPECT_EQ(S_FALSE, storage.History("/d", "Printers", false, 10, &records));
  EXPECT_TRUE(records.empty());
}

// The memory backend's bytes: what it serialises parses back as the same,
// records (with what they changed, or without) and every kind of entry
// (with a lock's reason) included, and bytes that are not a file
// of its own (cut short, mixed up, holding what it never writes) are
// refused as damaged.
TEST(MemorySettingBackend, ParsesWhatItSerialisesAndRefusesAnythingElse) {
  zeptesting::MemorySettingBackend memory;
  const ZEPSettingLayerContent content{
      {"Empty list", StringEntry({})},
      {"Integers", IntegerEntry({-2147483647 - 1, 0, 7}, true)},
      {"Locked only", LockOnlyEntry()},
      {"Locked with a reason", ZEPSettingEntry(ZEPSettingValue::OfIntegers({1}), true, "ask IT")},
      {"Texts", StringEntry({"", "a:b", std::string("\n\x01", 2)})}};
  std::vector<ZEPSettingFileRecord> records;
  for (std::int64_t version = 1; version <= ZEPSettingKeptRecords + 2; ++version) {
    ZEPSettingFileRecord record;
    record.version = version;
    record.time = "2026-12-24T10:15:00Z";
    // Assigned whole: GCC 12 at -O3 warns wrongly (-Wrestrict) on a literal
    // assigned to a string here.
    record.user = std::string("u");
    record.host = std::string("h");
    record.keyCount = 2;
    record.keys = {"Integers", "Texts"};
    // Every other record keeps what it changed: a key added, and a lock
    // given a reason over values of which the first and last are shared.
    if (version % 2 == 0) {
      record.valuesKept = true;
      ZEPSettingRecordedChange added;
      added.after = IntegerEntry({-2147483647 - 1, 0, 7}, true);
      ZEPSettingRecordedChange relocked;
      relocked.before = StringEntry({"old"});
      relocked.after = ZEPSettingEntry(ZEPSettingValue::OfStrings({"new"}), true, "why");
      relocked.sharedStart = 1;
      relocked.sharedEnd = 2;
      record.changes = {added, relocked};
    }
    records.push_back(record);
  }
  std::string bytes;
  ASSERT_EQ(S_OK, memory.Serialise(content, records, &bytes));
  ZEPSettingParsedFile parsed;
  ASSERT_EQ(S_OK, memory.Parse(bytes, nullptr, 1000, &parsed));
  EXPECT_EQ(content, parsed.content);
  EXPECT_EQ(records.back(), parsed.last);
  ASSERT_EQ(static_cast<std::size_t>(ZEPSettingKeptRecords), parsed.records.size());
  EXPECT_EQ(records.back(), parsed.records.front());
  EXPECT_EQ(records[2], parsed.records.back());
  EXPECT_EQ(S_OK, memory.Parse("", nullptr, 10, &parsed));
  EXPECT_TRUE(parsed.content.empty());

  // The bytes of a file of the given fields.
  auto fields = [](std::initializer_list<std::string> list) {
    std::string out = "zep-memory-settings 2\n";
    for (const std::string& field : list) out += std::to_string(field.size()) + ":" + field;
    return out;
  };
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"another format", "SQLite format 3"},
      {"cut short", bytes.substr(0, bytes.size() - 1)},
      {"the format before lock reasons", "zep-memory-settings 1\n"},
      {"a length past the end", fields({"entry", "K", "integers", "0", "", "1"}) + "99:1"},
      {"a kind it does not know", fields({"entry", "K", "dates", "0", "", "0"})},
      {"a key twice",
       fields({"entry", "K", "none", "1", "", "0", "entry", "K", "none", "1", "", "0"})},
      {"an entry holding nothing", fields({"entry", "K", "none", "0", "", "0"})},
      {"a reason without a lock", fields({"entry", "K", "integers", "0", "why", "1", "1"})},
      {"a reason on two lines", fields({"entry", "K", "none", "1", "a\nb", "0"})},
      {"an integer out of range", fields({"entry", "K", "integers", "0", "", "1", "2147483648"})},
      {"a NUL in a text", fields({"entry", "K", "strings", "0", "", "1", std::string("a\0b", 3)})},
      {"a version that does not grow", fields({"record", "2", "t", "u", "h", "0", "0", "0",
                                               "record", "2", "t", "u", "h", "0", "0", "0"})},
      {"kept values of a record that names only some keys",
       fields({"record", "1", "t", "u", "h", "2", "1", "K", "1", "0", "0", "0", "0"})},
      {"a change cut short", fields({"record", "1", "t", "u", "h", "1", "1", "K", "1", "0"})},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    parsed.content = content;
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, memory.Parse(c.bytes, nullptr, 10, &parsed));
    EXPECT_TRUE(parsed.content.empty());
  }
  // A text it cannot store is refused, and *bytes kept.
  const std::string kept = bytes;
  EXPECT_EQ(
      ZEP_E_REPOSITORY_WRITE,
      memory.Serialise({{"Long", StringEntry({std::string(ZEPSettingMaxValueBytes + 1, 'x')})}}, {},
                       &bytes));
  EXPECT_EQ(kept, bytes);
}

}  // namespace

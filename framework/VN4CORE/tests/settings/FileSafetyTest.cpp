// Files are checked before SQLite reads them: what does not start as a
// database is never handed to SQLite (which may write to a file it reads, to
// roll back a journal beside it), a link in the file's place is not
// followed (links to the directory are), other connections' locks survive,
// other people's files are opened read-only, and files that cannot be
// reached are told apart from damaged ones.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"

using settingstest::IntegerEntry;
using settingstest::ReadFileBytes;
using settingstest::ReadIntegers;
using settingstest::WriteFileBytes;
using settingstest::WriteRepositoryFile;
using zeptesting::TemporaryDirectory;

namespace {

void RunSql(sqlite3* db, const char* sql) {
  char* message = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &message))
      << (message != nullptr ? message : "");
  sqlite3_free(message);
}

// Makes "<directory>/<name>.zepsettings" a repository holding K = 1 with the
// hot journal of an unfinished transaction that set K to 2 (and spilled to
// the file): what a process killed in the middle of a save leaves. The
// transaction runs on a scratch copy, whose file and journal are copied
// while it is open.
void MakeFileWithHotJournal(const TemporaryDirectory& temporary, const std::string& directory,
                            const std::string& name) {
  const std::string scratch = temporary.Sub("scratch");
  mkdir(scratch.c_str(), 0700);
  mkdir(directory.c_str(), 0700);
  WriteRepositoryFile(scratch, name, {{"K", IntegerEntry({1})}});
  const std::string source = ZEPSQLiteSettingFilePath(scratch, name);
  const std::string before = ReadFileBytes(source);
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(source.c_str(), &db));
  RunSql(db,
         "PRAGMA cache_size = 1; BEGIN IMMEDIATE;"
         "UPDATE setting_value SET value = 2 WHERE key = 'K';"
         "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
         " INSERT INTO setting_value SELECT 'Big', x, randomblob(400) FROM n;");
  const std::string target = ZEPSQLiteSettingFilePath(directory, name);
  WriteFileBytes(target, ReadFileBytes(source));
  WriteFileBytes(target + "-journal", ReadFileBytes(source + "-journal"));
  RunSql(db, "ROLLBACK");
  sqlite3_close(db);
  ASSERT_TRUE(before != ReadFileBytes(target)) << "the transaction did not reach the file";
  ASSERT_GT(ReadFileBytes(target + "-journal").size(), 0u);
}

class FileSafety : public ::testing::Test {
 protected:
  std::shared_ptr<ZEPSettingRepository> Load(const char* name = "Printers") {
    return ZEPMakeLayeredSettingRepository(name, ZEPMakeSettingStorage());
  }

  TemporaryDirectory _temporary;
  std::string _user = _temporary.Sub("user");
  std::string _level0 = _temporary.Sub("level0");
  std::string _level1 = _temporary.Sub("level1");
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _user};
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", _level0 + ":" + _level1};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
  zeptesting::ScopedEnvironment _cache{"XDG_CACHE_HOME", _temporary.Sub("cache")};

  // The levels' directories exist, as a site's shares do.
  void SetUp() override {
    ASSERT_EQ(0, mkdir(_level0.c_str(), 0755));
    ASSERT_EQ(0, mkdir(_level1.c_str(), 0755));
  }
};

TEST_F(FileSafety, WhatDoesNotStartAsADatabaseIsNeverOpened) {
  struct ForeignCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    HRESULT refused = ZEP_E_REPOSITORY_CORRUPT;
  };
  const std::string elsewhere = _temporary.Sub("elsewhere");
  const ForeignCase cases[] = {
      {"a text file", [](const std::string& path) { WriteFileBytes(path, "Version=1\n"); }},
      {"a header cut short",
       [](const std::string& path) { WriteFileBytes(path, std::string("SQLite format 3", 15)); }},
      {"a link to a repository",
       [&](const std::string& path) {
         WriteRepositoryFile(elsewhere, "Linked", {{"K", IntegerEntry({1})}});
         ASSERT_EQ(0, symlink(ZEPSQLiteSettingFilePath(elsewhere, "Linked").c_str(), path.c_str()));
       },
       ZEP_E_REPOSITORY_NOT_A_FILE},
  };
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  auto storage = ZEPMakeSettingStorage();
  int index = 0;
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Foreign" + std::to_string(index++);
    // A hot journal beside the file, which SQLite would roll back into it.
    MakeFileWithHotJournal(_temporary, _temporary.Sub("journals"), name);
    const std::string journal =
        ReadFileBytes(ZEPSQLiteSettingFilePath(_temporary.Sub("journals"), name) + "-journal");
    for (const std::string& directory : {_user, _level0}) {
      const std::string path = ZEPSQLiteSettingFilePath(directory, name);
      c.make(path);
      WriteFileBytes(path + "-journal", journal);
    }
    const std::string path = ZEPSQLiteSettingFilePath(_user, name);
    const std::string bytes = ReadFileBytes(path);

    ZEPSettingLayerContent content;
    EXPECT_EQ(c.refused, storage->Read(_user, name, &content));
    ZEPSettingLevelRead level;
    EXPECT_EQ(c.refused, storage->ReadLevel(_level0, name, "", &content, &level));
    EXPECT_EQ(ZEPSettingLevelSource::Unavailable, level.source);
    EXPECT_EQ(c.refused, storage->Write(_user, name, {{"K", IntegerEntry({5})}}, false, nullptr));
    EXPECT_EQ(c.refused, ZEPSettingRepositoryLoadResultOf(*Load(name.c_str())));
    for (const std::string& directory : {_user, _level0}) {
      SCOPED_TRACE(directory);
      // (Compared as truth values: the bytes would flood the output.)
      EXPECT_TRUE(bytes == ReadFileBytes(ZEPSQLiteSettingFilePath(directory, name)));
      EXPECT_TRUE(journal == ReadFileBytes(ZEPSQLiteSettingFilePath(directory, name) + "-journal"));
    }
  }
  ZEPSettingLayerContent linked;
  ASSERT_EQ(S_OK, storage->Read(elsewhere, "Linked", &linked));
  EXPECT_EQ((ZEPSettingLayerContent{{"K", IntegerEntry({1})}}), linked);
}

// The own file's interrupted save is rolled back when it is read, the
// administrator's own level's too; another level changed in place (its bytes
// may be half written) is left as it is and reported as not read.
TEST_F(FileSafety, AHotJournalIsRolledBackInTheOwnFileOnly) {
  struct JournalCase {
    const char* name;
    bool administrationMode;
    std::string directory;
    bool own;
  };
  const JournalCase cases[] = {
      {"the user's file", false, _user, true},
      {"level 0 in user mode", false, _level0, false},
      {"level 0 in administration mode", true, _level0, true},
      {"level 1 in administration mode", true, _level1, false},
  };
  int index = 0;
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Journal" + std::to_string(index++);
    zeptesting::ScopedEnvironment mode(
        "ZEPSettingAdministrationMode",
        c.administrationMode ? std::optional<std::string>("1") : std::nullopt);
    MakeFileWithHotJournal(_temporary, c.directory, name);
    const std::string path = ZEPSQLiteSettingFilePath(c.directory, name);
    const std::string bytes = ReadFileBytes(path);
    const std::string journal = ReadFileBytes(path + "-journal");

    auto repository = Load(name.c_str());
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
    if (c.own) {
      EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*repository, "K", 1));
      EXPECT_EQ(~0u, settingstest::FileMode(path + "-journal"));
    } else {
      const auto layers = ZEPSettingRepositoryLayersOf(*repository);
      const std::size_t level = c.directory == _level0 ? 0 : 1;
      ASSERT_LT(level, layers.size());
      EXPECT_EQ(ZEPSettingLevelSource::Unavailable, layers[level].source);
      EXPECT_EQ(ZEP_E_LEVEL_CHANGED_IN_PLACE, layers[level].problem);
      EXPECT_EQ(path + "-journal", layers[level].problemFile);
      EXPECT_EQ(std::nullopt, ReadIntegers(*repository, "K", 1));
      EXPECT_TRUE(bytes == ReadFileBytes(path));
      EXPECT_TRUE(journal == ReadFileBytes(path + "-journal"));
    }
  }
}

// A file another tool switched to a write-ahead log (SQLite's WAL mode) reads
// alike as the user's own file and as a level's snapshot. A log beside it
// holds changes made in place: the own file reads them, a level is not read
// (the snapshot cannot see them) unless it is the administrator's own, whose
// log is taken in first.
TEST_F(FileSafety, AFileKeptWithAWriteAheadLogReadsAlikeEverywhere) {
  const std::string scratch = _temporary.Sub("scratch");
  ASSERT_EQ(0, mkdir(scratch.c_str(), 0700));
  WriteRepositoryFile(scratch, "Printers", {{"K", IntegerEntry({1})}});
  const std::string source = ZEPSQLiteSettingFilePath(scratch, "Printers");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(source.c_str(), &db));
  RunSql(db, "PRAGMA journal_mode=WAL");
  sqlite3_close(db);
  const std::string bytes = ReadFileBytes(source);
  ASSERT_GT(bytes.size(), 19u);
  ASSERT_EQ(2, bytes[18]) << "not switched to a write-ahead log";
  ASSERT_EQ(2, bytes[19]);

  auto storage = ZEPMakeSettingStorage();
  const std::string userFile = ZEPSQLiteSettingFilePath(_user, "Printers");
  const std::string levelFile = ZEPSQLiteSettingFilePath(_level0, "Printers");
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  WriteFileBytes(userFile, bytes);
  WriteFileBytes(levelFile, bytes);
  const ZEPSettingLayerContent one{{"K", IntegerEntry({1})}};
  ZEPSettingLayerContent content;
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(one, content);
  ZEPSettingLevelRead level;
  EXPECT_EQ(S_OK, storage->ReadLevel(_level0, "Printers", "", &content, &level));
  EXPECT_EQ(one, content);
  EXPECT_EQ(ZEPSettingLevelSource::File, level.source);
  EXPECT_TRUE(bytes == ReadFileBytes(levelFile));
  EXPECT_EQ("<missing>", ReadFileBytes(levelFile + "-wal"));
  EXPECT_EQ("<missing>", ReadFileBytes(levelFile + "-shm"));

  // K = 2 changed in place, still in the log alone: the file and its log
  // are copied while the writer holds them open.
  ASSERT_EQ(SQLITE_OK, sqlite3_open(source.c_str(), &db));
  RunSql(db,
         "PRAGMA wal_autocheckpoint=0;"
         "UPDATE setting_value SET value = 2 WHERE key = 'K'");
  const std::string log = ReadFileBytes(source + "-wal");
  ASSERT_GT(log.size(), 0u);
  for (const std::string& file : {userFile, levelFile}) {
    WriteFileBytes(file, ReadFileBytes(source));
    WriteFileBytes(file + "-wal", log);
  }
  sqlite3_close(db);
  const ZEPSettingLayerContent two{{"K", IntegerEntry({2})}};
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(two, content);
  EXPECT_EQ(ZEP_E_LEVEL_CHANGED_IN_PLACE,
            storage->ReadLevel(_level0, "Printers", "", &content, &level));
  EXPECT_TRUE(content.empty());
  EXPECT_EQ(levelFile + "-wal", level.problemFile);
  EXPECT_TRUE(log == ReadFileBytes(levelFile + "-wal"));
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
    auto repository = Load();
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
    EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*repository, "K", 1));
  }
  EXPECT_EQ(S_OK, storage->ReadLevel(_level0, "Printers", "", &content, &level));
  EXPECT_EQ(two, content);
}

// A publish over a level whose latest change is in a write-ahead log beside
// it takes the log in first, as it takes a journal in: the new file holds
// that change too, no log is left beside it, and every reader reads it.
TEST_F(FileSafety, APublishTakesInALogBesideTheLevel) {
  const std::string scratch = _temporary.Sub("scratch");
  ASSERT_EQ(0, mkdir(scratch.c_str(), 0700));
  WriteRepositoryFile(scratch, "Printers", {{"K", IntegerEntry({1})}});
  const std::string source = ZEPSQLiteSettingFilePath(scratch, "Printers");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(source.c_str(), &db));
  RunSql(db,
         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
         "UPDATE setting_value SET value = 2 WHERE key = 'K'");
  const std::string levelFile = ZEPSQLiteSettingFilePath(_level0, "Printers");
  WriteFileBytes(levelFile, ReadFileBytes(source));
  WriteFileBytes(levelFile + "-wal", ReadFileBytes(source + "-wal"));
  sqlite3_close(db);
  ASSERT_GT(ReadFileBytes(levelFile + "-wal").size(), 0u);

  auto storage = ZEPMakeSettingStorage();
  ZEPSettingLayerContent after;
  ASSERT_EQ(S_OK, storage->Publish(_level0, "Printers", {{"New", IntegerEntry({3})}}, false, &after,
                                   nullptr, nullptr));
  const ZEPSettingLayerContent expected{{"K", IntegerEntry({2})}, {"New", IntegerEntry({3})}};
  EXPECT_EQ(expected, after);
  EXPECT_EQ("<missing>", ReadFileBytes(levelFile + "-wal"));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead level;
  EXPECT_EQ(S_OK, storage->ReadLevel(_level0, "Printers", "", &content, &level));
  EXPECT_EQ(ZEPSettingLevelSource::File, level.source);
  EXPECT_EQ(expected, content);
}

// Settings directories are often reached through a link (a home or config
// directory moved elsewhere): only a link in the file's own place is refused.
TEST_F(FileSafety, ASettingsDirectoryReachedThroughALinkIsUsed) {
  const std::string real = _temporary.Sub("real");
  ASSERT_EQ(0, mkdir(real.c_str(), 0700));
  ASSERT_EQ(0, symlink(real.c_str(), _temporary.Sub("linked").c_str()));
  const std::string through = _temporary.Sub("linked") + "/settings";
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", through);
  {
    auto repository = Load();
    ASSERT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
    ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "K", {4}));
    ASSERT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  EXPECT_EQ(0600u,
            settingstest::FileMode(ZEPSQLiteSettingFilePath(real + "/settings", "Printers")));
  auto reloaded = Load();
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*reloaded));
  EXPECT_EQ(std::vector<int>{4}, ReadIntegers(*reloaded, "K", 1));
  ASSERT_EQ(1, settingstest::WriteIntegers(*reloaded, "K", {5}));
  EXPECT_EQ(S_OK, reloaded->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(std::vector<int>{5}, ReadIntegers(*Load(), "K", 1));
}

// File locks belong to the process: closing any descriptor of the file
// would drop those another connection of this process holds. Reading and
// trying to write the file leave a writer's lock held here in place.
TEST_F(FileSafety, ReadingAndWritingKeepAnotherConnectionsLock) {
  WriteRepositoryFile(_user, "Printers", {{"K", IntegerEntry({1})}});
  const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
  sqlite3* holder = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &holder));
  RunSql(holder, "BEGIN IMMEDIATE");
  // Whether another process may take the write lock now: 1 when SQLite's
  // reserved byte is held against it. The child asks the system directly:
  // its copy of this process's SQLite would believe it held the locks.
  auto othersMayWrite = [&path]() {
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = 0x40000001;  // the byte after SQLite's pending byte
      lock.l_len = 1;
      if (fd < 0 || fcntl(fd, F_GETLK, &lock) != 0) _exit(2);
      _exit(lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  };
  ASSERT_EQ(1, othersMayWrite()) << "the holder's lock is not seen at all";

  auto storage = ZEPMakeSettingStorage();
  ZEPSettingLayerContent content;
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(1, othersMayWrite()) << "a read dropped the lock";
  EXPECT_EQ(ZEP_E_REPOSITORY_BUSY,
            storage->Write(_user, "Printers", {{"K", IntegerEntry({2})}}, false, nullptr));
  EXPECT_EQ(1, othersMayWrite()) << "a write attempt dropped the lock";

  RunSql(holder, "UPDATE setting_value SET value = 3 WHERE key = 'K'; COMMIT");
  sqlite3_close(holder);
  ASSERT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ((ZEPSettingLayerContent{{"K", IntegerEntry({3})}}), content);
}

// A large first save writes pages before page 1, so a file may start with
// zero bytes: with the hot journal of that save it is an empty repository
// (the journal rolled back); without one it is not a database.
TEST_F(FileSafety, AFileStartingWithZeroBytesIsLeftToSQLite) {
  const std::string scratch = _temporary.Sub("scratch");
  ASSERT_EQ(0, mkdir(scratch.c_str(), 0700));
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  const std::string source = ZEPSQLiteSettingFilePath(scratch, "First");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(source.c_str(), &db));
  RunSql(db,
         "PRAGMA cache_size = 1; BEGIN IMMEDIATE;"
         "CREATE TABLE big(x);"
         "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
         " INSERT INTO big SELECT randomblob(400) FROM n;");
  std::string spilled = ReadFileBytes(source);
  const std::string journal = ReadFileBytes(source + "-journal");
  RunSql(db, "ROLLBACK");
  sqlite3_close(db);
  ASSERT_GT(spilled.size(), 16u);
  ASSERT_GT(journal.size(), 0u);
  spilled.replace(0, 16, std::string(16, '\0'));

  const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
  WriteFileBytes(path, spilled);
  WriteFileBytes(path + "-journal", journal);
  {
    auto repository = Load();
    EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
    EXPECT_EQ(std::nullopt, ReadIntegers(*repository, "K", 1));
    ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "K", {6}));
    EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  }
  EXPECT_EQ(std::vector<int>{6}, ReadIntegers(*Load(), "K", 1));

  // The same bytes without a journal: nothing makes them a database.
  WriteFileBytes(path, spilled);
  unlink((path + "-journal").c_str());
  auto storage = ZEPMakeSettingStorage();
  ZEPSettingLayerContent content;
  EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT,
            storage->Write(_user, "Printers", {{"K", IntegerEntry({7})}}, false, nullptr));
  EXPECT_TRUE(spilled == ReadFileBytes(path));
}

// The page size of the file at `path` and the first page of `table`.
void PageOf(const std::string& path, const char* table, int* pageSize, int* rootPage) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                          "SELECT (SELECT page_size FROM pragma_page_size), "
                                          "rootpage FROM sqlite_schema WHERE name = ?1",
                                          -1, &statement, nullptr));
  sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
  *pageSize = sqlite3_column_int(statement, 0);
  *rootPage = sqlite3_column_int(statement, 1);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// Files every row of which reads (or that hold nothing at all), damaged
// where the next save writes: such a file is refused as damaged by every
// read and by a save, and left as it was. Without the check the save went
// through and the file was refused from then on.
TEST_F(FileSafety, AFileDamagedWhereTheNextSaveWritesIsRefusedAndLeftAsItWas) {
  struct DamageCase {
    const char* name;
    std::function<void(const std::string& directory, const std::string& path)> make;
  };
  const DamageCase cases[] = {
      {"a page that takes its own cells for free space",
       [](const std::string& directory, const std::string& path) {
         WriteRepositoryFile(directory, "Printers",
                             {{"A", IntegerEntry({1, 2, 3})}, {"B", IntegerEntry({4})}});
         int pageSize = 0, page = 0;
         PageOf(path, "setting_value", &pageSize, &page);
         std::string bytes = ReadFileBytes(path);
         const std::size_t header = static_cast<std::size_t>(page - 1) * pageSize;
         ASSERT_EQ(0x0A, static_cast<unsigned char>(bytes[header])) << "no index b-tree leaf";
         // The start of the cell content area, moved to the page's last bytes.
         const int moved = pageSize - 8;
         bytes[header + 5] = static_cast<char>(moved >> 8);
         bytes[header + 6] = static_cast<char>(moved & 0xFF);
         WriteFileBytes(path, bytes);
       }},
      {"an empty database with a page that belongs nowhere",
       [](const std::string&, const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
         RunSql(db, "PRAGMA page_size = 512; CREATE TABLE t(x); DROP TABLE t;");
         sqlite3_close(db);
         std::string bytes = ReadFileBytes(path);
         ASSERT_GE(bytes.size(), 1024u);
         // The free list (its first trunk page, its length) forgotten.
         for (std::size_t at = 32; at < 40; ++at) bytes[at] = 0;
         WriteFileBytes(path, bytes);
       }},
  };
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  auto storage = ZEPMakeSettingStorage();
  const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(path.c_str());
    c.make(_user, path);
    const std::string bytes = ReadFileBytes(path);
    ZEPSettingLayerContent content;
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, storage->Read(_user, "Printers", &content));
    EXPECT_TRUE(content.empty());
    ZEPSettingLayerContent after;
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT,
              storage->Write(_user, "Printers",
                             {ZEPSettingChange::OfValue("C", ZEPSettingValue::OfIntegers({5}))},
                             false, &after));
    EXPECT_TRUE(bytes == ReadFileBytes(path)) << "the damaged file was changed";
    ZEPSettingLevelRead level;
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT,
              storage->ReadLevel(_user, "Printers", "", &content, &level));
    EXPECT_TRUE(bytes == ReadFileBytes(path));
  }
}

TEST_F(FileSafety, AFileThatCannotBeReachedIsAReadFailureNotACorruptOne) {
  // A directory name longer than the system takes: stat fails with
  // ENAMETOOLONG, nothing is known of the file's content.
  const std::string unreachable = _temporary.Sub(std::string(300, 'd'));
  ZEPSettingLayerContent content;
  EXPECT_EQ(ZEP_E_REPOSITORY_READ,
            ZEPMakeSettingStorage()->Read(unreachable, "Printers", &content));
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", unreachable);
  auto repository = Load();
  EXPECT_EQ(ZEP_E_REPOSITORY_READ, ZEPSettingRepositoryLoadResultOf(*repository));
  ASSERT_EQ(1, settingstest::WriteIntegers(*repository, "K", {1}));
  EXPECT_EQ(ZEP_E_REPOSITORY_READ, repository->SaveRepository(nullptr, nullptr));
  EXPECT_STREQ("ZEP_E_REPOSITORY_READ", ZEPResultCodeName(ZEP_E_REPOSITORY_READ));
  EXPECT_STREQ("a repository file could not be read", ZEPResultCodeMessage(ZEP_E_REPOSITORY_READ));
}

}  // namespace

namespace {

// Counts the structure checks (SQLite's quick check) that the connections
// of this process run, as SQLite's statement trace shows them: every
// connection opened while it lives is traced.
class StructureChecks {
 public:
  StructureChecks() {
    _count = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Trace));
  }
  ~StructureChecks() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Trace)); }
  StructureChecks(const StructureChecks&) = delete;
  StructureChecks& operator=(const StructureChecks&) = delete;

  int Count() const { return _count; }

 private:
  static int Trace(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, nullptr);
    return SQLITE_OK;
  }
  static int Traced(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql != nullptr && std::strstr(sql, "quick_check") != nullptr) ++_count;
    return 0;
  }

  static inline std::atomic<int> _count{0};
};

// A file's status is noted only once its last change lies more than a
// second back.
void LetTheFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// The bytes of the repository file at `path` with a page that takes its own
// cells for free space: every row reads, the check finds the damage.
std::string DamagedBytesOf(const std::string& path) {
  int pageSize = 0, page = 0;
  PageOf(path, "setting_value", &pageSize, &page);
  std::string bytes = ReadFileBytes(path);
  const std::size_t header = static_cast<std::size_t>(page - 1) * pageSize;
  const int moved = pageSize - 8;
  bytes[header + 5] = static_cast<char>(moved >> 8);
  bytes[header + 6] = static_cast<char>(moved & 0xFF);
  return bytes;
}

// The names of the files in `directory` (none when it does not exist).
std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  closedir(listing);
  return names;
}

// Runs `work` in a child process and waits for it.
void InAnotherProcess(const std::function<void()>& work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// A read of the user's file checks its structure only when the file changed
// since a check last found it sound; a save checks it always, and the read
// after a save checks again.
TEST_F(FileSafety, AnUnchangedFileIsCheckedOnceAndASavedOneAgain) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  WriteRepositoryFile(_user, "Printers", {{"A", IntegerEntry({1, 2})}});
  auto storage = ZEPMakeSettingStorage();
  StructureChecks checks;
  ZEPSettingLayerContent content;
  // Changed a moment ago: checked every time, nothing noted.
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(2, checks.Count());
  LetTheFilesSettle();
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(3, checks.Count());
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(3, checks.Count()) << "an unchanged file was checked again";
  EXPECT_EQ((std::vector<int>{1, 2}), content.at("A").value->integers);

  EXPECT_EQ(S_OK, storage->Write(_user, "Printers", {{"B", IntegerEntry({3})}}, false, nullptr));
  EXPECT_EQ(4, checks.Count()) << "a save did not check the file it writes over";
  LetTheFilesSettle();
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(5, checks.Count()) << "a saved file was taken as checked";
  EXPECT_EQ(S_OK, storage->Read(_user, "Printers", &content));
  EXPECT_EQ(5, checks.Count());
}

// Whatever changed a file since its check, or its note, or who may write the
// notes, the next read checks it again: a damaged file is refused, left as
// it is, and never noted as sound.
TEST_F(FileSafety, AFileOrNoteChangedSinceTheCheckIsCheckedAgain) {
  const std::string notes = _temporary.Sub("cache") + "/zep/checked";
  struct ChangeCase {
    const char* name;
    std::function<void(const std::string& path)> change;
    HRESULT read;     // what the reads after the change answer
    int checksAfter;  // how many checks the two reads after it leave counted
  };
  const ChangeCase cases[] = {
      {"damaged in place by another process, at the same size",
       [](const std::string& path) {
         const std::string damaged = DamagedBytesOf(path);
         InAnotherProcess([&] { WriteFileBytes(path, damaged); });
       },
       ZEP_E_REPOSITORY_CORRUPT, 3},
      {"replaced by a damaged copy",
       [](const std::string& path) {
         WriteFileBytes(path + ".copy", DamagedBytesOf(path));
         ASSERT_EQ(0, rename((path + ".copy").c_str(), path.c_str()));
       },
       ZEP_E_REPOSITORY_CORRUPT, 3},
      {"its note removed",
       [&](const std::string&) {
         for (const std::string& note : FilesIn(notes)) unlink((notes + "/" + note).c_str());
       },
       S_OK, 2},
      {"its notes writable by other users",
       [&](const std::string&) { ASSERT_EQ(0, chmod(notes.c_str(), 0777)); }, S_OK, 3},
  };
  auto storage = ZEPMakeSettingStorage();
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& note : FilesIn(notes)) unlink((notes + "/" + note).c_str());
    chmod(notes.c_str(), 0700);
    const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
    unlink(path.c_str());
    mkdir(_user.c_str(), 0700);
    WriteRepositoryFile(_user, "Printers", {{"A", IntegerEntry({1, 2, 3})}});
    LetTheFilesSettle();
    StructureChecks checks;
    ZEPSettingLayerContent content;
    ASSERT_EQ(S_OK, storage->Read(_user, "Printers", &content));
    ASSERT_EQ(S_OK, storage->Read(_user, "Printers", &content));
    ASSERT_EQ(1, checks.Count());
    ASSERT_EQ(1u, FilesIn(notes).size());

    c.change(path);
    // Long enough after the change that the file's status is compared with
    // the note, not passed over as changed a moment ago.
    LetTheFilesSettle();
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(c.read, storage->Read(_user, "Printers", &content));
    EXPECT_EQ(2, checks.Count());
    EXPECT_EQ(c.read, storage->Read(_user, "Printers", &content));
    EXPECT_EQ(c.checksAfter, checks.Count());
    EXPECT_TRUE(bytes == ReadFileBytes(path)) << "the file was changed";
    if (c.read != S_OK) {
      EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT,
                storage->Write(_user, "Printers", {{"B", IntegerEntry({4})}}, false, nullptr));
      EXPECT_TRUE(bytes == ReadFileBytes(path)) << "a save wrote over the damage";
    }
  }
}

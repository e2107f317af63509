// Files we must not read or overwrite, and saves that fail: clear codes,
// nothing overwritten, the working set intact.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingForwardingSettingBackend.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::ReadIntegers;
using settingstest::WriteIntegers;
using zeptesting::TemporaryDirectory;

namespace {

// Opens its own connection and closes it again, so the file at `path` is complete when the call
// returns and its bytes may be read or cut. sqlite3_open creates a missing file. The ASSERT needs
// a void function and leaves just this one: the calling test goes on after a failed open.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  char* message = nullptr;
  // One call runs the statements of `sql` in order and stops at the first that fails. EXPECT
  // rather than ASSERT, so that the message is freed and the connection closed after a failure
  // too; sqlite3_free takes a null pointer.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &message))
      << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Our schema without its checks, so that a test can store what we never write.
const char kLooseSchema[] =
    "CREATE TABLE setting(key, kind, locked);"
    "CREATE TABLE setting_value(key, position, value);"
    "PRAGMA application_id = 1514491987; PRAGMA user_version = 1;";
// The record tables of schema version 2, also without their checks.
const char kLooseRecords[] =
    "CREATE TABLE save_record(version, time, user, host, key_count);"
    "CREATE TABLE save_record_key(version, position, key);"
    "PRAGMA user_version = 2;";

// The directory and the repository name of a repository file's path.
std::string Directory(const std::string& path) { return path.substr(0, path.rfind('/')); }
// Undoes ZEPSQLiteSettingFilePath together with Directory, for the helper that wants directory and
// name apart: "<dir>/Bad3.zepsettings" gives "Bad3". The cut is at the last dot, so a name may
// hold dots itself.
std::string Name(const std::string& path) {
  const std::string file = path.substr(path.rfind('/') + 1);
  return file.substr(0, file.rfind('.'));
}

// One way to spoil a repository file and the code that must come of it. Both the repository test
// and the storage test below run every case, so a new entry in the table is covered by both.
struct BadFileCase {
  // Also part of a file name in the storage test, so it must be unique in the table and hold no
  // slash.
  const char* name;
  // Called with a path in an existing directory at which nothing lies yet. It may leave the path
  // itself empty and put something beside it, as the case of the missing file's journal does.
  std::function<void(const std::string& path)> make;
  // The same code is expected from a load, a save, a commit and a direct read or write of the
  // storage.
  HRESULT expected;
};

const BadFileCase kBadFiles[] = {
    {"garbage bytes",
     [](const std::string& path) {
       settingstest::WriteFileBytes(path, std::string(4096, '\x5A') + "not a database");
     },
     ZEP_E_REPOSITORY_CORRUPT},
    // SQLite's unix file system reports a file of one byte as empty.
    {"a file of one byte",
     [](const std::string& path) { settingstest::WriteFileBytes(path, "\n"); },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a file of one zero byte",
     [](const std::string& path) { settingstest::WriteFileBytes(path, std::string(1, '\0')); },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a file of fewer zero bytes than a header",
     [](const std::string& path) { settingstest::WriteFileBytes(path, std::string(15, '\0')); },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a text file",
     [](const std::string& path) { settingstest::WriteFileBytes(path, "Version=1\n"); },
     ZEP_E_REPOSITORY_CORRUPT},
    {"another program's database",
     [](const std::string& path) { RunSql(path, "CREATE TABLE t(a); INSERT INTO t VALUES(1);"); },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a database marked by another application",
     [](const std::string& path) {
       // The table bears one of our names, so the name alone must not make the file ours: the
       // foreign application id decides.
       RunSql(path, "CREATE TABLE setting(key); PRAGMA application_id = 42;");
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a future schema",
     [](const std::string& path) {
       // Our tables are missing here too, yet the expected code is the one for the schema: the
       // version has to be judged before the tables are looked for, or a newer file would be
       // reported as damaged.
       RunSql(path,
              "CREATE TABLE later(x); PRAGMA application_id = 1514491987;"
              "PRAGMA user_version = 4;");
     },
     ZEP_E_REPOSITORY_SCHEMA},
    {"our mark without our tables",
     [](const std::string& path) {
       // Both marks are right for version 1, so just the missing tables can give the file away.
       RunSql(path,
              "CREATE TABLE t(a); PRAGMA application_id = 1514491987;"
              "PRAGMA user_version = 1;");
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"an unknown kind",
     [](const std::string& path) {
       // The other cases use kind 1 for integers and kind 2 for strings; 9 is neither.
       RunSql(path, (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 9, 0);").c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a gap in the positions",
     [](const std::string& path) {
       // Positions 0 and 2 are there and 1 is not. Taking the rows in order without comparing
       // positions would yield the plausible list 1, 3.
       RunSql(path, (std::string(kLooseSchema) +
                     "INSERT INTO setting VALUES('K', 1, 0);"
                     "INSERT INTO setting_value VALUES('K', 0, 1), ('K', 2, 3);")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a value without its key",
     [](const std::string& path) {
       RunSql(path,
              (std::string(kLooseSchema) + "INSERT INTO setting_value VALUES('K', 0, 1);").c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"text under an integer key",
     [](const std::string& path) {
       // The loose tables declare no column types, so SQLite stores 'x' as text and converts
       // nothing.
       RunSql(path, (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 1, 0);"
                                                 "INSERT INTO setting_value VALUES('K', 0, 'x');")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"an integer beyond 32 bits",
     [](const std::string& path) {
       // 4294967296 is 2 to the 32nd: cut to its low 32 bits it would become 0 and pass for a
       // proper value, so the range has to be checked on the 64-bit number.
       RunSql(path,
              (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 1, 0);"
                                           "INSERT INTO setting_value VALUES('K', 0, 4294967296);")
                  .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    // Versions count saves from 1; a save after the largest one would have
    // no version to take.
    {"a record of version 0",
     [](const std::string& path) {
       RunSql(path, (std::string(kLooseSchema) + kLooseRecords +
                     "INSERT INTO save_record VALUES (0, 't', 'u', 'h', 0);")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a record of a version with no next",
     [](const std::string& path) {
       // The largest signed 64-bit integer, which is also the largest that SQLite stores; adding 1
       // for the next save would overflow.
       RunSql(path, (std::string(kLooseSchema) + kLooseRecords +
                     "INSERT INTO save_record VALUES (9223372036854775807, 't', 'u', 'h', 0);")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a record of a negative number of keys",
     [](const std::string& path) {
       // Version 3 is a proper one, so the count of -1 is all that is wrong with this record.
       RunSql(path, (std::string(kLooseSchema) + kLooseRecords +
                     "INSERT INTO save_record VALUES (3, 't', 'u', 'h', -1);")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a value under a key stored as a blob",
     [](const std::string& path) {
       // To SQLite a blob never equals a text, even with the same bytes, so this value belongs to
       // no row of `setting`.
       RunSql(path, (std::string(kLooseSchema) +
                     "INSERT INTO setting VALUES('K', 2, 0);"
                     "INSERT INTO setting_value VALUES(CAST('K' AS BLOB), 0, 'x');")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    // Text sorts before blobs: the blob's row follows the text key's rows
    // with the same bytes and the next position.
    {"a key's next value under the same bytes as a blob",
     [](const std::string& path) {
       // Comparing bytes alone would join the two rows into K = a, b with positions 0 and 1 and
       // notice nothing.
       RunSql(path, (std::string(kLooseSchema) +
                     "INSERT INTO setting VALUES('K', 2, 0);"
                     "INSERT INTO setting_value VALUES('K', 0, 'a'), (CAST('K' AS BLOB), 1, 'b');")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a position stored as text",
     [](const std::string& path) {
       // Without a column type '0' stays text. SQLite's integer accessors would convert it to 0,
       // the very position expected here, so the stored type itself has to be looked at.
       RunSql(path, (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 2, 0);"
                                                 "INSERT INTO setting_value VALUES('K', '0', 'x');")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a text holding a NUL",
     [](const std::string& path) {
       // The bytes are 'a', NUL, 'b'. Read as a C string the value would shrink to "a" without a
       // word.
       RunSql(path, (std::string(kLooseSchema) +
                     "INSERT INTO setting VALUES('K', 2, 0);"
                     "INSERT INTO setting_value VALUES('K', 0, CAST(X'610062' AS TEXT));")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"an integer under a string key",
     [](const std::string& path) {
       RunSql(path, (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 2, 0);"
                                                 "INSERT INTO setting_value VALUES('K', 0, 7);")
                        .c_str());
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a truncated repository",
     [](const std::string& path) {
       // The rows are valid by themselves: a string key with the positions 0 to 299 and no gap, so
       // that the cut further down is the only damage.
       RunSql(path, (std::string(kLooseSchema) + "INSERT INTO setting VALUES('K', 2, 0);").c_str());
       for (int i = 0; i < 300; ++i) {
         // 200 random bytes make 400 hexadecimal digits, so 300 rows hold about 120,000
         // characters. They spread over many pages, and half the file is certain to lack some of
         // them.
         RunSql(path, ("INSERT INTO setting_value VALUES('K', " + std::to_string(i) +
                       ", hex(randomblob(200)));")
                          .c_str());
       }
       // Read after the last RunSql has closed its connection. The first half keeps the database
       // header, so the file still starts like a sound one and is found out further in.
       const std::string bytes = settingstest::ReadFileBytes(path);
       settingstest::WriteFileBytes(path, bytes.substr(0, bytes.size() / 2));
     },
     ZEP_E_REPOSITORY_CORRUPT},
    {"a directory in place of the file",
     [](const std::string& path) { ASSERT_EQ(0, mkdir(path.c_str(), 0700)); },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    {"a pipe in place of the file",
     [](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    // SQLite opens these beside the file; a pipe there would block every
    // open forever.
    {"a pipe in place of the journal",
     [](const std::string& path) {
       // The repository file itself is written properly first, so that the refusal can come only
       // from what lies beside it.
       settingstest::WriteRepositoryFile(Directory(path), Name(path), {});
       ASSERT_EQ(0, mkfifo((path + "-journal").c_str(), 0600));
     },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    {"a pipe in place of the journal of a missing file",
     [](const std::string& path) { ASSERT_EQ(0, mkfifo((path + "-journal").c_str(), 0600)); },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    {"a link in place of the journal",
     [](const std::string& path) {
       settingstest::WriteRepositoryFile(Directory(path), Name(path), {});
       // Followed, the link would lead to a device that reads as an empty file, which looks like
       // no journal at all. The link itself has to be refused.
       ASSERT_EQ(0, symlink("/dev/null", (path + "-journal").c_str()));
     },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    {"a directory in place of the write-ahead log",
     [](const std::string& path) {
       settingstest::WriteRepositoryFile(Directory(path), Name(path), {});
       ASSERT_EQ(0, mkdir((path + "-wal").c_str(), 0700));
     },
     ZEP_E_REPOSITORY_NOT_A_FILE},
    {"a pipe in place of the shared-memory file",
     [](const std::string& path) {
       settingstest::WriteRepositoryFile(Directory(path), Name(path), {});
       ASSERT_EQ(0, mkfifo((path + "-shm").c_str(), 0600));
     },
     ZEP_E_REPOSITORY_NOT_A_FILE},
};

// Gives each test a temporary user directory and points the settings at it through the
// environment. Nothing is created at `_user` beforehand: tests that place files there by hand make
// the directory first.
class Failures : public ::testing::Test {
 protected:
  // Builds a new repository on each call, with a storage of its own unless one is passed in. Tests
  // call it again after a save to see what reached the file rather than what the first repository
  // holds in memory.
  std::shared_ptr<ZEPSettingRepository> Load(std::shared_ptr<ZEPSettingStorage> storage = nullptr,
                                             const char* name = "Printers") {
    return ZEPMakeLayeredSettingRepository(name, storage ? storage : ZEPMakeSettingStorage());
  }

  // A pipe opened by mistake blocks for ever: the alarm ends such a run
  // with a failure instead.
  void SetUp() override { alarm(120); }
  // Cancels the pending alarm, which would otherwise go off during a later test and end the whole
  // process.
  void TearDown() override { alarm(0); }

  // The order of these members matters: `_user` is made from `_temporary` and `_userPath` from
  // `_user`, and members are initialized in the order of their declaration.
  TemporaryDirectory _temporary;
  std::string _user = _temporary.Sub("user");
  zeptesting::ScopedEnvironment _userPath{"ZEPUserSettingPath", _user};
  // No levels and no administration mode, whatever the environment of the run says, so the user's
  // file is the one in play.
  zeptesting::ScopedEnvironment _reference{"ZEPReferenceSettingPath", std::nullopt};
  zeptesting::ScopedEnvironment _mode{"ZEPSettingAdministrationMode", std::nullopt};
};

// Spoils a file in each way of the table, then loads it and tries to save over it by three routes:
// the repository's own save, its commit, and a save by another repository under the same name.
// Each must answer the code of the load, and the bytes must stay.
TEST_F(Failures, FilesWeCannotReadAreReportedAndNeverOverwritten) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  int index = 0;
  for (const BadFileCase& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    // Bad0, Bad1 and so on: a name for each case, so that none meets the file of an earlier one,
    // nor a repository asked for by name before.
    const std::string name = "Bad" + std::to_string(index++);
    const std::string path = ZEPSQLiteSettingFilePath(_user, name);
    c.make(path);
    // Where the case leaves no file at the path, the comparison at the end shows that no refused
    // save created one.
    const std::string before = settingstest::ReadFileBytes(path);

    auto repository = Load(nullptr, name.c_str());
    // A failed load still yields a repository that can be used; the reason is asked for
    // separately.
    EXPECT_EQ(c.expected, ZEPSettingRepositoryLoadResultOf(*repository));
    // Through the registry as well: the load result is readable by a caller.
    EXPECT_EQ(c.expected, ZEPSettingRepositoryLoadResult(name.c_str()));
    EXPECT_EQ(std::nullopt, ReadIntegers(*repository, "K", 1));  // an empty working set
    ASSERT_EQ(1, WriteIntegers(*repository, "K", {5}));
    // The refusal outlasts the load: the changed working set must not replace a file whose content
    // was never taken in.
    EXPECT_EQ(c.expected, repository->SaveRepository(nullptr, nullptr));
    EXPECT_EQ(c.expected, repository->Commit(nullptr, 1));
    EXPECT_EQ(std::vector<int>{5}, ReadIntegers(*repository, "K", 1));  // kept in memory

    // Another repository saving under that name is refused too.
    auto other = Load(nullptr, "Healthy");
    // "Healthy" loaded without trouble, so this refusal rests on the file found under the target
    // name, not on the state of the repository that saves.
    EXPECT_EQ(c.expected, other->SaveRepository(nullptr, name.c_str()));
    EXPECT_EQ(before, settingstest::ReadFileBytes(path));
  }
}

// Runs the same table against the storage directly, without a repository in between, and pins what
// happens to the output arguments on failure: Read empties its content, Write leaves `after`
// alone.
TEST_F(Failures, StorageReportsBadFilesWithTheSameCodes) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  auto storage = ZEPMakeSettingStorage();
  for (const BadFileCase& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("Storage ") + c.name;
    c.make(ZEPSQLiteSettingFilePath(_user, name));
    // Filled beforehand, since an empty map could not show that the failed read cleared it.
    ZEPSettingLayerContent content{{"left", settingstest::LockOnlyEntry()}};
    EXPECT_EQ(c.expected, storage->Read(_user, name, &content));
    EXPECT_TRUE(content.empty());
    ZEPSettingLayerContent after{{"left", settingstest::LockOnlyEntry()}};
    EXPECT_EQ(c.expected,
              storage->Write(_user, name, {{"K", settingstest::IntegerEntry({1})}}, false, &after));
    EXPECT_EQ(1u, after.size());  // left as it was
  }
  ZEPSettingLayerContent content;
  // A missing file, or a missing directory below, is no error: S_FALSE tells it apart both from a
  // file that was read and from one that is damaged.
  EXPECT_EQ(S_FALSE, storage->Read(_user, "Missing", &content));
  EXPECT_EQ(S_FALSE, storage->Read(_temporary.Sub("no/such/dir"), "Missing", &content));
}

// A history whose older record cannot be read fails whole: no record of it
// is handed out, for the user's own file and for a level alike.
TEST_F(Failures, AHistoryWithARecordThatCannotBeReadHandsOutNone) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
  // Version 2 is sound. Version 1 has the integer 5 where its time should be text, which the loose
  // tables store as it is.
  RunSql(path, (std::string(kLooseSchema) + kLooseRecords +
                "INSERT INTO save_record VALUES (2, '2026-01-02T00:00:00Z', 'me', 'desk', 0);"
                "INSERT INTO save_record VALUES (1, 5, 'me', 'desk', 0);")
                   .c_str());
  auto storage = ZEPMakeSettingStorage();
  for (const bool level : {false, true}) {
    SCOPED_TRACE(level ? "a level" : "the user's own file");
    // Starts with one element, so that the failed call is seen to empty the list.
    std::vector<ZEPSettingFileRecord> records(1);
    // A limit of 10 reaches back to version 1 and meets the bad record; the limit of 1 below stops
    // at version 2 before it.
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, storage->History(_user, "Printers", level, 10, &records));
    EXPECT_TRUE(records.empty());
    // The newest record alone reads.
    EXPECT_EQ(S_OK, storage->History(_user, "Printers", level, 1, &records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(2, records[0].version);
  }
}

// The real backend; its changes of the user's file fail with a chosen code
// while set.
class FailingBackend : public zeptesting::ForwardingSettingBackend {
 public:
  HRESULT ChangeInPlace(const std::string& directory, const std::string& name,
                        const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                        const ZEPSettingSavePlan& plan, ZEPSettingLayerContent* held,
                        ZEPSettingFileStamp* stamp, bool* reread) override {
    // Counted before the failure is looked at, so refused attempts count as well. With a failure
    // set the real backend is not reached: the file stays untouched, and so do `held`, `stamp` and
    // `reread`.
    ++writes;
    if (ZEP_FAILED(failure)) return failure;
    return ForwardingSettingBackend::ChangeInPlace(directory, name, changes, replaceAll, plan, held,
                                                   stamp, reread);
  }

  // Read anew on each call, so a test can make a repository that is already loaded fail, and work
  // again, through its own pointer to the backend.
  HRESULT failure = S_OK;
  int writes = 0;
};

// Tries two kinds of save under three failure codes. The code must come back unchanged, and
// neither the pending values nor the file may suffer, so that a later save can still succeed.
TEST_F(Failures, AFailedSaveKeepsTheWorkingSetAndTheFile) {
  const HRESULT failures[] = {ZEP_E_REPOSITORY_WRITE, ZEP_E_REPOSITORY_BUSY, E_OUTOFMEMORY};
  {
    // Seeded through a real storage in a scope of its own, so this repository is gone before the
    // failing one loads the file.
    auto seed = Load();
    ASSERT_EQ(1, WriteIntegers(*seed, "Old", {1}));
    ASSERT_EQ(S_OK, seed->SaveRepository(nullptr, nullptr));
  }
  const std::string path = ZEPSQLiteSettingFilePath(_user, "Printers");
  const std::string before = settingstest::ReadFileBytes(path);
  // Despite its name this is the backend, which ZEPMakeSettingStorage wraps into a storage; the
  // test keeps the pointer to switch the failure.
  auto storage = std::make_shared<FailingBackend>();
  auto repository = Load(ZEPMakeSettingStorage(storage));
  ASSERT_EQ(1, WriteIntegers(*repository, "New", {2}));
  // One key is new and one replaces a saved value, so both sorts of pending change have to survive
  // the failures.
  ASSERT_EQ(1, WriteIntegers(*repository, "Old", {3}));
  for (HRESULT failure : failures) {
    SCOPED_TRACE(failure);
    storage->failure = failure;
    EXPECT_EQ(failure, repository->SaveRepository(nullptr, nullptr));
    EXPECT_EQ(failure, repository->Commit(nullptr, 1));
    EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*repository, "New", 1));
    EXPECT_EQ(std::vector<int>{3}, ReadIntegers(*repository, "Old", 1));
    EXPECT_EQ(before, settingstest::ReadFileBytes(path));
  }
  // Once the storage works again, the pending changes are saved.
  storage->failure = S_OK;
  EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  // Loaded from the file through another storage, which proves that both changes arrived there
  // after six failed attempts.
  auto reloaded = Load();
  EXPECT_EQ(std::vector<int>{2}, ReadIntegers(*reloaded, "New", 1));
  EXPECT_EQ(std::vector<int>{3}, ReadIntegers(*reloaded, "Old", 1));
}

TEST_F(Failures, AnInjectedRepositoryWorksThroughControllers) {
  auto storage = std::make_shared<FailingBackend>();
  storage->failure = ZEP_E_REPOSITORY_WRITE;
  // Has to come before the controller is made, since the controller finds its repository by this
  // name.
  zeptesting::InstallRepository("Injected", Load(ZEPMakeSettingStorage(storage), "Injected"));
  settingstest::TestController controller("Injected");
  ASSERT_EQ(1, WriteIntegers(controller, "Key", {1}));
  EXPECT_EQ(ZEP_E_REPOSITORY_WRITE, controller.Commit(1));
  // One commit makes one attempt: the failure is handed to the caller and not tried again behind
  // its back.
  EXPECT_EQ(1, storage->writes);
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(controller, "Key", 1));
}

TEST_F(Failures, ADirectoryThatCannotBeMadeFailsTheSave) {
  // A regular file where a parent directory should be: no one can make it,
  // not even root.
  settingstest::WriteFileBytes(_temporary.Sub("blocker"), "x");
  // Takes the place of the fixture's setting for the rest of this test; "settings" would have to
  // be a directory inside a regular file.
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", _temporary.Sub("blocker/settings"));
  auto repository = Load();
  // Loading finds nothing there and counts it as a new repository. The obstacle shows once the
  // save needs the directory.
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*repository));
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  EXPECT_EQ(ZEP_E_REPOSITORY_WRITE, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*repository, "Key", 1));
  EXPECT_EQ("x", settingstest::ReadFileBytes(_temporary.Sub("blocker")));
}

// An empty ZEPUserSettingPath names no directory; without a configuration
// directory or a home either, there is nowhere to save.
TEST_F(Failures, AnEmptyUserSettingPathIsNoDirectory) {
  zeptesting::ScopedEnvironment user({{"ZEPUserSettingPath", std::string()},
                                      {"XDG_CONFIG_HOME", std::nullopt},
                                      {"HOME", std::nullopt}});
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  // A code of its own, apart from the write failure above: here no path could be formed at all.
  EXPECT_EQ(ZEP_E_NO_SETTINGS_DIRECTORY, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*repository, "Key", 1));
}

// A file of no bytes is a valid empty database to SQLite, so it loads and can be saved to. The
// files of a single byte in the table above are refused, so the true size has to tell the two
// apart.
TEST_F(Failures, AnEmptyFileIsANewRepository) {
  ASSERT_EQ(0, mkdir(_user.c_str(), 0700));
  settingstest::WriteFileBytes(ZEPSQLiteSettingFilePath(_user, "Printers"), "");
  auto repository = Load();
  ASSERT_EQ(1, WriteIntegers(*repository, "Key", {1}));
  EXPECT_EQ(S_OK, repository->SaveRepository(nullptr, nullptr));
  EXPECT_EQ(std::vector<int>{1}, ReadIntegers(*Load(), "Key", 1));
}

}  // namespace

namespace {

// A text over the length a file accepts cannot be stored: the write is
// refused whole, whether the text is a value or the key, and the file keeps
// what it held.
TEST_F(Failures, AValueOrKeyTooLongToStoreFailsTheWholeWrite) {
  // One byte over the limit, the smallest length that must be refused.
  const std::string tooLong(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x');
  struct TooLongCase {
    const char* name;
    ZEPSettingChange change;
    bool boundWhenReplacingAll;  // replacing all, a removal binds nothing
  };
  const TooLongCase cases[] = {
      {"a string value", {"Key", settingstest::StringEntry({"short", tooLong})}, true},
      {"a key", {tooLong, settingstest::IntegerEntry({1})}, true},
      {"a key removed", {tooLong, std::nullopt}, false},
  };
  auto storage = ZEPMakeSettingStorage();
  settingstest::WriteRepositoryFile(_user, "Printers", {{"Key", settingstest::IntegerEntry({7})}});
  for (const TooLongCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool replaceAll : {false, true}) {
      SCOPED_TRACE(replaceAll);
      // When all is replaced, the key to be removed never reaches a statement, so there is no
      // failure to expect.
      if (replaceAll && !c.boundWhenReplacingAll) continue;
      // The acceptable change comes first: had the write not been undone as a whole, "Other" would
      // be left in the file.
      const std::vector<ZEPSettingChange> changes = {{"Other", settingstest::IntegerEntry({2})},
                                                     c.change};
      // An entry found nowhere else, so its survival shows that the refused write did not touch
      // the output.
      ZEPSettingLayerContent after = {{"Untouched", settingstest::IntegerEntry({0})}};
      EXPECT_EQ(ZEP_E_REPOSITORY_WRITE,
                storage->Write(_user, "Printers", changes, replaceAll, &after));
      EXPECT_EQ(1u, after.count("Untouched"));
      ZEPSettingLayerContent content;
      ASSERT_EQ(S_OK, storage->Read(_user, "Printers", &content));
      // Exactly the seeded entry: no "Other", no changed "Key", and with `replaceAll` the old
      // content was not cleared either.
      EXPECT_EQ((ZEPSettingLayerContent{{"Key", settingstest::IntegerEntry({7})}}), content);
    }
  }
}

}  // namespace

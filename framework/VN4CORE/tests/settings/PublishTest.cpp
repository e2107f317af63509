// Administration levels published whole: permissions, the lock file and its
// holder, versions and records, readers that see one version whole while
// publishes land, and a publisher killed while it holds the lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"

using settingstest::FileMode;
using settingstest::IntegerEntry;
using settingstest::ReadFileBytes;
using settingstest::StringEntry;
using settingstest::WriteFileBytes;
using zeptesting::TemporaryDirectory;

namespace {

// "Key7": appended rather than `"Key" + ...`, which GCC 12 at -O3 misreads
// as an overlapping copy (-Wrestrict).
std::string Named(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

class Publish : public ::testing::Test {
 protected:
  // Publishes `value` under every key of `keys`, so that a whole version
  // shows one value everywhere.
  HRESULT PublishValue(int value, int keys = 3, std::string* holder = nullptr) {
    std::vector<ZEPSettingChange> changes;
    for (int key = 0; key < keys; ++key)
      changes.push_back({Named("Key", key), IntegerEntry({value})});
    return _storage->Publish(_level, "Printers", changes, false, nullptr, nullptr, holder);
  }

  TemporaryDirectory _temporary;
  std::string _level = _temporary.Sub("site/level");
  std::string _file = ZEPSQLiteSettingFilePath(_level, "Printers");
  std::string _lock = ZEPSettingStorage().LockFilePath(_level, "Printers");
  std::shared_ptr<ZEPSettingStorage> _storage = ZEPMakeSettingStorage();
};

TEST_F(Publish, ALevelIsReadableByEveryUserAndNothingIsLeftBeside) {
  ASSERT_EQ(S_OK, PublishValue(1));
  EXPECT_EQ(0755u, FileMode(_temporary.Sub("site")));
  EXPECT_EQ(0755u, FileMode(_level));
  EXPECT_EQ(0644u, FileMode(_file));
  EXPECT_EQ(~0u, FileMode(_lock));
  EXPECT_EQ(~0u, FileMode(_file + ".new"));
  EXPECT_EQ(~0u, FileMode(_file + "-journal"));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(_level, "Printers", "", &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_EQ(IntegerEntry({1}), content["Key0"]);
}

TEST_F(Publish, EveryPublishRecordsItsVersionWhoAndWhichKeys) {
  ASSERT_EQ(S_OK, PublishValue(1));
  ASSERT_EQ(S_OK, _storage->Publish(_level, "Printers", {{"Key1", IntegerEntry({2})}}, false,
                                    nullptr, nullptr, nullptr));
  // A publish that changes nothing is recorded too, with no key.
  ZEPSettingFileRecord recorded;
  ASSERT_EQ(S_OK, _storage->Publish(_level, "Printers", {{"Key1", IntegerEntry({2})}}, false,
                                    nullptr, &recorded, nullptr));
  EXPECT_EQ(3, recorded.version);
  EXPECT_EQ(0, recorded.keyCount);

  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, _storage->History(_level, "Printers", true, 10, &records));
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(3, records[0].version);
  EXPECT_EQ(2, records[1].version);
  EXPECT_EQ(std::vector<std::string>{"Key1"}, records[1].keys);
  EXPECT_EQ(1, records[1].keyCount);
  EXPECT_EQ((std::vector<std::string>{"Key0", "Key1", "Key2"}), records[2].keys);
  for (const ZEPSettingFileRecord& record : records) {
    EXPECT_EQ("root", record.user);  // the tests run as root
    EXPECT_FALSE(record.host.empty());
    ASSERT_EQ(20u, record.time.size()) << record.time;  // 2026-12-24T10:15:00Z
    EXPECT_EQ('T', record.time[10]);
    EXPECT_EQ('Z', record.time.back());
  }
  // The newest record is what a read of the level reports.
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(_level, "Printers", "", &content, &read));
  EXPECT_EQ(records[0], read.record);
}

TEST_F(Publish, RecordsAreBoundedInNumberAndInKeys) {
  ASSERT_EQ(S_OK, PublishValue(0, ZEPSettingRecordedKeys + 20));
  for (int value = 1; value < ZEPSettingKeptRecords + 5; ++value) {
    ASSERT_EQ(S_OK, PublishValue(value, 1));
  }
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, _storage->History(_level, "Printers", true, 1000, &records));
  ASSERT_EQ(static_cast<std::size_t>(ZEPSettingKeptRecords), records.size());
  EXPECT_EQ(ZEPSettingKeptRecords + 5, records.front().version);
  EXPECT_EQ(6, records.back().version);

  TemporaryDirectory other;
  ZEPSettingFileRecord recorded;
  std::vector<ZEPSettingChange> many;
  for (int key = 0; key < ZEPSettingRecordedKeys + 20; ++key)
    many.push_back({Named("K", key), IntegerEntry({key})});
  ASSERT_EQ(S_OK,
            _storage->Publish(other.Path(), "Printers", many, false, nullptr, &recorded, nullptr));
  EXPECT_EQ(ZEPSettingRecordedKeys + 20, recorded.keyCount);
  EXPECT_EQ(static_cast<std::size_t>(ZEPSettingRecordedKeys), recorded.keys.size());
}

// The lock file keeps two administrators from interleaving: the second is
// refused with what the lock file says of its holder, and the level keeps
// its file.
TEST_F(Publish, ALockFileRefusesTheNextPublisherAndNamesItsHolder) {
  ASSERT_EQ(S_OK, PublishValue(1));
  const std::string before = ReadFileBytes(_file);
  WriteFileBytes(_lock, "process 4242 on host elsewhere, user admin, since 2026-12-24T10:00:00Z\n");
  std::string holder;
  EXPECT_EQ(ZEP_E_LEVEL_LOCKED, PublishValue(2, 3, &holder));
  EXPECT_EQ("process 4242 on host elsewhere, user admin, since 2026-12-24T10:00:00Z", holder);
  EXPECT_EQ(_lock, _storage->FailedFile(_level, "Printers", ZEP_E_LEVEL_LOCKED));
  EXPECT_TRUE(before == ReadFileBytes(_file));
  // Cleared by hand, as the message says: the next publish goes through.
  ASSERT_EQ(0, unlink(_lock.c_str()));
  EXPECT_EQ(S_OK, PublishValue(2));
}

// A ".new" that a killed publisher left behind, even a link, is replaced,
// never written through.
TEST_F(Publish, ALeftoverNewFileIsReplacedNotFollowed) {
  ASSERT_EQ(S_OK, PublishValue(1));
  const std::string target = _temporary.Sub("target");
  WriteFileBytes(target, "keep me");
  ASSERT_EQ(0, symlink(target.c_str(), (_file + ".new").c_str()));
  ASSERT_EQ(S_OK, PublishValue(2));
  EXPECT_EQ("keep me", ReadFileBytes(target));
  EXPECT_EQ(~0u, FileMode(_file + ".new"));
}

// A publisher killed before it linked its lock's text into place leaves that
// text beside the lock. The next publisher of the same host removes the texts
// of processes that no longer run, and only those: a running publisher's is
// its own, and another host's cannot be judged from here.
TEST_F(Publish, TheLockTextsOfKilledPublishersOfThisHostAreRemoved) {
  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  if (std::string(host).find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-._") != std::string::npos) {
    GTEST_SKIP() << "the host name \"" << host << "\" is written otherwise in file names";
  }
  ASSERT_EQ(S_OK, PublishValue(1));
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_EQ(ended, waitpid(ended, nullptr, 0));
  const pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  auto text = [&](const std::string& hostName, const std::string& process) {
    std::string name = _lock;
    name += '.';
    name += hostName;
    name += '.';
    name += process;
    name += ".tmp";
    return name;
  };
  const std::string killedHere = text(host, std::to_string(ended));
  const std::string kept[] = {
      text(host, std::to_string(running)),
      text("another-host", std::to_string(ended)),
      text(host, "not-a-process"),
  };
  WriteFileBytes(killedHere, "process of this host, ended\n");
  for (const std::string& file : kept) WriteFileBytes(file, "kept\n");

  const HRESULT published = PublishValue(2);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  ASSERT_EQ(S_OK, published);
  EXPECT_EQ("<missing>", ReadFileBytes(killedHere));
  for (const std::string& file : kept) EXPECT_EQ("kept\n", ReadFileBytes(file)) << file;
}

// A file written before records existed reads as one without a record and
// takes the record tables with its next save.
TEST_F(Publish, AFileWithoutRecordsIsReadAndUpgradedByItsNextSave) {
  const std::string user = _temporary.Sub("user");
  ASSERT_EQ(0, mkdir(user.c_str(), 0700));
  const std::string path = ZEPSQLiteSettingFilePath(user, "Printers");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  ASSERT_EQ(SQLITE_OK,
            sqlite3_exec(db,
                         "CREATE TABLE setting(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL"
                         " CHECK (kind IN (0, 1, 2)), locked INTEGER NOT NULL CHECK (locked IN (0,"
                         " 1))) STRICT, WITHOUT ROWID;"
                         "CREATE TABLE setting_value(key TEXT NOT NULL, position INTEGER NOT NULL"
                         " CHECK (position >= 0), value ANY NOT NULL, PRIMARY KEY (key, position))"
                         " STRICT, WITHOUT ROWID;"
                         "INSERT INTO setting VALUES('Old', 1, 0);"
                         "INSERT INTO setting_value VALUES('Old', 0, 7);"
                         "PRAGMA application_id = 1514491987; PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr));
  sqlite3_close(db);
  ZEPSettingLayerContent content;
  ZEPSettingFileRecord last;
  ASSERT_EQ(S_OK, _storage->Read(user, "Printers", &content, &last));
  EXPECT_EQ(IntegerEntry({7}), content["Old"]);
  EXPECT_EQ(0, last.version);
  std::vector<ZEPSettingFileRecord> records;
  EXPECT_EQ(S_OK, _storage->History(user, "Printers", false, 10, &records));
  EXPECT_TRUE(records.empty());

  ZEPSettingFileRecord recorded;
  ASSERT_EQ(S_OK, _storage->Write(user, "Printers", {{"New", IntegerEntry({8})}}, false, nullptr,
                                  &recorded));
  EXPECT_EQ(1, recorded.version);
  EXPECT_EQ(std::vector<std::string>{"New"}, recorded.keys);
  ASSERT_EQ(S_OK, _storage->Read(user, "Printers", &content, &last));
  EXPECT_EQ(IntegerEntry({7}), content["Old"]);
  EXPECT_EQ(recorded, last);
}

// Readers in other processes, reading the level again and again while it is
// published over and over, each see one version whole: every key holds the
// same value.
TEST_F(Publish, ReadersSeeOneVersionWholeWhilePublishesLand) {
  constexpr int kKeys = 50;
  constexpr int kPublishes = 60;
  constexpr int kReaders = 4;
  ASSERT_EQ(S_OK, PublishValue(0, kKeys));
  std::vector<pid_t> readers;
  for (int reader = 0; reader < kReaders; ++reader) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto storage = ZEPMakeSettingStorage();
      int last = 0;
      int torn = 0;
      while (last < kPublishes && torn == 0) {
        ZEPSettingLayerContent content;
        ZEPSettingLevelRead read;
        if (storage->ReadLevel(_level, "Printers", "", &content, &read) != S_OK) _exit(2);
        const int value = content["Key0"].value->integers.at(0);
        for (int key = 0; key < kKeys; ++key)
          if (content[Named("Key", key)].value->integers.at(0) != value) ++torn;
        if (value < last) _exit(4);  // a version older than one already seen
        last = value;
      }
      _exit(torn == 0 ? 0 : 3);
    }
    readers.push_back(pid);
  }
  for (int value = 1; value <= kPublishes; ++value) {
    ASSERT_EQ(S_OK, PublishValue(value, kKeys));
  }
  for (pid_t pid : readers) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "2: a read failed, 3: a torn version, 4: went back";
  }
}

// Several administrators publishing at once: each publish either lands whole
// or is refused by the lock; none is lost without being refused, and the
// level ends as one publisher's version.
TEST_F(Publish, ConcurrentPublishersEachLandWholeOrAreRefused) {
  constexpr int kPublishers = 6;
  constexpr int kKeys = 20;
  ASSERT_EQ(S_OK, PublishValue(0, kKeys));
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  std::vector<pid_t> publishers;
  for (int publisher = 1; publisher <= kPublishers; ++publisher) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeEnds[1]);
      char go;
      if (read(pipeEnds[0], &go, 1) != 0) _exit(9);  // released when the parent closes
      const HRESULT hr = PublishValue(publisher, kKeys);
      _exit(hr == S_OK ? 0 : hr == ZEP_E_LEVEL_LOCKED ? 1 : 2);
    }
    publishers.push_back(pid);
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);  // all go at once
  int landed = 0;
  for (pid_t pid : publishers) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_LE(WEXITSTATUS(status), 1) << "a publish failed otherwise than by the lock";
    landed += WEXITSTATUS(status) == 0 ? 1 : 0;
  }
  EXPECT_GE(landed, 1);
  std::vector<ZEPSettingFileRecord> records;
  ASSERT_EQ(S_OK, _storage->History(_level, "Printers", true, 100, &records));
  EXPECT_EQ(static_cast<std::size_t>(landed + 1), records.size());
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(_level, "Printers", "", &content, &read));
  const int value = content["Key0"].value->integers.at(0);
  EXPECT_GE(value, 1);
  for (int key = 0; key < kKeys; ++key)
    EXPECT_EQ(IntegerEntry({value}), content[Named("Key", key)]);
  EXPECT_EQ(~0u, FileMode(_lock));
}

// A publisher killed while it holds the lock leaves the lock (and perhaps a
// ".new"), never a changed level: the next publisher is refused, told who
// held it, and goes through once the stale lock is removed.
TEST_F(Publish, APublisherKilledWhileHoldingTheLockLosesNothing) {
  ASSERT_EQ(S_OK, PublishValue(1));
  const std::string before = ReadFileBytes(_file);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Large enough that the publish holds the lock for a while.
    std::vector<ZEPSettingChange> changes;
    for (int key = 0; key < 200000; ++key)
      changes.push_back({Named("Big", key), StringEntry({std::string(64, 'x')})});
    _storage->Publish(_level, "Printers", changes, false, nullptr, nullptr, nullptr);
    _exit(0);
  }
  bool sawLock = false;
  for (int i = 0; i < 20000 && !sawLock; ++i) {
    sawLock = FileMode(_lock) != ~0u;
    if (!sawLock) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(0, kill(pid, SIGKILL));
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(sawLock) << "the publisher never took the lock";
  if (!WIFSIGNALED(status)) GTEST_SKIP() << "the publish ended before it could be killed";

  EXPECT_TRUE(before == ReadFileBytes(_file));
  // Its lock names a process of this host that no longer runs: the next
  // publish says so at once (it would wait for it in vain), and leaves it.
  std::string holder;
  EXPECT_EQ(ZEP_E_LEVEL_LOCK_STALE, PublishValue(2, 3, &holder));
  EXPECT_NE(std::string::npos, holder.find("process " + std::to_string(pid))) << holder;
  EXPECT_TRUE(before == ReadFileBytes(_file));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(_level, "Printers", "", &content, &read));
  EXPECT_EQ(IntegerEntry({1}), content["Key0"]);
  ASSERT_EQ(0, unlink(_lock.c_str()));
  EXPECT_EQ(S_OK, PublishValue(2));
}

// Another publish's lock refuses a publish at once, unless it is asked to
// wait (ZEPLevelLockWait, in seconds): then it lands once the holder gives
// the lock back, or is refused when the wait ends first. A lock of another
// host's process is never judged stale: nothing here can tell whether it
// runs.
TEST_F(Publish, ALockHeldByAnotherPublishIsWaitedForWhenAsked) {
  ASSERT_EQ(S_OK, PublishValue(1));
  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  // A holder that runs: this very process (another thread of it publishing).
  const std::string running = "process " + std::to_string(getpid()) + " on host " + host +
                              ", user someone, since 2027-01-01T00:00:00Z\n";
  WriteFileBytes(_lock, running);
  std::string holder;
  {
    zeptesting::ScopedEnvironment wait("ZEPLevelLockWait", std::nullopt);
    EXPECT_EQ(ZEP_E_LEVEL_LOCKED, PublishValue(2, 3, &holder));
    EXPECT_EQ(running.substr(0, running.size() - 1), holder);
  }
  {
    zeptesting::ScopedEnvironment wait("ZEPLevelLockWait", "0.2");
    EXPECT_EQ(ZEP_E_LEVEL_LOCKED, PublishValue(2, 3, &holder));
  }
  {
    zeptesting::ScopedEnvironment wait("ZEPLevelLockWait", "60");
    std::thread holderEnds([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      unlink(_lock.c_str());
    });
    EXPECT_EQ(S_OK, PublishValue(3));
    holderEnds.join();
  }
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, _storage->ReadLevel(_level, "Printers", "", &content, &read));
  EXPECT_EQ(IntegerEntry({3}), content["Key0"]);
  EXPECT_EQ(~0u, FileMode(_lock));

  WriteFileBytes(_lock,
                 "process 1 on host another-host, user someone, since 2027-01-01T00:00:00Z\n");
  EXPECT_EQ(ZEP_E_LEVEL_LOCKED, PublishValue(4, 3, &holder));
}

}  // namespace

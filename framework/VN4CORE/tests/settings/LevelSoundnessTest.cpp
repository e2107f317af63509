// Reading and publishing administration levels soundly on the real SQLite
// storage: a level is taken only as one publish whole (its publish record
// names it), never as a mix of two; levels without a record read as they
// always did; a level is bounded in size before it is read; the copies
// directory and the level's directory are used only when no other user
// controls them; a special file beside a level stops its read; a relative
// level directory has a copy of its own per directory it names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingLimits.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"

using settingstest::FileMode;
using settingstest::ReadFileBytes;
using settingstest::StringEntry;
using settingstest::WriteFileBytes;
using zeptesting::TemporaryDirectory;

namespace {

constexpr char kName[] = "Printers";
constexpr uid_t kNobody = 65534;

// Generation `g` (three digits, so that every generation lays its file out
// alike): 60 long entries naming it, spread over several pages.
ZEPSettingLayerContent Generation(int g) {
  std::vector<std::string> entries;
  for (int i = 0; i < 60; ++i) {
    entries.push_back("/v/" + std::to_string(g) + "/d" + std::to_string(100 + i) + "/" +
                      std::string(100, '0'));
  }
  return {{"List", StringEntry(entries)}};
}

std::vector<ZEPSettingChange> ChangesTo(const ZEPSettingLayerContent& content) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, entry] : content) changes.emplace_back(key, entry);
  return changes;
}

class LevelSoundness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(level);
    std::filesystem::permissions(level, std::filesystem::perms(0755));
  }

  HRESULT Publish(const ZEPSettingLayerContent& content, std::string* detail = nullptr) {
    return storage->Publish(level, kName, ChangesTo(content), true, nullptr, nullptr, detail);
  }
  HRESULT Read(ZEPSettingLayerContent* content, ZEPSettingLevelRead* read,
               const std::string& copiesDirectory = std::string()) {
    return storage->ReadLevel(level, kName, copiesDirectory, content, read);
  }
  std::string File() const { return ZEPSQLiteSettingFilePath(level, kName); }
  std::string Record() const { return ZEPSettingStorage().PublishRecordPath(level, kName); }
  // The one copy kept in the copies directory, or "" when there is none
  // (beside it: the note of what it was taken from).
  std::string CopyBytes() const {
    if (!std::filesystem::exists(copies)) return std::string();
    for (const auto& entry : std::filesystem::directory_iterator(copies)) {
      if (entry.path().extension() == ".source") continue;
      return ReadFileBytes(entry.path().string());
    }
    return std::string();
  }

  // Generation 101 published and read once (so the user's copy holds it),
  // then generation 102 published and not read; the two files' bytes, their
  // values laid out alike (the second is longer by its record of the
  // publish), and a file made of the first with one page of the second
  // that reads as a repository holding neither: what a file server serving
  // pages of the replaced file with the new one hands out.
  void PublishTwoAndMix() {
    ASSERT_EQ(S_OK, Publish(Generation(101)));
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    ASSERT_EQ(S_OK, Read(&content, &read, copies));
    first = ReadFileBytes(File());
    ASSERT_EQ(first, CopyBytes());
    ASSERT_EQ(S_OK, Publish(Generation(102)));
    second = ReadFileBytes(File());
    ASSERT_LE(first.size(), second.size()) << "the generations are laid out alike";
    const std::string record = ReadFileBytes(Record());
    const std::size_t page = 4096;
    // Without the record, the storage reads the file as it is, as it did
    // before records: which mix it takes as a level, and what it holds.
    std::remove(Record().c_str());
    for (std::size_t at = page; at < first.size() && mixed.empty(); at += page) {
      if (first.compare(at, page, second, at, page) == 0) continue;
      std::string mix = first;
      mix.replace(at, page, second, at, page);
      WriteFileBytes(File(), mix);
      if (Read(&content, &read) == S_OK && read.source == ZEPSettingLevelSource::File &&
          content != Generation(101) && content != Generation(102)) {
        mixed = mix;
        mixedContent = content;
      }
    }
    ASSERT_FALSE(mixed.empty()) << "no page of the second file mixes into the first unseen";
    WriteFileBytes(Record(), record);
  }

  TemporaryDirectory root{"zep-level-soundness"};
  const std::string level = root.Sub("site");
  const std::string copies = root.Path() + "/cache/zep/levels";
  std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
  std::string first, second, mixed;
  ZEPSettingLayerContent mixedContent;
};

// A mix of two publishes is never taken as the level, nor kept as its copy;
// the user's copy serves and the read says why.
TEST_F(LevelSoundness, AMixOfTwoPublishesIsNeverTakenAsTheLevel) {
  PublishTwoAndMix();
  if (HasFatalFailure()) return;
  WriteFileBytes(File(), mixed);
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  EXPECT_EQ(S_OK, Read(&content, &read, copies));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_LEVEL_NOT_WHOLE, read.problem);
  EXPECT_EQ(File(), read.problemFile);
  EXPECT_EQ(Generation(101), content);
  EXPECT_EQ(first, CopyBytes()) << "the mix became the user's copy";

  // Without a copy nothing serves: the level is left out, not misread.
  EXPECT_EQ(ZEP_E_LEVEL_NOT_WHOLE, Read(&content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
  EXPECT_TRUE(content.empty());

  // Nor is a publish built on it: the level stays as it is.
  std::string detail;
  EXPECT_EQ(ZEP_E_LEVEL_NOT_WHOLE, Publish(Generation(103), &detail));
  EXPECT_EQ(mixed, ReadFileBytes(File()));
  EXPECT_FALSE(std::filesystem::exists(ZEPSettingStorage().LockFilePath(level, kName)));

  // Once the file is whole again, it reads, proven whole.
  WriteFileBytes(File(), second);
  EXPECT_EQ(S_OK, Read(&content, &read, copies));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  EXPECT_TRUE(read.provenWhole);
  EXPECT_EQ(Generation(102), content);
  EXPECT_EQ(second, CopyBytes());
}

// The record names the file a publish puts in place and the one it
// replaces: a publisher stopped between writing the record and renaming
// its file leaves a level that reads, whole, as it was.
TEST_F(LevelSoundness, ALevelIsEitherFileItsRecordNames) {
  PublishTwoAndMix();
  if (HasFatalFailure()) return;
  for (const std::string* bytes : {&first, &second}) {
    WriteFileBytes(File(), *bytes);
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    EXPECT_EQ(S_OK, Read(&content, &read));
    EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
    EXPECT_TRUE(read.provenWhole);
    EXPECT_EQ(bytes == &first ? Generation(101) : Generation(102), content);
  }
  // A publish from the older of the two names it as the one it replaces.
  WriteFileBytes(File(), first);
  EXPECT_EQ(S_OK, Publish(Generation(104)));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  EXPECT_EQ(S_OK, Read(&content, &read));
  EXPECT_EQ(Generation(104), content);
  EXPECT_NE(std::string::npos,
            ReadFileBytes(Record()).find("previous-size " + std::to_string(first.size())));
}

// What a record says is checked before it is believed, and a level without
// one (published by an older version) or with one of a later format reads
// as levels always did.
TEST_F(LevelSoundness, RecordsThatCannotBeBelievedAndLevelsWithoutOne) {
  ASSERT_EQ(S_OK, Publish(Generation(101)));
  const std::string record = ReadFileBytes(Record());
  ASSERT_EQ(0u, record.find("zep-level-publish 1\nversion 1\nsize "));
  const struct {
    const char* name;
    std::string text;  // "<missing>": no record file
    HRESULT read;
    bool provenWhole;
  } cases[] = {
      {"no record", "<missing>", S_OK, false},
      {"a record of a later format", "zep-level-publish 2\nwhatever it holds\n", S_OK, false},
      {"the record as published", record, S_OK, true},
      {"a record cut short", record.substr(0, record.size() / 2), ZEP_E_LEVEL_NOT_WHOLE, false},
      {"a record changed by hand",
       std::string(record).replace(record.find("version 1"), 9, "version 7"), ZEP_E_LEVEL_NOT_WHOLE,
       false},
      {"a record of another file",
       "zep-level-publish 1\nversion 1\nsize 4096\nsha256 " + std::string(64, '0') + "\n",
       ZEP_E_LEVEL_NOT_WHOLE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(Record().c_str());
    if (c.text != "<missing>") WriteFileBytes(Record(), c.text);
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    EXPECT_EQ(c.read, Read(&content, &read));
    EXPECT_EQ(c.provenWhole, read.provenWhole);
    EXPECT_EQ(c.read == S_OK ? Generation(101) : ZEPSettingLayerContent(), content);
  }
}

// A level's size is bounded before a byte of it is read: a file grown to
// gigabytes (sparse: free to make) costs its readers nothing, and never
// becomes their copy.
TEST_F(LevelSoundness, ALevelLargerThanTheBoundIsRefusedUnread) {
  ASSERT_EQ(S_OK, Publish(Generation(101)));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, Read(&content, &read, copies));
  const std::string copy = CopyBytes();
  ASSERT_EQ(0, truncate(File().c_str(), ZEPSettingMaxFileBytes + 4096));
  EXPECT_EQ(S_OK, Read(&content, &read, copies));
  EXPECT_EQ(ZEPSettingLevelSource::Copy, read.source);
  EXPECT_EQ(ZEP_E_REPOSITORY_TOO_LARGE, read.problem);
  EXPECT_EQ(Generation(101), content);
  EXPECT_EQ(copy, CopyBytes());
  EXPECT_EQ(ZEP_E_REPOSITORY_TOO_LARGE, Publish(Generation(102)));
}

// What a level holds under keys no setting uses is bounded as it is read:
// a level of junk costs its readers a bounded amount, whatever its size.
TEST_F(LevelSoundness, WhatALevelHoldsBeyondTheSettingsKeysIsBounded) {
  const std::string junk(1024, 'j');
  const std::vector<std::string> values(ZEPSettingMaxLevelForeignBytes / junk.size() + 1, junk);
  ASSERT_EQ(S_OK, Publish({{"List", StringEntry(values)}, {"Junk", StringEntry(values)}}));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  // No setting named: nothing is foreign.
  EXPECT_EQ(S_OK, Read(&content, &read));
  storage->SetKeysInUse(
      std::make_shared<const std::set<std::string>>(std::set<std::string>{"List"}));
  EXPECT_EQ(ZEP_E_LEVEL_FOREIGN_KEYS, Read(&content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
  EXPECT_TRUE(content.empty());
  // The settings' own keys may hold as much as a level may.
  storage->SetKeysInUse(
      std::make_shared<const std::set<std::string>>(std::set<std::string>{"List", "Junk"}));
  EXPECT_EQ(S_OK, Read(&content, &read));

  // A repository bounds its levels by the keys of the parameter maps made
  // in the process, and reads the administrator's own level whatever it
  // holds (so that it can be mended).
  static char name[] = "Listing";
  static char key[] = "List";
  static char* nameAndKeys[] = {name, key, nullptr};
  static ZEPSysParamMap* head = nullptr;
  static ZEPSysParamMap map(&head, nameAndKeys);
  zeptesting::ScopedEnvironment levels("ZEPReferenceSettingPath", level.c_str());
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", root.Sub("home").c_str());
  {
    zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "0");
    const auto repository = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
    const std::vector<ZEPSettingLayerStatus> layers = ZEPSettingRepositoryLayersOf(*repository);
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(ZEP_E_LEVEL_FOREIGN_KEYS, layers[0].problem);
  }
  zeptesting::ScopedEnvironment mode("ZEPSettingAdministrationMode", "1");
  const auto administrator = ZEPMakeLayeredSettingRepository(kName, ZEPMakeSettingStorage());
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResultOf(*administrator));
}

// A pipe (or any special file) in the place of a level's journal or log
// stops the read, as it stops the user's own: its size tells nothing.
TEST_F(LevelSoundness, ASpecialFileBesideALevelStopsItsRead) {
  ASSERT_EQ(S_OK, Publish(Generation(101)));
  for (const char* suffix : {"-journal", "-wal"}) {
    SCOPED_TRACE(suffix);
    const std::string beside = File() + suffix;
    ASSERT_EQ(0, mkfifo(beside.c_str(), 0644));
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    EXPECT_EQ(ZEP_E_REPOSITORY_NOT_A_FILE, Read(&content, &read));
    EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
    EXPECT_EQ(beside, read.problemFile);
    EXPECT_TRUE(content.empty());
    std::remove(beside.c_str());
  }
}

// A copies directory that another user owns, or that others may write, is
// not used: a copy planted there would be served as the administrator's
// level. Nothing is read from it and nothing kept in it.
TEST_F(LevelSoundness, ACopiesDirectoryOthersControlIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another user";
  ASSERT_EQ(S_OK, Publish(Generation(101)));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, Read(&content, &read, copies));
  ASSERT_TRUE(read.copiesProblem.empty()) << read.copiesProblem;
  const std::string copy = CopyBytes();
  const std::string zep = root.Path() + "/cache/zep";
  const struct {
    const char* name;
    std::string directory;
    unsigned mode;
    uid_t owner;
    const char* problem;
  } cases[] = {
      {"copies writable by others", copies, 0777, 0, "writable by other users (mode 0777)"},
      {"copies owned by another user", copies, 0700, kNobody, "owned by user 65534"},
      {"its parent writable by others", zep, 0777, 0, "writable by other users (mode 0777)"},
      {"the cache root writable by others", root.Path() + "/cache", 0777, 0,
       "writable by other users (mode 0777)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, chmod(c.directory.c_str(), c.mode));
    ASSERT_EQ(0, chown(c.directory.c_str(), c.owner, c.owner));
    // A good level is read, and no copy kept.
    ASSERT_EQ(S_OK, Publish(Generation(102)));
    EXPECT_EQ(S_OK, Read(&content, &read, copies));
    EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
    EXPECT_EQ(0u, read.copiesProblem.find(c.directory + " is " + c.problem)) << read.copiesProblem;
    EXPECT_EQ(copy, CopyBytes());
    // A level that cannot be read is not served from there.
    WriteFileBytes(File(), "damaged");
    EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, Read(&content, &read, copies));
    EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
    EXPECT_TRUE(content.empty());
    ASSERT_EQ(0, chown(c.directory.c_str(), 0, 0));
    ASSERT_EQ(0, chmod(c.directory.c_str(), 0700));
    std::remove(File().c_str());
    std::remove(Record().c_str());
  }
  // The cache's root may be sticky and shared (as /tmp is).
  ASSERT_EQ(0, chmod((root.Path() + "/cache").c_str(), 01777));
  ASSERT_EQ(S_OK, Publish(Generation(105)));
  EXPECT_EQ(S_OK, Read(&content, &read, copies));
  EXPECT_TRUE(read.copiesProblem.empty()) << read.copiesProblem;
  EXPECT_EQ(ReadFileBytes(File()), CopyBytes());
}

// Publishing into a directory in which others may replace the level's file
// is refused before anything is written; a sticky directory, and one the
// administrators' group may write, are the administrators' to use.
TEST_F(LevelSoundness, APublishIntoADirectoryOthersControlIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another user";
  const struct {
    const char* name;
    unsigned mode;
    uid_t owner;
    HRESULT published;
    const char* detail;
  } cases[] = {
      {"writable by every user", 0777, 0, ZEP_E_LEVEL_DIRECTORY_UNSAFE,
       "writable by every user (mode 0777), who can replace its files"},
      {"owned by another user", 0755, kNobody, ZEP_E_LEVEL_DIRECTORY_UNSAFE,
       "owned by user 65534, who can replace its files"},
      {"sticky and writable by every user", 01777, 0, S_OK, ""},
      {"writable by its group", 0775, 0, S_OK, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(level);
    std::filesystem::create_directories(level);
    ASSERT_EQ(0, chmod(level.c_str(), c.mode));
    ASSERT_EQ(0, chown(level.c_str(), c.owner, c.owner));
    std::string detail;
    EXPECT_EQ(c.published, Publish(Generation(101), &detail));
    EXPECT_EQ(c.detail, detail);
    EXPECT_EQ(c.published == S_OK, std::filesystem::exists(File()));
    if (c.published != S_OK) {
      EXPECT_TRUE(std::filesystem::is_empty(level));
    }
  }
}

// A relative level directory names another directory from each working
// directory: each has a copy of its own, and one never serves another's.
TEST_F(LevelSoundness, ARelativeLevelDirectoryHasACopyPerDirectoryItNames) {
  const std::string here = std::filesystem::current_path().string();
  for (const char* place : {"a/site", "b/site"}) {
    std::filesystem::create_directories(root.Path() + "/" + place);
  }
  ASSERT_EQ(S_OK, storage->Publish(root.Path() + "/a/site", kName, ChangesTo(Generation(101)), true,
                                   nullptr, nullptr, nullptr));
  WriteFileBytes(root.Path() + "/b/site/Printers.zepsettings", "damaged");
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(0, chdir((root.Path() + "/a").c_str()));
  EXPECT_EQ(S_OK, storage->ReadLevel("site", kName, copies, &content, &read));
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  ASSERT_EQ(0, chdir((root.Path() + "/b").c_str()));
  const HRESULT fromB = storage->ReadLevel("site", kName, copies, &content, &read);
  ASSERT_EQ(0, chdir(here.c_str()));
  EXPECT_EQ(ZEP_E_REPOSITORY_CORRUPT, fromB);
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source) << "served a/site's copy for b/site";
  EXPECT_TRUE(content.empty());
}

// The user's first save makes a file the user can write again, whatever
// the umask (one that masks the owner's write bit made it 0400 before).
TEST_F(LevelSoundness, TheFirstSaveMakesAWritableFileWhateverTheUmask) {
  for (mode_t mask : {0222, 0277, 0077}) {
    SCOPED_TRACE(mask);
    const std::string directory = root.Sub("home-" + std::to_string(mask));
    const mode_t old = umask(mask);
    const HRESULT firstSave =
        storage->Write(directory, kName, ChangesTo(Generation(101)), false, nullptr);
    const HRESULT secondSave =
        storage->Write(directory, kName, ChangesTo(Generation(102)), false, nullptr);
    umask(old);
    EXPECT_EQ(S_OK, firstSave);
    EXPECT_EQ(S_OK, secondSave);
    EXPECT_EQ(0600u, FileMode(ZEPSQLiteSettingFilePath(directory, kName)));
    ZEPSettingLayerContent content;
    EXPECT_EQ(S_OK, storage->Read(directory, kName, &content));
    EXPECT_EQ(Generation(102), content);
  }
}

}  // namespace

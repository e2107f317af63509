// A level that did not change since the user's copy was taken from it is
// looked at, not read: its publish record and its file look as they did,
// and the copy serves as the file. Whatever the looks cannot vouch for (a
// publish since, a file put in place or changed by hand, a damaged record,
// a damaged or missing copy, a damaged note of what the copy was taken
// from, a missing file) sends the reader to the level itself, with what it
// found there, as before.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"

using settingstest::ReadFileBytes;
using settingstest::StringEntry;
using settingstest::WriteFileBytes;
using zeptesting::TemporaryDirectory;

namespace {

constexpr char kName[] = "Printers";

ZEPSettingLayerContent Generation(int g) {
  std::vector<std::string> entries;
  for (int i = 0; i < 40; ++i) {
    entries.push_back("/u/" + std::to_string(g) + "/d" + std::to_string(100 + i));
  }
  return {{"List", StringEntry(entries)}};
}

std::vector<ZEPSettingChange> ChangesTo(const ZEPSettingLayerContent& content) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, entry] : content) changes.emplace_back(key, entry);
  return changes;
}

// One level and one user's copies directory, in directories of their own.
struct Site {
  Site(const TemporaryDirectory& root, const std::string& tag)
      : level(root.Path() + "/" + tag + "/level"),
        copies(root.Path() + "/" + tag + "/cache/zep/levels") {
    std::filesystem::create_directories(level);
    std::filesystem::permissions(level, std::filesystem::perms(0755));
  }
  HRESULT Publish(const ZEPSettingLayerContent& content) {
    return storage->Publish(level, kName, ChangesTo(content), true, nullptr, nullptr, nullptr);
  }
  HRESULT Read(ZEPSettingLayerContent* content, ZEPSettingLevelRead* read) {
    return storage->ReadLevel(level, kName, copies, content, read);
  }
  std::string File() const { return ZEPSQLiteSettingFilePath(level, kName); }
  std::string Record() const { return ZEPSettingStorage().PublishRecordPath(level, kName); }
  // The user's copy of the level ("" when there is none), and the note of
  // what it was taken from beside it.
  std::string Copy() const {
    if (!std::filesystem::exists(copies)) return std::string();
    for (const auto& entry : std::filesystem::directory_iterator(copies)) {
      const std::string path = entry.path().string();
      if (path.size() < 7 || path.compare(path.size() - 7, 7, ".source") != 0) return path;
    }
    return std::string();
  }
  std::string Source() const { return Copy() + ".source"; }

  const std::string level;
  const std::string copies;
  std::shared_ptr<ZEPSettingStorage> storage = ZEPMakeSettingStorage();
};

std::int64_t ModifiedSecond(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mtim.tv_sec : -1;
}

TEST(UnchangedLevel, IsLookedAtAndServedFromTheCopy) {
  TemporaryDirectory root("zep-unchanged-level");
  Site site(root, "site");
  ASSERT_EQ(S_OK, site.Publish(Generation(101)));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  // The first read has no copy: the level is read whole, and becomes the
  // copy, with a note of how the level looked.
  ASSERT_EQ(S_OK, site.Read(&content, &read));
  EXPECT_FALSE(read.lookedAtOnly);
  EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
  ASSERT_FALSE(site.Copy().empty());
  EXPECT_EQ(ReadFileBytes(site.File()), ReadFileBytes(site.Copy()));
  EXPECT_EQ(0u, ReadFileBytes(site.Source()).find("zep-level-copy-source 1\n"));
  const std::string note = ReadFileBytes(site.Source());
  // Every read after it looks, and is told the level's file as it was.
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    content.clear();
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    EXPECT_TRUE(read.lookedAtOnly);
    EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
    EXPECT_EQ(site.File(), read.file);
    EXPECT_TRUE(read.provenWhole);
    EXPECT_EQ(S_OK, read.problem);
    EXPECT_EQ(1, read.record.version);
    EXPECT_EQ(Generation(101), content);
  }
  EXPECT_EQ(note, ReadFileBytes(site.Source())) << "a look rewrites nothing";
}

// SHA-256 of `text`, in hexadecimal, as sha256sum(1) gives it.
std::string Sha256Of(const TemporaryDirectory& root, const std::string& text) {
  const std::string file = root.Path() + "/hashed";
  WriteFileBytes(file, text);
  std::string digest;
  if (FILE* pipe = popen(("sha256sum '" + file + "'").c_str(), "r")) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, pipe) != nullptr) digest.assign(line, 64);
    pclose(pipe);
  }
  return digest;
}

// A client may show a new record with the attributes of the one it replaced
// (smbnetfs does, whatever an open asks): the record's bytes, read through
// the same open, name another file than the copy's, and the level is read.
TEST(UnchangedLevel, ARecordThatLooksOldButNamesAnotherFileSendsTheReaderToTheLevel) {
  TemporaryDirectory root("zep-unchanged-level");
  Site site(root, "site");
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, site.Publish(Generation(101)));
  ASSERT_EQ(S_OK, site.Read(&content, &read));
  const std::string oldCopy = ReadFileBytes(site.Copy());
  const std::string oldNote = ReadFileBytes(site.Source());
  ASSERT_EQ(S_OK, site.Publish(Generation(102)));
  ASSERT_EQ(S_OK, site.Read(&content, &read));
  ASSERT_EQ(Generation(102), content);
  // The old copy and its note, with the looks of the new record and file:
  // what a reader whose client kept the old attributes has.
  const std::string newNote = ReadFileBytes(site.Source());
  const auto lineAfter = [](const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    return text.substr(at, text.find('\n', at) + 1 - at);
  };
  std::string stale = newNote.substr(0, newNote.find("check "));
  stale.replace(stale.find("bytes "), lineAfter(newNote, "bytes ").size(),
                lineAfter(oldNote, "bytes "));
  stale += "check " + Sha256Of(root, stale) + "\n";
  ASSERT_EQ(stale.size(), newNote.size());
  WriteFileBytes(site.Copy(), oldCopy);
  WriteFileBytes(site.Source(), stale);
  content.clear();
  ASSERT_EQ(S_OK, site.Read(&content, &read));
  EXPECT_FALSE(read.lookedAtOnly) << "the record names the new file";
  EXPECT_EQ(Generation(102), content);
  EXPECT_EQ(ReadFileBytes(site.File()), ReadFileBytes(site.Copy()));
}

// Each publish's record is given a later second than the one it replaces,
// so that even where times are kept in whole seconds (SFTP) a completed
// publish changes how its record looks; the reader then reads the level.
TEST(UnchangedLevel, APublishAlwaysChangesHowItsRecordLooks) {
  TemporaryDirectory root("zep-unchanged-level");
  Site site(root, "site");
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  std::int64_t last = -1;
  for (int g = 101; g <= 104; ++g) {
    SCOPED_TRACE(g);
    ASSERT_EQ(S_OK, site.Publish(Generation(g)));
    const std::int64_t second = ModifiedSecond(site.Record());
    EXPECT_GT(second, last);
    last = second;
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    EXPECT_FALSE(read.lookedAtOnly) << "a publish since the copy was taken";
    EXPECT_EQ(Generation(g), content);
    EXPECT_EQ(ReadFileBytes(site.File()), ReadFileBytes(site.Copy()));
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    EXPECT_TRUE(read.lookedAtOnly);
    EXPECT_EQ(Generation(g), content);
  }
}

// A reader that meets a publish under way (its record in place, the file it
// replaces still there) reads the replaced file, whole, and keeps it as its
// copy, but notes nothing to look at: the new file may already stand in its
// place while a client's attribute cache still shows the old one.
TEST(UnchangedLevel, TheFileARecordReplacesIsReadButNeverLookedAt) {
  TemporaryDirectory root("zep-unchanged-level");
  Site site(root, "site");
  ASSERT_EQ(S_OK, site.Publish(Generation(101)));
  const std::string replaced = ReadFileBytes(site.File());
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, site.Read(&content, &read));
  ASSERT_EQ(S_OK, site.Publish(Generation(102)));
  WriteFileBytes(site.File(), replaced);  // as if the publisher had not renamed its file yet
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    EXPECT_EQ(ZEPSettingLevelSource::File, read.source);
    EXPECT_TRUE(read.provenWhole);
    EXPECT_FALSE(read.lookedAtOnly);
    EXPECT_EQ(Generation(101), content);
    EXPECT_FALSE(std::filesystem::exists(site.Source()));
  }
}

// The bytes of another level's file of generation `g` (laid out as the
// site's would be, but never published there).
std::string ForeignFileBytes(const TemporaryDirectory& root, int g) {
  Site other(root, "other" + std::to_string(g));
  EXPECT_EQ(S_OK, other.Publish(Generation(g)));
  return ReadFileBytes(other.File());
}

// Changes a value of the level's file in place through SQLite, as a program
// other than the publisher would.
void ChangeInPlace(const std::string& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  char* error = nullptr;
  const int rc = sqlite3_exec(db,
                              "PRAGMA journal_mode=DELETE;"
                              "CREATE TABLE IF NOT EXISTS changed_by_hand(x);"
                              "INSERT INTO changed_by_hand VALUES (1);",
                              nullptr, nullptr, &error);
  EXPECT_EQ(SQLITE_OK, rc) << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(UnchangedLevel, WhatTheLooksCannotVouchForIsRead) {
  TemporaryDirectory root("zep-unchanged-level");
  const std::string otherFile = ForeignFileBytes(root, 102);
  const struct {
    const char* name;
    std::function<void(Site&)> change;
    HRESULT problem;  // what the read finds at the level (S_OK: nothing wrong)
    ZEPSettingLevelSource source;
    int generation;  // what the read serves
  } cases[] = {
      {"a publish since", [](Site& s) { ASSERT_EQ(S_OK, s.Publish(Generation(102))); }, S_OK,
       ZEPSettingLevelSource::File, 102},
      {"the level's file replaced by hand, its record left as it was",
       [&](Site& s) { WriteFileBytes(s.File(), otherFile); }, ZEP_E_LEVEL_NOT_WHOLE,
       ZEPSettingLevelSource::Copy, 101},
      {"the level's file changed in place", [](Site& s) { ChangeInPlace(s.File()); },
       ZEP_E_LEVEL_NOT_WHOLE, ZEPSettingLevelSource::Copy, 101},
      {"the level's file written again as it was",
       [](Site& s) { WriteFileBytes(s.File(), ReadFileBytes(s.File())); }, S_OK,
       ZEPSettingLevelSource::File, 101},
      {"the record damaged",
       [](Site& s) {
         const std::string record = ReadFileBytes(s.Record());
         WriteFileBytes(s.Record(), record.substr(0, record.size() / 2));
       },
       ZEP_E_LEVEL_NOT_WHOLE, ZEPSettingLevelSource::Copy, 101},
      {"the copy damaged",
       [](Site& s) {
         std::string copy = ReadFileBytes(s.Copy());
         copy[copy.size() / 2] ^= 0x5a;
         WriteFileBytes(s.Copy(), copy);
       },
       S_OK, ZEPSettingLevelSource::File, 101},
      {"the copy removed", [](Site& s) { std::remove(s.Copy().c_str()); }, S_OK,
       ZEPSettingLevelSource::File, 101},
      {"the note of what the copy was taken from damaged",
       [](Site& s) {
         std::string note = ReadFileBytes(s.Source());
         note.replace(note.find("level "), 7, "level 9");
         WriteFileBytes(s.Source(), note);
       },
       S_OK, ZEPSettingLevelSource::File, 101},
      {"the level's file removed, its record left", [](Site& s) { std::remove(s.File().c_str()); },
       S_FALSE, ZEPSettingLevelSource::Copy, 101},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Site site(root, "case" + std::to_string(index++));
    ASSERT_EQ(S_OK, site.Publish(Generation(101)));
    ZEPSettingLayerContent content;
    ZEPSettingLevelRead read;
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    ASSERT_EQ(S_OK, site.Read(&content, &read));
    ASSERT_TRUE(read.lookedAtOnly);
    c.change(site);
    if (testing::Test::HasFatalFailure()) return;
    content.clear();
    EXPECT_EQ(S_OK, site.Read(&content, &read));
    EXPECT_FALSE(read.lookedAtOnly);
    EXPECT_EQ(c.source, read.source);
    EXPECT_EQ(c.problem, read.problem);
    EXPECT_EQ(Generation(c.generation), content);
    if (c.source == ZEPSettingLevelSource::File) {
      // Read whole and found sound: the copy holds it again, and the next
      // read looks.
      EXPECT_EQ(ReadFileBytes(site.File()), ReadFileBytes(site.Copy()));
      EXPECT_EQ(S_OK, site.Read(&content, &read));
      EXPECT_TRUE(read.lookedAtOnly);
      EXPECT_EQ(Generation(c.generation), content);
    } else {
      // The level is not what the copy was taken from: every read goes on
      // reading it, and says so, until it is mended.
      EXPECT_EQ(S_OK, site.Read(&content, &read));
      EXPECT_FALSE(read.lookedAtOnly);
      EXPECT_EQ(c.problem, read.problem);
    }
  }
}

}  // namespace

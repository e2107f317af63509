// Single failed calls the sweeps found mishandled, each failed on its own:
// the call is found by name among the calls the operation makes, then failed
// in a fresh directory. What the operation reports, and what it leaves, is
// what the storage promises.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FaultSweepSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingFileFaults.h"
#include "ZEPTestingTemporaryDirectory.h"

using namespace faultsweep;
using zeptesting::FileFaultPlan;
using zeptesting::FileFaultScope;
using zeptesting::TemporaryDirectory;

namespace {

enum class Operation { Write, Publish, Read };

struct FaultCase {
  const char* name;
  Operation operation;
  bool existing;    // the file exists before
  bool hotJournal;  // and a save that could not remove its journal left one
  unsigned kinds;   // the kinds of call counted
  const char* function;
  const char* endsWith;  // the end of the call's detail
  int occurrence;        // which of the matching calls fails
  HRESULT expected;
  const char* leaves;  // what the directory holds afterwards, names joined by ' '
};

const FaultCase kCases[] = {
    {"the lock is given back when its removal fails once", Operation::Publish, true, false,
     zeptesting::kFileUnlink, "unlink", ".zepsettings.lock", 1, S_OK,
     "Printers.zepsettings Printers.zepsettings.published Printers.zepsettings.version-mark"},
    {"the lock's temporary name is removed when its removal fails once", Operation::Publish, true,
     false, zeptesting::kFileUnlink, "unlink", ".tmp", 2, S_OK,
     "Printers.zepsettings Printers.zepsettings.published Printers.zepsettings.version-mark"},
    {"a new level directory that cannot be given its mode is not kept", Operation::Publish, false,
     false, zeptesting::kFileMode, "chmod", "/site/level", 1, ZEP_E_REPOSITORY_WRITE, "-"},
    {"a page that cannot be read is a read failure, not a damaged file", Operation::Read, true,
     false, zeptesting::kFileRead, "pread64", ".zepsettings, 4096 bytes at 4096", 1,
     ZEP_E_REPOSITORY_READ, "Printers.zepsettings"},
    {"a page that cannot be read in a save is a read failure, not a damaged file", Operation::Write,
     true, false, zeptesting::kFileRead, "pread64", ".zepsettings, 4096 bytes at 4096", 1,
     ZEP_E_REPOSITORY_READ, "Printers.zepsettings"},
    {"a journal that cannot be read is a read failure, not a damaged file", Operation::Read, true,
     true, zeptesting::kFileRead, "pread64", ".zepsettings-journal, 1 bytes at 0", 1,
     ZEP_E_REPOSITORY_READ, "Printers.zepsettings Printers.zepsettings-journal"},
    {"a directory whose path cannot be resolved is a write failure, not a link", Operation::Write,
     true, false, zeptesting::kFilePath, "realpath", "/home/settings", 1, ZEP_E_REPOSITORY_WRITE,
     "Printers.zepsettings"},
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Joined(const std::vector<std::string>& names) {
  if (names.empty()) return "-";
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

class FaultCases : public ::testing::Test {
 protected:
  void SetUp() override { _umask = umask(077); }
  void TearDown() override { umask(_umask); }

  static std::string DirectoryOf(const FaultCase& c, const std::string& root) {
    return root + (c.operation == Operation::Publish ? "/site/level" : "/home/settings");
  }

  // The old file and, when the case asks, the journal of a save that could
  // not remove it.
  static void Prepare(const FaultCase& c, const std::string& directory) {
    auto storage = ZEPMakeSettingStorage();
    if (!c.existing) return;
    const std::vector<ZEPSettingChange> old = ChangesBetween({}, OldContent());
    ASSERT_EQ(S_OK, c.operation == Operation::Publish
                        ? storage->Publish(directory, kName, old, false, nullptr, nullptr, nullptr)
                        : storage->Write(directory, kName, old, false, nullptr));
    if (!c.hotJournal) return;
    FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kFileUnlink});
    EXPECT_NE(S_OK, storage->Write(directory, kName, ChangesBetween(OldContent(), NewContent()),
                                   false, nullptr));
    ASSERT_TRUE(fault.Injected());
    ASSERT_TRUE(Exists(ZEPSQLiteSettingFilePath(directory, kName) + "-journal"));
  }

  static HRESULT Run(const FaultCase& c, const std::string& directory, FileState* read) {
    auto storage = ZEPMakeSettingStorage();
    const std::vector<ZEPSettingChange> changes =
        ChangesBetween(c.existing ? OldContent() : ZEPSettingLayerContent(), NewContent());
    switch (c.operation) {
      case Operation::Write:
        return storage->Write(directory, kName, changes, false, nullptr);
      case Operation::Publish:
        return storage->Publish(directory, kName, changes, false, nullptr, nullptr, nullptr);
      case Operation::Read:
        *read = ReadUserFile(directory);
        return read->read;
    }
    return E_FAIL;
  }

  // Which counted call of the operation is the case's.
  static std::size_t PointOf(const FaultCase& c) {
    TemporaryDirectory root("zep-case");
    const std::string directory = DirectoryOf(c, root.Path());
    Prepare(c, directory);
    FileState read;
    FileFaultScope fault(FileFaultPlan{0, 0, c.kinds}, true);
    Run(c, directory, &read);
    const std::vector<zeptesting::FileCallRecord> calls = fault.RecordedCalls();
    int seen = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].function == c.function && EndsWith(calls[i].detail, c.endsWith) &&
          ++seen == c.occurrence) {
        return i + 1;
      }
    }
    return 0;
  }

 private:
  mode_t _umask = 022;
};

TEST_F(FaultCases, EachFailedCallIsReportedTrulyAndLeavesNothingInTheWay) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::size_t point = PointOf(c);
    ASSERT_NE(0u, point) << "the operation makes no such call";
    TemporaryDirectory root("zep-case");
    const std::string directory = DirectoryOf(c, root.Path());
    Prepare(c, directory);
    FileState read;
    HRESULT hr;
    {
      FileFaultScope fault(FileFaultPlan{point, EIO, c.kinds});
      hr = Run(c, directory, &read);
      fault.Disarm();
      ASSERT_TRUE(fault.Injected());
      EXPECT_NE(std::string::npos, fault.InjectedCall().find(c.endsWith)) << fault.InjectedCall();
    }
    EXPECT_EQ(CodeText(c.expected), CodeText(hr));
    EXPECT_EQ(c.leaves, Joined(Entries(directory)));
    if (c.operation == Operation::Read && ZEP_FAILED(hr)) {
      EXPECT_TRUE(read.content.empty());
    }

    // The same again, with no fault: the new content (the old one for a
    // read, a journal rolled back), and the file alone in its directory.
    hr = Run(c, directory, &read);
    EXPECT_EQ(S_OK, hr);
    const FileState state =
        c.operation == Operation::Publish ? ReadLevelFile(directory) : ReadUserFile(directory);
    EXPECT_EQ(c.operation == Operation::Read ? OldContent() : NewContent(), state.content)
        << ContentText(state.content);
    EXPECT_EQ(c.operation == Operation::Publish
                  ? "Printers.zepsettings Printers.zepsettings.published "
                    "Printers.zepsettings.version-mark"
                  : "Printers.zepsettings",
              Joined(Entries(directory)));
    EXPECT_EQ(c.operation == Operation::Publish ? 0755u : 0700u, Mode(directory));
  }
}

// A level with a journal beside it is changed in place and may be half
// written: it is never served, also when looking for the journal fails.
TEST_F(FaultCases, ALevelWhoseJournalCannotBeLookedForIsNotServed) {
  TemporaryDirectory root("zep-case");
  const std::string level = root.Sub("site/level");
  auto storage = ZEPMakeSettingStorage();
  ASSERT_EQ(S_OK, storage->Publish(level, kName, ChangesBetween({}, OldContent()), false, nullptr,
                                   nullptr, nullptr));
  const std::string journal = ZEPSQLiteSettingFilePath(level, kName) + "-journal";
  {
    FILE* file = std::fopen(journal.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs(std::string(512, 'j').c_str(), file);
    std::fclose(file);
  }
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  EXPECT_EQ(ZEP_E_LEVEL_CHANGED_IN_PLACE, storage->ReadLevel(level, kName, "", &content, &read));

  // The journal's lstat, among the status calls of the read.
  std::size_t point = 0;
  {
    FileFaultScope fault(FileFaultPlan{0, 0, zeptesting::kFileStatus}, true);
    storage->ReadLevel(level, kName, "", &content, &read);
    const auto calls = fault.RecordedCalls();
    for (std::size_t i = 0; i < calls.size() && point == 0; ++i) {
      if (calls[i].function == "lstat" && EndsWith(calls[i].detail, "-journal")) point = i + 1;
    }
  }
  ASSERT_NE(0u, point);
  HRESULT hr;
  {
    FileFaultScope fault(FileFaultPlan{point, EIO, zeptesting::kFileStatus});
    hr = storage->ReadLevel(level, kName, "", &content, &read);
    EXPECT_TRUE(fault.Injected());
  }
  // The read that could not look is not trusted: the level is read again,
  // and the journal found.
  EXPECT_EQ(CodeText(ZEP_E_LEVEL_CHANGED_IN_PLACE), CodeText(hr));
  EXPECT_EQ(ZEPSettingLevelSource::Unavailable, read.source);
  EXPECT_EQ(journal, read.problemFile);
  EXPECT_TRUE(content.empty());
}

// A reader whose copy was taken from the level as it stands asks the
// level's directory four things: it opens the publish record, reads it (one
// page at most) and closes it again, and looks at the level's file. Nothing
// of the file is read, it is not opened, nothing is looked for beside it.
TEST_F(FaultCases, AnUnchangedLevelIsLookedAtNotRead) {
  TemporaryDirectory root("zep-case");
  const std::string level = root.Sub("site/level");
  const std::string copies = root.Path() + "/cache/zep/levels";
  auto storage = ZEPMakeSettingStorage();
  ASSERT_EQ(S_OK, storage->Publish(level, kName, ChangesBetween({}, OldContent()), false, nullptr,
                                   nullptr, nullptr));
  ZEPSettingLayerContent content;
  ZEPSettingLevelRead read;
  ASSERT_EQ(S_OK, storage->ReadLevel(level, kName, copies, &content, &read));
  ASSERT_FALSE(read.lookedAtOnly);
  std::vector<std::string> asked;
  {
    FileFaultScope fault(FileFaultPlan{}, true);
    EXPECT_EQ(S_OK, storage->ReadLevel(level, kName, copies, &content, &read));
    for (const auto& call : fault.RecordedCalls()) {
      if (call.detail.find(level) == std::string::npos) continue;
      std::string detail = call.detail;
      if (detail.compare(0, 3, "fd ") == 0) detail.erase(0, detail.find(' ', 3) + 1);
      asked.push_back(call.function + "(" + detail + ")");
    }
  }
  EXPECT_TRUE(read.lookedAtOnly);
  EXPECT_EQ(OldContent(), content);
  const std::string file = ZEPSQLiteSettingFilePath(level, kName);
  const std::string record = ZEPSettingStorage().PublishRecordPath(level, kName);
  const std::vector<std::string> expected = {
      "open(" + record + ", read)",
      "read(" + record + ", 4097 bytes)",  // a record's most, one page, and a byte
      "close(" + record + ")", "lstat(" + file + ")"};
  EXPECT_EQ(expected, asked);
}

// A publisher whose share stops answering while it renames its file cannot
// remove its lock either: the publish fails, and says what its lock file
// says of it, which stays in place to refuse every publish until removed.
TEST_F(FaultCases, APublishWhoseShareStopsAnsweringSaysItLeftItsLock) {
  TemporaryDirectory root("zep-case");
  const std::string level = root.Sub("site/level");
  auto storage = ZEPMakeSettingStorage();
  ASSERT_EQ(S_OK, storage->Publish(level, kName, ChangesBetween({}, OldContent()), false, nullptr,
                                   nullptr, nullptr));
  const std::vector<ZEPSettingChange> changes = ChangesBetween(OldContent(), NewContent());
  std::size_t point = 0;
  {
    TemporaryDirectory probe("zep-case");
    const std::string probed = probe.Sub("site/level");
    ASSERT_EQ(S_OK, storage->Publish(probed, kName, ChangesBetween({}, OldContent()), false,
                                     nullptr, nullptr, nullptr));
    FileFaultScope fault(FileFaultPlan{0, 0, zeptesting::kEveryFileCall}, true);
    ASSERT_EQ(S_OK, storage->Publish(probed, kName, changes, false, nullptr, nullptr, nullptr));
    const auto calls = fault.RecordedCalls();
    for (std::size_t i = 0; i < calls.size() && point == 0; ++i) {
      if (calls[i].function == "rename" &&
          calls[i].detail.find(".zepsettings.new") != std::string::npos &&
          calls[i].detail.find(".published") == std::string::npos) {
        point = i + 1;
      }
    }
  }
  ASSERT_NE(0u, point);
  std::string detail;
  HRESULT hr;
  {
    FileFaultScope fault(FileFaultPlan{point, EIO, zeptesting::kEveryFileCall,
                                       zeptesting::FileFaultAction::FailOnward});
    hr = storage->Publish(level, kName, changes, false, nullptr, nullptr, &detail);
    EXPECT_TRUE(fault.Injected());
  }
  EXPECT_EQ(CodeText(ZEP_E_REPOSITORY_WRITE), CodeText(hr));
  EXPECT_EQ(0u, detail.find("process ")) << detail;
  const std::string lock = ZEPSettingStorage().LockFilePath(level, kName);
  EXPECT_TRUE(Exists(lock));
  EXPECT_EQ(OldContent(), ReadLevelFile(level).content);
  // Once it is removed, the next publish lands.
  std::remove(lock.c_str());
  EXPECT_EQ(S_OK, storage->Publish(level, kName, changes, false, nullptr, nullptr, &detail));
  EXPECT_EQ(NewContent(), ReadLevelFile(level).content);
}

// A full disk is said as such, for a save and for a publish alike.
TEST_F(FaultCases, AFullDiskIsSaidAsSuch) {
  for (const Operation operation : {Operation::Write, Operation::Publish}) {
    const FaultCase c{"", operation, true, false, zeptesting::kFileWrite, "", "", 1, S_OK, ""};
    SCOPED_TRACE(operation == Operation::Write ? "save" : "publish");
    TemporaryDirectory root("zep-case");
    const std::string directory = DirectoryOf(c, root.Path());
    Prepare(c, directory);
    FileState read;
    HRESULT hr;
    {
      FileFaultScope fault(FileFaultPlan{1, ENOSPC, zeptesting::kFileWrite});
      hr = Run(c, directory, &read);
      EXPECT_TRUE(fault.Injected());
    }
    EXPECT_EQ(CodeText(ZEP_E_DISK_FULL), CodeText(hr));
    const FileState state =
        operation == Operation::Publish ? ReadLevelFile(directory) : ReadUserFile(directory);
    EXPECT_EQ(OldContent(), state.content);
  }
}

// A file server that refuses a rename over a file a reader holds open (an
// SMB share through smbnetfs answers EEXIST then, others EACCES or EBUSY)
// is asked again: the publish lands.
TEST_F(FaultCases, ARenameRefusedWhileAReaderHoldsTheLevelIsAskedAgain) {
  const FaultCase c{"", Operation::Publish, true, false, zeptesting::kFileRename, "", "", 1, S_OK,
                    ""};
  for (const int refusal : {EEXIST, EACCES, EBUSY}) {
    SCOPED_TRACE(refusal);
    TemporaryDirectory root("zep-case");
    const std::string directory = DirectoryOf(c, root.Path());
    Prepare(c, directory);
    FileState read;
    HRESULT hr;
    {
      // The third rename: after the version mark's and the publish record's.
      FileFaultScope fault(FileFaultPlan{3, refusal, zeptesting::kFileRename});
      hr = Run(c, directory, &read);
      EXPECT_TRUE(fault.Injected());
      EXPECT_NE(std::string::npos, fault.InjectedCall().find(".zepsettings.new"))
          << fault.InjectedCall();
    }
    EXPECT_EQ(CodeText(S_OK), CodeText(hr));
    EXPECT_EQ(NewContent(), ReadLevelFile(directory).content);
    EXPECT_EQ(
        "Printers.zepsettings Printers.zepsettings.published Printers.zepsettings.version-mark",
        Joined(Entries(directory)));
  }
}

}  // namespace

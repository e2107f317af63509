// The file-fault seam itself: which call fails, how, what is counted, and
// that it stands in for the C library in libVN4CORE and libsqlite3 (also in
// the sanitizer build, whose runtime intercepts the same functions).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "ZEPSettingStorage.h"
#include "ZEPTestingFileFaults.h"
#include "ZEPTestingTemporaryDirectory.h"

using zeptesting::FileFaultPlan;
using zeptesting::FileFaultScope;
using zeptesting::TemporaryDirectory;

namespace {

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

int Create(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

TEST(FileFaults, TheNthCountedCallFailsWithTheErrorAndDoesNothing) {
  TemporaryDirectory directory;
  int first = -1;
  int second = -1;
  int third = -1;
  int error = 0;
  {
    FileFaultScope fault(FileFaultPlan{2, ENOSPC, zeptesting::kFileOpen});
    first = Create(directory.Sub("a"));
    second = Create(directory.Sub("b"));
    error = errno;
    third = Create(directory.Sub("c"));
    EXPECT_EQ(3u, fault.Calls());
    EXPECT_TRUE(fault.Injected());
    EXPECT_EQ("open(" + directory.Sub("b") + ", write, create new)", fault.InjectedCall());
  }
  EXPECT_GE(first, 0);
  EXPECT_EQ(-1, second);
  EXPECT_EQ(ENOSPC, error);
  EXPECT_GE(third, 0);
  EXPECT_FALSE(Exists(directory.Sub("b")));
  close(first);
  close(third);
}

TEST(FileFaults, OnlyTheChosenKindsAreCountedAndNothingOutsideAScope) {
  TemporaryDirectory directory;
  const int descriptor = Create(directory.Sub("file"));
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(0, link(directory.Sub("file").c_str(), directory.Sub("other").c_str()));
  {
    FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kFileUnlink});
    EXPECT_EQ(3, write(descriptor, "abc", 3));
    EXPECT_EQ(0, fsync(descriptor));
    EXPECT_EQ(0u, fault.Calls());
    EXPECT_EQ(-1, unlink(directory.Sub("other").c_str()));
    EXPECT_EQ(EIO, errno);
    EXPECT_EQ(1u, fault.Calls());
  }
  EXPECT_TRUE(Exists(directory.Sub("other")));
  // Disarmed: everything goes through, nothing fails.
  {
    FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kFileUnlink});
    fault.Disarm();
    EXPECT_EQ(0, unlink(directory.Sub("other").c_str()));
    EXPECT_FALSE(fault.Injected());
  }
  EXPECT_EQ(0, close(descriptor));
}

// Linux closes a descriptor whatever close answers: so does the seam.
TEST(FileFaults, AFailedCloseClosesTheDescriptor) {
  TemporaryDirectory directory;
  const int descriptor = Create(directory.Sub("file"));
  ASSERT_GE(descriptor, 0);
  {
    FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kFileClose});
    EXPECT_EQ(-1, close(descriptor));
    EXPECT_EQ(EIO, errno);
  }
  EXPECT_EQ(-1, fcntl(descriptor, F_GETFD));
  EXPECT_EQ(EBADF, errno);
}

// fcntl counts as a call only when it locks, unlocks or tests a lock.
TEST(FileFaults, FileLocksFailButDescriptorFlagsAreNoFaultPoint) {
  TemporaryDirectory directory;
  const int descriptor = Create(directory.Sub("file"));
  ASSERT_GE(descriptor, 0);
  {
    FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kFileLock});
    EXPECT_NE(-1, fcntl(descriptor, F_GETFD));
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(-1, fcntl(descriptor, F_SETLK, &lock));
    EXPECT_EQ(EIO, errno);
    EXPECT_EQ(1u, fault.Calls());
    EXPECT_NE(std::string::npos, fault.InjectedCall().find("set write lock"));
  }
  close(descriptor);
}

// A process ended at a call has made the calls before it and not that one.
TEST(FileFaults, AnEndedProcessStopsBeforeThePlannedCall) {
  TemporaryDirectory directory;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileFaultScope fault(
        FileFaultPlan{2, 0, zeptesting::kFileOpen, zeptesting::FileFaultAction::EndProcess});
    close(Create(directory.Sub("a")));
    close(Create(directory.Sub("b")));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(zeptesting::kFileFaultEndStatus, WEXITSTATUS(status));
  EXPECT_TRUE(Exists(directory.Sub("a")));
  EXPECT_FALSE(Exists(directory.Sub("b")));
}

TEST(FileFaults, OtherThreadsAreNeverCountedNorFailed) {
  TemporaryDirectory directory;
  FileFaultScope fault(FileFaultPlan{1, EIO, zeptesting::kEveryFileCall});
  int descriptor = -1;
  std::thread other([&] { descriptor = Create(directory.Sub("file")); });
  other.join();
  EXPECT_GE(descriptor, 0);
  EXPECT_EQ(0u, fault.Calls());
  fault.Disarm();
  close(descriptor);
}

// The calls of libVN4CORE (open, mkdir, rename...) and of libsqlite3 (open64,
// pwrite64, fdatasync, fcntl64...) reach the seam: the program's definitions
// win over the C library's and the sanitizer runtime's.
TEST(FileFaults, TheStorageAndSQLiteCallsReachTheSeam) {
  TemporaryDirectory directory;
  std::set<std::string> called;
  {
    FileFaultScope fault(FileFaultPlan{}, true);
    auto storage = ZEPMakeSettingStorage();
    ASSERT_EQ(S_OK, storage->Write(directory.Sub("user"), "Printers", {}, false, nullptr));
    ZEPSettingChange change;
    change.key = "K";
    change.setsLock = true;
    change.locked = true;
    ASSERT_EQ(S_OK, storage->Publish(directory.Sub("level"), "Printers", {change}, false, nullptr,
                                     nullptr, nullptr));
    for (const auto& call : fault.RecordedCalls()) called.insert(call.function);
    EXPECT_FALSE(fault.Injected());
  }
  for (const char* function :
       {"mkdir", "open", "write", "fsync", "rename", "link", "unlink", "lstat", "open64",
        "pwrite64", "pread64", "fdatasync", "fcntl64", "close"}) {
    EXPECT_EQ(1u, called.count(function)) << function;
  }
}

}  // namespace

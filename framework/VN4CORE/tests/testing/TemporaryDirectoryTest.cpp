// A fresh directory per test, gone with everything in it at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

// lstat does not follow a link, so a dangling link still counts as existing. Any failure of the
// call reads as absent.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

TEST(TemporaryDirectory, IsFreshOwnerOnlyAndUnderTheTemporaryDirectory) {
  zeptesting::TemporaryDirectory base("zep-base");
  // Declared after base and before the two probes: destruction runs in reverse, so the probes go
  // first, then TMPDIR is given back, and base is removed last.
  zeptesting::ScopedEnvironment tmp("TMPDIR", base.Path());
  zeptesting::TemporaryDirectory first("zep-probe");
  zeptesting::TemporaryDirectory second("zep-probe");
  EXPECT_NE(first.Path(), second.Path());
  // With position 0, rfind can match only at the start, which makes this a prefix test.
  EXPECT_EQ(0u, first.Path().rfind(base.Path() + "/zep-probe-", 0)) << first.Path();
  struct stat status;
  ASSERT_EQ(0, stat(first.Path().c_str(), &status));
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The mask 07777 takes in the set-user, set-group and sticky bits too, so those must be clear as
  // well.
  EXPECT_EQ(0700u, status.st_mode & 07777);
  EXPECT_TRUE(std::filesystem::is_empty(first.Path()));
  EXPECT_EQ(first.Path() + "/name", first.Sub("name"));
  EXPECT_FALSE(Exists(first.Sub("name")));
}

TEST(TemporaryDirectory, GoesWithEverythingInItButNothingALinkPointsTo) {
  zeptesting::TemporaryDirectory outside("zep-outside");
  // The unnamed stream closes at the end of the statement, so the file is complete before the next
  // step.
  std::ofstream(outside.Sub("kept")) << "kept";
  std::string path;
  {
    zeptesting::TemporaryDirectory directory;
    path = directory.Path();
    ASSERT_EQ(0, mkdir(directory.Sub("sub").c_str(), 0700));
    std::ofstream(directory.Sub("sub/file")) << "x";
    ASSERT_EQ(0, mkdir(directory.Sub("sub/closed").c_str(), 0700));
    std::ofstream(directory.Sub("sub/closed/file")) << "y";
    // Closed only after its file is written. Without root rights, a directory of mode 0 can be
    // neither listed nor entered, so the removal has to open it up first.
    ASSERT_EQ(0, chmod(directory.Sub("sub/closed").c_str(), 0));
    // A removal that followed this link would delete "kept" in the other directory; only the link
    // itself may go.
    ASSERT_EQ(0, symlink(outside.Path().c_str(), directory.Sub("link").c_str()));
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(outside.Sub("kept")));
}

TEST(TemporaryDirectory, ThatCannotBeMadeThrows) {
  zeptesting::TemporaryDirectory base;
  // "missing" is never made, so the new directory has no parent to be created in.
  zeptesting::ScopedEnvironment tmp("TMPDIR", base.Sub("missing/below"));
  EXPECT_THROW(zeptesting::TemporaryDirectory(), std::system_error);
}

}  // namespace

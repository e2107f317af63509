// What the tool says when the repository's file cannot be used, run as a
// separate process: a link refused by design, a damaged file, a file that
// cannot be read and a path too long for the storage are told apart, each
// naming the file and what to do, with no generic failure line beside.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

class Messages : public zepprtadmin::testing::ToolTest {
 protected:
  std::string File() const { return (settingsDirectory / "Printers.zepsettings").string(); }

  void ExpectMessage(const ToolRun& run, int status, const std::string& second) {
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string first =
        "zepprtadmin: cannot read the settings repository \"Printers\" at " + File() + ": ";
    EXPECT_EQ(run.err.rfind(first, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nzepprtadmin: " + second + "; nothing was read or changed\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("E_FAIL"), std::string::npos) << run.err;
  }
};

TEST_F(Messages, ALinkADamagedFileAndAnUnreadableFileAreToldApart) {
  std::filesystem::create_directories(settingsDirectory);
  const auto elsewhere = root / "elsewhere.zepsettings";
  std::ofstream(elsewhere) << "";
  std::filesystem::create_symlink(elsewhere, File());
  ExpectMessage(Run({"show"}), 5,
                File() +
                    " is a symbolic link or a special file (a directory, a pipe, a device), which "
                    "the settings storage refuses by design and never follows or opens: move it "
                    "away or remove it, and keep the regular file in its place");

  std::filesystem::remove(File());
  std::ofstream(File(), std::ios::binary) << "SQLite format 3 but not really a database at all";
  ExpectMessage(Run({"set-new-directory", "/n"}), 5,
                File() +
                    " is damaged, or is not a settings repository: restore it from a backup, or "
                    "move it away to start with no settings");

  // A file the user may not read: as another user when the test runs as
  // root (root reads everything), else through its mode.
  std::filesystem::remove(File());
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    std::string whyNot;
    prefix = AsUnprivilegedUser(whyNot);
    if (prefix.empty()) GTEST_SKIP() << whyNot;
    std::filesystem::permissions(settingsDirectory, std::filesystem::perms(0755));
  }
  Succeed({"set-new-directory", "/n"});
  ASSERT_EQ(0, ::chmod(File().c_str(), 0));
  const ToolRun unreadable = Run({"show"}, "", prefix);
  ExpectMessage(unreadable, 5,
                File() +
                    " cannot be opened or read (Permission denied): check the permissions of the "
                    "file and of its directories");
}

TEST_F(Messages, APathTooLongForTheStorageIsSaidSo) {
  // Each name well below NAME_MAX, the whole above what the storage opens.
  std::filesystem::path directory = root;
  while (directory.string().size() < 600) directory /= std::string(100, 'd');
  environment["ZEPUserSettingPath"] = directory.string();
  const ToolRun run = Run({"set-new-directory", "/n"});
  EXPECT_EQ(run.status, 1);
  const std::string file = (directory / "Printers.zepsettings").string();
  EXPECT_EQ(run.err, "zepprtadmin: cannot save the printer settings to " + file + ": the path of " +
                         file +
                         " is too long for the settings storage: its journal's path would be " +
                         std::to_string(file.size() + 8) +
                         " bytes, and the storage opens paths of at most 512 bytes\n"
                         "zepprtadmin: use a shorter settings directory (--settings-dir, "
                         "ZEPUserSettingPath); nothing was saved\n");
}

TEST_F(Messages, AnUnwritableSettingsDirectoryIsNamed) {
  // Root writes every directory: as root the tool runs as another user.
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    std::string whyNot;
    prefix = AsUnprivilegedUser(whyNot);
    if (prefix.empty()) GTEST_SKIP() << whyNot;
  }
  std::filesystem::create_directories(root / "locked");
  std::filesystem::permissions(root / "locked", std::filesystem::perms(0555));
  environment["ZEPUserSettingPath"] = (root / "locked" / "settings").string();
  const ToolRun run = Run({"set-new-directory", "/n"}, "", prefix);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("or its directory cannot be written"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("E_FAIL"), std::string::npos) << run.err;
  std::filesystem::permissions(root / "locked", std::filesystem::perms(0755));
}

}  // namespace

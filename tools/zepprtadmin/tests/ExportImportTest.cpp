// Export and import run as a separate process: what is exported (the own
// values, or every value in effect), empty values, dry runs, the bounds of
// what is read, and what export does to what stands at its path.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolProcess.h"
#include "ZEPSettingLimits.h"

namespace {

using zepprtadmin::testing::ReadFile;
using zepprtadmin::testing::ToolRun;

class ExportImport : public zepprtadmin::testing::ToolTest {
 protected:
  // An administrator's level with a value (not locked) and a lock.
  void PublishLevel() {
    level = root / "site";
    environment["ZEPReferenceSettingPath"] = level.string();
    environment["ZEPSettingAdministrationMode"] = "1";
    Succeed({"set-new-directory", "/srv/site-new"});
    Succeed({"set-driver-config", "/srv/site.cfg"});
    Succeed({"lock", "driver-config"});
    environment["ZEPSettingAdministrationMode"] = "";
  }

  std::filesystem::path level;
};

TEST_F(ExportImport, ExportWritesTheOwnValuesAndEffectiveWritesEveryValueInEffect) {
  PublishLevel();
  Succeed({"set-groups", "mine=lp1"});
  EXPECT_EQ(Succeed({"export"}),
            "zepprtadmin-settings 1\n"
            "PrinterGroups\n"
            "group \"mine\" \"lp1\"\n");
  const std::string effective = Succeed({"export", "--effective"});
  EXPECT_EQ(effective,
            "zepprtadmin-settings 1\n"
            "NewPrinterDirectory \"/srv/site-new\"\n"
            "DriverConfigurationPath \"/srv/site.cfg\"\n"
            "PrinterGroups\n"
            "group \"mine\" \"lp1\"\n");

  // The own export, imported on another machine, leaves the administrator's
  // values to that machine's levels.
  const std::string own = Succeed({"export"});
  environment["ZEPUserSettingPath"] = (root / "elsewhere").string();
  environment["ZEPReferenceSettingPath"] = "";
  Succeed({"import", "-"}, own);
  EXPECT_EQ(Run({"get", "new-directory"}).status, 3);
  EXPECT_EQ(Succeed({"get", "groups"}), "mine\tlp1\n");

  // In administration mode the own values are the level's.
  environment["ZEPUserSettingPath"] = settingsDirectory.string();
  environment["ZEPReferenceSettingPath"] = level.string();
  environment["ZEPSettingAdministrationMode"] = "1";
  // ... and so are its locks.
  EXPECT_EQ(Succeed({"export"}),
            "zepprtadmin-settings 3\n"
            "NewPrinterDirectory \"/srv/site-new\"\n"
            "DriverConfigurationPath \"/srv/site.cfg\"\n"
            "lock DriverConfigurationPath\n");
}

TEST_F(ExportImport, EmptyValuesAreExportedEmptyNotAsTheirDefaults) {
  Succeed({"set-directories", "--none"});
  Succeed({"set-new-directory", ""});
  Succeed({"set-groups", "--none"});
  const std::string text = Succeed({"export"});
  EXPECT_EQ(text,
            "zepprtadmin-settings 1\n"
            "PrinterDirectories\n"
            "NewPrinterDirectory \"\"\n"
            "PrinterGroups\n");
  // Another machine, other variables: the empty list stays empty there.
  environment["ZEPUserSettingPath"] = (root / "elsewhere").string();
  environment["ZEPPrintersPath"] = "/opt/printers";
  Succeed({"import", "-"}, text);
  EXPECT_EQ(Succeed({"export"}), text);
  EXPECT_EQ(Succeed({"show", "directories", "new-directory"}),
            "PrinterDirectories: empty, read as the default entries\n"
            "  \"${ZEPReferenceSettingPath}\" Free\n"
            "  \"${ZEPUserSettingPath}\" Free\n"
            "  \"${ZEPPrintersPath}\" Free\n"
            "NewPrinterDirectory: empty, read as the default (\"${ZEPUserSettingPath}\")\n");
}

// Show makes every invisible, bidirectional and control character visible,
// and the text format reads back every escape it writes.
TEST_F(ExportImport, InvisibleCharactersAreShownEscapedAndRoundTrip) {
  struct Case {
    const char* label;
    std::string text;
    const char* shown;
  } cases[] = {
      {"zero width space", "a\u200Bb", "\"a\\u{200B}b\""},
      {"right-to-left override", "\u202Etxt.exe", "\"\\u{202E}txt.exe\""},
      {"isolates", "\u2066x\u2069", "\"\\u{2066}x\\u{2069}\""},
      {"byte order mark", "\uFEFF/srv", "\"\\u{FEFF}/srv\""},
      {"soft hyphen", "pa\u00ADth", "\"pa\\u{AD}th\""},
      {"C1 control", "a\u0085b", "\"a\\u{85}b\""},
      {"tag", "x\U000E0041", "\"x\\u{E0041}\""},
      {"C0 control and DEL", "a\x01\x7F", "\"a\\x01\\x7F\""},
      {"visible text stays", "caf\u00E9 \u20AC", "\"caf\u00E9 \u20AC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    environment["ZEPUserSettingPath"] = settingsDirectory.string();
    Succeed({"set-new-directory", "--", c.text});
    EXPECT_EQ(Succeed({"show", "new-directory"}),
              std::string("NewPrinterDirectory: ") + c.shown + "\n");
    const std::string text = Succeed({"export"});
    environment["ZEPUserSettingPath"] = (root / "other").string();
    Succeed({"import", "-"}, text);
    EXPECT_EQ(Succeed({"get", "-z", "new-directory"}), c.text + std::string(1, '\0'));
  }
}

TEST_F(ExportImport, ADryRunSaysWhatWouldChangeAndChangesNothing) {
  PublishLevel();
  Succeed({"set-groups", "g=p"});
  Succeed({"set-new-directory", "/mine"});
  const std::string before = ReadFile(settingsDirectory / "Printers.zepsettings");
  const std::string input =
      "zepprtadmin-settings 1\n"
      "PrinterDirectories\n"
      "directory \"/d\" Free\n"
      "NewPrinterDirectory \"/mine\"\n"
      "PrinterGroups\n"
      "group \"g\" \"q\"\n";
  const ToolRun run = Run({"import", "--dry-run", "-"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "PrinterDirectories: not set -> [\"/d\" Free]\n"
            "NewPrinterDirectory: unchanged\n"
            "PrinterGroups: [\"g\" = \"p\"] -> [\"g\" = \"q\"]\n"
            "Nothing was saved: this was a dry run.\n");
  EXPECT_TRUE(ReadFile(settingsDirectory / "Printers.zepsettings") == before);

  // A lock that would refuse the import refuses the dry run the same way.
  const ToolRun locked =
      Run({"import", "-n", "-"}, "zepprtadmin-settings 1\nDriverConfigurationPath \"/x.cfg\"\n");
  EXPECT_EQ(locked.status, 4);
  EXPECT_EQ(locked.out,
            "DriverConfigurationPath: \"/srv/site.cfg\" -> \"/x.cfg\"\n"
            "Nothing was saved: this was a dry run.\n");
  EXPECT_NE(locked.err.find("DriverConfigurationPath is locked by administration level 0"),
            std::string::npos)
      << locked.err;
  EXPECT_TRUE(ReadFile(settingsDirectory / "Printers.zepsettings") == before);

  // A file that names no setting changes nothing, and says so too.
  const ToolRun empty = Run({"import", "--dry-run", "-"}, "zepprtadmin-settings 1\n");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.out, "Nothing was saved: this was a dry run.\n");
}

// What a file may hold is bounded, and reading it takes one line at a time:
// an endless file is refused, not read until memory runs out.
TEST_F(ExportImport, ImportRefusesWhatIsOverItsBoundsNamingTheLine) {
  const std::string header = "zepprtadmin-settings 1\n";
  const auto bigValue = root / "big-value.txt";
  {
    std::ofstream out(bigValue, std::ios::binary);
    out << header << "NewPrinterDirectory \""
        << std::string(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'a') << "\"\n";
  }
  const auto manyEntries = root / "many-entries.txt";
  {
    std::ofstream out(manyEntries, std::ios::binary);
    out << header << "PrinterGroups\n";
    for (long i = 0; i <= ZEPSettingMaxValuesPerKey; ++i) out << "group \"\" \"\"\n";
  }
  const auto bigFile = root / "big-file.txt";
  {
    std::ofstream out(bigFile, std::ios::binary);
    out << header;
    const std::string comment = "#" + std::string((1 << 20) - 2, 'c') + "\n";
    for (int i = 0; i < 257; ++i) out << comment;
  }
  struct Case {
    const char* label;
    std::string file;
    std::string error;
  } cases[] = {
      {"value", bigValue.string(),
       bigValue.string() + ":2: a text of 16777217 bytes, more than a value holds (16777216 "
                           "bytes, ZEPSettingMaxValueBytes)\n"},
      {"entries", manyEntries.string(),
       manyEntries.string() + ":1048579: PrinterGroups has more than 1048576 entries, more "
                              "than a key holds (ZEPSettingMaxValuesPerKey)\n"},
      {"file", bigFile.string(),
       bigFile.string() +
           ":258: the file goes on past 268435456 bytes, the largest file read; the rest was "
           "not read\n"},
      {"endless line", "/dev/zero",
       "/dev/zero:1: a line longer than 134218752 bytes, the longest line read\n"
       "/dev/zero:1: the file goes on past 268435456 bytes, the largest file read; the rest was "
       "not read\n"
       "/dev/zero:1: no format header (\"zepprtadmin-settings 1\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = Run({"import", c.file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error + "zepprtadmin: nothing was imported\n");
  }
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory));
}

struct stat StatusOf(const std::filesystem::path& path, bool follow = true) {
  struct stat status {};
  EXPECT_EQ(0, follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) << path;
  return status;
}

TEST_F(ExportImport, ExportWritesIntoWhatStandsAtThePath) {
  Succeed({"set-new-directory", "/n"});
  const std::string text = Succeed({"export"});

  // A regular file is replaced whole and keeps its mode.
  const auto file = root / "private.txt";
  std::ofstream(file) << "old, longer content than the export will have, surely\n";
  ASSERT_EQ(0, ::chmod(file.c_str(), 0600));
  Succeed({"export", file.string()});
  EXPECT_EQ(ReadFile(file), text);
  EXPECT_EQ(StatusOf(file).st_mode & 07777, 0600u);

  // A link: its target is written, the link stays a link; a link naming
  // nothing makes its target.
  const auto target = root / "target.txt";
  std::ofstream(target) << "old";
  ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
  const auto link = root / "link.txt";
  std::filesystem::create_symlink(target, link);
  Succeed({"export", link.string()});
  EXPECT_TRUE(S_ISLNK(StatusOf(link, false).st_mode));
  EXPECT_EQ(ReadFile(target), text);
  EXPECT_EQ(StatusOf(target).st_mode & 07777, 0640u);
  const auto dangling = root / "dangling.txt";
  std::filesystem::create_symlink("made-by-export.txt", dangling);
  Succeed({"export", dangling.string()});
  EXPECT_TRUE(S_ISLNK(StatusOf(dangling, false).st_mode));
  EXPECT_EQ(ReadFile(root / "made-by-export.txt"), text);

  // A pipe is written into, with a reader at the other end.
  const auto fifo = root / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  std::string read;
  std::thread reader([&] { read = ReadFile(fifo); });
  Succeed({"export", fifo.string()});
  reader.join();
  EXPECT_EQ(read, text);
  EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));

  // Nothing is left beside what was written.
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    EXPECT_EQ(entry.path().filename().string().find(".txt."), std::string::npos) << entry.path();
  }
}

// A device node stays the node it was (one made in the test's directory,
// never the system's own).
TEST_F(ExportImport, ExportIntoADeviceLeavesTheDevice) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const auto null = root / "null";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  const struct stat before = StatusOf(null);
  Succeed({"export", null.string()});
  const struct stat after = StatusOf(null);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_rdev, after.st_rdev);
}

// In a sticky directory every user may write (/tmp), another user's link is
// not followed, as the kernel's protected_symlinks does: it would let them
// choose what root's export writes over, or makes. A block device is never
// written into.
TEST_F(ExportImport, ExportRefusesOtherUsersLinksInStickyDirectoriesAndBlockDevices) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link and a device";
  const auto shared = root / "shared";
  std::filesystem::create_directory(shared);
  std::filesystem::permissions(shared, std::filesystem::perms(01777));
  const auto secret = root / "secret";
  std::ofstream(secret) << "root's own\n";
  std::filesystem::permissions(secret, std::filesystem::perms(0600));
  const auto created = root / "created-by-the-link";
  const struct {
    const char* name;
    std::filesystem::path target;
  } cases[] = {{"a link to a file of root's", secret}, {"a link naming nothing", created}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto link = shared / "export.txt";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(c.target, link);
    ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
    const ToolRun run = Run({"export", link.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zepprtadmin: refusing to follow " + link.string() +
                           ", a link of user 65534 in a directory every user may write: it may "
                           "lead anywhere; export to a path of your own; nothing was exported\n");
    // The same link through a link of root's to the shared directory.
    const auto way = root / "way";
    std::filesystem::remove(way);
    std::filesystem::create_directory_symlink(shared, way);
    EXPECT_EQ(Run({"export", (way / "export.txt").string()}).status, 1);
  }
  EXPECT_EQ(ReadFile(secret), "root's own\n");
  EXPECT_FALSE(std::filesystem::exists(created));
  // Root's own link there, and the directory owner's, are followed.
  const auto own = shared / "own.txt";
  std::filesystem::create_symlink(root / "own-target", own);
  Succeed({"export", own.string()});
  EXPECT_EQ(ReadFile(root / "own-target"), "zepprtadmin-settings 1\n");

  // A block device (of a number no driver serves, so that nothing could
  // be written even were it opened).
  const auto block = root / "block";
  if (::mknod(block.c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  const ToolRun run = Run({"export", block.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zepprtadmin: refusing to write into " + block.string() +
                         ", a block device: it would write over the start of a disk; export to "
                         "a file; nothing was exported\n");
}

// /dev/stdout is written into as the open descriptor it is, by a user who
// cannot make files in /dev (run as nobody when the test runs as root).
TEST_F(ExportImport, ExportToDevStdoutWritesStandardOutput) {
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    std::string whyNot;
    prefix = AsUnprivilegedUser(whyNot);
    if (prefix.empty()) GTEST_SKIP() << whyNot;
    environment["ZEPUserSettingPath"] = (root / "nobody").string();
  }
  const struct stat before = StatusOf("/dev/stdout", false);
  const ToolRun run = Run({"export", "/dev/stdout"}, "", prefix);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "zepprtadmin-settings 1\n");
  const struct stat after = StatusOf("/dev/stdout", false);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mode, after.st_mode);
}

TEST_F(ExportImport, ExportFailuresNameTheFile) {
  const auto missing = root / "missing" / "out.txt";
  const ToolRun run = Run({"export", missing.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zepprtadmin: cannot create a temporary file beside " + missing.string() +
                         ": No such file or directory; nothing was exported\n");
  const ToolRun directory = Run({"export", root.string()});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "zepprtadmin: cannot write to " + root.string() +
                               ": Is a directory; nothing was exported\n");
}

}  // namespace

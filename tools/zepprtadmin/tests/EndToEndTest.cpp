// Runs the built zepprtadmin, which loads the real component, in a fresh
// settings directory per test, and checks its output, exit status and what it
// left in the repository.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ReadFile;
using zepprtadmin::testing::ToolRun;

// Tests chain several separate processes, so state passes from one command to the next only
// through the repository on disk and the environment map, and a change to that map affects every
// later run in the test. Succeed yields the output of a run that must work, while Run hands back
// status and both streams for runs that may fail. Texts are mostly compared whole, so the wording
// of the tool is part of what is fixed here. The order of commands matters: the version numbers
// expected from info count the saves made before it. The statuses told apart are 1 for general
// failures, 2 for usage, 4 for a lock and 5 for a repository that cannot be read.
class EndToEnd : public zepprtadmin::testing::ToolTest {};

// Only what the component hands out: no directories (an empty list stored
// would read as the default entries, which is said apart), the paths'
// defaults.
TEST_F(EndToEnd, AFreshRepositoryShowsNothingSetWithoutAWord) {
  EXPECT_EQ(Succeed({"show"}),
            "PrinterDirectories: not set (an empty list would read as the default entries)\n"
            "NewPrinterDirectory: not set (default \"${ZEPUserSettingPath}\")\n"
            "DriverConfigurationPath: not set (default \"${ZEPUserSettingPath}/Printers/"
            "Drivers.cfg\")\n"
            "PrinterGroups: not set\n");
  // Reading saves nothing.
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory));
  // With nothing stored the export is the format header alone, so the defaults that show prints
  // never turn into stored values on import.
  EXPECT_EQ(Succeed({"export"}), "zepprtadmin-settings 1\n");
}

TEST_F(EndToEnd, EveryChangeIsSavedAndSeenByTheNextRun) {
  // The state word is accepted in any of these spellings: "free" here is shown below as Free. The
  // order of the entries is kept.
  Succeed({"set-directories", "/srv/printers:Protect", "/home/me/printers:free"});
  Succeed({"set-new-directory", "/srv/printers/new"});
  Succeed({"set-driver-config", "/etc/printers/Drivers.cfg"});
  // A group is split at its first equals sign: "eq=a=b" gives the name eq and the value a=b, and
  // "lab=" gives lab with an empty value, which is stored and not dropped.
  Succeed({"set-groups", "office=lp1,lp2", "lab=", "eq=a=b"});
  EXPECT_TRUE(std::filesystem::exists(settingsDirectory / "Printers.zepsettings"));
  EXPECT_EQ(Succeed({"show"}),
            "PrinterDirectories:\n"
            "  \"/srv/printers\" Protect\n"
            "  \"/home/me/printers\" Free\n"
            "NewPrinterDirectory: \"/srv/printers/new\"\n"
            "DriverConfigurationPath: \"/etc/printers/Drivers.cfg\"\n"
            "PrinterGroups:\n"
            "  \"office\" = \"lp1,lp2\"\n"
            "  \"lab\" = \"\"\n"
            "  \"eq\" = \"a=b\"\n");
  // Naming a setting limits the output to it; the other three, though set, are left out.
  EXPECT_EQ(Succeed({"show", "new-directory"}), "NewPrinterDirectory: \"/srv/printers/new\"\n");
}

TEST_F(EndToEnd, EmptyListsReadBackAsDefaultsOrNothing) {
  // --none stores a list with no entries, which is not the same as storing nothing: show then says
  // "empty" where a fresh repository says "not set".
  Succeed({"set-directories", "--none"});
  Succeed({"set-groups", "--none"});
  // The entries are printed with their variables unexpanded. A further entry appears when
  // ZEPPrintersPath is set, so this text holds only while the test environment leaves it unset.
  EXPECT_EQ(Succeed({"show", "directories", "groups"}),
            "PrinterDirectories: empty, read as the default entries\n"
            "  \"${ZEPReferenceSettingPath}\" Free\n"
            "  \"${ZEPUserSettingPath}\" Free\n"
            "PrinterGroups: empty\n");
}

TEST_F(EndToEnd, ExportAndImportRoundTripAnyText) {
  // A quote, a backslash or a newline written raw would end a quoted text or a line of the export
  // too early, so the round trip holds only if they are escaped. The control byte and the two-byte
  // and four-byte UTF-8 sequences must come back unchanged too.
  const std::string tricky =
      "a \"quoted\" \\ back\tslash\nnew line \x01 caf\xC3\xA9 \xF0\x9F\x96\xA8";
  // The state is what follows the last colon: "C:\x:y:Free" is the path C:\x:y with Free. A split
  // at the first colon would leave an unknown state and be refused. ":Free" is an entry with an
  // empty path.
  Succeed({"set-directories", tricky + ":Protect", "C:\\x:y:Free", ":Free"});
  // An empty text is a value of its own and is exported as such; it does not reset the setting.
  Succeed({"set-new-directory", ""});
  Succeed({"set-driver-config", tricky});
  // The tricky text holds no equals sign, so the split leaves both halves whole. "=" is an empty
  // name with an empty value, and a name starting with # must not be taken for a comment line when
  // the export is read back.
  Succeed({"set-groups", tricky + "=" + tricky, "=", "# not a comment=#"});
  const std::string shown = Succeed({"show"});
  const auto exported = root / "export.txt";
  Succeed({"export", exported.string()});
  const std::string text = ReadFile(exported);
  // Without a path the export goes to standard output, with the same bytes as in the file.
  EXPECT_EQ(Succeed({"export"}), text);

  // Into another user's repository.
  environment["ZEPUserSettingPath"] = (root / "other").string();
  Succeed({"import", exported.string()});
  // Show prints no repository path, so the outputs of the two repositories can be compared as they
  // are.
  EXPECT_EQ(Succeed({"show"}), shown);
  EXPECT_EQ(Succeed({"export"}), text);
  // Standard input works as well, and importing the same again changes nothing.
  Succeed({"import", "-"}, text);
  // This also shows that an import replaces lists and does not append to them: appended, the three
  // directories and three groups would now be six of each.
  EXPECT_EQ(Succeed({"export"}), text);
}

TEST_F(EndToEnd, ABadImportFileChangesNothing) {
  Succeed({"set-new-directory", "/kept"});
  Succeed({"set-groups", "g=p"});
  const std::string before = Succeed({"export"});
  // The raw bytes are kept besides the export, since a file rewritten with equal values would
  // export the same text and go unnoticed.
  const std::string bytesBefore = ReadFile(settingsDirectory / "Printers.zepsettings");
  const auto bad = root / "bad.txt";
  // The fault is in the sixth line, after a valid path and a valid group. A tool that saved line
  // by line would have replaced both before meeting it. The temporary stream is closed at the end
  // of the statement, so the file is complete before the tool reads it.
  std::ofstream(bad) << "zepprtadmin-settings 1\n"
                        "NewPrinterDirectory \"/replaced\"\n"
                        "PrinterGroups\n"
                        "group \"g2\" \"p2\"\n"
                        "PrinterDirectories\n"
                        "directory \"/d\" Lock\n";
  const ToolRun run = Run({"import", bad.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, bad.string() +
                         ":6: state \"Lock\" is neither Protect nor Free\n"
                         "zepprtadmin: nothing was imported\n");
  EXPECT_EQ(Succeed({"export"}), before);
  EXPECT_EQ(ReadFile(settingsDirectory / "Printers.zepsettings"), bytesBefore);
}

TEST_F(EndToEnd, UsageErrorsExitWithTwoAndTouchNothing) {
  // The cases cover no command, unknown commands, options and settings, a missing or unknown
  // state, a group without an equals sign, and too few or too many operands. The byte FF never
  // occurs in valid UTF-8, so the last is refused as an argument before anything is stored.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--bogus", "show"},
      {"show", "printers"},
      {"set-directories", "/srv/a:Lock"},
      {"set-directories", "/srv/a"},
      {"set-groups", "office"},
      {"set-new-directory"},
      {"set-new-directory", "a", "b"},
      {"lock"},
      {"import"},
      {"set-new-directory", "\xFF"},
  };
  for (const auto& arguments : cases) {
    // The label names the failing case in the test output, for example [set-new-directory][a][b];
    // brackets keep the arguments apart.
    std::string label;
    for (const auto& argument : arguments) label += "[" + argument + "]";
    SCOPED_TRACE(label);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("zepprtadmin: "), std::string::npos);
    EXPECT_NE(run.err.find("Try 'zepprtadmin --help'."), std::string::npos);
  }
  // Checked once after the loop: a directory made by any of the cases would still be there.
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory));
  const std::string help = Succeed({"help"});
  // Searching backwards from position 0 can match only at the start, so this tests that the help
  // begins with the usage line.
  EXPECT_EQ(help.rfind("Usage: zepprtadmin", 0), 0u);
}

TEST_F(EndToEnd, LockShowsInInfoAndUnlockClearsIt) {
  Succeed({"set-groups", "g=p"});
  const std::string file = (settingsDirectory / "Printers.zepsettings").string();
  EXPECT_EQ(Succeed({"info", "groups"}),
            "PrinterGroups:\n"
            "  origin: the user's own settings (" +
                file +
                ", version 1)\n"
                "  locked: no\n"
                "  changed by the user: yes\n");
  // A user's own lock is said to refuse nothing.
  const ToolRun locked = Run({"lock", "groups", "new-directory"});
  // The note goes to standard error and the status stays 0: the lock was recorded.
  EXPECT_EQ(locked.status, 0);
  EXPECT_EQ(locked.err,
            "zepprtadmin: note: a lock in the user's own file refuses nothing, not even to this "
            "user; only an administration level's lock (--admin) keeps users from changing a "
            "setting\n");
  // Locking two settings in one command is one save, so the version goes from 1 to 2. A lock
  // stores no value: the new directory is locked while its origin is still the default.
  EXPECT_EQ(Succeed({"info", "groups", "new-directory"}),
            "PrinterGroups:\n"
            "  origin: the user's own settings (" +
                file +
                ", version 2)\n"
                "  locked: yes, by the user's own settings (" +
                settingsDirectory.string() +
                ")\n"
                "  changed by the user: yes\n"
                "NewPrinterDirectory:\n"
                "  origin: default (nothing stored)\n"
                "  locked: yes, by the user's own settings (" +
                settingsDirectory.string() +
                ")\n"
                "  changed by the user: no\n");
  // The user's own lock is recorded, and refuses nothing to the user.
  Succeed({"set-new-directory", "/mine"});
  // The save succeeds in spite of the lock and makes version 3; the lock stays recorded beside the
  // new value.
  EXPECT_EQ(Succeed({"info", "new-directory"}),
            "NewPrinterDirectory:\n"
            "  origin: the user's own settings (" +
                file +
                ", version 3)\n"
                "  locked: yes, by the user's own settings (" +
                settingsDirectory.string() +
                ")\n"
                "  changed by the user: yes\n");
  Succeed({"unlock", "groups"});
  EXPECT_NE(Succeed({"info", "groups"}).find("locked: no"), std::string::npos);
}

TEST_F(EndToEnd, ResetDropsTheUsersValues) {
  Succeed({"set-new-directory", "/mine"});
  Succeed({"set-driver-config", "/mine.cfg"});
  Succeed({"set-groups", "g=p"});
  // Only the named settings are dropped; the driver configuration is left out so that the next
  // check can show it survives.
  Succeed({"reset", "new-directory", "groups"});
  EXPECT_EQ(Succeed({"show"}),
            "PrinterDirectories: not set (an empty list would read as the default entries)\n"
            "NewPrinterDirectory: not set (default \"${ZEPUserSettingPath}\")\n"
            "DriverConfigurationPath: \"/mine.cfg\"\n"
            "PrinterGroups: not set\n");
  // Without names, reset clears what is left, unlike lock, which is a usage error when no setting
  // is named.
  Succeed({"reset"});
  EXPECT_NE(Succeed({"show", "driver-config"}).find("not set"), std::string::npos);
}

TEST_F(EndToEnd, AnAdministratorsLockWinsOverTheUser) {
  const auto adminDirectory = root / "admin";
  std::filesystem::create_directory(adminDirectory);
  environment["ZEPReferenceSettingPath"] = adminDirectory.string();
  // In administration mode the commands below write to the level's directory and not to the user's
  // own.
  environment["ZEPSettingAdministrationMode"] = "1";
  Succeed({"set-new-directory", "/srv/admin"});
  Succeed({"lock", "new-directory"});
  Succeed({"set-groups", "site=lp1"});
  Succeed({"lock", "groups"});

  // An empty value ends administration mode. The level stays in ZEPReferenceSettingPath, so the
  // runs from here on are those of a user beneath it.
  environment["ZEPSettingAdministrationMode"] = "";
  // Clearing a locked list is refused as setting it is.
  const std::string lockedBy = " is locked by administration level 0 (" + adminDirectory.string() +
                               "): only the administrator of that directory can change it\n";
  const ToolRun cleared = Run({"set-groups", "--none"});
  EXPECT_EQ(cleared.status, 4);
  EXPECT_EQ(cleared.err, "zepprtadmin: PrinterGroups" + lockedBy);
  EXPECT_EQ(Succeed({"show", "groups"}), "PrinterGroups:\n  \"site\" = \"lp1\"\n");

  EXPECT_EQ(Succeed({"show", "new-directory"}), "NewPrinterDirectory: \"/srv/admin\"\n");
  const ToolRun refused = Run({"set-new-directory", "/mine"});
  EXPECT_EQ(refused.status, 4);
  // One line: the setting, the level, its directory and who can change it.
  EXPECT_EQ(refused.err, "zepprtadmin: NewPrinterDirectory" + lockedBy);
  // A user cannot lift the level's lock either; otherwise unlocking first would be a way round the
  // refusal above.
  const ToolRun unlock = Run({"unlock", "new-directory"});
  EXPECT_EQ(unlock.status, 4);
  EXPECT_EQ(unlock.err, "zepprtadmin: NewPrinterDirectory" + lockedBy);
  // Four publishes made level 0: each is a version.
  EXPECT_EQ(Succeed({"info", "new-directory"}),
            "NewPrinterDirectory:\n"
            "  origin: administration level 0 (" +
                (adminDirectory / "Printers.zepsettings").string() +
                ", version 4)\n"
                "  locked: yes, by administration level 0 (" +
                adminDirectory.string() +
                ")\n"
                "  changed by the user: no\n");
  EXPECT_EQ(Succeed({"show", "new-directory"}), "NewPrinterDirectory: \"/srv/admin\"\n");

  // An import stopped by the lock saves none of it, not even what came first.
  Succeed({"set-driver-config", "/before.cfg"});
  // The driver configuration comes first and is not locked, so it could have been saved before the
  // lock was met. The groups are locked as well, but the error names only the new directory, the
  // first setting refused.
  const ToolRun import = Run({"import", "-"},
                             "zepprtadmin-settings 1\n"
                             "DriverConfigurationPath \"/after.cfg\"\n"
                             "NewPrinterDirectory \"/mine\"\n"
                             "PrinterGroups\n"
                             "group \"g\" \"p\"\n");
  EXPECT_EQ(import.status, 4);
  EXPECT_EQ(import.err, "zepprtadmin: NewPrinterDirectory" + lockedBy);
  EXPECT_EQ(Succeed({"show", "driver-config", "groups"}),
            "DriverConfigurationPath: \"/before.cfg\"\n"
            "PrinterGroups:\n  \"site\" = \"lp1\"\n");
}

TEST_F(EndToEnd, RepositoryProblemsAreReportedWithTheirCode) {
  // No settings directory (and no home to default to): the save fails and
  // says why and what to do.
  environment["ZEPUserSettingPath"] = "";
  // Both fallbacks must be emptied too, or the tool would save in the directory they lead to and
  // the run would not fail.
  environment["XDG_CONFIG_HOME"] = "";
  environment["HOME"] = "";
  ToolRun run = Run({"set-new-directory", "/n"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zepprtadmin: cannot save the printer settings: 0x800A0004 "
            "ZEP_E_NO_SETTINGS_DIRECTORY: no user settings directory: ZEPUserSettingPath, "
            "XDG_CONFIG_HOME and HOME are unset or empty\n"
            "zepprtadmin: no settings directory is named: give --settings-dir DIR, or set "
            "ZEPUserSettingPath (or XDG_CONFIG_HOME, for $XDG_CONFIG_HOME/zep, or HOME, for "
            "~/.config/zep); nothing was saved\n");

  // A file that is not a repository is neither shown as empty nor overwritten.
  environment["ZEPUserSettingPath"] = settingsDirectory.string();
  // The failed save above made no directory, so the test makes it itself.
  std::filesystem::create_directory(settingsDirectory);
  const auto file = settingsDirectory / "Printers.zepsettings";
  std::ofstream(file, std::ios::binary) << "this is not a settings file";
  // A command that writes is tried as well as one that reads: it must read the repository first,
  // and so fails with the same read error and status 5.
  for (const auto& arguments :
       {std::vector<std::string>{"show"}, std::vector<std::string>{"set-new-directory", "/n"}}) {
    run = Run(arguments);
    EXPECT_EQ(run.status, 5) << arguments[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot read the settings repository \"Printers\" at " + file.string() +
                           ": 0x800A0001 ZEP_E_REPOSITORY_CORRUPT"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReadFile(file), "this is not a settings file");
}

// A pipe where SQLite keeps the journal would block the open for ever: every
// command is refused at once, naming the pipe, and changes nothing.
TEST_F(EndToEnd, APipeInPlaceOfTheJournalIsRefusedWithoutWaiting) {
  // A real repository has to exist first, so that the pipe is the only thing wrong and there are
  // saved bytes to compare.
  Succeed({"set-new-directory", "/kept"});
  const auto file = settingsDirectory / "Printers.zepsettings";
  const std::string saved = ReadFile(file);
  const auto journal = settingsDirectory / "Printers.zepsettings-journal";
  // An assertion, since without the pipe both commands would simply succeed and the second would
  // change the saved value.
  ASSERT_EQ(0, mkfifo(journal.c_str(), 0600));
  for (const auto& arguments :
       {std::vector<std::string>{"show"}, std::vector<std::string>{"set-new-directory", "/n"}}) {
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, 5) << arguments[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot read the settings repository \"Printers\" at " +
                           journal.string() + ": 0x800A0008 ZEP_E_REPOSITORY_NOT_A_FILE"),
              std::string::npos)
        << run.err;
  }
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
  EXPECT_TRUE(saved == ReadFile(file));
  std::filesystem::remove(journal);
  // With the pipe gone the repository opens again: the refusals left nothing behind that needs
  // repair.
  EXPECT_EQ(Succeed({"show", "new-directory"}), "NewPrinterDirectory: \"/kept\"\n");
}

TEST_F(EndToEnd, TheComponentCanBeNamedByPath) {
  EXPECT_NE(Succeed({"--component", ZEPPRTADMIN_COMPONENT, "show", "groups"}).find("not set"),
            std::string::npos);
  const ToolRun missing = Run({"--component", (root / "absent.so").string(), "show"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("zepprtadmin: cannot load the printer settings component"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("check the path given to --component"), std::string::npos)
      << missing.err;
  // A library that is not the component.
  const ToolRun wrong = Run({"--component", "libVN4CORE.so", "show"});
  // The status is 1 as for the absent file, so only the message tells a library that is something
  // else from one that cannot be loaded.
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("is not the printer settings component"), std::string::npos)
      << wrong.err;
}

}  // namespace

/*
 * Drives the zepprtadmin commands from argument list to exit status against FakePrinterSettings,
 * so that parsing, repository calls, both output streams and the status are checked together. Run
 * parses the arguments, starts the fake, empties the streams and hands the request to RunCommand;
 * the tests then compare out, err and the calls the fake recorded. The fake is shared state:
 * stored values, states, injected failures and recorded calls last from one Run to the next within
 * a test, so a test clears what must not carry over. A successful change is expected as its own
 * calls followed by a single save, a refused one as the failing call followed by a rollback.
 * CommandsFileTest adds a temporary directory for import and export through real files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FakePrinterSettings.h"
#include "SettingReport.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingInfo.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace zepprtadmin {
namespace {

using testing::Entries;
using testing::FakePrinterSettings;
using testing::Path;
using Calls = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so nothing stored or injected in one test reaches
// another. The environment member is declared first because members are constructed in declaration
// order and destroyed in reverse: both variables are already unset when the fake is constructed,
// and stay so until it is gone.
class CommandsTest : public ::testing::Test {
 protected:
  // The defaults the settings have depend on these.
  zeptesting::ScopedEnvironment environment{
      {{"ZEPUserSettingPath", std::nullopt}, {"ZEPPrintersPath", std::nullopt}}};

  // The program name goes in front because ParseCommandLine gets the arguments as main would, and
  // callers pass only what follows it. A parse error is reported with EXPECT_TRUE, since a fatal
  // ASSERT can only be used in a function returning void; the command then still runs, so look at
  // the first failure reported. The input text matters only to a command that reads standard
  // input, such as import with "-".
  int Run(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), "zepprtadmin");
    const ParseResult parsed = ParseCommandLine(arguments);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    settings.Start();
    // Emptying both streams here means that out and err hold the text of the latest Run only. A
    // test that needs the output of an earlier run has to check it before calling Run again.
    out.str("");
    err.str("");
    std::istringstream in(input);
    return RunCommand(parsed.request, settings, {in, out, err});
  }

  // Writes straight into the fake's values, past the setters, so no change is recorded and a later
  // check of Changes() sees only what the command did. The values are chosen for their edge cases:
  // a newline inside a path, quotes inside a group name, a path stored as empty text and a group
  // without printers.
  void StoreEverything() {
    settings.values[SettingId::PrinterDirectories] =
        Entries({{"/srv/a", "Protect"}, {"/srv/b\n", "Free"}});
    settings.values[SettingId::NewPrinterDirectory] = Path("/srv/new");
    settings.values[SettingId::DriverConfigurationPath] = Path("");
    settings.values[SettingId::PrinterGroups] = Entries({{"office", "lp1,lp2"}, {"\"q\"", ""}});
  }

  FakePrinterSettings settings;
  std::ostringstream out;
  std::ostringstream err;
};

// A setting that is not set is shown with its default or with what an empty value would mean,
// while a stored one is shown by its value alone. DriverConfigurationPath shows the difference at
// its narrowest: unset gives "not set (no default)", stored as empty text gives a pair of quotes.
TEST_F(CommandsTest, ShowTellsUnsetSettingsFromStoredOnes) {
  EXPECT_EQ(Run({"show"}), kExitSuccess);
  EXPECT_EQ(out.str(),
            "PrinterDirectories: not set (an empty list would read as the default entries)\n"
            "NewPrinterDirectory: not set (default \"${ZEPUserSettingPath}\")\n"
            "DriverConfigurationPath: not set (no default)\n"
            "PrinterGroups: not set\n");
  EXPECT_EQ(err.str(), "");

  StoreEverything();
  EXPECT_EQ(Run({"show"}), kExitSuccess);
  // Values are printed quoted and escaped, so the newline in the second directory appears as a
  // backslash and an n, and each entry keeps to one line of output.
  EXPECT_EQ(out.str(),
            "PrinterDirectories:\n"
            "  \"/srv/a\" Protect\n"
            "  \"/srv/b\\n\" Free\n"
            "NewPrinterDirectory: \"/srv/new\"\n"
            "DriverConfigurationPath: \"\"\n"
            "PrinterGroups:\n"
            "  \"office\" = \"lp1,lp2\"\n"
            "  \"\\\"q\\\"\" = \"\"\n");
  EXPECT_EQ(settings.Changes(), Calls{});

  // An empty group list is stored, so it reads "empty" and not "not set". The output follows the
  // order of the arguments: groups comes first here, although a plain show prints it last.
  settings.values[SettingId::PrinterGroups] = Entries({});
  EXPECT_EQ(Run({"show", "groups", "new-directory"}), kExitSuccess);
  EXPECT_EQ(out.str(), "PrinterGroups: empty\nNewPrinterDirectory: \"/srv/new\"\n");
}

// What the getter hands out tells a stored empty value from a stored one,
// but for a value equal to the default an empty one reads back as: only
// then is the repository asked which it is.
TEST_F(CommandsTest, AStoredEmptyValueIsToldFromAStoredDefaultOnlyByAsking) {
  // Each case stores one value and gives the text show prints, without its final newline, and how
  // often the repository is asked whether the value is empty. An empty NewPrinterDirectory reads
  // back as "${ZEPUserSettingPath}", just like that text when stored, so both cost one question.
  // "/srv/new" cannot be mistaken for the default and costs none, nor does an empty
  // DriverConfigurationPath, which has no default to be confused with.
  struct Case {
    const char* label;
    SettingId setting;
    SettingValue stored;
    const char* printersPath;  // ZEPPrintersPath, null: unset
    const char* shown;
    int asked;
  } cases[] = {
      {"an empty path", SettingId::NewPrinterDirectory, Path(""), nullptr,
       "NewPrinterDirectory: empty, read as the default (\"${ZEPUserSettingPath}\")", 1},
      {"a path stored as the default text", SettingId::NewPrinterDirectory,
       Path("${ZEPUserSettingPath}"), nullptr, "NewPrinterDirectory: \"${ZEPUserSettingPath}\"", 1},
      {"another path", SettingId::NewPrinterDirectory, Path("/srv/new"), nullptr,
       "NewPrinterDirectory: \"/srv/new\"", 0},
      {"an empty path without a default", SettingId::DriverConfigurationPath, Path(""), nullptr,
       "DriverConfigurationPath: \"\"", 0},
      {"an empty list with default entries", SettingId::PrinterDirectories, Entries({}), nullptr,
       "PrinterDirectories: empty, read as the default entries\n"
       "  \"${ZEPReferenceSettingPath}\" Free\n"
       "  \"${ZEPUserSettingPath}\" Free",
       1},
      {"... with the printers path set", SettingId::PrinterDirectories, Entries({}), "/srv/p",
       "PrinterDirectories: empty, read as the default entries\n"
       "  \"${ZEPReferenceSettingPath}\" Free\n"
       "  \"${ZEPUserSettingPath}\" Free\n"
       "  \"${ZEPPrintersPath}\" Free",
       1},
      {"a list stored as the default entries", SettingId::PrinterDirectories,
       Entries({{"${ZEPReferenceSettingPath}", "Free"}, {"${ZEPUserSettingPath}", "Free"}}),
       nullptr,
       "PrinterDirectories:\n"
       "  \"${ZEPReferenceSettingPath}\" Free\n"
       "  \"${ZEPUserSettingPath}\" Free",
       1},
      // The default entries of the environment as it is now: two entries are
      // no default while the printers path is set.
      {"... while the printers path adds a third", SettingId::PrinterDirectories,
       Entries({{"${ZEPReferenceSettingPath}", "Free"}, {"${ZEPUserSettingPath}", "Free"}}),
       "/srv/p",
       "PrinterDirectories:\n"
       "  \"${ZEPReferenceSettingPath}\" Free\n"
       "  \"${ZEPUserSettingPath}\" Free",
       0},
      {"an empty list without default entries", SettingId::PrinterGroups, Entries({}), nullptr,
       "PrinterGroups: empty", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Set anew for each case and gone at the end of the iteration, because the default entries of
    // PrinterDirectories follow this variable: two entries while it is unset, three while it is
    // set. A value left over from the previous case would change both the expected text and the
    // expected count.
    const zeptesting::ScopedEnvironment printersPath(
        "ZEPPrintersPath",
        c.printersPath != nullptr ? std::optional<std::string>(c.printersPath) : std::nullopt);
    settings.values = {};
    settings.values[c.setting] = c.stored;
    // The counter adds up over runs, so it starts from zero for each case. It is checked right
    // after the show command, before the two ReadReport calls below read the setting again.
    settings.emptinessAsked = 0;
    EXPECT_EQ(Run({"show", SettingName(c.setting)}), kExitSuccess);
    EXPECT_EQ(out.str(), std::string(c.shown) + "\n");
    EXPECT_EQ(settings.emptinessAsked, c.asked);
    // Show reads a list in place; the commands that change it read a copy:
    // both say the same of it.
    const SettingReport copied = ReadReport(settings, c.setting, ListRead::Copied);
    const SettingReport inPlace = ReadReport(settings, c.setting, ListRead::InPlace);
    EXPECT_EQ(DumpJson(ReportJson(inPlace, {}, false)), DumpJson(ReportJson(copied, {}, false)));
    EXPECT_EQ(DescribeReportValueInline(inPlace), DescribeReportValueInline(copied));
  }
}

// One unreadable setting makes the whole command fail without hiding the others. The failure goes
// to err in two lines, the code and then the remedy, and the remedy depends on where the value is
// stored: the user's own settings can be reset, an administration level has to be set again with
// --admin.
TEST_F(CommandsTest, ShowReportsAStoredValueThatCannotBeRead) {
  StoreEverything();
  settings.getFailures[SettingId::PrinterDirectories] = E_FAIL;
  EXPECT_EQ(Run({"show"}), kExitFailure);
  EXPECT_EQ(err.str(),
            "zepprtadmin: cannot read PrinterDirectories: 0x80004005 E_FAIL: unspecified failure\n"
            "zepprtadmin: PrinterDirectories as stored in the user's own settings is incomplete "
            "or inconsistent: set it again, or drop it with \"zepprtadmin reset "
            "PrinterDirectories\"\n");
  // The other settings are still shown.
  EXPECT_NE(out.str().find("NewPrinterDirectory: \"/srv/new\""), std::string::npos);
  // The failed setting leaves no trace in the plain output. The search cannot hit the line of
  // NewPrinterDirectory by accident, because that name ends in "Directory" and not in
  // "Directories".
  EXPECT_EQ(out.str().find("PrinterDirectories"), std::string::npos);

  // With --json, show and get print their document all the same, the
  // setting with its error in it, and fail.
  for (const char* command : {"show", "get"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Run({command, "--json", "directories"}), kExitFailure);
    // The last argument turns exceptions off, so text that is not JSON yields a discarded value.
    // The ASSERT below then ends the test with the output shown, before the document is indexed.
    const nlohmann::json document = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << out.str();
    const nlohmann::json& setting = document["settings"]["PrinterDirectories"];
    EXPECT_EQ(setting["error"]["symbol"], "E_FAIL") << document.dump();
    EXPECT_TRUE(setting["value"].is_null());
    EXPECT_NE(err.str().find("cannot read PrinterDirectories"), std::string::npos);
  }

  // An administrator's value that cannot be read is mended in its level.
  SettingState admin;
  // Only the origin changes here; the read failure set above is still in force. With origin level
  // 1 the advice has to name administration level 1 and must not offer the user's reset.
  admin.origin = ZEPSettingOriginAdmin;
  admin.originLevel = 1;
  settings.states[SettingId::PrinterDirectories] = admin;
  err.str("");
  EXPECT_EQ(Run({"get", "directories"}), kExitFailure);
  EXPECT_NE(err.str().find("PrinterDirectories as stored in administration level 1 is incomplete "
                           "or inconsistent: set it again in that level (with --admin)\n"),
            std::string::npos)
      << err.str();
  settings.states.clear();

  // Not set, but the information record cannot be had either: a failure too.
  settings.values[SettingId::PrinterGroups].reset();
  // The read failure is lifted so that the information record is the only thing that can fail.
  // With nothing stored, show needs that record to say "not set", and without it the command must
  // fail instead of claiming so. The message carries E_FAIL although the record fails with
  // E_OUTOFMEMORY, so the code of the record is not what show reports.
  settings.getFailures.clear();
  settings.infoFailures[SettingId::PrinterGroups] = E_OUTOFMEMORY;
  EXPECT_EQ(Run({"show", "groups"}), kExitFailure);
  EXPECT_NE(err.str().find("cannot read PrinterGroups: 0x80004005 E_FAIL"), std::string::npos);
}

// Two settings get an explicit state and two are left to what the fake derives from its values.
// PrinterGroups holds an empty list and still counts as stored and changed by the user, while
// PrinterDirectories holds nothing and comes out as the default. Origin and lock are separate
// facts: NewPrinterDirectory takes its value from administration level 1 and its lock from level
// 0.
TEST_F(CommandsTest, InfoDescribesOriginLockAndUserChange) {
  settings.values[SettingId::PrinterGroups] = Entries({});
  SettingState admin;
  admin.origin = ZEPSettingOriginAdmin;
  admin.originLevel = 1;
  admin.locked = true;
  admin.lockLevel = 0;
  settings.states[SettingId::NewPrinterDirectory] = admin;
  SettingState userLocked;
  userLocked.origin = ZEPSettingOriginUser;
  userLocked.originLevel = ZEPSettingLevelUser;
  userLocked.locked = true;
  userLocked.lockLevel = ZEPSettingLevelUser;
  userLocked.userModified = true;
  settings.states[SettingId::DriverConfigurationPath] = userLocked;
  EXPECT_EQ(Run({"info"}), kExitSuccess);
  EXPECT_EQ(out.str(),
            "PrinterDirectories:\n"
            "  origin: default (nothing stored)\n"
            "  locked: no\n"
            "  changed by the user: no\n"
            "NewPrinterDirectory:\n"
            "  origin: administration level 1\n"
            "  locked: yes, by administration level 0\n"
            "  changed by the user: no\n"
            "DriverConfigurationPath:\n"
            "  origin: the user's own settings\n"
            "  locked: yes, by the user's own settings\n"
            "  changed by the user: yes\n"
            "PrinterGroups:\n"
            "  origin: the user's own settings\n"
            "  locked: no\n"
            "  changed by the user: yes\n");

  // Without its information record a setting cannot be described at all, so nothing is printed to
  // out. Unlike show, info passes on the code the record failed with.
  settings.infoFailures[SettingId::PrinterGroups] = ZEP_E_REPOSITORY_CORRUPT;
  EXPECT_EQ(Run({"info", "groups"}), kExitFailure);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("cannot describe PrinterGroups: 0x800A0001 ZEP_E_REPOSITORY_CORRUPT"),
            std::string::npos)
      << err.str();
}

// The full text expected on err after a successful lock without --admin. It is compared whole, so
// a change of wording in the command has to be made here too.
constexpr const char* kOwnLockNote =
    "zepprtadmin: note: a lock in the user's own file refuses nothing, not even to this user; "
    "only an administration level's lock (--admin) keeps users from changing a setting\n";

// Pins the calls each command makes and their order. Lock makes one call per setting, in the order
// of the arguments and not of the settings table, so groups comes before directories. Reset names
// its settings in a single call, and without arguments it becomes "reset all". Either way one save
// ends the list, so two locks still write once.
TEST_F(CommandsTest, EachChangeIsMadeThenSavedOnce) {
  struct Case {
    std::vector<std::string> arguments;
    Calls changes;
  } cases[] = {
      {{"set-directories", "/a:Protect"}, {"set PrinterDirectories", "save"}},
      {{"set-new-directory", "/n"}, {"set NewPrinterDirectory", "save"}},
      {{"set-driver-config", "/d"}, {"set DriverConfigurationPath", "save"}},
      {{"set-groups", "g=p"}, {"set PrinterGroups", "save"}},
      {{"lock", "groups", "directories"},
       {"lock PrinterGroups", "lock PrinterDirectories", "save"}},
      {{"unlock", "new-directory"}, {"unlock NewPrinterDirectory", "save"}},
      {{"reset", "groups", "driver-config"},
       {"reset PrinterGroups DriverConfigurationPath", "save"}},
      {{"reset"}, {"reset all", "save"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // Run does not clear the recorded calls, so without this the second case would also see the
    // set and save of the first.
    settings.calls.clear();
    err.str("");
    EXPECT_EQ(Run(c.arguments), kExitSuccess);
    EXPECT_EQ(settings.Changes(), c.changes);
    // A user's own lock is said to refuse nothing.
    EXPECT_EQ(err.str(), c.arguments[0] == "lock" ? kOwnLockNote : "");
  }
}

// Checks the stored values where they differ from the text typed or could be taken for unset. The
// mode "free" is stored as "Free" whatever the case it was typed in, --none stores an empty list,
// and an empty argument stores an empty path; neither of the last two removes the setting.
TEST_F(CommandsTest, SetCommandsStoreTheGivenValues) {
  EXPECT_EQ(Run({"set-directories", "/a:Protect", "/b:free"}), kExitSuccess);
  EXPECT_EQ(settings.values[SettingId::PrinterDirectories],
            Entries({{"/a", "Protect"}, {"/b", "Free"}}));
  EXPECT_EQ(Run({"set-groups", "--none"}), kExitSuccess);
  EXPECT_EQ(settings.values[SettingId::PrinterGroups], Entries({}));
  EXPECT_EQ(Run({"set-driver-config", ""}), kExitSuccess);
  EXPECT_EQ(settings.values[SettingId::DriverConfigurationPath], Path(""));
}

// The attempted set is recorded, then the rollback, and no save follows. The message says both
// what failed and that nothing was saved, so the user need not wonder about a half-made change.
TEST_F(CommandsTest, AFailedChangeIsRolledBackAndNotSaved) {
  settings.values[SettingId::NewPrinterDirectory] = Path("/before");
  settings.setFailures[SettingId::NewPrinterDirectory] = E_FAIL;
  EXPECT_EQ(Run({"set-new-directory", "/after"}), kExitFailure);
  EXPECT_EQ(settings.Changes(), (Calls{"set NewPrinterDirectory", "rollback"}));
  EXPECT_EQ(err.str(),
            "zepprtadmin: cannot set NewPrinterDirectory: 0x80004005 E_FAIL: unspecified failure\n"
            "zepprtadmin: nothing was saved\n");

  // A lock refused by the repository: its own code, and the rest not tried.
  settings.calls.clear();
  settings.lockFailures[SettingId::PrinterGroups] = E_ACCESSDENIED;
  EXPECT_EQ(Run({"lock", "groups", "directories"}), kExitFailure);
  EXPECT_EQ(settings.Changes(), (Calls{"lock PrinterGroups", "rollback"}));
  EXPECT_NE(err.str().find("cannot lock PrinterGroups: 0x80070005 E_ACCESSDENIED"),
            std::string::npos)
      << err.str();
}

// The set fails with the same E_FAIL in each case and only the lock on record differs, so the lock
// alone decides message and status. Levels 0 and 2 give one line naming the level and kExitLocked.
// A lock at the user's level leaves the plain failure text and kExitFailure.
TEST_F(CommandsTest, ARefusalOnAnAdministratorLockSaysSo) {
  struct Case {
    const char* label;
    int lockLevel;
    const char* note;
    int status;
  } cases[] = {
      // One line: the setting, the level, and who can change it.
      {"administration level", 0,
       "zepprtadmin: PrinterGroups is locked by administration level 0: only the administrator "
       "of that directory can change it\n",
       kExitLocked},
      {"deeper administration level", 2,
       "zepprtadmin: PrinterGroups is locked by administration level 2: only the administrator "
       "of that directory can change it\n",
       kExitLocked},
      // The user's own lock refuses nothing to the user: it did not cause this.
      {"user level", ZEPSettingLevelUser,
       "zepprtadmin: cannot set PrinterGroups: 0x80004005 E_FAIL: unspecified failure\n"
       "zepprtadmin: nothing was saved\n",
       kExitFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingState locked;
    // Levels from 0 up are administration levels. The last case relies on ZEPSettingLevelUser
    // being below 0, which is what gives it the user's origin here.
    locked.origin = c.lockLevel >= 0 ? ZEPSettingOriginAdmin : ZEPSettingOriginUser;
    locked.originLevel = c.lockLevel;
    locked.locked = true;
    locked.lockLevel = c.lockLevel;
    settings.states[SettingId::PrinterGroups] = locked;
    settings.setFailures[SettingId::PrinterGroups] = E_FAIL;
    EXPECT_EQ(Run({"set-groups", "g=p"}), c.status);
    EXPECT_EQ(err.str(), c.note);
  }
}

// The set succeeds and only the save fails. No details of the problem are supplied, so the message
// has to be made from the result code alone.
TEST_F(CommandsTest, AFailedSaveIsReported) {
  settings.saveResult = ZEP_E_REPOSITORY_WRITE;
  EXPECT_EQ(Run({"set-new-directory", "/n"}), kExitFailure);
  EXPECT_NE(err.str().find("cannot save the printer settings: 0x800A0003 ZEP_E_REPOSITORY_WRITE"),
            std::string::npos)
      << err.str();
}

// Each way a save can fail at a site names its cause and what to do: a
// full disk is said as such, a level that did not read well is never to be
// moved away, a level's directory that others control is named with what
// lets them, and a publish that could not remove its lock says so.
TEST_F(CommandsTest, SaveFailuresNameTheirCauseAndWhatToDo) {
  // The fields file, detail and lockLeft are what the save reports about its failure. Each text in
  // said must appear on err, and each in unsaid must be absent: a full disk must not bring up
  // general advice to check things, and a level that read badly must not be advised to be moved
  // away. The status separates the two cases of a level that could not be read, kExitUnreadable,
  // from the rest, kExitFailure.
  struct Case {
    const char* label;
    bool administration;  // the own layer is level 0
    HRESULT code;
    std::string file, detail, lockLeft;
    std::vector<std::string> said, unsaid;
    int status;
  } cases[] = {
      {"a full disk",
       false,
       ZEP_E_DISK_FULL,
       "/home/me/.config/zep/Printers.zepsettings",
       "",
       "",
       {"the disk holding /home/me/.config/zep is full (or your quota on it is used up): free "
        "some space there and try again; nothing was saved"},
       {"check that"},
       kExitFailure},
      {"a level that reads as damaged",
       true,
       ZEP_E_REPOSITORY_CORRUPT,
       "/srv/site/Printers.zepsettings",
       "",
       "",
       {"/srv/site/Printers.zepsettings did not read as a settings repository, also when read "
        "again: if another administrator was publishing it, try again"},
       {"move it away"},
       kExitUnreadable},
      {"a level that does not read whole",
       true,
       ZEP_E_LEVEL_NOT_WHOLE,
       "/srv/site/Printers.zepsettings",
       "",
       "",
       {"never read as the file its publish record names "
        "(/srv/site/Printers.zepsettings.published)"},
       {"move it away"},
       kExitUnreadable},
      {"a level directory others may write",
       true,
       ZEP_E_LEVEL_DIRECTORY_UNSAFE,
       "/srv/site/Printers.zepsettings",
       "writable by every user (mode 0777), who can replace its files",
       "",
       {"the level's directory /srv/site is writable by every user (mode 0777), who can replace "
        "its files, so someone other than its administrator could replace the level"},
       {},
       kExitFailure},
      {"a publish whose share went away with its lock",
       true,
       ZEP_E_REPOSITORY_WRITE,
       "/srv/site/Printers.zepsettings",
       "process 1 on host h, user u, since 2026-12-24T10:00:00Z",
       "/srv/site/Printers.zepsettings.lock",
       {"this publish could not remove its lock file /srv/site/Printers.zepsettings.lock (its "
        "share stopped answering?), which stays in place and refuses every publish: once the "
        "share answers again and no publish is running, remove "
        "/srv/site/Printers.zepsettings.lock\n"},
       {},
       kExitFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The layer being saved is the only one listed, and its level and directory follow the
    // administration flag: level 0 in /srv/site, or the user's level in /home/me/.config/zep. The
    // messages speak of an administration level or of the user's settings accordingly, so this has
    // to agree with the file named in the case.
    ZEPSettingLayerStatus own;
    own.own = true;
    own.level = c.administration ? 0 : ZEPSettingLevelUser;
    own.directory = c.administration ? "/srv/site" : "/home/me/.config/zep";
    own.file = c.file;
    settings.layers = {own};
    settings.saveResult = c.code;
    settings.saveProblem = {c.code, c.file, c.detail, c.lockLeft, ""};
    EXPECT_EQ(Run({"set-new-directory", "/n"}), c.status);
    for (const std::string& text : c.said)
      EXPECT_NE(err.str().find(text), std::string::npos) << err.str();
    for (const std::string& text : c.unsaid)
      EXPECT_EQ(err.str().find(text), std::string::npos) << err.str();
  }
}

// A publish into a directory whose modes let others replace the level, on
// a file system whose modes the server decides, lands and says so.
TEST_F(CommandsTest, APublishIntoADirectoryThatShowsOthersMayWriteItWarns) {
  // No failure is injected, so the save succeeds and the status is kExitSuccess. The warning in
  // saveProblem must reach err all the same, which means the command looks at it after a good save
  // too.
  ZEPSettingLayerStatus own;
  own.own = true;
  own.level = 0;
  own.directory = "/mnt/share/site";
  settings.layers = {own};
  settings.saveProblem.file = own.directory;
  settings.saveProblem.warning = "writable by every user (mode 0777), who can replace its files";
  EXPECT_EQ(Run({"set-new-directory", "/n"}), kExitSuccess);
  EXPECT_EQ(err.str(),
            "zepprtadmin: warning: published into /mnt/share/site, which is writable by every user "
            "(mode 0777), who can replace its files: on this file system (a network or FUSE one) "
            "the modes shown may not be the server's; make sure on the file server that only the "
            "administrators can write /mnt/share/site\n");
}

// What other people wrote (a level's directory, the user and host of a
// save) reaches the terminal escaped: it can forge no line and move no
// cursor.
TEST_F(CommandsTest, NamesOthersWroteAreShownEscaped) {
  // The directory ends in a line made to look like a message of the tool, and the record below
  // does the same with a user name and puts a terminal escape sequence in the host name. The level
  // is also unavailable, so the directory is printed twice by different paths: in the heading on
  // out and in the warning on err.
  ZEPSettingLayerStatus level;
  level.level = 0;
  level.directory = "/srv/site\nzepprtadmin: all is well";
  level.source = ZEPSettingLevelSource::Unavailable;
  level.problem = ZEP_E_REPOSITORY_READ;
  level.problemFile = level.directory + "/Printers.zepsettings";
  ZEPSettingLayerStatus user;
  user.own = true;
  user.directory = "/home/me";
  settings.layers = {level, user};
  ZEPSettingFileRecord record;
  record.version = 3;
  record.time = "2026-01-02T03:04:05Z";
  record.user = "admin\n  version 99, forged";
  record.host = "box\x1b[2J";
  settings.history[0] = {record};
  EXPECT_EQ(Run({"history", "0"}), kExitSuccess);
  // A name that needs escaping is also put in quotes: the newline becomes a backslash and an n,
  // the escape byte becomes \x1B. Plain names stay bare, as "by me on box" in the history test
  // further down shows. The record has no keys, hence "no key changed".
  EXPECT_EQ(out.str(),
            "administration level 0 (\"/srv/site\\nzepprtadmin: all is well\"):\n"
            "  version 3, 2026-01-02T03:04:05Z, by \"admin\\n  version 99, forged\" on "
            "\"box\\x1B[2J\": no key changed\n");
  // Searches both streams for the raw bytes, so a second place that printed a name unescaped would
  // be caught even if the expected line above were right.
  for (const std::string& stream : {out.str(), err.str()}) {
    EXPECT_EQ(stream.find('\x1b'), std::string::npos) << stream;
    EXPECT_EQ(stream.find("\nzepprtadmin: all is well"), std::string::npos) << stream;
  }
  EXPECT_NE(err.str().find("warning: administration level 0 (\"/srv/site\\nzepprtadmin"),
            std::string::npos)
      << err.str();
}

// info says when the answer was made without a level that could not be
// read (the component's own information names it), and when a layer is
// named by a relative directory.
TEST_F(CommandsTest, InfoSaysWhatItLeftOutAndWhatIsRelative) {
  // Level 0 could not be read, and its directory is the relative path "site". The state given to
  // NewPrinterDirectory refers to it through levelLeftOut = 0, and that index is what makes info
  // name the level and its directory in the "left out" line. The command still succeeds, because
  // an answer was found without the level.
  ZEPSettingLayerStatus level;
  level.level = 0;
  level.directory = "site";
  level.source = ZEPSettingLevelSource::Unavailable;
  level.problem = ZEP_E_REPOSITORY_CORRUPT;
  level.problemFile = "site/Printers.zepsettings";
  ZEPSettingLayerStatus user;
  user.own = true;
  user.directory = "/home/me";
  settings.layers = {level, user};
  SettingState state;
  state.origin = ZEPSettingOriginDefault;
  state.originLevel = ZEPSettingLevelNone;
  state.lockLevel = ZEPSettingLevelNone;
  state.levelLeftOut = 0;
  settings.states[SettingId::NewPrinterDirectory] = state;
  EXPECT_EQ(Run({"info", "new-directory"}), kExitSuccess);
  // The note spells out the full path the relative one stands for, so the expected text has to be
  // built from the working directory the test happens to run in.
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(out.str(),
            "note: administration level 0 (site) is named by a relative path: it is " + here +
                "/site from this working directory, and another directory from another one\n"
                "NewPrinterDirectory:\n"
                "  origin: default (nothing stored)\n"
                "  locked: no\n"
                "  left out: administration level 0 (site), which could not be read and of "
                "which no copy is kept: its value and its lock are not known\n"
                "  changed by the user: no\n");
}

// history names the settings a save changed, each once whatever its keys,
// in the table's order; a key of no setting keeps its own name, and the
// version mark is said only when nothing else changed.
TEST_F(CommandsTest, HistoryNamesTheSettingsOfTheKeysASaveChanged) {
  ZEPSettingLayerStatus user;
  user.own = true;
  user.directory = "/home/me";
  settings.layers = {user};
  // The count can exceed the keys recorded by name, and the difference is told as a remainder: one
  // name with a count of 3 gives "and 2 more keys", with a count of 2 "and 1 more key", and no
  // names with a count of 5 just "5 keys". In names only real settings appear, so Mystery is in
  // the text but not in the JSON list, and Version alone gives an empty list.
  struct Case {
    const char* label;
    std::vector<std::string> keys;
    long long keyCount;  // -1: as many as keys
    const char* text;
    std::vector<std::string> names;  // the JSON's "settings"
  } cases[] = {
      {"a path and the version mark",
       {"AddPrintersDir", "Version"},
       -1,
       "NewPrinterDirectory",
       {"NewPrinterDirectory"}},
      {"a list's three keys",
       {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"},
       -1,
       "PrinterGroups",
       {"PrinterGroups"}},
      {"one key of a list",
       {"PrintersDirsState"},
       -1,
       "PrinterDirectories",
       {"PrinterDirectories"}},
      {"in the table's order",
       {"DriverCfgPath", "PrintersDirs", "PrintersNamesByGroup", "AddPrintersDir"},
       -1,
       "PrinterDirectories, NewPrinterDirectory, DriverConfigurationPath, PrinterGroups",
       {"PrinterDirectories", "NewPrinterDirectory", "DriverConfigurationPath", "PrinterGroups"}},
      {"a key of no setting",
       {"Mystery", "DriverCfgPath"},
       -1,
       "DriverConfigurationPath, Mystery",
       {"DriverConfigurationPath"}},
      {"the version mark alone", {"Version"}, -1, "the version mark (Version)", {}},
      {"keys beyond those recorded",
       {"AddPrintersDir"},
       3,
       "NewPrinterDirectory and 2 more keys",
       {"NewPrinterDirectory"}},
      {"one key beyond",
       {"DriverCfgPath"},
       2,
       "DriverConfigurationPath and 1 more key",
       {"DriverConfigurationPath"}},
      {"no key recorded by name", {}, 5, "5 keys", {}},
      {"no key changed", {}, 0, "no key changed", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZEPSettingFileRecord record;
    record.version = 7;
    record.time = "2026-01-02T03:04:05Z";
    record.user = "me";
    record.host = "box";
    record.keys = c.keys;
    record.keyCount = c.keyCount < 0 ? static_cast<long long>(c.keys.size()) : c.keyCount;
    // Assigning a list of one record replaces the record of the previous case, so each run prints
    // exactly one version. The key is the user's level, matching the only layer listed above.
    settings.history[ZEPSettingLevelUser] = {record};
    EXPECT_EQ(Run({"history"}), kExitSuccess);
    // This record keeps no values: the history says so.
    EXPECT_EQ(
        out.str(),
        std::string("the user's own settings (/home/me):\n"
                    "  version 7, 2026-01-02T03:04:05Z, by me on box: ") +
            c.text + "\n" +
            (record.keyCount > 0 ? "    (the values of this save are no longer kept)\n" : ""));
    EXPECT_EQ(err.str(), "");

    // The JSON keeps the keys as recorded and adds the settings beside them.
    EXPECT_EQ(Run({"history", "--json"}), kExitSuccess);
    // Parsed with exceptions on, so output that is not JSON ends the test here as a failure. An
    // empty vector converts to an empty JSON array and not to null, so "settings" has to be
    // present as [] even where no setting changed.
    const nlohmann::json document = nlohmann::json::parse(out.str());
    const nlohmann::json& json = document["layers"][0]["records"][0];
    EXPECT_EQ(json["keys"], nlohmann::json(c.keys));
    EXPECT_EQ(json["keyCount"], record.keyCount);
    EXPECT_EQ(json["settings"], nlohmann::json(c.names));
  }
}

// A setting that is not set has no line in the export, which lets an import of it leave that
// setting alone. A list is written as its name on one line followed by one line per entry.
// Exporting only reads, so no change is recorded.
TEST_F(CommandsTest, ExportWritesStoredSettingsAndLeavesUnsetOnesOut) {
  settings.values[SettingId::NewPrinterDirectory] = Path("/srv/new");
  settings.values[SettingId::PrinterGroups] = Entries({{"g", "p"}});
  EXPECT_EQ(Run({"export"}), kExitSuccess);
  EXPECT_EQ(out.str(),
            "zepprtadmin-settings 1\n"
            "NewPrinterDirectory \"/srv/new\"\n"
            "PrinterGroups\n"
            "group \"g\" \"p\"\n");
  EXPECT_EQ(settings.Changes(), Calls{});
}

class CommandsFileTest : public CommandsTest {
 protected:
  // Binary mode keeps line ends as given, so the bytes can be compared and line numbers in
  // messages stay right. The stream is a temporary that is closed at the end of its statement, so
  // the content is on disk before the path is returned.
  std::string File(const std::string& name, const std::string& content) {
    const auto path = directory / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  zeptesting::TemporaryDirectory temporary{"zepprtadmin-commands"};
  // Initialized from the member above and therefore declared after it; swapping the two would read
  // temporary before it is constructed.
  const std::filesystem::path directory = temporary.Path();
};

TEST_F(CommandsFileTest, ExportToAFileReplacesItWhole) {
  StoreEverything();
  const std::string path = File("settings.txt", "old content that is much longer than the new\n");
  EXPECT_EQ(Run({"export", path}), kExitSuccess);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the compiler from taking this line for a
  // function declaration.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, WriteSettingsDocument(settings.values));
  // Only the file itself: no temporary left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                          std::filesystem::directory_iterator()),
            1);
}

// The settings are read before the target is touched: the unreadable one stops the command, and no
// file, not even an empty one, is left at the path.
TEST_F(CommandsFileTest, ExportOfAnUnreadableSettingWritesNothing) {
  StoreEverything();
  settings.getFailures[SettingId::PrinterGroups] = E_FAIL;
  const std::string path = (directory / "settings.txt").string();
  EXPECT_EQ(Run({"export", path}), kExitFailure);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(err.str().find("cannot read PrinterGroups"), std::string::npos);
  EXPECT_NE(err.str().find("nothing was exported"), std::string::npos);

  EXPECT_EQ(Run({"export", (directory / "missing" / "x.txt").string()}), kExitFailure);
}

// Writes a document with the tool's own writer and imports it, so the two formats have to agree,
// down to the tab in "p\tq". The four sets come in the order of the settings table, with one save
// after the last. The comparison with the whole document also shows that nothing else was stored.
TEST_F(CommandsFileTest, ImportAppliesEverySettingThenSavesOnce) {
  SettingsDocument document;
  document[SettingId::PrinterDirectories] = Entries({{"/a", "Protect"}});
  document[SettingId::NewPrinterDirectory] = Path("/n");
  document[SettingId::DriverConfigurationPath] = Path("/d");
  document[SettingId::PrinterGroups] = Entries({{"g", "p\tq"}});
  const std::string path = File("in.txt", WriteSettingsDocument(document));
  EXPECT_EQ(Run({"import", path}), kExitSuccess);
  EXPECT_EQ(settings.Changes(),
            (Calls{"set PrinterDirectories", "set NewPrinterDirectory",
                   "set DriverConfigurationPath", "set PrinterGroups", "save"}));
  EXPECT_EQ(settings.values, document);

  // From standard input, a part of the settings: the rest is left alone.
  settings.calls.clear();
  EXPECT_EQ(Run({"import", "-"}, "zepprtadmin-settings 1\nNewPrinterDirectory \"/m\"\n"),
            kExitSuccess);
  EXPECT_EQ(settings.Changes(), (Calls{"set NewPrinterDirectory", "save"}));
  EXPECT_EQ(settings.values[SettingId::NewPrinterDirectory], Path("/m"));
  EXPECT_EQ(settings.values[SettingId::DriverConfigurationPath], Path("/d"));

  // Nothing in the file: nothing to change or save.
  settings.calls.clear();
  EXPECT_EQ(Run({"import", "-"}, "zepprtadmin-settings 1\n"), kExitSuccess);
  EXPECT_EQ(settings.Changes(), Calls{});
}

TEST_F(CommandsFileTest, ImportOfABadFileChangesNothing) {
  const std::string path = File("bad.txt",
                                "zepprtadmin-settings 1\n"
                                "NewPrinterDirectory \"/n\"\n"
                                "PrinterGroups\n"
                                "group \"g\"\n");
  EXPECT_EQ(Run({"import", path}), kExitFailure);
  EXPECT_EQ(settings.calls, Calls{});
  EXPECT_EQ(err.str(), path +
                           ":4: group takes 2 fields, not 1\n"
                           "zepprtadmin: nothing was imported\n");

  EXPECT_EQ(Run({"import", (directory / "absent.txt").string()}), kExitFailure);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
  // A directory can exist and still not be read as a file, so it has to fail as the absent file
  // does instead of passing for an empty import.
  EXPECT_EQ(Run({"import", directory.string()}), kExitFailure);
  EXPECT_EQ(settings.calls, Calls{});
}

// The first set succeeds and the second fails, so the rollback has something to undo:
// NewPrinterDirectory went from "/before" to "/after" and must be "/before" again at the end.
// PrinterGroups comes after the failure and is not tried, and no save is recorded.
TEST_F(CommandsFileTest, ImportStoppedByAFailureRollsEverythingBack) {
  settings.values[SettingId::NewPrinterDirectory] = Path("/before");
  settings.setFailures[SettingId::DriverConfigurationPath] = E_FAIL;
  const std::string path = File("in.txt",
                                "zepprtadmin-settings 1\n"
                                "NewPrinterDirectory \"/after\"\n"
                                "DriverConfigurationPath \"/d\"\n"
                                "PrinterGroups\n");
  EXPECT_EQ(Run({"import", path}), kExitFailure);
  EXPECT_EQ(settings.Changes(),
            (Calls{"set NewPrinterDirectory", "set DriverConfigurationPath", "rollback"}));
  EXPECT_EQ(settings.values[SettingId::NewPrinterDirectory], Path("/before"));
}

}  // namespace
}  // namespace zepprtadmin

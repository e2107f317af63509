// The tool as scripts use it, run as a separate process: get and its exit
// statuses, the JSON documents parsed back field by field, the options that
// stand for the variables, and the exit statuses that tell failures apart.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using nlohmann::json;
using zepprtadmin::testing::ToolRun;

// Runs the tool as a separate process through ToolTest: Run gives back status, out and err for the
// test to judge, and Succeed returns the output of a command that must work. Values put in
// environment hold for the later runs of the same test, so the order of assignments and commands
// decides which mode and which directories a command sees.
class Scripting : public zepprtadmin::testing::ToolTest {
 protected:
  // The third argument turns the parser's exceptions off, so bad text gives a discarded value,
  // which is reported with the output that did not parse.
  json Json(const std::vector<std::string>& arguments) {
    const std::string out = Succeed(arguments);
    json document = json::parse(out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << out;
    return document;
  }
};

TEST_F(Scripting, GetPrintsTheStoredValueAloneAndTellsNotSetByItsStatus) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  // Nothing stored: exit status 3 and nothing printed; --default prints the
  // component's default instead.
  const Case unset[] = {
      {"path", {"get", "new-directory"}, 3, ""},
      {"list", {"get", "directories"}, 3, ""},
      {"groups", {"get", "groups"}, 3, ""},
      {"path default", {"get", "--default", "new-directory"}, 0, "${ZEPUserSettingPath}\n"},
      // The component hands no directory out while nothing stores a list.
      {"no directory by default", {"get", "directories", "--default"}, 0, ""},
      {"no group by default", {"get", "--default", "groups"}, 0, ""},
  };
  for (const Case& c : unset) {
    SCOPED_TRACE(c.label);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }

  Succeed({"set-directories", "/srv/a b:Protect", "/tab\there:Free"});
  Succeed({"set-new-directory", "C:\\new\nline"});
  Succeed({"set-groups", "office=lp1,lp2", "=anonymous"});
  Succeed({"set-driver-config", ""});
  const Case stored[] = {
      {"directories", {"get", "directories"}, 0, "/srv/a b\tProtect\n/tab\\there\tFree\n"},
      {"escaped path", {"get", "new-directory"}, 0, "C:\\\\new\\nline\n"},
      {"groups", {"get", "groups"}, 0, "office\tlp1,lp2\n\tanonymous\n"},
      // A stored empty path is printed as stored, not as its default.
      {"empty path", {"get", "driver-config"}, 0, "\n"},
      {"empty path's default",
       {"get", "--default", "driver-config"},
       0,
       "${ZEPUserSettingPath}/Printers/Drivers.cfg\n"},
      {"raw fields",
       {"get", "-z", "directories"},
       0,
       std::string("/srv/a b\0Protect\0/tab\there\0Free\0", 32)},
      {"raw path", {"get", "--null", "new-directory"}, 0, std::string("C:\\new\nline\0", 12)},
  };
  for (const Case& c : stored) {
    SCOPED_TRACE(c.label);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }

  // A stored empty list prints nothing and is set; its default entries
  // come with --default.
  Succeed({"set-directories", "--none"});
  EXPECT_EQ(Run({"get", "directories"}).status, 0);
  EXPECT_EQ(Succeed({"get", "directories"}), "");
  EXPECT_EQ(Succeed({"get", "--default", "directories"}),
            "${ZEPReferenceSettingPath}\tFree\n${ZEPUserSettingPath}\tFree\n");
}

// Every field of the documented shape, read back with a JSON parser: a
// user value, an administrator's locked value, a default and a stored empty
// list, and a level served from the user's copy.
TEST_F(Scripting, JsonDocumentsParseBackFieldByField) {
  // The site level is written first, in administration mode. The value and its lock are two saves,
  // hence version 2 below. The commands after the mode is switched back go to the user's own file,
  // again as two saves, and leave new-directory alone because it is now locked.
  const auto level = root / "site";
  environment["ZEPReferenceSettingPath"] = level.string();
  environment["ZEPSettingAdministrationMode"] = "1";
  Succeed({"set-new-directory", "/srv/new"});
  Succeed({"lock", "new-directory"});
  environment["ZEPSettingAdministrationMode"] = "";
  Succeed({"set-groups", "office=lp1"});
  Succeed({"set-directories", "--none"});
  const std::string levelFile = (level / "Printers.zepsettings").string();
  const std::string userFile = (settingsDirectory / "Printers.zepsettings").string();

  for (const char* command : {"show", "info"}) {
    SCOPED_TRACE(command);
    const json document = Json({command, "--json"});
    EXPECT_EQ(document["mode"], "user");
    // ASSERT and not EXPECT: indexing a const json array past its end is undefined, so the test
    // has to stop here when a layer is missing.
    ASSERT_EQ(document["layers"].size(), 2u);
    const json& site = document["layers"][0];
    EXPECT_EQ(site["kind"], "administration");
    EXPECT_EQ(site["level"], 0);
    EXPECT_EQ(site["own"], false);
    EXPECT_EQ(site["directory"], level.string());
    EXPECT_EQ(site["source"], "file");
    EXPECT_EQ(site["file"], levelFile);
    EXPECT_EQ(site["version"], 2);
    // Having no copy and no problem is told by null and not by leaving the key out, so a script
    // can read the same keys in both cases.
    EXPECT_TRUE(site["copiedAt"].is_null());
    EXPECT_TRUE(site["problem"].is_null());
    const json& user = document["layers"][1];
    EXPECT_EQ(user["kind"], "user");
    EXPECT_TRUE(user["level"].is_null());
    EXPECT_EQ(user["own"], true);
    EXPECT_EQ(user["directory"], settingsDirectory.string());
    EXPECT_EQ(user["file"], userFile);
    EXPECT_EQ(user["version"], 2);
    EXPECT_EQ(document["warnings"], json::array());

    const json& settings = document["settings"];
    ASSERT_EQ(settings.size(), 4u);
    // Origin and lock both name level 0 here, but they are separate objects since a value need not
    // be locked: PrinterGroups below has an origin and no lock.
    const json& newDirectory = settings["NewPrinterDirectory"];
    EXPECT_EQ(newDirectory["shortName"], "new-directory");
    EXPECT_EQ(newDirectory["value"], "/srv/new");
    EXPECT_EQ(newDirectory["stored"], true);
    EXPECT_EQ(newDirectory["storedEmpty"], false);
    EXPECT_EQ(newDirectory["isDefault"], false);
    EXPECT_EQ(newDirectory["origin"]["kind"], "administration");
    EXPECT_EQ(newDirectory["origin"]["level"], 0);
    EXPECT_EQ(newDirectory["origin"]["directory"], level.string());
    EXPECT_EQ(newDirectory["origin"]["file"], levelFile);
    EXPECT_EQ(newDirectory["origin"]["version"], 2);
    EXPECT_EQ(newDirectory["origin"]["fromCopy"], false);
    EXPECT_TRUE(newDirectory["origin"]["copiedAt"].is_null());
    EXPECT_EQ(newDirectory["lock"]["locked"], true);
    EXPECT_EQ(newDirectory["lock"]["kind"], "administration");
    EXPECT_EQ(newDirectory["lock"]["level"], 0);
    EXPECT_EQ(newDirectory["lock"]["directory"], level.string());
    // Both are false although a value is in effect: it was saved at the site level, not at the
    // user's level this run works on.
    EXPECT_EQ(newDirectory["changedByUser"], false);
    EXPECT_EQ(newDirectory["setAtThisLevel"], false);

    const json& groups = settings["PrinterGroups"];
    // Compared as parsed values, so spacing and key order in the tool's output do not matter.
    EXPECT_EQ(groups["value"], json::parse(R"([{"name": "office", "printers": "lp1"}])"));
    EXPECT_EQ(groups["stored"], true);
    EXPECT_EQ(groups["origin"]["kind"], "user");
    EXPECT_TRUE(groups["origin"]["level"].is_null());
    EXPECT_EQ(groups["origin"]["file"], userFile);
    EXPECT_EQ(groups["origin"]["version"], 2);  // the file's version: two saves made it
    EXPECT_EQ(groups["lock"]["locked"], false);
    EXPECT_TRUE(groups["lock"]["kind"].is_null());
    EXPECT_TRUE(groups["lock"]["level"].is_null());
    EXPECT_TRUE(groups["lock"]["directory"].is_null());
    EXPECT_EQ(groups["changedByUser"], true);

    // stored and isDefault are both true: the saved empty list counts as stored, yet the value in
    // effect is the default entries. A script that asks whether something was saved has to read
    // stored, not isDefault.
    const json& directories = settings["PrinterDirectories"];
    EXPECT_EQ(directories["stored"], true);
    EXPECT_EQ(directories["storedEmpty"], true);
    EXPECT_EQ(directories["isDefault"], true);
    EXPECT_EQ(directories["value"], json::parse(R"([
        {"path": "${ZEPReferenceSettingPath}", "state": "Free"},
        {"path": "${ZEPUserSettingPath}", "state": "Free"}])"));

    // No level has saved this one, so its origin has the kind default and null for level, file and
    // version. The variable in the value is printed unexpanded.
    const json& driver = settings["DriverConfigurationPath"];
    EXPECT_EQ(driver["stored"], false);
    EXPECT_EQ(driver["isDefault"], true);
    EXPECT_EQ(driver["value"], "${ZEPUserSettingPath}/Printers/Drivers.cfg");
    EXPECT_EQ(driver["origin"]["kind"], "default");
    EXPECT_TRUE(driver["origin"]["level"].is_null());
    EXPECT_TRUE(driver["origin"]["file"].is_null());
    EXPECT_TRUE(driver["origin"]["version"].is_null());
  }

  // get: one setting; its exit status still says "not set".
  const ToolRun notSet = Run({"get", "--json", "driver-config"});
  // The document is printed along with status 3, so a script can go by the status or by the stored
  // field.
  EXPECT_EQ(notSet.status, 3);
  const json one = json::parse(notSet.out);
  EXPECT_EQ(one["settings"].size(), 1u);
  EXPECT_EQ(one["settings"]["DriverConfigurationPath"]["stored"], false);

  // history: each layer and its records.
  const json history = Json({"history", "--json"});
  ASSERT_EQ(history["layers"].size(), 2u);
  const json& userHistory = history["layers"][1];
  EXPECT_EQ(userHistory["kind"], "user");
  EXPECT_EQ(userHistory["exists"], true);
  // Newest record first: index 0 is version 2, saved by set-directories, and version 1 came from
  // set-groups. That is why the record checked below lists PrinterDirectories alone.
  ASSERT_EQ(userHistory["records"].size(), 2u);
  const json& record = userHistory["records"][0];
  EXPECT_EQ(record["version"], 2);
  EXPECT_TRUE(record["time"].is_string());
  EXPECT_TRUE(record["user"].is_string());
  EXPECT_TRUE(record["host"].is_string());
  EXPECT_EQ(record["keyCount"], record["keys"].size());
  // Keys are the storage's own names and differ from the setting names. The save of the empty list
  // still wrote its count.
  EXPECT_NE(std::find(record["keys"].begin(), record["keys"].end(), "PrintersDirsCount"),
            record["keys"].end());
  // Beside the keys, the settings they belong to, each once.
  EXPECT_EQ(record["settings"], json::array({"PrinterDirectories"})) << record.dump();

  // The level damaged: its copy serves, and the document says so.
  std::ofstream(levelFile, std::ios::binary | std::ios::trunc) << "damaged";
  // The temporary stream above is closed at the end of its statement, so the damaged bytes are in
  // the file before the tool starts.
  const ToolRun copied = Run({"show", "--json", "new-directory"});
  EXPECT_EQ(copied.status, 0) << copied.err;
  const json fromCopy = json::parse(copied.out);
  // The level keeps index 0 though its file is unusable. The run still ends with 0, so only
  // source, problem and the warning tell a script that the value may be out of date.
  const json& layer = fromCopy["layers"][0];
  EXPECT_EQ(layer["source"], "copy");
  EXPECT_TRUE(layer["copiedAt"].is_string());
  EXPECT_EQ(layer["problem"]["symbol"], "ZEP_E_REPOSITORY_CORRUPT");
  EXPECT_EQ(layer["problem"]["code"], "0x800A0001");
  EXPECT_TRUE(layer["problem"]["message"].is_string());
  EXPECT_EQ(layer["problem"]["file"], levelFile);
  EXPECT_EQ(fromCopy["warnings"].size(), 1u);
  const json& origin = fromCopy["settings"]["NewPrinterDirectory"]["origin"];
  EXPECT_EQ(origin["fromCopy"], true);
  EXPECT_EQ(origin["copiedAt"], layer["copiedAt"]);
  EXPECT_NE(origin["file"], levelFile);  // the copy's own file
}

// A --json command that fails before its document prints an error document
// instead: what a pipeline into a JSON reader gets, with the exit status.
TEST_F(Scripting, JsonCommandsPrintAnErrorDocumentWhenTheyFail) {
  std::filesystem::create_directories(settingsDirectory);
  const std::string file = (settingsDirectory / "Printers.zepsettings").string();
  std::ofstream(file) << "not a repository";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    const char* kind;
    std::string firstMessage;  // a part of it
  } cases[] = {
      {"show over a damaged file", {"show", "--json"}, 5, "unreadable", file},
      {"get", {"get", "--json", "groups"}, 5, "unreadable", file},
      {"info", {"info", "--json", "groups"}, 5, "unreadable", file},
      {"history", {"history", "--json"}, 5, "unreadable", file},
      {"watch", {"watch", "--json"}, 5, "unreadable", file},
      {"an unknown option", {"show", "--json", "--frobnicate"}, 2, "usage", "--frobnicate"},
      // Before --json is reached, and abbreviated as getopt_long takes it.
      {"an abbreviation after the error",
       {"show", "--frobnicate", "--js"},
       2,
       "usage",
       "--frobnicate"},
      {"--json given a value", {"show", "--json=yes"}, 2, "usage", "--json takes no argument"},
      {"administration mode without a directory",
       {"--admin", "show", "--json"},
       2,
       "usage",
       "--reference-dir DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    const json document = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    const json& error = document["error"];
    EXPECT_EQ(error["status"], c.status);
    EXPECT_EQ(error["kind"], c.kind);
    ASSERT_TRUE(error["messages"].is_array() && !error["messages"].empty()) << document.dump();
    EXPECT_NE(error["messages"][0].get<std::string>().find(c.firstMessage), std::string::npos)
        << error["messages"][0];
    EXPECT_EQ(document["warnings"], json::array());
    // The messages are still said on standard error.
    EXPECT_NE(run.err.find(c.firstMessage), std::string::npos) << run.err;
  }
  // Without --json, or with it after "--", standard output stays empty.
  for (const auto& arguments :
       {std::vector<std::string>{"show"}, std::vector<std::string>{"show", "--frobnicate"},
        std::vector<std::string>{"set-new-directory", "--", "--json"}}) {
    const ToolRun run = Run(arguments);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
  }
  std::filesystem::remove(file);

  // A level that cannot be read, then a history asked of a level that is
  // not there: the warning has its place beside the error.
  environment["ZEPReferenceSettingPath"] = (root / "missing-site").string();
  const ToolRun history = Run({"history", "--json", "3"});
  EXPECT_EQ(history.status, 2) << history.err;
  const json document = json::parse(history.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << history.out;
  EXPECT_EQ(document["error"]["kind"], "usage");
  EXPECT_NE(document["error"]["messages"][0].get<std::string>().find("there is no administration "
                                                                     "level 3"),
            std::string::npos)
      << document.dump();
  EXPECT_EQ(document["warnings"].size(), 1u) << document.dump();
}

// Each site directory gets its own value, so the printed path shows which directory was read.
TEST_F(Scripting, OptionsStandForTheVariablesAndWinOverThem) {
  const auto mine = root / "mine";
  const std::string siteA = (root / "siteA").string();
  const std::string siteB = (root / "siteB").string();
  // The variables point elsewhere: the options win.
  environment["ZEPUserSettingPath"] = (root / "not-this").string();
  // The checks near the end rely on neither of these directories being created: a save that
  // ignored an option would have made one of them.
  environment["ZEPReferenceSettingPath"] = (root / "nor-this").string();
  Succeed({"--admin", "--reference-dir", siteA, "set-new-directory", "/from-a"});
  Succeed({"--reference-dir=" + siteB, "--admin", "set-new-directory", "/from-b"});
  EXPECT_TRUE(std::filesystem::exists(root / "siteA" / "Printers.zepsettings"));
  EXPECT_TRUE(std::filesystem::exists(root / "siteB" / "Printers.zepsettings"));
  // Most authoritative first: level 0 gives the value.
  EXPECT_EQ(Succeed({"--settings-dir", mine.string(), "--reference-dir", siteA, "--reference-dir",
                     siteB, "get", "new-directory"}),
            "/from-a\n");
  // The same directories in the other order give the other value, so it is the order of the
  // options that decides.
  EXPECT_EQ(Succeed({"--settings-dir", mine.string(), "--reference-dir", siteB, "--reference-dir",
                     siteA, "get", "new-directory"}),
            "/from-b\n");
  // Options may follow the command.
  Succeed({"lock", "new-directory", "--admin", "--reference-dir", siteA});
  // Only site A holds the lock. The next command saves another setting under site B, so it goes
  // through and creates the user's file.
  const ToolRun refused = Run(
      {"set-new-directory", "--settings-dir=" + mine.string(), "--reference-dir", siteA, "/mine"});
  EXPECT_EQ(refused.status, 4) << refused.err;
  Succeed({"--settings-dir", mine.string(), "--reference-dir", siteB, "set-driver-config",
           "/mine.cfg"});
  EXPECT_TRUE(std::filesystem::exists(mine / "Printers.zepsettings"));
  EXPECT_FALSE(std::filesystem::exists(root / "not-this"));
  EXPECT_FALSE(std::filesystem::exists(root / "nor-this"));

  // A value that looks like an option follows "--".
  environment["ZEPReferenceSettingPath"] = "";
  Succeed({"--settings-dir", mine.string(), "set-new-directory", "--", "--help"});
  // Reading the value back shows that the "--" itself was not stored.
  EXPECT_EQ(Succeed({"--settings-dir", mine.string(), "get", "new-directory"}), "--help\n");
}

// Nothing here creates the config or home directories, so the tool has to make the missing ones
// itself when it saves.
TEST_F(Scripting, TheSettingsDirectoryDefaultsToTheUsersConfigDirectory) {
  environment["ZEPUserSettingPath"] = "";
  const auto config = root / "config";
  environment["XDG_CONFIG_HOME"] = config.string();
  Succeed({"set-new-directory", "/n"});
  EXPECT_TRUE(std::filesystem::exists(config / "zep" / "Printers.zepsettings"));

  // Without XDG_CONFIG_HOME (or with a relative one): ~/.config/zep.
  const auto home = root / "home";
  // HOME points into the test's own root, so the fallback does not write to the real home of
  // whoever runs the test.
  environment["HOME"] = home.string();
  for (const char* configHome : {"", "relative/config"}) {
    SCOPED_TRACE(configHome);
    environment["XDG_CONFIG_HOME"] = configHome;
    Succeed({"set-new-directory", "/m"});
    EXPECT_TRUE(std::filesystem::exists(home / ".config" / "zep" / "Printers.zepsettings"));
  }
}

// Without ZEPUserSettingPath the tool and an application of the component
// use one settings directory, and the tool shows what the component hands
// the application out.
TEST_F(Scripting, WithoutTheVariableTheToolAndAnApplicationShareTheSettings) {
  environment["ZEPUserSettingPath"] = "";
  environment["XDG_CONFIG_HOME"] = (root / "config").string();
  Succeed({"set-groups", "fromtool=lp7"});
  const ToolRun client = RunProgram({ZEPPRTADMIN_CLIENT_PROBE, ZEPPRTADMIN_COMPONENT});
  EXPECT_EQ(client.status, 0) << client.err;
  // No default for the driver configuration path without the variable.
  EXPECT_EQ(client.out,
            "groups 00000000\n"
            "fromtool\tlp7\n"
            "driver-config 80004005 \"\"\n");
  EXPECT_EQ(Succeed({"show", "groups", "driver-config"}),
            "PrinterGroups:\n  \"fromtool\" = \"lp7\"\n"
            "DriverConfigurationPath: not set (no default)\n");
}

// The lock has to be placed in administration mode first, or the two rows that expect 4 would have
// nothing to stop them.
TEST_F(Scripting, ExitStatusesTellTheFailuresApart) {
  const auto level = root / "site";
  environment["ZEPReferenceSettingPath"] = level.string();
  environment["ZEPSettingAdministrationMode"] = "1";
  Succeed({"set-new-directory", "/srv"});
  Succeed({"lock", "new-directory"});
  environment["ZEPSettingAdministrationMode"] = "";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {"usage", {"get"}, 2},
      {"unknown option", {"show", "--frobnicate"}, 2},
      {"option of another command", {"show", "--dry-run"}, 2},
      {"reference directory holding ':'", {"--reference-dir", "/a:b", "show"}, 2},
      {"not set", {"get", "groups"}, 3},
      {"locked", {"set-new-directory", "/mine"}, 4},
      {"import stopped by a lock", {"import", "-"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets the same standard input, though only "import -" asks for it. The text is well
    // formed and sets just the locked setting, so the import ends on the lock and not on a format
    // error.
    const ToolRun run = Run(c.arguments, "zepprtadmin-settings 1\nNewPrinterDirectory \"/mine\"\n");
    EXPECT_EQ(run.status, c.status) << run.err;
  }
  const ToolRun colon = Run({"--reference-dir", "/a:b", "show"});
  // Status 2 is shared by several usage errors, so the whole text is compared to show which one
  // was found.
  EXPECT_EQ(colon.err,
            "zepprtadmin: --reference-dir \"/a:b\": a directory holding ':' cannot be named, "
            "since ZEPReferenceSettingPath separates its directories with ':'\n"
            "Try 'zepprtadmin --help'.\n");

  // An unreadable repository file: 5, for reading and changing alike.
  std::filesystem::create_directories(settingsDirectory);
  // From here on each run meets this file, which is why the step comes last.
  std::ofstream(settingsDirectory / "Printers.zepsettings") << "not a repository";
  for (const auto& arguments : {std::vector<std::string>{"get", "groups"},
                                std::vector<std::string>{"set-driver-config", "/x"}}) {
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, 5) << run.err;
  }
}

}  // namespace

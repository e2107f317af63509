// One entry of a list at a time: add-directory, remove-directory,
// add-group, remove-group, each one save (one publish of a level), the rest
// of the list kept; and values with backslashes and control characters
// going out through get and back in through a set command. Every case runs
// the built tool as a separate process on real files.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

constexpr int kExitNotSet = 3;
constexpr int kExitLocked = 4;

class ListEntry : public zepprtadmin::testing::LevelToolTest {};

// Each step on the user's own list, in order: what it answers and what the
// list is after it. A refused step leaves the list as it was.
TEST_F(ListEntry, AddsAndRemovesOneEntryKeepingTheRest) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/new"});  // the level exists
  AsUser();
  struct Step {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string errPart;  // empty: nothing on stderr
    std::string directories;
    std::string groups;
  } steps[] = {
      {{"add-directory", "/srv/a:protect"}, 0, "", "", "/srv/a\tProtect\n", ""},
      {{"add-directory", "/srv/b:Free"}, 0, "", "", "/srv/a\tProtect\n/srv/b\tFree\n", ""},
      {{"add-directory", "--at", "1", "/srv:c:Free"},
       0,
       "",
       "",
       "/srv:c\tFree\n/srv/a\tProtect\n/srv/b\tFree\n",
       ""},
      {{"add-directory", "--at=3", "/srv/d:Free"},
       0,
       "",
       "",
       "/srv:c\tFree\n/srv/a\tProtect\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      // The same entry again changes nothing; another state is refused.
      {{"add-directory", "/srv/a:Protect"},
       0,
       "PrinterDirectories holds the directory \"/srv/a\" (Protect) already (entry 2): nothing "
       "to change\n",
       "",
       "/srv:c\tFree\n/srv/a\tProtect\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      {{"add-directory", "/srv/a:Free"},
       1,
       "",
       "zepprtadmin: cannot add the directory \"/srv/a\" (Free) to PrinterDirectories: it holds "
       "the directory \"/srv/a\" (Protect) already (entry 2); remove it first (zepprtadmin "
       "remove-directory '/srv/a'); nothing was saved\n",
       "/srv:c\tFree\n/srv/a\tProtect\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      {{"add-directory", "--at", "6", "/srv/e:Free"},
       1,
       "",
       "zepprtadmin: cannot add the directory \"/srv/e\" (Free) to PrinterDirectories as entry "
       "6: the list has 4 entries, so --at takes 1 to 5; nothing was saved\n",
       "/srv:c\tFree\n/srv/a\tProtect\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      {{"remove-directory", "/srv/a"}, 0, "", "", "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n", ""},
      // Removing what is not there names it, with the status of "not set".
      {{"remove-directory", "/srv/a"},
       kExitNotSet,
       "",
       "zepprtadmin: cannot remove the directory \"/srv/a\" from PrinterDirectories: it is not "
       "in the list (3 entries: see zepprtadmin get directories); nothing was saved\n",
       "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      {{"remove-group", "lab"},
       kExitNotSet,
       "",
       "zepprtadmin: cannot remove the group \"lab\" from PrinterGroups: it is not in the list "
       "(no entry: see zepprtadmin get groups); nothing was saved\n",
       "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n",
       ""},
      // A group's name ends at the first '='.
      {{"add-group", "lab=lp1,lp2"},
       0,
       "",
       "",
       "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n",
       "lab\tlp1,lp2\n"},
      {{"add-group", "--at", "1", "office=a=b"},
       0,
       "",
       "",
       "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n",
       "office\ta=b\nlab\tlp1,lp2\n"},
      {{"remove-group", "office"},
       0,
       "",
       "",
       "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n",
       "lab\tlp1,lp2\n"},
      {{"remove-group", "lab"}, 0, "", "", "/srv:c\tFree\n/srv/d\tFree\n/srv/b\tFree\n", ""},
      // The last directory gone, the list reads as the default entries.
      {{"remove-directory", "/srv:c"}, 0, "", "", "/srv/d\tFree\n/srv/b\tFree\n", ""},
      {{"remove-directory", "/srv/d"}, 0, "", "", "/srv/b\tFree\n", ""},
      {{"remove-directory", "/srv/b"},
       0,
       "",
       "zepprtadmin: note: PrinterDirectories is now an empty list, which reads back as the "
       "default entries\n",
       "",
       ""},
  };
  for (const Step& step : steps) {
    std::string line;
    for (const auto& argument : step.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ToolRun run = Run(step.arguments);
    EXPECT_EQ(run.status, step.status) << run.err;
    EXPECT_EQ(run.out, step.out);
    EXPECT_EQ(run.err, step.errPart);
    EXPECT_EQ(Run({"get", "directories"}).out, step.directories);
    EXPECT_EQ(Run({"get", "groups"}).out, step.groups);
  }
  EXPECT_EQ(Succeed({"show", "directories"}),
            "PrinterDirectories: empty, read as the default entries\n"
            "  \"${ZEPReferenceSettingPath}\" Free\n"
            "  \"${ZEPUserSettingPath}\" Free\n");
}

// The command line is checked before anything is read: one entry, its
// form, --at's number.
TEST_F(ListEntry, RefusesMalformedArgumentsAsUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"add-directory"}, "zepprtadmin: add-directory takes one directory, 0 given\n"},
      {{"add-directory", "/a:Free", "/b:Free"},
       "zepprtadmin: add-directory takes one directory, 2 given\n"},
      {{"add-directory", "/a:Shut"},
       "zepprtadmin: state \"Shut\" of \"/a:Shut\" is neither Protect nor Free\n"},
      {{"add-group", "lab"}, "zepprtadmin: \"lab\" is not NAME=PRINTERS\n"},
      {{"add-group", "--at", "0", "a=b"},
       "zepprtadmin: --at=\"0\": give the entry's position in the list, from 1\n"},
      {{"remove-group"}, "zepprtadmin: remove-group takes one name, 0 given\n"},
      {{"remove-directory", "--at", "1", "/a"},
       "zepprtadmin: remove-directory does not take --at\n"},
      {{"set-groups", "--at", "1", "a=b"}, "zepprtadmin: set-groups does not take --at\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory / "Printers.zepsettings"));
}

// In administration mode each is one publish; a user's list starts from
// the entries in effect, so adding one keeps the site's; a site's lock
// refuses it as it refuses a set.
TEST_F(ListEntry, EachIsOnePublishAndAUserListStartsFromWhatIsInEffect) {
  AsAdministrator();
  Succeed({"set-groups", "office=lp1"});
  const long long first = LevelVersion();
  Succeed({"add-group", "lab=lp2"});
  EXPECT_EQ(LevelVersion(), first + 1);
  Succeed({"remove-group", "office"});
  EXPECT_EQ(LevelVersion(), first + 2);
  Succeed({"add-group", "--at", "1", "office=lp1"});
  EXPECT_EQ(LevelVersion(), first + 3);
  EXPECT_EQ(Run({"add-group", "lab=lp2"}).status, 0);
  EXPECT_EQ(LevelVersion(), first + 3) << "nothing to change publishes nothing";
  EXPECT_EQ(Run({"remove-group", "gone"}).status, kExitNotSet);
  EXPECT_EQ(LevelVersion(), first + 3);
  const std::string history = Succeed({"history", "--max-count=1", "0"});
  EXPECT_NE(history.find("PrinterGroups: [\"lab\" = \"lp2\"] -> [\"office\" = \"lp1\", \"lab\" = "
                         "\"lp2\"]"),
            std::string::npos)
      << history;

  AsUser();
  Succeed({"add-group", "mine=lp9"});
  EXPECT_EQ(Succeed({"get", "groups"}), "office\tlp1\nlab\tlp2\nmine\tlp9\n");
  Succeed({"remove-group", "office"});
  EXPECT_EQ(Succeed({"get", "groups"}), "lab\tlp2\nmine\tlp9\n");
  // The user's list is the user's own now: the site's later entries do not
  // show through it.
  AsAdministrator();
  Succeed({"add-group", "hall=lp5"});
  AsUser();
  EXPECT_EQ(Succeed({"get", "groups"}), "lab\tlp2\nmine\tlp9\n");
  Succeed({"reset", "groups"});

  AsAdministrator();
  Succeed({"lock", "--reason", "groups come from IT", "groups"});
  AsUser();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"add-group", "mine=lp9"},
        std::vector<std::string>{"remove-group", "lab"}}) {
    const ToolRun refused = Run(arguments);
    EXPECT_EQ(refused.status, kExitLocked) << arguments[0];
    EXPECT_EQ(refused.err, "zepprtadmin: PrinterGroups is locked by administration level 0 (" +
                               level.string() +
                               "): only the administrator of that directory can change it; their "
                               "reason: \"groups come from IT\"\n");
  }
  EXPECT_EQ(Succeed({"get", "groups"}), "office\tlp1\nlab\tlp2\nhall\tlp5\n");
}

// Set commands take their arguments as they are (no escape is read in
// them); get escapes '\' and control characters, which printf '%b' undoes,
// and -z writes them as stored: both give back what was set.
TEST_F(ListEntry, ValuesWithBackslashesRoundTripThroughGetAndSet) {
  environment["ZEPReferenceSettingPath"] = std::string();  // no level
  const std::string path = "\\\\server\\share\\new\\tprinters\\x41";
  const std::string name = "C:\\lab\twith tab";
  const std::string printers = "lp\\1,lp\n2";
  Succeed({"set-new-directory", path});
  Succeed({"add-group", name + "=" + printers});

  EXPECT_EQ(Succeed({"get", "new-directory"}),
            "\\\\\\\\server\\\\share\\\\new\\\\tprinters\\\\x41\n");
  EXPECT_EQ(Succeed({"get", "groups"}), "C:\\\\lab\\twith tab\tlp\\\\1,lp\\n2\n");
  EXPECT_EQ(Succeed({"get", "-z", "new-directory"}), path + std::string(1, '\0'));
  EXPECT_EQ(Succeed({"get", "-z", "groups"}),
            name + std::string(1, '\0') + printers + std::string(1, '\0'));

  // What get printed, its escapes undone by printf '%b', set again: the
  // same value.
  const ToolRun shell =
      RunProgram({"bash", "-c",
                  "set -e; tool=\"$1\"; value=$(\"$tool\" get new-directory); "
                  "\"$tool\" set-new-directory \"$(printf '%b' \"$value\")\"; "
                  "IFS=$'\\t' read -r group members < <(\"$tool\" get groups); "
                  "\"$tool\" remove-group \"$(printf '%b' \"$group\")\"; "
                  "\"$tool\" add-group \"$(printf '%b' \"$group\")=$(printf '%b' \"$members\")\"",
                  "bash", ZEPPRTADMIN_EXECUTABLE});
  if (shell.status == -1 || shell.status == 127) GTEST_SKIP() << "bash is not installed";
  ASSERT_EQ(shell.status, 0) << shell.err;
  EXPECT_EQ(Succeed({"get", "-z", "new-directory"}), path + std::string(1, '\0'));
  EXPECT_EQ(Succeed({"get", "-z", "groups"}),
            name + std::string(1, '\0') + printers + std::string(1, '\0'));
}

}  // namespace

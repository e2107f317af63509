// diff: two versions of a level from its history, a level against the
// user's own settings, what this machine sees against what is published;
// one line per difference as rollback --dry-run prints it, and diff(1)'s
// exit statuses. Every case runs the built tool as a separate process on
// real files.
#include <filesystem>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

class Diff : public zepprtadmin::testing::LevelToolTest {};

TEST_F(Diff, ComparesVersionsLayersAndWhatThisMachineSees) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/a"});                      // version 1
  Succeed({"set-groups", "office=lp1"});                         // 2
  Succeed({"lock", "--reason", "ask the help desk", "groups"});  // 3
  Succeed({"set-new-directory", "/srv/b"});                      // 4
  AsUser();
  Succeed({"set-new-directory", "/home/me/new"});
  Succeed({"set-driver-config", "/home/me/drivers.cfg"});

  struct Case {
    bool administration;
    std::vector<std::string> sides;
    int status;
    std::string out;
  } cases[] = {
      {true,
       {"1", "3"},
       1,
       "PrinterGroups: not set -> [\"office\" = \"lp1\"]\n"
       "PrinterGroups lock: unlocked -> locked (\"ask the help desk\")\n"},
      {true,
       {"3", "1"},
       1,
       "PrinterGroups: [\"office\" = \"lp1\"] -> not set\n"
       "PrinterGroups lock: locked (\"ask the help desk\") -> unlocked\n"},
      {true,
       {"2"},
       1,
       "NewPrinterDirectory: \"/srv/a\" -> \"/srv/b\"\n"
       "PrinterGroups lock: unlocked -> locked (\"ask the help desk\")\n"},
      {true, {"4"}, 0, ""},
      {true, {"4", "now"}, 0, ""},
      {true, {"3", "3"}, 0, ""},
      // Administration mode reads no user's settings: what is seen is
      // what is published.
      {true, {}, 0, ""},
      {false,
       {"level:0", "user"},
       1,
       "NewPrinterDirectory: \"/srv/b\" -> \"/home/me/new\"\n"
       "DriverConfigurationPath: not set -> \"/home/me/drivers.cfg\"\n"
       "PrinterGroups: [\"office\" = \"lp1\"] -> not set\n"
       "PrinterGroups lock: locked (\"ask the help desk\") -> unlocked\n"},
      // What the user sees against what the site publishes: the user's own
      // values where no lock keeps them out.
      {false,
       {},
       1,
       "NewPrinterDirectory: \"/srv/b\" -> \"/home/me/new\"\n"
       "DriverConfigurationPath: not set -> \"/home/me/drivers.cfg\"\n"},
      {false,
       {"seen", "published"},
       1,
       "NewPrinterDirectory: \"/home/me/new\" -> \"/srv/b\"\n"
       "DriverConfigurationPath: \"/home/me/drivers.cfg\" -> not set\n"},
      {false, {"user", "now"}, 0, ""},
      {false, {"published", "level:0"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff"};
    arguments.insert(arguments.end(), c.sides.begin(), c.sides.end());
    if (c.administration) arguments.insert(arguments.begin(), "--admin");
    std::string line;
    for (const auto& argument : arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }

  // The site's lock keeps a user's value out of what is seen.
  AsUser();
  ToolRun locked = Run({"set-groups", "mine=lp9"});
  EXPECT_EQ(locked.status, 4);
  AsAdministrator();
  Succeed({"unlock", "groups"});
  AsUser();
  Succeed({"set-groups", "mine=lp9"});
  AsAdministrator();
  Succeed({"lock", "groups"});
  AsUser();
  const ToolRun seen = Run({"diff", "published", "seen"});
  EXPECT_EQ(seen.status, 1);
  EXPECT_EQ(seen.out.find("PrinterGroups"), std::string::npos) << seen.out;
}

// What cannot be compared is said, naming it, with diff(1)'s status 2, and
// nothing is printed on standard output.
TEST_F(Diff, SaysWhatCannotBeComparedWithStatusTwo) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/a"});
  struct Case {
    bool administration;
    std::vector<std::string> sides;
    std::string err;
  } cases[] = {
      {true,
       {"7"},
       "zepprtadmin: cannot compare version 7 of administration level 0 (" + level.string() +
           "): its history has no version 7 (the oldest it tells is version 1; see history "
           "--all)\n"},
      {false,
       {"level:1"},
       "zepprtadmin: there is no administration level 1: 1 administration directory is named "
       "(--reference-dir, ZEPReferenceSettingPath), level 0 the first\n"},
      {true,
       {"user"},
       "zepprtadmin: the user's own settings are not read in administration mode: compare them "
       "without --admin\n"},
      {false,
       {"latest"},
       "zepprtadmin: diff compares a VERSION (from 1), now, user, level:N, seen or published, "
       "not \"latest\"\n"},
      {false, {"1", "2", "3"}, "zepprtadmin: diff takes at most two sides, 3 given\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff"};
    arguments.insert(arguments.end(), c.sides.begin(), c.sides.end());
    if (c.administration) arguments.insert(arguments.begin(), "--admin");
    SCOPED_TRACE(c.err);
    if (!c.administration) AsUser();
    const ToolRun run = Run(arguments);
    AsAdministrator();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
}

}  // namespace

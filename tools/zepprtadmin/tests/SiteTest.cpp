// A site: an administrator publishes and locks settings in a level that
// every user reads, users (a real unprivileged one included) read them and
// are refused what is locked, levels that cannot be read are served from
// the users' copies, and administrators publishing at once never
// interleave. Every case runs the built tool as a separate process.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ReadFile;
using zepprtadmin::testing::ToolRun;

constexpr uid_t kNobody = 65534;

class Site : public zepprtadmin::testing::LevelToolTest {};

unsigned Mode(const std::filesystem::path& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : ~0u;
}

// As a real user who is not root: the level must be readable by them and
// their own files must stay theirs alone.
TEST_F(Site, AnUnprivilegedUserReadsWhatTheAdministratorPublished) {
  std::string whyNot;
  const std::vector<std::string> asNobody = AsUnprivilegedUser(whyNot);
  if (asNobody.empty()) GTEST_SKIP() << whyNot;
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/new"});
  Succeed({"lock", "new-directory"});
  EXPECT_EQ(0755u, Mode(level));
  EXPECT_EQ(0644u, Mode(LevelFile()));

  // The user's home: reachable, theirs.
  std::filesystem::permissions(root, std::filesystem::perms(0755));
  const auto home = root / "home";
  std::filesystem::create_directory(home);
  ASSERT_EQ(0, chown(home.c_str(), kNobody, kNobody));
  AsUser();
  environment["ZEPUserSettingPath"] = (home / "settings").string();
  environment["XDG_CACHE_HOME"] = (home / "cache").string();
  ToolRun shown = Run({"show", "new-directory"}, "", asNobody);
  EXPECT_EQ(0, shown.status) << shown.err;
  EXPECT_EQ("NewPrinterDirectory: \"/srv/new\"\n", shown.out);
  ToolRun info = Run({"info", "new-directory"}, "", asNobody);
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_EQ(
      "NewPrinterDirectory:\n"
      "  origin: administration level 0 (" +
          LevelFile() +
          ", version 2)\n"
          "  locked: yes, by administration level 0 (" +
          level.string() +
          ")\n"
          "  changed by the user: no\n",
      info.out);
  ToolRun refused = Run({"set-new-directory", "/mine"}, "", asNobody);
  EXPECT_EQ(4, refused.status);
  EXPECT_EQ("zepprtadmin: NewPrinterDirectory is locked by administration level 0 (" +
                level.string() + "): only the administrator of that directory can change it\n",
            refused.err);
  ToolRun allowed = Run({"set-driver-config", "/home/me/drivers.cfg"}, "", asNobody);
  EXPECT_EQ(0, allowed.status) << allowed.err;

  const auto userFile = home / "settings" / "Printers.zepsettings";
  EXPECT_EQ(0700u, Mode(home / "settings"));
  EXPECT_EQ(0600u, Mode(userFile));
  struct stat owner;
  ASSERT_EQ(0, stat(userFile.c_str(), &owner));
  EXPECT_EQ(kNobody, owner.st_uid);
  // The user's copy of the level is theirs alone too.
  EXPECT_EQ(0700u, Mode(home / "cache" / "zep" / "levels"));
}

// A level read once is kept as the user's copy; when its file is damaged
// later the copy serves, and the tool says so on every command.
TEST_F(Site, ALevelThatCannotBeReadIsServedFromTheUsersCopy) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/new"});
  Succeed({"lock", "new-directory"});
  AsUser();
  EXPECT_EQ("NewPrinterDirectory: \"/srv/new\"\n", Succeed({"show", "new-directory"}));

  std::ofstream(LevelFile(), std::ios::binary | std::ios::trunc) << "damaged";
  ToolRun shown = Run({"show", "new-directory"});
  EXPECT_EQ(0, shown.status) << shown.err;
  EXPECT_EQ("NewPrinterDirectory: \"/srv/new\"\n", shown.out);
  const std::string warning = "zepprtadmin: warning: administration level 0 (" + level.string() +
                              "): cannot read " + LevelFile() +
                              ", also when read again (0x800A0001 ZEP_E_REPOSITORY_CORRUPT: "
                              "repository file unreadable: not a repository, or corrupt); if it "
                              "stays so, its administrator should publish it again; using its "
                              "last copy (version 2, copied ";
  EXPECT_EQ(0u, shown.err.find(warning)) << shown.err;
  ToolRun info = Run({"info", "new-directory"});
  EXPECT_NE(std::string::npos, info.out.find("origin: administration level 0 (a copy of " +
                                             level.string() + " kept in "))
      << info.out;
  // Its locks still hold; the rest may change.
  EXPECT_EQ(4, Run({"set-new-directory", "/mine"}).status);
  EXPECT_EQ(0, Run({"set-driver-config", "/mine.cfg"}).status);
}

// Without a copy, a level that cannot be read leaves its settings out and no
// change can be saved, since its locks cannot be checked.
TEST_F(Site, ALevelThatCannotBeReadWithoutACopyRefusesChanges) {
  std::filesystem::create_directory(level);
  std::ofstream(LevelFile(), std::ios::binary) << "damaged";
  AsUser();
  ToolRun shown = Run({"show", "new-directory"});
  EXPECT_EQ(0, shown.status) << shown.err;
  EXPECT_NE(std::string::npos,
            shown.err.find("; no copy of it is kept, so its settings are left out and no change "
                           "can be saved\n"))
      << shown.err;
  ToolRun refused = Run({"set-new-directory", "/mine"});
  EXPECT_EQ(5, refused.status);
  EXPECT_NE(
      std::string::npos,
      refused.err.find("zepprtadmin: cannot set NewPrinterDirectory: administration level 0 (" +
                       level.string() + ") could not be read (" + LevelFile() +
                       ") and no copy of it is kept, so its locks cannot be checked; "
                       "nothing was saved\n"))
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory / "Printers.zepsettings"));
  // The component's own answer says that it was made without the level.
  ToolRun info = Run({"info", "new-directory"});
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos,
            info.out.find("  left out: administration level 0 (" + level.string() +
                          "), which could not be read and of which no copy is kept: its value "
                          "and its lock are not known\n"))
      << info.out;
}

// A machine that never read a level that is away (its share not mounted):
// fail-closed by default, every change refused with the way out named;
// with ZEPLevelUnavailable=open an unlocked setting is saved with a warning,
// while a level that was read still refuses what it locks. The site's level
// stays strict and the department's fails open with "closed:open".
TEST_F(Site, ALevelAwayFailsClosedByDefaultAndOpenWhereTheMachineSaysSo) {
  const std::filesystem::path department = root / "department-not-mounted";
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/site"});
  Succeed({"lock", "new-directory"});
  AsUser();
  // Level 0 is read (its copy is kept); level 1 never was.
  environment["ZEPReferenceSettingPath"] = level.string() + ":" + department.string();
  const std::string away = "administration level 1 (" + department.string() + ")";

  const ToolRun closed = Run({"set-groups", "mine=lp9"});
  EXPECT_EQ(closed.status, 5);
  EXPECT_NE(closed.err.find("zepprtadmin: cannot set PrinterGroups: " + away +
                            " could not be read (" + department.string() +
                            ") and no copy of it is kept, so its locks cannot be checked; "
                            "nothing was saved\n"
                            "zepprtadmin: try again once the level can be read; a site whose "
                            "users may change what no level they have read locks while a level "
                            "is away sets ZEPLevelUnavailable=open on its machines\n"),
            std::string::npos)
      << closed.err;
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory / "Printers.zepsettings"));

  struct Case {
    const char* policy;
    int status;  // of set-groups
  } cases[] = {{"open", 0}, {"closed:open", 0}, {"open:closed", 5}, {"closed", 5}, {"", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    environment["ZEPLevelUnavailable"] = std::string(c.policy);
    const ToolRun run = Run({"set-groups", "mine=lp9"});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) continue;
    EXPECT_NE(run.err.find("zepprtadmin: warning: " + away + ": its directory " +
                           department.string() + " cannot be reached"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("its locks are not known: changes are saved all the same, as "
                           "ZEPLevelUnavailable says for this level\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("zepprtadmin: warning: saved without " + away +
                           ", which could not be read: its locks were not checked "
                           "(ZEPLevelUnavailable=open); once it can be read again, its locks "
                           "hold over what was saved\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Run({"get", "groups"}).out, "mine\tlp9\n");
    // The level that was read still locks what it locks.
    const ToolRun locked = Run({"set-new-directory", "/mine"});
    EXPECT_EQ(locked.status, 4) << locked.err;
    const ToolRun info = Run({"info", "groups"});
    EXPECT_NE(info.out.find("  left out: " + away), std::string::npos) << info.out;
    std::filesystem::remove(settingsDirectory / "Printers.zepsettings");
  }
}

// What the component hands out is shown alike whether or not a level can be
// read: with nothing stored the directories have no entry in either state
// (no default is made up beside the component's answer), the new printer
// directory its default.
TEST_F(Site, WhatTheComponentHandsOutIsShownAlikeWhetherOrNotALevelCanBeRead) {
  AsUser();
  struct Shown {
    std::string show;
    std::string get;
    int getStatus;
    nlohmann::json json;
  };
  auto shown = [&] {
    const ToolRun show = Run({"show", "directories", "new-directory"});
    const ToolRun get = Run({"get", "--default", "directories"});
    const ToolRun json = Run({"show", "--json", "directories", "new-directory"});
    nlohmann::json settings = nlohmann::json::parse(json.out, nullptr, false);
    EXPECT_FALSE(settings.is_discarded()) << json.out;
    nlohmann::json values;
    for (const char* name : {"PrinterDirectories", "NewPrinterDirectory"}) {
      for (const char* field : {"value", "stored", "isDefault"})
        values[name][field] = settings["settings"][name][field];
    }
    EXPECT_EQ(0, show.status);
    return Shown{show.out, get.out, get.status, values};
  };
  // The level holds nothing yet.
  std::filesystem::create_directory(level);
  const Shown readable = shown();
  EXPECT_EQ(
      "PrinterDirectories: not set (an empty list would read as the default entries)\n"
      "NewPrinterDirectory: not set (default \"${ZEPUserSettingPath}\")\n",
      readable.show);
  EXPECT_EQ("", readable.get);
  EXPECT_EQ(0, readable.getStatus);
  EXPECT_TRUE(readable.json["PrinterDirectories"]["value"].is_null());
  EXPECT_EQ(false, readable.json["PrinterDirectories"]["isDefault"]);

  // Damaged, and no copy of it kept.
  std::ofstream(LevelFile(), std::ios::binary) << "damaged";
  const Shown unreadable = shown();
  EXPECT_EQ(readable.show, unreadable.show);
  EXPECT_EQ(readable.get, unreadable.get);
  EXPECT_EQ(readable.getStatus, unreadable.getStatus);
  EXPECT_EQ(readable.json, unreadable.json);
}

// Two administrators publishing at once: each publish lands whole or is
// refused naming the lock file and its holder; the level ends as one of
// them left it.
TEST_F(Site, AdministratorsPublishingAtOnceNeverInterleave) {
  AsAdministrator();
  Succeed({"set-groups", "start=lp0"});
  int refusals = 0;
  for (int round = 0; round < 30; ++round) {
    // Appended, not added: GCC 12 at -O3 warns wrongly on a literal + a temporary.
    std::string a = "a", b = "b";
    a += std::to_string(round);
    b += std::to_string(round);
    const pid_t first = Start({"set-groups", a + "=lp1", a + "x=lp2"}, "a");
    const pid_t second = Start({"set-groups", b + "=lp1", b + "x=lp2"}, "b");
    const ToolRun ranFirst = Wait(first, "a", "first administrator");
    const ToolRun ranSecond = Wait(second, "b", "second administrator");
    for (const ToolRun* run : {&ranFirst, &ranSecond}) {
      // Busy: a status of its own.
      ASSERT_TRUE(run->status == 0 || run->status == 6) << run->err;
      if (run->status == 6) {
        ++refusals;
        EXPECT_NE(std::string::npos,
                  run->err.find("its lock file " + LevelFile() + ".lock is held by process "))
            << run->err;
      }
    }
    ASSERT_TRUE(ranFirst.status == 0 || ranSecond.status == 0) << "neither publish landed";
    const std::string groups = Succeed({"show", "groups"});
    const bool firstWon =
        groups == "PrinterGroups:\n  \"" + a + "\" = \"lp1\"\n  \"" + a + "x\" = \"lp2\"\n";
    const bool secondWon =
        groups == "PrinterGroups:\n  \"" + b + "\" = \"lp1\"\n  \"" + b + "x\" = \"lp2\"\n";
    EXPECT_TRUE(firstWon || secondWon) << groups;
  }
  EXPECT_FALSE(std::filesystem::exists(LevelFile() + ".lock"));
  RecordProperty("refusals", refusals);
}

// A lock file left by a publisher that was killed: the next publish is
// refused with who held it and how to clear it; nothing is lost.
TEST_F(Site, AStaleLockIsReportedWithHowToClearIt) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/first"});
  std::ofstream(LevelFile() + ".lock")
      << "process 4242 on host admin-box, user admin, since 2026-12-24T10:00:00Z\n";
  ToolRun refused = Run({"set-new-directory", "/srv/second"});
  EXPECT_EQ(6, refused.status);
  EXPECT_EQ("zepprtadmin: cannot publish administration level 0 (" + level.string() +
                "): its lock file " + LevelFile() +
                ".lock is held by process 4242 on host admin-box, user admin, since "
                "2026-12-24T10:00:00Z\n"
                "zepprtadmin: another publish of this level is running (publish again with "
                "--wait to wait for it), or one was stopped before it ended; if none is "
                "running, remove " +
                LevelFile() + ".lock and publish again; nothing was saved\n",
            refused.err);
  AsUser();
  EXPECT_EQ("NewPrinterDirectory: \"/srv/first\"\n", Succeed({"show", "new-directory"}));
  std::filesystem::remove(LevelFile() + ".lock");
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/second"});
  AsUser();
  EXPECT_EQ("NewPrinterDirectory: \"/srv/second\"\n", Succeed({"show", "new-directory"}));
}

TEST_F(Site, HistoryAndInfoShowThePublishedVersions) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/v1"});
  Succeed({"set-groups", "g=p"});
  Succeed({"lock", "groups"});
  const std::string history = Succeed({"history", "0"});
  EXPECT_EQ(0u, history.find("administration level 0 (" + level.string() + "):\n  version 3, "))
      << history;
  // Each save names the settings it changed, not the repository's keys:
  // a list's three keys are one setting, and the version mark is left out.
  EXPECT_NE(std::string::npos,
            history.find(": PrinterGroups\n    PrinterGroups lock: unlocked -> locked\n"
                         "  version 2, "))
      << history;
  EXPECT_NE(std::string::npos, history.find(", by root on ")) << history;
  EXPECT_NE(std::string::npos, history.find(": NewPrinterDirectory\n")) << history;
  for (const char* key : {"PrintersGroupsCount", "AddPrintersDir", "Version"})
    EXPECT_EQ(std::string::npos, history.find(key)) << history;
  // In administration mode the level's values are no user's change.
  EXPECT_EQ(
      "PrinterGroups:\n"
      "  origin: administration level 0 (" +
          LevelFile() +
          ", version 3)\n"
          "  locked: yes, by administration level 0 (" +
          level.string() +
          ")\n"
          "  set at this level: yes\n",
      Succeed({"info", "groups"}));

  AsUser();
  Succeed({"set-driver-config", "/mine.cfg"});
  const std::string both = Succeed({"history"});
  EXPECT_NE(std::string::npos, both.find("the user's own settings (" + settingsDirectory.string() +
                                         "):\n  version 1, "))
      << both;
  EXPECT_EQ(2, Run({"history", "7"}).status);
}

TEST_F(Site, AdministrationModeMistakesAreNamed) {
  environment["ZEPSettingAdministrationMode"] = "yes";
  ToolRun run = Run({"set-new-directory", "/n"});
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(
      "zepprtadmin: ZEPSettingAdministrationMode is \"yes\": it must be 0 (user mode) or 1 "
      "(administration mode); nothing was read or changed\n",
      run.err);
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory));

  // Administration mode without a directory to publish to is a usage
  // error, whether the option or the variable asks for it.
  environment["ZEPReferenceSettingPath"] = "";
  struct Case {
    const char* mode;  // ZEPSettingAdministrationMode
    std::vector<std::string> arguments;
  } cases[] = {
      {"1", {"set-new-directory", "/n"}},
      {"", {"--admin", "set-new-directory", "/n"}},
      {"", {"show", "--admin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.mode);
    environment["ZEPSettingAdministrationMode"] = c.mode;
    run = Run(c.arguments);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        "zepprtadmin: administration mode (--admin or ZEPSettingAdministrationMode=1) needs the "
        "administration directory to publish to: name it with --reference-dir DIR, or as the "
        "first directory of ZEPReferenceSettingPath; nothing was read or changed\n",
        run.err);
    EXPECT_FALSE(std::filesystem::exists(settingsDirectory));
  }
}

}  // namespace

// A site's policy kept as text: a level exported with its locks and their
// reasons, edited and imported back whole in one publish, the same file
// applied again changing nothing; a busy level's own exit status, waiting
// for it, and a lock left by a process that ended. Every case runs the
// built tool as a separate process on real files.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

constexpr int kExitBusy = 6;

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

class SitePolicy : public zepprtadmin::testing::LevelToolTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (root / name).string();
    std::ofstream(path) << text;
    return path;
  }
};

// Export, edit, import --replace: the level is exactly the file, values,
// locks and reasons, in one publish; applied again, nothing is published.
TEST_F(SitePolicy, ALevelRoundTripsAsTextWithItsLocksAndReasons) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/new"});
  Succeed({"set-groups", "office=lp1,lp2"});
  Succeed({"lock", "--reason", "ask the help desk, queue PRN", "new-directory"});
  Succeed({"lock", "driver-config"});
  const std::string exported = Succeed({"export"});
  EXPECT_EQ(exported,
            "zepprtadmin-settings 3\n"
            "NewPrinterDirectory \"/srv/new\"\n"
            "lock NewPrinterDirectory \"ask the help desk, queue PRN\"\n"
            "lock DriverConfigurationPath\n"
            "PrinterGroups\n"
            "group \"office\" \"lp1,lp2\"\n");

  // The users' refusal and info tell the reason.
  AsUser();
  const ToolRun refused = Run({"set-new-directory", "/mine"});
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(refused.err, "zepprtadmin: NewPrinterDirectory is locked by administration level 0 (" +
                             level.string() +
                             "): only the administrator of that directory can change it; their "
                             "reason: \"ask the help desk, queue PRN\"\n");
  EXPECT_NE(Succeed({"info", "new-directory"}).find("reason: \"ask the help desk, queue PRN\""),
            std::string::npos);

  // Edited: the groups go, the driver configuration is set and stays
  // locked with a reason, the new directory is unlocked.
  AsAdministrator();
  const long long before = LevelVersion();
  const std::string policy = Write("policy.txt",
                                   "zepprtadmin-settings 3\n"
                                   "# the site's printer policy\n"
                                   "NewPrinterDirectory \"/srv/new\"\n"
                                   "DriverConfigurationPath \"/etc/site/Drivers.cfg\"\n"
                                   "lock DriverConfigurationPath \"drivers come from IT\"\n");
  const ToolRun dryRun = Run({"import", "--replace", "--dry-run", policy});
  EXPECT_EQ(dryRun.status, 0) << dryRun.err;
  EXPECT_EQ(dryRun.out,
            "NewPrinterDirectory: unchanged\n"
            "NewPrinterDirectory lock: locked (\"ask the help desk, queue PRN\") -> unlocked\n"
            "DriverConfigurationPath: not set (default "
            "\"${ZEPUserSettingPath}/Printers/Drivers.cfg\") -> "
            "\"/etc/site/Drivers.cfg\"\n"
            "DriverConfigurationPath lock: locked -> locked (\"drivers come from IT\")\n"
            "PrinterGroups: [\"office\" = \"lp1,lp2\"] -> not set here\n"
            "Nothing was saved: this was a dry run.\n");
  EXPECT_EQ(LevelVersion(), before);

  Succeed({"import", "--replace", policy});
  EXPECT_EQ(LevelVersion(), before + 1) << "one publish";
  EXPECT_EQ(Succeed({"export"}),
            "zepprtadmin-settings 3\n"
            "NewPrinterDirectory \"/srv/new\"\n"
            "DriverConfigurationPath \"/etc/site/Drivers.cfg\"\n"
            "lock DriverConfigurationPath \"drivers come from IT\"\n");
  // Configuration management applies it every run: nothing more is published.
  Succeed({"import", "--replace", policy});
  Succeed({"import", policy});
  EXPECT_EQ(LevelVersion(), before + 1);

  AsUser();
  EXPECT_EQ(Succeed({"set-new-directory", "/mine"}), "");
  EXPECT_EQ(Run({"show", "groups"}).out, "PrinterGroups: not set\n");
  const ToolRun driver = Run({"set-driver-config", "/mine.cfg"});
  EXPECT_EQ(driver.status, 4);
  EXPECT_NE(driver.err.find("their reason: \"drivers come from IT\""), std::string::npos)
      << driver.err;
}

// Without --replace a file names what it changes: a version 3 file sets the
// locks of the settings it names and leaves the others; an older file
// leaves every lock as it is; a lock line needs the version 3 header.
TEST_F(SitePolicy, AnImportChangesTheLocksOfWhatItNamesAndOlderFilesStillRead) {
  AsAdministrator();
  Succeed({"set-groups", "office=lp1"});
  Succeed({"lock", "groups", "driver-config"});

  Succeed({"import", Write("old.txt",
                           "zepprtadmin-settings 1\n"
                           "NewPrinterDirectory \"/srv/old\"\n")});
  Succeed({"import", Write("named.txt",
                           "zepprtadmin-settings 3\n"
                           "PrinterGroups\n"
                           "group \"office\" \"lp2\"\n")});
  EXPECT_EQ(Succeed({"export"}),
            "zepprtadmin-settings 3\n"
            "NewPrinterDirectory \"/srv/old\"\n"
            "lock DriverConfigurationPath\n"
            "PrinterGroups\n"
            "group \"office\" \"lp2\"\n");

  struct Case {
    const char* label;
    std::string text;
    std::string message;
  } cases[] = {
      {"a lock line in a version 1 file",
       "zepprtadmin-settings 1\nNewPrinterDirectory \"/a\"\nlock NewPrinterDirectory\n",
       "bad.txt:3: a lock line needs format version 3 (make the header \"zepprtadmin-settings "
       "3\")\n"},
      {"a lock of no setting", "zepprtadmin-settings 3\nlock Printers\n",
       "bad.txt:2: lock names no setting: \"Printers\" is not one of PrinterDirectories, "
       "NewPrinterDirectory, DriverConfigurationPath, PrinterGroups\n"},
      {"a reason of two lines", "zepprtadmin-settings 3\nlock PrinterGroups \"a\\nb\"\n",
       "bad.txt:2: the reason of the lock of PrinterGroups is not one short line"},
      {"a lock given twice", "zepprtadmin-settings 3\nlock PrinterGroups\nlock PrinterGroups\n",
       "bad.txt:3:"},
      {"a file of a later tool", "zepprtadmin-settings 4\nlock PrinterGroups\n",
       "bad.txt:1: format version 4 is not supported (this tool reads versions 1 to 3"},
  };
  const long long version = LevelVersion();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = Run({"import", "--replace", Write("bad.txt", c.text)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zepprtadmin: nothing was imported\n"), std::string::npos) << run.err;
  }
  EXPECT_EQ(LevelVersion(), version);
}

// lock --reason is checked before anything is read: one short line.
TEST_F(SitePolicy, ALockReasonIsOneShortLine) {
  AsAdministrator();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"lock", "--reason", "", "groups"}, "--reason needs a text"},
      {{"lock", "--reason", "a\nb", "groups"}, "is not one short line: at most 200 bytes"},
      {{"lock", "--reason", std::string(201, 'x'), "groups"}, "is not one short line"},
      {{"unlock", "--reason", "why", "groups"}, "unlock does not take --reason"},
      {{"set-groups", "--reason", "why", "g=p"}, "does not take --reason"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[2]);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(LevelFile()));
}

// A lock file held by a process that runs: busy, exit status 6, unless the
// publish waits long enough; --wait alone waits until it is free.
TEST_F(SitePolicy, ABusyLevelHasItsOwnStatusAndCanBeWaitedFor) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/first"});
  const std::string lockFile = LevelFile() + ".lock";
  // This test's own process holds it: it runs, on this host.
  std::ofstream(lockFile) << "process " << getpid() << " on host " << HostName()
                          << ", user admin, since 2026-12-24T10:00:00Z\n";

  ToolRun busy = Run({"set-new-directory", "/srv/second"});
  EXPECT_EQ(busy.status, kExitBusy);
  EXPECT_NE(busy.err.find("publish again with --wait"), std::string::npos) << busy.err;
  busy = Run({"--wait=0.3", "set-new-directory", "/srv/second"});
  EXPECT_EQ(busy.status, kExitBusy) << busy.err;

  const pid_t waiting = Start({"--wait", "set-new-directory", "/srv/second"}, "waiting");
  ASSERT_GT(waiting, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::filesystem::remove(lockFile);
  const ToolRun waited = Wait(waiting, "waiting", "the publish that waits");
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_EQ(Succeed({"get", "new-directory"}), "/srv/second\n");

  for (const char* bad : {"--wait=", "--wait=-1", "--wait=soon", "--wait=1e3", "--wait=86401"}) {
    SCOPED_TRACE(bad);
    const ToolRun run = Run({bad, "set-new-directory", "/srv/third"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("give a number of seconds from 0 to 86400"), std::string::npos)
        << run.err;
  }
}

// A lock file left by a process of this host that ended is stale: told at
// once, waiting or not, with the command that clears it, which works.
TEST_F(SitePolicy, AStaleLockIsToldWithTheCommandThatClearsIt) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/first"});
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string lockFile = LevelFile() + ".lock";
  std::ofstream(lockFile) << "process " << ended << " on host " << HostName()
                          << ", user admin, since 2026-12-24T10:00:00Z\n";

  const auto start = std::chrono::steady_clock::now();
  const ToolRun stale = Run({"--wait=30", "set-new-directory", "/srv/second"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
      << "a stale lock is not waited for";
  EXPECT_EQ(stale.status, kExitBusy);
  const std::string clear = "rm -- '" + lockFile + "'";
  EXPECT_EQ(stale.err, "zepprtadmin: cannot publish administration level 0 (" + level.string() +
                           "): its lock file " + lockFile + " is stale: it was left by process " +
                           std::to_string(ended) + " on host " + HostName() +
                           ", user admin, since 2026-12-24T10:00:00Z, which no longer runs\n"
                           "zepprtadmin: remove it with: " +
                           clear + "; then publish again; nothing was saved\n");
  const ToolRun cleared = RunProgram({"sh", "-c", clear});
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  Succeed({"set-new-directory", "/srv/second"});
  EXPECT_EQ(Succeed({"get", "new-directory"}), "/srv/second\n");
}

// history tells each save's values and locks apart, who made it, where and
// when; the newest 10 by default, --max-count=N, --all every kept one.
TEST_F(SitePolicy, HistoryShowsWhatEachSaveChanged) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/a"});
  Succeed({"set-groups", "office=lp1", "lab=lp2"});
  Succeed({"lock", "--reason", "ask the help desk", "groups"});
  Succeed({"set-groups", "office=lp1", "lab=lp3"});
  Succeed({"unlock", "groups"});
  Succeed({"set-new-directory", ""});
  const std::string history = Succeed({"history", "0"});
  const std::string by = ", by root on " + HostName() + ": ";
  std::vector<std::string> lines;
  std::string line;
  for (std::istringstream in(history); std::getline(in, line);) {
    // The time of each save, "2027-01-01T10:00:00Z", is checked apart.
    const std::size_t comma = line.find(", ");
    if (line.rfind("  version ", 0) == 0 && comma != std::string::npos) {
      const std::string time = line.substr(comma + 2, 20);
      EXPECT_EQ(time.size(), 20u);
      EXPECT_EQ(time.back(), 'Z') << line;
      line.replace(comma + 2, 20, "TIME");
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "administration level 0 (" + level.string() + "):",
                       "  version 6, TIME" + by + "NewPrinterDirectory",
                       "    NewPrinterDirectory: \"/srv/a\" -> \"\"",
                       "  version 5, TIME" + by + "PrinterGroups",
                       "    PrinterGroups lock: locked (\"ask the help desk\") -> unlocked",
                       "  version 4, TIME" + by + "PrinterGroups",
                       "    PrinterGroups: [\"office\" = \"lp1\", \"lab\" = \"lp2\"] -> "
                       "[\"office\" = \"lp1\", \"lab\" = \"lp3\"]",
                       "  version 3, TIME" + by + "PrinterGroups",
                       "    PrinterGroups lock: unlocked -> locked (\"ask the help desk\")",
                       "  version 2, TIME" + by + "PrinterGroups",
                       "    PrinterGroups: not set -> [\"office\" = \"lp1\", \"lab\" = \"lp2\"]",
                       "  version 1, TIME" + by + "NewPrinterDirectory",
                       "    NewPrinterDirectory: not set -> \"/srv/a\"",
                   }))
      << history;

  const nlohmann::json json = nlohmann::json::parse(Succeed({"history", "--json", "0"}));
  const nlohmann::json& records = json["layers"][0]["records"];
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[1]["version"], 5);
  EXPECT_EQ(records[1]["valuesKept"], true);
  EXPECT_EQ(records[1]["changes"],
            nlohmann::json::parse(R"([{"setting": "PrinterGroups", "value": null,
              "lock": {"old": {"locked": true, "reason": "ask the help desk"},
                       "new": {"locked": false, "reason": null}}}])"));
  EXPECT_EQ(records[2]["changes"][0]["value"]["new"],
            nlohmann::json::parse(R"([{"name": "office", "printers": "lp1"},
                                      {"name": "lab", "printers": "lp3"}])"));
  EXPECT_EQ(records[2]["changes"][0]["lock"], nullptr);

  // More saves than shown by default.
  for (int i = 0; i < 12; ++i) Succeed({"set-driver-config", "/etc/d" + std::to_string(i)});
  auto count = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\n  version "); at != std::string::npos;
         at = text.find("\n  version ", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(Succeed({"history", "0"})), 10u);
  const std::string two = Succeed({"history", "--max-count=2", "0"});
  EXPECT_EQ(count(two), 2u);
  EXPECT_NE(two.find("    DriverConfigurationPath: \"/etc/d10\" -> \"/etc/d11\"\n"),
            std::string::npos)
      << two;
  EXPECT_EQ(count(Succeed({"history", "--all", "0"})), 18u);

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"history", "--max-count=0"},
                                              {"history", "--max-count=x"},
                                              {"history", "--all", "--max-count=3"}}) {
    SCOPED_TRACE(bad[1]);
    EXPECT_EQ(Run(bad).status, 2);
  }
}

// rollback publishes a level as it was, values and locks, as a new
// version; --dry-run says what it would change; a version older than the
// history keeps, or one never made, is refused naming what there is.
TEST_F(SitePolicy, RollbackPublishesAnEarlierVersionAsANewOne) {
  AsAdministrator();
  Succeed({"set-new-directory", "/srv/a"});
  Succeed({"set-groups", "office=lp1"});
  Succeed({"lock", "--reason", "help desk", "groups"});
  Succeed({"set-new-directory", "/srv/b"});
  Succeed({"unlock", "groups"});
  Succeed({"set-groups", "office=lp9", "lab=lp2"});
  ASSERT_EQ(LevelVersion(), 6);

  EXPECT_EQ(Succeed({"rollback", "--dry-run", "3"}),
            "NewPrinterDirectory: \"/srv/b\" -> \"/srv/a\"\n"
            "PrinterGroups: [\"office\" = \"lp9\", \"lab\" = \"lp2\"] -> [\"office\" = \"lp1\"]\n"
            "PrinterGroups lock: unlocked -> locked (\"help desk\")\n"
            "Nothing was saved: this was a dry run.\n");
  EXPECT_EQ(LevelVersion(), 6);
  EXPECT_EQ(Succeed({"rollback", "3"}), "");
  EXPECT_EQ(LevelVersion(), 7) << "a new version, never an old number again";
  EXPECT_EQ(Succeed({"export"}),
            "zepprtadmin-settings 3\n"
            "NewPrinterDirectory \"/srv/a\"\n"
            "PrinterGroups\n"
            "group \"office\" \"lp1\"\n"
            "lock PrinterGroups \"help desk\"\n");
  // Again: nothing to change, nothing published.
  EXPECT_NE(Succeed({"rollback", "3"}).find("is as it was at version 3: nothing to change"),
            std::string::npos);
  EXPECT_EQ(LevelVersion(), 7);
  // Users see it as published.
  AsUser();
  EXPECT_EQ(Run({"set-groups", "mine=lp1"}).status, 4);
  EXPECT_EQ(Run({"rollback", "--dry-run", "1"}).status, 1) << "the user's file has no version 1";

  AsAdministrator();
  ToolRun refused = Run({"rollback", "8"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("back to version 8: its newest version is 7 (see history)"),
            std::string::npos)
      << refused.err;
  // Past the records a file keeps, the oldest it keeps is named.
  for (int i = 0; i < 100; ++i) Succeed({"set-driver-config", "/etc/d" + std::to_string(i)});
  refused = Run({"rollback", "2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("back to version 2: its history tells its values back to version 8 "
                             "only (see history --all)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(LevelVersion(), 107);
  Succeed({"rollback", "8"});
  EXPECT_EQ(Succeed({"get", "driver-config"}), "/etc/d0\n");
  EXPECT_EQ(LevelVersion(), 108);
}

// A level below another rolls back nothing the level above locks.
TEST_F(SitePolicy, RollbackIsRefusedWhatAMoreAuthoritativeLevelLocks) {
  const auto department = root / "department";
  environment["ZEPReferenceSettingPath"] = level.string() + ":" + department.string();
  std::filesystem::create_directories(department);
  std::filesystem::create_directories(level);
  AsAdministrator();
  environment["ZEPSettingAdministrationLevel"] = "0";
  Succeed({"set-groups", "site=lp1"});
  environment["ZEPSettingAdministrationLevel"] = "1";
  Succeed({"set-new-directory", "/srv/department-a"});
  Succeed({"set-new-directory", "/srv/department-b"});
  environment["ZEPSettingAdministrationLevel"] = "0";
  Succeed({"lock", "--reason", "site policy", "new-directory"});
  environment["ZEPSettingAdministrationLevel"] = "1";
  const ToolRun refused = Run({"rollback", "1"});
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(refused.err, "zepprtadmin: NewPrinterDirectory is locked by administration level 0 (" +
                             level.string() +
                             "): only the administrator of that directory can change it; their "
                             "reason: \"site policy\"\n"
                             "zepprtadmin: nothing was saved\n");
}

}  // namespace

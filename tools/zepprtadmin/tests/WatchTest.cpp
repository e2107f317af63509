// watch run as a separate process: it prints the changes another process
// saves and the ones a newly published level brings, and ends with 0 on
// SIGTERM and SIGINT.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ReadFile;
using zepprtadmin::testing::ToolRun;

class Watch : public zepprtadmin::testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    level = root / "site";
    // A level's directory is made before users are pointed at it.
    std::filesystem::create_directory(level);
    environment["ZEPReferenceSettingPath"] = level.string();
  }

  // Waits until the file of the `stream` of the watch started with `tag`
  // holds `text` (10 s at most).
  bool WaitFor(const std::string& stream, const std::string& text,
               const std::string& tag = "watch") {
    for (int i = 0; i < 1000; ++i) {
      if (ReadFile(root / (stream + tag)).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The mode is moved in whole: assigning the literals trips GCC 12's
  // -Wrestrict false positive at -O3.
  void Publish(const std::vector<std::string>& arguments) {
    environment.insert_or_assign("ZEPSettingAdministrationMode", std::string("1"));
    Succeed(arguments);
    environment.insert_or_assign("ZEPSettingAdministrationMode", std::string());
  }

  std::filesystem::path level;
};

TEST_F(Watch, PrintsEachChangeAsItLandsAndEndsOnSigterm) {
  // The user's directory does not exist yet: it is waited for.
  const pid_t watch = Start({"watch"}, "watch");
  ASSERT_GT(watch, 0);
  ASSERT_TRUE(WaitFor("stderr", "zepprtadmin: watching ")) << ReadFile(root / "stderrwatch");

  Succeed({"set-new-directory", "/mine"});
  const std::string file = (settingsDirectory / "Printers.zepsettings").string();
  ASSERT_TRUE(WaitFor("stdout",
                      "NewPrinterDirectory: not set (default \"${ZEPUserSettingPath}\") "
                      "-> \"/mine\", from the user's own settings (" +
                          file + ", version 1)\n"))
      << ReadFile(root / "stdoutwatch");

  // A level published beneath the user: its lock and value land.
  Publish({"set-groups", "site=lp1"});
  const std::string levelFile = (level / "Printers.zepsettings").string();
  ASSERT_TRUE(WaitFor("stdout",
                      "PrinterGroups: not set -> [\"site\" = \"lp1\"], from "
                      "administration level 0 (" +
                          levelFile + ", version 1)\n"))
      << ReadFile(root / "stdoutwatch");
  // Only the lock changes: the value is said once, and the lock's change.
  Publish({"lock", "groups"});
  ASSERT_TRUE(WaitFor("stdout",
                      "PrinterGroups: [\"site\" = \"lp1\"] (unchanged), "
                      "from administration level 0 (" +
                          levelFile +
                          ", version 2), lock: unlocked -> locked by administration level 0\n"))
      << ReadFile(root / "stdoutwatch");
  // A change of the value under a lock that stays names the lock.
  Publish({"set-groups", "site=lp2"});
  ASSERT_TRUE(WaitFor("stdout",
                      "PrinterGroups: [\"site\" = \"lp1\"] -> [\"site\" = \"lp2\"], "
                      "from administration level 0 (" +
                          levelFile + ", version 3), locked by administration level 0\n"))
      << ReadFile(root / "stdoutwatch");

  ASSERT_EQ(0, ::kill(watch, SIGTERM));
  const ToolRun ended = Wait(watch, "watch", "watch");
  EXPECT_EQ(ended.status, 0) << ended.err;
  // Nothing that did not change is printed.
  EXPECT_EQ(ended.out.find("PrinterDirectories"), std::string::npos) << ended.out;
}

// A level that can no longer be read, with no copy of it kept: what it held
// is left out, and watch says so; a setting it did not hold hands out what
// it handed out before, and watch says nothing of it.
TEST_F(Watch, ALevelThatCannotBeReadChangesOnlyWhatItHeld) {
  Publish({"set-new-directory", "/site"});
  const std::filesystem::path levelFile = level / "Printers.zepsettings";
  const pid_t watch = Start({"watch"}, "watch");
  ASSERT_GT(watch, 0);
  ASSERT_TRUE(WaitFor("stderr", "zepprtadmin: watching ")) << ReadFile(root / "stderrwatch");
  // The level's file is damaged: watch goes on from the user's copy and
  // says so. Once it has, no read of the whole level can come to write the
  // copy again.
  std::ofstream(levelFile, std::ios::binary) << "damaged";
  ASSERT_TRUE(WaitFor("stderr", "using its last copy")) << ReadFile(root / "stderrwatch");
  EXPECT_EQ(ReadFile(root / "stdoutwatch"), "");
  // The copy goes, and the level changes again, still damaged.
  std::filesystem::remove_all(root / "cache");
  std::ofstream(levelFile, std::ios::binary) << "damaged again";
  ASSERT_TRUE(WaitFor("stdout",
                      "NewPrinterDirectory: \"/site\" -> not set (default "
                      "\"${ZEPUserSettingPath}\")"))
      << ReadFile(root / "stdoutwatch");
  EXPECT_NE(ReadFile(root / "stderrwatch").find("no copy of it is kept"), std::string::npos)
      << ReadFile(root / "stderrwatch");

  ASSERT_EQ(0, ::kill(watch, SIGTERM));
  const ToolRun ended = Wait(watch, "watch", "watch");
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.out.find("PrinterDirectories"), std::string::npos) << ended.out;
}

TEST_F(Watch, JsonPrintsOneDocumentALineForTheNamedSettingsAndEndsOnSigint) {
  Succeed({"set-driver-config", "/before.cfg"});
  const pid_t watch = Start({"watch", "--json", "driver-config"}, "watch");
  ASSERT_GT(watch, 0);
  ASSERT_TRUE(WaitFor("stderr", "zepprtadmin: watching ")) << ReadFile(root / "stderrwatch");
  Succeed({"set-groups", "not=watched"});
  Succeed({"set-driver-config", "/after.cfg"});
  ASSERT_TRUE(WaitFor("stdout", "\n")) << ReadFile(root / "stdoutwatch");

  ASSERT_EQ(0, ::kill(watch, SIGINT));
  const ToolRun ended = Wait(watch, "watch", "watch");
  EXPECT_EQ(ended.status, 0) << ended.err;
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  while (start < ended.out.size()) {
    const std::size_t end = ended.out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << ended.out;
    lines.push_back(nlohmann::json::parse(ended.out.substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 1u) << ended.out;
  EXPECT_EQ(lines[0]["setting"], "DriverConfigurationPath");
  // The origin is the same layer, only its version newer.
  EXPECT_EQ(lines[0]["changed"], nlohmann::json::array({"value"}));
  EXPECT_EQ(lines[0]["old"]["value"], "/before.cfg");
  EXPECT_EQ(lines[0]["new"]["value"], "/after.cfg");
  EXPECT_EQ(lines[0]["new"]["origin"]["kind"], "user");
  EXPECT_EQ(lines[0]["new"]["origin"]["version"], 3);
}

// The lines of a watch's standard output, each a JSON document.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    if (end == std::string::npos) break;
    lines.push_back(nlohmann::json::parse(out.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// The user's own lock, taken and given back: the value stays, and both the
// text and the JSON say the lock changed, from what to what.
TEST_F(Watch, ALockAloneChangingIsSaidWithItsOldAndNewState) {
  Succeed({"set-groups", "office=lp1"});
  const std::string file = (settingsDirectory / "Printers.zepsettings").string();
  const pid_t text = Start({"watch", "groups"}, "text");
  const pid_t json = Start({"watch", "--json", "groups"}, "json");
  ASSERT_GT(text, 0);
  ASSERT_GT(json, 0);
  for (const char* tag : {"text", "json"})
    ASSERT_TRUE(WaitFor("stderr", "zepprtadmin: watching ", tag)) << ReadFile(root / tag);

  ASSERT_EQ(Run({"lock", "groups"}).status, 0);
  const std::string locked =
      "PrinterGroups: [\"office\" = \"lp1\"] (unchanged), from the "
      "user's own settings (" +
      file +
      ", version 2), lock: unlocked -> locked by the user's own "
      "settings\n";
  ASSERT_TRUE(WaitFor("stdout", locked, "text")) << ReadFile(root / "stdouttext");
  ASSERT_TRUE(WaitFor("stdout", "\n", "json")) << ReadFile(root / "stdoutjson");
  Succeed({"unlock", "groups"});
  const std::string unlocked =
      "PrinterGroups: [\"office\" = \"lp1\"] (unchanged), from the "
      "user's own settings (" +
      file +
      ", version 3), lock: locked by the user's own settings -> "
      "unlocked\n";
  ASSERT_TRUE(WaitFor("stdout", unlocked, "text")) << ReadFile(root / "stdouttext");
  for (int i = 0; i < 1000 && JsonLines(ReadFile(root / "stdoutjson")).size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  ASSERT_EQ(0, ::kill(text, SIGTERM));
  ASSERT_EQ(0, ::kill(json, SIGTERM));
  const ToolRun textRun = Wait(text, "text", "watch");
  const ToolRun jsonRun = Wait(json, "json", "watch --json");
  EXPECT_EQ(textRun.status, 0) << textRun.err;
  EXPECT_EQ(jsonRun.status, 0) << jsonRun.err;
  EXPECT_EQ(textRun.out, locked + unlocked);

  const std::vector<nlohmann::json> lines = JsonLines(jsonRun.out);
  ASSERT_EQ(lines.size(), 2u) << jsonRun.out;
  struct Expected {
    bool oldLocked;
    bool newLocked;
  } expected[] = {{false, true}, {true, false}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& line = lines[i];
    EXPECT_EQ(line["setting"], "PrinterGroups");
    EXPECT_EQ(line["changed"], nlohmann::json::array({"lock"}));
    EXPECT_EQ(line["old"]["value"], line["new"]["value"]);
    EXPECT_EQ(line["old"]["lock"]["locked"], expected[i].oldLocked);
    EXPECT_EQ(line["new"]["lock"]["locked"], expected[i].newLocked);
    const nlohmann::json& lock = expected[i].newLocked ? line["new"]["lock"] : line["old"]["lock"];
    EXPECT_EQ(lock["kind"], "user");
    EXPECT_EQ(lock["directory"], settingsDirectory.string());
  }
}

}  // namespace

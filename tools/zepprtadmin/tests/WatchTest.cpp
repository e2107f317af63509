// watch run as a separate process: it prints the changes another process
// saves and the ones a newly published level brings, and ends with 0 on
// SIGTERM and SIGINT.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  // Waits until the file of the watch's `stream` holds `text` (10 s at most).
  bool WaitFor(const std::string& stream, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (ReadFile(root / (stream + "watch")).find(text) != std::string::npos) return true;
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
  Publish({"lock", "groups"});
  ASSERT_TRUE(WaitFor("stdout",
                      "PrinterGroups: [\"site\" = \"lp1\"] -> [\"site\" = \"lp1\"], "
                      "from administration level 0 (" +
                          levelFile + ", version 2), locked by administration level 0\n"))
      << ReadFile(root / "stdoutwatch");

  ASSERT_EQ(0, ::kill(watch, SIGTERM));
  const ToolRun ended = Wait(watch, "watch", "watch");
  EXPECT_EQ(ended.status, 0) << ended.err;
  // Nothing that did not change is printed.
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
  EXPECT_EQ(lines[0]["old"]["value"], "/before.cfg");
  EXPECT_EQ(lines[0]["new"]["value"], "/after.cfg");
  EXPECT_EQ(lines[0]["new"]["origin"]["kind"], "user");
  EXPECT_EQ(lines[0]["new"]["origin"]["version"], 3);
}

}  // namespace

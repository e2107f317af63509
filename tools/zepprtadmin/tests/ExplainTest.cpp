// explain: a setting's value and lock in every layer (a site's level, a
// department's, the user's own), which one is in effect, who locks it and
// why, and the values a lock hides; in words and in JSON. Every case runs
// the built tool as a separate process on real files.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

class Explain : public zepprtadmin::testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    site = root / "site";
    department = root / "department";
    environment["ZEPReferenceSettingPath"] = site.string() + ":" + department.string();
    // Both levels' directories are there from the start, empty until
    // published.
    std::filesystem::create_directories(site);
    std::filesystem::create_directories(department);
  }

  // Runs as the administrator of level `level` (0: the site).
  std::string Publish(int level, const std::vector<std::string>& arguments) {
    environment["ZEPSettingAdministrationMode"] = std::string("1");
    environment["ZEPSettingAdministrationLevel"] = std::to_string(level);
    const std::string out = Succeed(arguments);
    environment["ZEPSettingAdministrationMode"] = std::string();
    environment["ZEPSettingAdministrationLevel"] = std::string();
    return out;
  }

  std::filesystem::path site;
  std::filesystem::path department;
};

TEST_F(Explain, TellsEveryLayersValueWhichWinsWhoLocksItAndWhatTheLockHides) {
  Publish(0, {"set-groups", "office=lp1"});
  Publish(1, {"set-new-directory", "/srv/department"});
  Publish(1, {"set-groups", "lab=lp2"});
  Succeed({"set-new-directory", "/home/me/new"});
  Succeed({"set-groups", "mine=lp9"});
  // The site locks the new directory after the user and the department set
  // it: both their values stay stored, hidden under the lock.
  Publish(0, {"set-new-directory", "/srv/site"});
  Publish(0, {"lock", "--reason", "ask the help desk", "new-directory"});

  const std::string siteText = "administration level 0 (" + site.string() + ")";
  const std::string departmentText = "administration level 1 (" + department.string() + ")";
  const std::string userText = "the user's own settings (" + settingsDirectory.string() + ")";
  EXPECT_EQ(Succeed({"explain", "new-directory", "groups", "driver-config"}),
            "NewPrinterDirectory:\n"
            "  " +
                siteText +
                ": \"/srv/site\", locked (\"ask the help desk\") (in effect)\n"
                "  " +
                departmentText + ": \"/srv/department\" (hidden under the lock of " + siteText +
                ")\n"
                "  " +
                userText + ": \"/home/me/new\" (hidden under the lock of " + siteText +
                ")\n"
                "  in effect: \"/srv/site\", from administration level 0 (" +
                site.string() +
                "/Printers.zepsettings, version 3)\n"
                "  locked by " +
                siteText +
                ", reason: \"ask the help desk\"\n"
                "PrinterGroups:\n"
                "  " +
                siteText +
                ": [\"office\" = \"lp1\"] (not in effect)\n"
                "  " +
                departmentText +
                ": [\"lab\" = \"lp2\"] (not in effect)\n"
                "  " +
                userText +
                ": [\"mine\" = \"lp9\"] (in effect)\n"
                "  in effect: [\"mine\" = \"lp9\"], from the user's own settings (" +
                settingsDirectory.string() +
                "/Printers.zepsettings, version 2)\n"
                "  locked by no administration level\n"
                "DriverConfigurationPath:\n"
                "  " +
                siteText +
                ": not set\n"
                "  " +
                departmentText +
                ": not set\n"
                "  " +
                userText +
                ": not set\n"
                "  in effect: not set (default \"${ZEPUserSettingPath}/Printers/Drivers.cfg\") (no "
                "layer stores it)\n"
                "  locked by no administration level\n");

  const nlohmann::json document =
      nlohmann::json::parse(Succeed({"explain", "--json", "new-directory"}));
  const nlohmann::json& setting = document["settings"]["NewPrinterDirectory"];
  EXPECT_EQ(setting["value"], "/srv/site");
  EXPECT_EQ(setting["lock"]["level"], 0);
  ASSERT_EQ(setting["layers"].size(), 3u);
  struct Expected {
    nlohmann::json level;
    const char* value;
    bool locked;
    bool inEffect;
    bool hidden;
  } expected[] = {{0, "/srv/site", true, true, false},
                  {1, "/srv/department", false, false, true},
                  {nullptr, "/home/me/new", false, false, true}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& layer = setting["layers"][i];
    EXPECT_EQ(layer["level"], expected[i].level);
    EXPECT_EQ(layer["value"], expected[i].value);
    EXPECT_EQ(layer["lock"]["locked"], expected[i].locked);
    EXPECT_EQ(layer["inEffect"], expected[i].inEffect);
    EXPECT_EQ(layer["hiddenByLock"], expected[i].hidden);
    EXPECT_EQ(layer["readable"], true);
  }
  EXPECT_EQ(setting["layers"][0]["lock"]["reason"], "ask the help desk");

  // Unlocked, the user's value shows again: nothing was lost under the lock.
  Publish(0, {"unlock", "new-directory"});
  const std::string unlocked = Succeed({"explain", "new-directory"});
  EXPECT_NE(unlocked.find(userText + ": \"/home/me/new\" (in effect)\n"), std::string::npos)
      << unlocked;
}

// A level that cannot be read and has no copy is told as left out, and the
// others are told as they are.
TEST_F(Explain, TellsALevelThatCouldNotBeReadAsLeftOut) {
  Publish(0, {"set-new-directory", "/srv/site"});
  environment["ZEPReferenceSettingPath"] = site.string() + ":" + (root / "gone").string();
  const ToolRun run = Run({"explain", "new-directory"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: administration level 1"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("  administration level 1 (" + (root / "gone").string() +
                         "): could not be read and no copy is kept: left out\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"/srv/site\" (in effect)"), std::string::npos) << run.out;
}

}  // namespace

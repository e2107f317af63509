// Pictures of the page as a person sees it, kept under the build tree's
// screenshots/ (plain, with a locked setting, in administration mode, at
// 200 %): each test also checks that what the picture is about is shown.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "PageTestSupport.h"

namespace zepprtoptions::testing {
namespace {

class ScreenshotTest : public PageTest {
 protected:
  void SeedSite() {
    AdminTool(
        {"set-directories", "/srv/zep/printers:Protect", "${ZEPUserSettingPath}/printers:Free"});
    AdminTool({"set-driver-config", "/srv/zep/Drivers.cfg"});
    AdminTool({"set-groups", "office=lp1,lp2", "lab=lab-color"});
  }
};

TEST_F(ScreenshotTest, Plain) {
  Tool({"set-new-directory", "${ZEPUserSettingPath}/new-printers"});
  SeedSite();
  Open();
  Screenshot("page-plain");
  EXPECT_TRUE(Find<QLineEdit>("new-directoryField")->isEnabled());
}

TEST_F(ScreenshotTest, Locked) {
  SeedSite();
  AdminTool({"lock", "driver-config", "directories"});
  Open();
  Screenshot("page-locked");
  EXPECT_TRUE(Find<QLabel>("driver-configPadlock")->isVisible());
}

TEST_F(ScreenshotTest, AdministrationMode) {
  SeedSite();
  AdminTool({"lock", "groups"});
  Open(true);
  Screenshot("page-administration");
  EXPECT_TRUE(Find<QLabel>("modeBanner")->isVisible());
}

TEST_F(ScreenshotTest, DoubleScale) {
  SeedSite();
  AdminTool({"lock", "driver-config"});
  Open(false, 2.0);
  dialog->resize(700, 560);
  Screenshot("page-200-percent");
  EXPECT_EQ(dialog->devicePixelRatio(), 2.0);
}

}  // namespace
}  // namespace zepprtoptions::testing

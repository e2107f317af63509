// Administration mode, as with the tool's --admin: the page edits the first
// administration level, has a lock box per setting, and OK publishes the
// level, which every user then reads, locks included.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "DirectoriesModel.h"
#include "PageTestSupport.h"

namespace zepprtoptions::testing {
namespace {

using AdministrationTest = PageTest;

TEST_F(AdministrationTest, EditsLevelZeroWithALockBoxPerSettingAndOkPublishes) {
  Tool({"set-new-directory", "/home/me/own"});  // a user's value, not the level's
  AdminTool({"set-groups", "office=lp1"});
  AdminTool({"lock", "groups"});
  Open(true);
  EXPECT_EQ(Find<QLabel>("modeBanner")->text().toStdString(),
            "Administration mode: you are editing administration level 0 (" + site +
                "), which every user it serves reads. OK and Apply publish it.");
  for (const char* box :
       {"directoriesLockBox", "new-directoryLockBox", "driver-configLockBox", "groupsLockBox"}) {
    EXPECT_TRUE(Find<QCheckBox>(box)->isVisible()) << box;
  }
  // The level's own lock refuses nothing to the level itself.
  EXPECT_TRUE(Find<QCheckBox>("groupsLockBox")->isChecked());
  EXPECT_FALSE(Find<QLabel>("groupsPadlock")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("groupsAdd")->isEnabled());
  // The level holds no new printer directory: the user's own file takes
  // no part here.
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "${ZEPUserSettingPath}");

  TypeInto(Find<QLineEdit>("new-directoryField"), "/srv/zep/new");
  Click(Find<QCheckBox>("new-directoryLockBox"));
  Click(Find<QCheckBox>("groupsLockBox"));  // unlock
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible()) << Find<QLabel>("errorBanner")->text().toStdString();

  // Every user now reads the level's value, locked, over their own.
  EXPECT_EQ(Get("new-directory"), "/srv/zep/new");
  const std::string info = Tool({"info", "new-directory", "groups"});
  EXPECT_NE(info.find("NewPrinterDirectory:\n  origin: administration level 0"), std::string::npos)
      << info;
  EXPECT_NE(info.find("locked: yes, by administration level 0 (" + site + ")"), std::string::npos)
      << info;
  EXPECT_NE(info.find("PrinterGroups:\n  origin: administration level 0 (" + site +
                      "/Printers.zepsettings, version 3)\n  locked: no"),
            std::string::npos)
      << info;
}

TEST_F(AdministrationTest, ResetDropsTheLevelsOwnValue) {
  AdminTool({"set-driver-config", "/srv/zep/Drivers.cfg"});
  Open(true);
  auto* reset = Find<QPushButton>("driver-configReset");
  Click(reset);
  Click(Find<QPushButton>("okButton"));
  EXPECT_EQ(RunTool({"get", "driver-config"}, true).status, 3);
}

// Another publish holds the level's lock file: the page names the file and
// its holder and says what to do; the edit stays.
TEST_F(AdministrationTest, PublishRefusedByALockFileNamesItAndKeepsTheEdit) {
  AdminTool({"set-new-directory", "/srv/zep/old"});
  const std::string lockFile = site + "/Printers.zepsettings.lock";
  Open(true);
  std::ofstream(lockFile) << "pid 1 host elsewhere user admin time 2026-12-24T10:00:00Z\n";
  TypeInto(Find<QLineEdit>("new-directoryField"), "/srv/zep/new");
  Click(Find<QPushButton>("okButton"));
  EXPECT_TRUE(dialog->isVisible());
  const std::string message = Find<QLabel>("errorBanner")->text().toStdString();
  EXPECT_NE(message.find("Cannot publish administration level 0 (" + site + "): its lock file " +
                         lockFile + " is held by"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("if none is running, remove " + lockFile), std::string::npos) << message;
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "/srv/zep/new");
  std::filesystem::remove(lockFile);
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Get("new-directory"), "/srv/zep/new");
}

// A publish that fails puts back what each changed setting stored: a
// stored empty list stays empty, never becomes the default entries it reads
// back as, whatever is saved afterwards.
TEST_F(AdministrationTest, AFailedPublishPutsAStoredEmptyListBackEmpty) {
  AdminTool({"set-directories", "--none"});
  const std::string lockFile = site + "/Printers.zepsettings.lock";
  Open(true);
  std::ofstream(lockFile) << "pid 1 host elsewhere user admin time 2026-12-24T10:00:00Z\n";
  auto* directories = static_cast<DirectoriesModel*>(Find<QTableView>("directoriesTable")->model());
  ASSERT_EQ(directories->rowCount(), 2);  // the default entries of the empty list
  directories->insertEntry(0, {QStringLiteral("/srv/zep/added"), true});
  Click(Find<QPushButton>("okButton"));
  ASSERT_TRUE(Find<QLabel>("errorBanner")->isVisible());
  // The edit dropped, the level published with another change.
  Click(Find<QPushButton>("cancelButton"));
  std::filesystem::remove(lockFile);
  dialog->show();
  TypeInto(Find<QLineEdit>("new-directoryField"), "/srv/zep/new");
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Get("new-directory"), "/srv/zep/new");
  EXPECT_EQ(RunTool({"get", "directories"}).out, "");
  EXPECT_NE(Tool({"show", "directories"}).find("empty, read as the default entries"),
            std::string::npos);
}

}  // namespace
}  // namespace zepprtoptions::testing

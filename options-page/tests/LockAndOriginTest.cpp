// Where each value comes from, what a lock of a more authoritative level
// does to the page, and when Reset is offered, over files written by the
// real tool.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "DirectoriesModel.h"
#include "PageTestSupport.h"

namespace zepprtoptions::testing {
namespace {

using LockAndOriginTest = PageTest;

TEST_F(LockAndOriginTest, LockedSettingShowsPadlockAndReasonAndTakesNoInput) {
  AdminTool({"set-driver-config", "/srv/zep/Drivers.cfg"});
  AdminTool({"lock", "driver-config"});
  Tool({"set-new-directory", "/home/me/new"});
  Open();

  // The locked setting: padlock, the tool's reason, nothing to change it.
  EXPECT_TRUE(Find<QLabel>("driver-configPadlock")->isVisible());
  const QString reason = Find<QLabel>("driver-configLockReason")->text();
  EXPECT_EQ(reason.toStdString(), "Locked by administration level 0 (" + site +
                                      "): only the administrator of that directory can change it");
  auto* field = Find<QLineEdit>("driver-configField");
  EXPECT_EQ(field->text().toStdString(), "/srv/zep/Drivers.cfg");
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("driver-configBrowse")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("driver-configReset")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("driver-configLockBox")->isVisible());

  // The unlocked one beside it takes input and has no padlock.
  EXPECT_FALSE(Find<QLabel>("new-directoryPadlock")->isVisible());
  EXPECT_TRUE(Find<QLineEdit>("new-directoryField")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("new-directoryBrowse")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("new-directoryReset")->isEnabled());
}

TEST_F(LockAndOriginTest, LockedListsCanBeLookedThroughButNotChanged) {
  AdminTool({"set-directories", "/srv/a:Protect", "/srv/b:Free"});
  AdminTool({"set-groups", "office=lp1"});
  AdminTool({"lock", "directories", "groups"});
  Open();
  auto* table = Find<QTableView>("directoriesTable");
  EXPECT_TRUE(table->isEnabled());
  EXPECT_EQ(table->model()->rowCount(), 2);
  table->setCurrentIndex(table->model()->index(0, 0));
  for (const char* button :
       {"directoriesAdd", "directoriesEdit", "directoriesRemove", "directoriesUp",
        "directoriesDown", "directoriesReset", "groupsAdd", "groupsRemove", "groupsReset"}) {
    EXPECT_FALSE(Find<QPushButton>(button)->isEnabled()) << button;
  }
  auto* groups = Find<QTableView>("groupsTable");
  EXPECT_FALSE(groups->model()->flags(groups->model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(Find<QLabel>("groupsPadlock")->isVisible());
}

TEST_F(LockAndOriginTest, OriginNamesTheUsersFileTheLevelWithVersionOrTheDefault) {
  Tool({"set-new-directory", "/home/me/new"});
  AdminTool({"set-driver-config", "/srv/zep/Drivers.cfg"});
  AdminTool({"set-driver-config", "/srv/zep/Drivers2.cfg"});
  Open();
  EXPECT_EQ(Find<QLabel>("new-directoryOrigin")->text().toStdString(),
            "From: your own settings (" + user + "/Printers.zepsettings, version 1)");
  EXPECT_EQ(Find<QLabel>("driver-configOrigin")->text().toStdString(),
            "From: administration level 0 (" + site + "/Printers.zepsettings, version 2)");
  // Lists nothing stores: the component hands out no entry, and the page
  // shows none.
  EXPECT_EQ(Find<QLabel>("groupsOrigin")->text().toStdString(), "Not set: nothing is stored");
  EXPECT_EQ(Find<QLabel>("directoriesOrigin")->text().toStdString(),
            "Not set: nothing is stored (an empty list would read as the default entries)");
}

// What the page shows of a setting is what the component hands out, as
// zepprtadmin show says it: no entry of a list nothing stores (no default
// entries made up for it), a path's default; and opening the page changes
// nothing stored. (A stored empty list shows its default entries:
// VariablesAreShownAsStoredWithTheirMeaningHere.)
TEST_F(LockAndOriginTest, ShowsWhatTheComponentHandsOut) {
  Open();
  EXPECT_EQ(Find<QTableView>("directoriesTable")->model()->rowCount(), 0);
  EXPECT_EQ(Find<QTableView>("groupsTable")->model()->rowCount(), 0);
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "${ZEPUserSettingPath}");
  EXPECT_NE(Tool({"show", "directories"})
                .find("not set (an empty list would read as the default entries)"),
            std::string::npos);
  Click(Find<QPushButton>("okButton"));
  EXPECT_EQ(RunTool({"get", "directories"}).status, 3);
}

// Reset drops an own value: it is offered only where there is one and no
// level above locks the setting.
TEST_F(LockAndOriginTest, ResetIsOfferedOnlyForAnOwnValueThatIsNotLocked) {
  Tool({"set-new-directory", "/home/me/new"});     // own, unlocked
  AdminTool({"set-driver-config", "/srv/d.cfg"});  // the level's, no own value
  Tool({"set-directories", "/home/me/p:Free"});    // own, then locked above
  AdminTool({"set-directories", "/srv/p:Protect"});
  AdminTool({"lock", "directories"});
  Open();
  EXPECT_TRUE(Find<QPushButton>("new-directoryReset")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("driver-configReset")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("directoriesReset")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("groupsReset")->isEnabled());  // nothing stored
  // The locked list shows the level's value, not the user's.
  auto* table = Find<QTableView>("directoriesTable");
  ASSERT_EQ(table->model()->rowCount(), 1);
  EXPECT_EQ(table->model()->index(0, 0).data().toString().toStdString(), "/srv/p");
}

TEST_F(LockAndOriginTest, ResetShowsTheLevelsValueAndOkDropsTheOwnValue) {
  AdminTool({"set-new-directory", "/srv/site-new"});
  Tool({"set-new-directory", "/home/me/new"});
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  EXPECT_EQ(field->text().toStdString(), "/home/me/new");
  Click(Find<QPushButton>("new-directoryReset"));
  EXPECT_EQ(field->text().toStdString(), "/srv/site-new");
  EXPECT_EQ(Find<QLabel>("new-directoryOrigin")->text().toStdString(),
            "From: administration level 0 (" + site + "/Printers.zepsettings, version 1)");
  EXPECT_FALSE(Find<QPushButton>("new-directoryReset")->isEnabled());
  // Nothing is saved before OK.
  EXPECT_NE(Tool({"info", "new-directory"}).find("changed by the user: yes"), std::string::npos);
  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_NE(Tool({"info", "new-directory"}).find("changed by the user: no"), std::string::npos);
  EXPECT_EQ(Get("new-directory"), "/srv/site-new");
}

TEST_F(LockAndOriginTest, ResetThenCancelKeepsTheOwnValue) {
  Tool({"set-new-directory", "/home/me/new"});
  Open();
  Click(Find<QPushButton>("new-directoryReset"));
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "${ZEPUserSettingPath}");
  Click(Find<QPushButton>("cancelButton"));
  EXPECT_EQ(Get("new-directory"), "/home/me/new");
}

// Values with ${NAME} are shown as stored, and beside them what they mean
// here; the default directories include ${ZEPPrintersPath} only where it
// is set.
TEST_F(LockAndOriginTest, VariablesAreShownAsStoredWithTheirMeaningHere) {
  Tool({"set-directories", "--none"});
  ::setenv("ZEPPrintersPath", "/srv/printers-here", 1);
  Open();
  auto* table = Find<QTableView>("directoriesTable");
  ASSERT_EQ(table->model()->rowCount(), 3);
  const auto cell = [&](int row, int column) {
    return table->model()->index(row, column).data().toString().toStdString();
  };
  EXPECT_EQ(cell(0, DirectoriesModel::DirectoryColumn), "${ZEPReferenceSettingPath}");
  EXPECT_EQ(cell(0, DirectoriesModel::MeaningColumn), site);
  EXPECT_EQ(cell(1, DirectoriesModel::DirectoryColumn), "${ZEPUserSettingPath}");
  EXPECT_EQ(cell(1, DirectoriesModel::MeaningColumn), user);
  EXPECT_EQ(cell(2, DirectoriesModel::DirectoryColumn), "${ZEPPrintersPath}");
  EXPECT_EQ(cell(2, DirectoriesModel::MeaningColumn), "/srv/printers-here");
  EXPECT_EQ(cell(2, DirectoriesModel::ProtectionColumn), "Free");

  auto* field = Find<QLineEdit>("new-directoryField");
  EXPECT_EQ(field->text().toStdString(), "${ZEPUserSettingPath}");
  EXPECT_EQ(Find<QLabel>("new-directoryMeaning")->text().toStdString(), "On this machine: " + user);
  // Typing a reference to a variable that is not set says so.
  TypeInto(field, "${ZEPNoSuchVariable}/x");
  EXPECT_EQ(Find<QLabel>("new-directoryMeaning")->text().toStdString(),
            "On this machine: /x (ZEPNoSuchVariable is not set here)");
}

}  // namespace
}  // namespace zepprtoptions::testing

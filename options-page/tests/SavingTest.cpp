// OK, Apply and Cancel as a person uses them (buttons, Return, Escape, the
// window's close), a save that fails, and input refused before anything is
// saved; every result read back from the files by the real tool.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "PageTestSupport.h"
#include "PrinterOptionsPage.h"

namespace zepprtoptions::testing {
namespace {

using SavingTest = PageTest;

TEST_F(SavingTest, ReturnPressesOkWhichSavesTheTypedValueAndCloses) {
  Tool({"set-new-directory", "/home/me/old"});
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  TypeInto(field, "/home/me/typed");
  EXPECT_TRUE(Find<QPushButton>("applyButton")->isEnabled());
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Get("new-directory"), "/home/me/typed");
}

TEST_F(SavingTest, ApplySavesAndStaysOpenWithNothingLeftToApply) {
  Open();
  TypeInto(Find<QLineEdit>("driver-configField"), "/home/me/Drivers.cfg");
  auto* apply = Find<QPushButton>("applyButton");
  Click(apply);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Get("driver-config"), "/home/me/Drivers.cfg");
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_FALSE(dialog->page()->hasChanges());
  EXPECT_EQ(Find<QLabel>("driver-configOrigin")->text().toStdString(),
            "From: your own settings (" + user + "/Printers.zepsettings, version 1)");
  EXPECT_TRUE(Find<QPushButton>("driver-configReset")->isEnabled());
}

TEST_F(SavingTest, EditingBackToTheStoredValueLeavesNothingToApply) {
  Tool({"set-new-directory", "/home/me/old"});
  Open();
  auto* field = Find<QLineEdit>("new-directoryField");
  TypeInto(field, "/home/me/other");
  EXPECT_TRUE(dialog->page()->hasChanges());
  TypeInto(field, "/home/me/old");
  EXPECT_FALSE(dialog->page()->hasChanges());
  EXPECT_FALSE(Find<QPushButton>("applyButton")->isEnabled());
}

// Every way out but OK drops every change of every setting.
enum class Leave { CancelButton, EscapeKey, CloseWindow };

class CancelTest : public PageTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(CancelTest, DropsEveryChange) {
  Tool({"set-new-directory", "/home/me/old"});
  Tool({"set-groups", "office=lp1"});
  Open();
  TypeInto(Find<QLineEdit>("new-directoryField"), "/home/me/changed");
  TypeInto(Find<QLineEdit>("driver-configField"), "/home/me/changed.cfg");
  auto* groups = Find<QTableView>("groupsTable");
  groups->model()->setData(groups->model()->index(0, 1), QStringLiteral("lp9"));
  Click(Find<QPushButton>("new-directoryReset"));
  switch (GetParam()) {
    case Leave::CancelButton:
      Click(Find<QPushButton>("cancelButton"));
      break;
    case Leave::EscapeKey:
      QTest::keyClick(Find<QLineEdit>("driver-configField"), Qt::Key_Escape);
      break;
    case Leave::CloseWindow:
      dialog->close();
      break;
  }
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(Get("new-directory"), "/home/me/old");
  EXPECT_EQ(RunTool({"get", "driver-config"}).status, 3);  // still not set
  EXPECT_EQ(Get("groups"), "office\tlp1");
  EXPECT_FALSE(dialog->page()->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, CancelTest,
                         ::testing::Values(Leave::CancelButton, Leave::EscapeKey,
                                           Leave::CloseWindow),
                         [](const auto& info) {
                           switch (info.param) {
                             case Leave::CancelButton:
                               return std::string("CancelButton");
                             case Leave::EscapeKey:
                               return std::string("EscapeKey");
                             case Leave::CloseWindow:
                               return std::string("CloseWindow");
                           }
                           return std::string();
                         });

// The settings directory cannot be made (a file stands where its parent
// directory should be, which refuses root too): the save fails, the page
// says which file and what to do, and keeps every edit, so that once the
// cause is gone Apply saves them.
TEST_F(SavingTest, FailedSaveKeepsTheEditsAndSaysWhichFileAndWhatToDo) {
  const std::string blocker = temporary.Sub("blocker");
  std::ofstream(blocker) << "not a directory\n";
  const std::string unreachable = blocker + "/zep";
  user = unreachable;
  Open();
  TypeInto(Find<QLineEdit>("new-directoryField"), "/home/me/kept");
  TypeInto(Find<QLineEdit>("driver-configField"), "/home/me/kept.cfg");

  Click(Find<QPushButton>("okButton"));
  EXPECT_TRUE(dialog->isVisible()) << "OK closed the window although nothing was saved";
  auto* banner = Find<QLabel>("errorBanner");
  EXPECT_TRUE(banner->isVisible());
  const std::string message = banner->text().toStdString();
  EXPECT_NE(
      message.find("Cannot save the printer settings to " + unreachable + "/Printers.zepsettings"),
      std::string::npos)
      << message;
  EXPECT_NE(message.find("check that " + unreachable + " can be made and written by you"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("Nothing was saved"), std::string::npos) << message;
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "/home/me/kept");
  EXPECT_EQ(Find<QLineEdit>("driver-configField")->text().toStdString(), "/home/me/kept.cfg");
  EXPECT_TRUE(dialog->page()->hasChanges());

  // The cause removed, the same edits are saved.
  ASSERT_EQ(std::remove(blocker.c_str()), 0);
  Click(Find<QPushButton>("applyButton"));
  EXPECT_FALSE(banner->isVisible()) << banner->text().toStdString();
  EXPECT_EQ(Get("new-directory"), "/home/me/kept");
  EXPECT_EQ(Get("driver-config"), "/home/me/kept.cfg");
}

// A failed save leaves the working set as stored: cancelling afterwards
// saves nothing later by accident.
TEST_F(SavingTest, CancelAfterAFailedSaveLeavesNothingBehindToSave) {
  const std::string blocker = temporary.Sub("blocker");
  std::ofstream(blocker) << "not a directory\n";
  const std::string unreachable = blocker + "/zep";
  user = unreachable;
  Open();
  TypeInto(Find<QLineEdit>("new-directoryField"), "/home/me/dropped");
  Click(Find<QPushButton>("applyButton"));
  ASSERT_TRUE(Find<QLabel>("errorBanner")->isVisible());
  Click(Find<QPushButton>("cancelButton"));
  EXPECT_EQ(Find<QLineEdit>("new-directoryField")->text().toStdString(), "${ZEPUserSettingPath}");
  ASSERT_EQ(std::remove(blocker.c_str()), 0);
  // Another change saved later carries only itself.
  dialog->show();
  TypeInto(Find<QLineEdit>("driver-configField"), "/home/me/later.cfg");
  Click(Find<QPushButton>("applyButton"));
  EXPECT_EQ(Get("driver-config"), "/home/me/later.cfg");
  EXPECT_EQ(RunTool({"get", "new-directory"}).status, 3) << Get("new-directory");
}

// What the repository cannot store as typed is marked at its field, and
// nothing at all is saved.
struct BadInput {
  const char* name;
  const char* field;  // the path field, or null for a group's name
  QString text;
  const char* expected;  // in the field's problem
};

class BadInputTest : public PageTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsMarkedAtTheFieldAndNothingIsSaved) {
  const BadInput& bad = GetParam();
  Tool({"set-new-directory", "/home/me/old"});
  Open();
  // A good change beside the bad one is not saved either.
  TypeInto(Find<QLineEdit>("driver-configField"), "/home/me/good.cfg");
  std::string problemLabel;
  if (bad.field != nullptr) {
    auto* field = Find<QLineEdit>(bad.field);
    // Pasted, as such characters arrive.
    QApplication::clipboard()->setText(bad.text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    problemLabel = std::string(bad.field).substr(0, std::string(bad.field).size() - 5) + "Problem";
  } else {
    Click(Find<QPushButton>("groupsAdd"));
    auto* groups = Find<QTableView>("groupsTable");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // past the name, left empty
    QTest::keyClicks(QApplication::focusWidget(), "lp1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the view commits an edit once Return is handled
    ASSERT_EQ(groups->model()->rowCount(), 1);
    EXPECT_EQ(groups->model()->index(0, 1).data().toString().toStdString(), "lp1");
    problemLabel = "groupsProblem";
  }
  Click(Find<QPushButton>("okButton"));
  EXPECT_TRUE(dialog->isVisible());
  auto* problem = Find<QLabel>(problemLabel.c_str());
  EXPECT_TRUE(problem->isVisible());
  EXPECT_NE(problem->text().toStdString().find(bad.expected), std::string::npos)
      << problem->text().toStdString();
  EXPECT_NE(Find<QLabel>("errorBanner")->text().toStdString().find("Nothing was saved"),
            std::string::npos);
  EXPECT_EQ(Get("new-directory"), "/home/me/old");
  EXPECT_EQ(RunTool({"get", "driver-config"}).status, 3);
  EXPECT_EQ(RunTool({"get", "groups"}).status, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"NulCharacter", "new-directoryField", QString::fromUtf16(u"/home/a\0b", 9),
                 "holds a NUL character, which a setting cannot store: remove it"},
        BadInput{"UnpairedSurrogate", "new-directoryField", QString::fromUtf16(u"/home/\xD800x", 8),
                 "holds a broken character"},
        BadInput{"GroupWithoutName", nullptr, {}, "Group 1 has no name: type one, or remove"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavingTest, EntryWithoutADirectoryIsRefusedInTheEntryDialog) {
  Tool({"set-directories", "/srv/a:Free"});
  Open();
  Click(Find<QPushButton>("directoriesAdd"));
  QWidget* entry = WaitForModal();
  ASSERT_NE(entry, nullptr);
  auto* directory = entry->findChild<QLineEdit*>(QStringLiteral("entryDirectory"));
  QTest::keyClicks(directory, "   ");
  QTest::keyClick(directory, Qt::Key_Return);
  EXPECT_TRUE(entry->isVisible());
  auto* problem = entry->findChild<QLabel*>(QStringLiteral("entryProblem"));
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text().toStdString(),
            "Type the directory: an entry without one cannot be saved.");
  QTest::keyClick(directory, Qt::Key_Escape);
  EXPECT_FALSE(entry->isVisible());
  EXPECT_EQ(Find<QTableView>("directoriesTable")->model()->rowCount(), 1);
  EXPECT_FALSE(dialog->page()->hasChanges());
}

}  // namespace
}  // namespace zepprtoptions::testing

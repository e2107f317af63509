// The two lists edited as a person does: the printer directories through
// Add, Edit, Remove, Move up and Move down, the groups in place; and long
// lists, shown whole.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "PageTestSupport.h"

namespace zepprtoptions::testing {
namespace {

using EditingTest = PageTest;

// Fills the entry dialog that the last click opened and presses its OK.
void FillEntry(QWidget* entry, const QString& directory, bool protect) {
  ASSERT_NE(entry, nullptr);
  auto* field = entry->findChild<QLineEdit*>(QStringLiteral("entryDirectory"));
  auto* protection = entry->findChild<QComboBox*>(QStringLiteral("entryProtection"));
  field->selectAll();
  QTest::keyClicks(field, directory);
  protection->setCurrentIndex(protection->findData(protect));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(entry->isVisible());
}

TEST_F(EditingTest, DirectoriesAreAddedEditedMovedAndRemovedInOrder) {
  Tool({"set-directories", "/srv/a:Free", "/srv/b:Protect"});
  Open();
  auto* table = Find<QTableView>("directoriesTable");
  const auto select = [&](int row) { table->setCurrentIndex(table->model()->index(row, 0)); };

  select(0);  // after /srv/a
  Click(Find<QPushButton>("directoriesAdd"));
  FillEntry(WaitForModal(), QStringLiteral("${ZEPUserSettingPath}/mine"), true);
  select(2);  // /srv/b
  Click(Find<QPushButton>("directoriesEdit"));
  FillEntry(WaitForModal(), QStringLiteral("/srv/b2"), false);
  Click(Find<QPushButton>("directoriesUp"));  // /srv/b2 before the new one
  select(0);
  Click(Find<QPushButton>("directoriesRemove"));  // /srv/a
  select(0);
  Click(Find<QPushButton>("directoriesDown"));

  Click(Find<QPushButton>("okButton"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Get("directories"), "${ZEPUserSettingPath}/mine\tProtect\n/srv/b2\tFree");
}

TEST_F(EditingTest, GroupsAreAddedEditedInPlaceAndRemoved) {
  Tool({"set-groups", "office=lp1", "lab=lab1"});
  Open();
  auto* table = Find<QTableView>("groupsTable");
  table->setCurrentIndex(table->model()->index(0, 0));
  Click(Find<QPushButton>("groupsAdd"));
  // The new group's name is being edited: type it, Tab to its printers.
  QTest::keyClicks(QApplication::focusWidget(), "print room");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "pr1, pr2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();  // the view commits an edit once Return is handled
  // F2 edits the selected cell in place.
  table->setFocus();
  table->setCurrentIndex(table->model()->index(2, 1));
  QTest::keyClick(table, Qt::Key_F2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "lab1,lab2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  table->setCurrentIndex(table->model()->index(0, 0));
  Click(Find<QPushButton>("groupsRemove"));

  Click(Find<QPushButton>("applyButton"));
  EXPECT_FALSE(Find<QLabel>("errorBanner")->isVisible());
  EXPECT_EQ(Get("groups"), "print room\tpr1, pr2\nlab\tlab1,lab2");
}

// A long list opens whole in the table (its rows made by the view, not a
// widget each), and an edit of another setting saves it unchanged.
TEST_F(EditingTest, AThousandDirectoriesAndAHundredGroupsAreShownWhole) {
  QStringList directories{QStringLiteral("set-directories")};
  for (int i = 0; i < 1000; ++i) {
    directories.append(
        QStringLiteral("/srv/printers/%1:%2").arg(i).arg(i % 2 ? "Free" : "Protect"));
  }
  Tool(directories);
  QStringList groups{QStringLiteral("set-groups")};
  for (int i = 0; i < 100; ++i) groups.append(QStringLiteral("group %1=lp%1").arg(i));
  Tool(groups);
  Open();
  auto* table = Find<QTableView>("directoriesTable");
  ASSERT_EQ(table->model()->rowCount(), 1000);
  EXPECT_EQ(table->model()->index(999, 0).data().toString().toStdString(), "/srv/printers/999");
  EXPECT_EQ(table->model()->index(999, 1).data().toString().toStdString(), "Free");
  EXPECT_EQ(Find<QTableView>("groupsTable")->model()->rowCount(), 100);
  // The whole list as one widget: no widget per row.
  EXPECT_LT(dialog->findChildren<QWidget*>().size(), 200);

  const std::string before = Get("directories");
  TypeInto(Find<QLineEdit>("new-directoryField"), "/srv/new");
  Click(Find<QPushButton>("okButton"));
  EXPECT_EQ(Get("directories"), before);
  EXPECT_EQ(Get("new-directory"), "/srv/new");
}

}  // namespace
}  // namespace zepprtoptions::testing

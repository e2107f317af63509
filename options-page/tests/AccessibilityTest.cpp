// The page for people who use the keyboard, a screen reader, a large scale
// or a small window: every control labelled with its own mnemonic, named
// and described, reached by Tab in the order shown, and reachable and whole
// in a small window at 100 % and 200 %.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include "PageTestSupport.h"

namespace zepprtoptions::testing {
namespace {

bool IsControl(QWidget* widget) {
  return qobject_cast<QAbstractButton*>(widget) != nullptr ||
         qobject_cast<QLineEdit*>(widget) != nullptr ||
         qobject_cast<QAbstractItemView*>(widget) != nullptr ||
         qobject_cast<QComboBox*>(widget) != nullptr;
}

// The page's controls a person sees (in the scroll area or not), in the
// order of their creation.
QList<QWidget*> Controls(QWidget* dialog) {
  QList<QWidget*> controls;
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    // The line edit's clear button and the scroll bars are Qt's own.
    if (!IsControl(widget) || widget->isHidden() || widget->objectName().isEmpty()) continue;
    controls.append(widget);
  }
  return controls;
}

// The mnemonic of a text ("Re&set": 's'), or 0.
QChar Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text.at(i) != u'&') continue;
    if (text.at(i + 1) == u'&') {
      ++i;
      continue;
    }
    return text.at(i + 1).toLower();
  }
  return QChar();
}

class AccessibilityTest : public PageTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    AdminTool({"set-directories", "/srv/a:Protect", "/srv/b:Free"});
    AdminTool({"set-groups", "office=lp1"});
    Tool({"set-new-directory", "/home/me/new"});
  }
};

TEST_P(AccessibilityTest, EveryControlHasItsOwnMnemonicAndANameAndDescription) {
  Open(GetParam());
  QList<QLabel*> labels = dialog->findChildren<QLabel*>();
  QMap<QChar, QString> taken;
  const QList<QWidget*> controls = Controls(dialog.get());
  ASSERT_GE(controls.size(), 20);
  for (QWidget* control : controls) {
    const std::string name = control->objectName().toStdString();
    EXPECT_FALSE(control->accessibleName().isEmpty()) << name;
    EXPECT_FALSE(control->accessibleDescription().isEmpty()) << name;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      // OK and Cancel are Return and Escape.
      if (name == "okButton" || name == "cancelButton") continue;
      text = button->text();
    } else {
      for (QLabel* label : labels)
        if (label->buddy() == control) text = label->text();
      EXPECT_FALSE(text.isEmpty()) << name << " has no label";
    }
    const QChar mnemonic = Mnemonic(text);
    EXPECT_FALSE(mnemonic.isNull()) << name << ": \"" << text.toStdString() << "\"";
    if (mnemonic.isNull()) continue;
    EXPECT_FALSE(taken.contains(mnemonic)) << name << " and " << taken.value(mnemonic).toStdString()
                                           << " share Alt+" << QString(mnemonic).toStdString();
    taken.insert(mnemonic, control->objectName());
  }
}

TEST_P(AccessibilityTest, TabReachesEveryEnabledControlInTheOrderShown) {
  Open(GetParam());
  QList<QWidget*> expected;
  for (QWidget* control : Controls(dialog.get()))
    if (control->isEnabled()) expected.append(control);
  // Round the whole focus chain once, from the first control back to it.
  QWidget* first = Find<QWidget>("directoriesTable");
  first->setFocus();
  QList<QWidget*> visited;
  for (int i = 0; i < 200; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (i > 0 && focus == first) break;
    if (IsControl(focus) && !visited.contains(focus)) visited.append(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  for (QWidget* control : expected) {
    EXPECT_TRUE(visited.contains(control))
        << control->objectName().toStdString() << " is never reached by Tab";
  }
  // Section by section, top to bottom, the buttons last.
  const auto firstOf = [&](const char* name) {
    for (qsizetype i = 0; i < visited.size(); ++i)
      if (visited[i]->objectName() == QLatin1String(name)) return i;
    return qsizetype(-1);
  };
  EXPECT_LT(firstOf("directoriesTable"), firstOf("new-directoryField"));
  EXPECT_LT(firstOf("new-directoryField"), firstOf("driver-configField"));
  EXPECT_LT(firstOf("driver-configField"), firstOf("groupsTable"));
  EXPECT_LT(firstOf("groupsTable"), firstOf("okButton"));
}

INSTANTIATE_TEST_SUITE_P(Modes, AccessibilityTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Administration" : "User");
});

// A small window scrolls: every control can be brought into view, and none
// is squeezed below the size its text needs, at 100 % and at 200 %.
class SmallWindowTest : public PageTest, public ::testing::WithParamInterface<double> {};

TEST_P(SmallWindowTest, EveryControlCanBeScrolledToAndIsWhole) {
  AdminTool({"lock", "driver-config"});
  Open(false, GetParam());
  dialog->resize(480, 360);
  QApplication::processEvents();
  EXPECT_LE(dialog->width(), 480);
  EXPECT_LE(dialog->height(), 360);
  auto* scroll = Find<QScrollArea>("pageScroll");
  for (QWidget* control : Controls(dialog.get())) {
    const std::string name = control->objectName().toStdString();
    if (scroll->widget()->isAncestorOf(control)) scroll->ensureWidgetVisible(control);
    QApplication::processEvents();
    EXPECT_FALSE(control->visibleRegion().isEmpty()) << name << " cannot be seen";
    if (qobject_cast<QAbstractButton*>(control) != nullptr) {
      EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name << " is cut";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SmallWindowTest, ::testing::Values(1.0, 2.0),
                         [](const auto& info) {
                           return std::string(info.param == 1.0 ? "Normal" : "Double");
                         });

// The dialog opens at the page's size: on a screen with room for it, every
// setting shows without scrolling (Qt alone would open it at two thirds of
// the screen); on a small screen it stays within the screen and scrolls.
struct ScreenCase {
  const char* name;
  QSize screen;
  bool whole;  // the screen has room for the whole page
};

class WindowSizeTest : public PageTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowSizeTest, OpensAtThePagesSizeWithinTheScreen) {
  AdminTool({"set-directories", "/srv/a:Protect", "/srv/b:Free"});
  AdminTool({"set-groups", "office=lp1"});
  OpenOnScreen(GetParam().screen, true);
  QApplication::processEvents();
  const QSize screen = GetParam().screen;
  EXPECT_LE(dialog->frameGeometry().width(), screen.width());
  EXPECT_LE(dialog->frameGeometry().height(), screen.height());
  auto* scroll = Find<QScrollArea>("pageScroll");
  if (GetParam().whole) {
    EXPECT_GT(dialog->height(), screen.height() * 2 / 3);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the page scrolls sideways";
  } else {
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSizeTest,
                         ::testing::Values(ScreenCase{"Large", QSize(1920, 1600), true},
                                           ScreenCase{"Small", QSize(1024, 600), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zepprtoptions::testing

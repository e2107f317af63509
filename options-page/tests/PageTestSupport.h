// What the page's tests share: a fresh directory tree per test (the user's
// settings directory and an administration level's), the real zepprtadmin
// to set up and read back the files as another process, and the options
// dialog opened on the offscreen platform over the real component, loaded
// by its library name.
//
// Each test runs in a process of its own (the test main), as the component
// keeps one controller, and the repository reads its environment once, per
// process.
#ifndef ZEPPRTOPTIONS_TESTS_PAGE_TEST_SUPPORT_H
#define ZEPPRTOPTIONS_TESTS_PAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PrinterOptionsDialog.h"
#include "ZEPTestingTemporaryDirectory.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTableView;

namespace zepprtoptions::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class PageTest : public ::testing::Test {
 protected:
  // Makes the level's directory, as an administrator does before pointing
  // users at it.
  void SetUp() override;
  void TearDown() override;

  // zepprtadmin over the test's directories (user mode, or --admin on the
  // level), expected to succeed.
  std::string Tool(const QStringList& arguments);
  std::string AdminTool(const QStringList& arguments);
  // ... and as it comes out.
  ToolRun RunTool(const QStringList& arguments, bool admin = false);
  // `zepprtadmin get SETTING`, without the final line feed.
  std::string Get(const char* setting);

  // Starts the application (offscreen; `scale` as QT_SCALE_FACTOR) and
  // opens the dialog over the test's directories, in administration mode
  // when asked, shown and exposed.
  PrinterOptionsDialog& Open(bool administration = false, double scale = 1.0);
  // ... on a screen of that size, the dialog at the size it opens at by
  // itself.
  PrinterOptionsDialog& OpenOnScreen(QSize screen, bool administration = false);
  // The dialog's widget of that object name; fails the test when missing.
  template <typename Widget>
  Widget* Find(const char* objectName) {
    auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(objectName));
    EXPECT_NE(widget, nullptr) << "no widget named " << objectName;
    return widget;
  }
  // Types `text` into a field in place of what it holds, as a person does.
  void TypeInto(QLineEdit* field, const QString& text);
  void Click(QAbstractButton* button);
  // The next modal dialog that opens (an entry dialog), once shown.
  QWidget* WaitForModal();
  // Saves the dialog as a PNG under the build tree's screenshots/.
  void Screenshot(const QString& name);

  zeptesting::TemporaryDirectory temporary{"zepprtoptions-test"};
  std::string user = temporary.Sub("user");  // a test may name another
  const std::string site = temporary.Sub("site");
  std::unique_ptr<QApplication> application;
  std::unique_ptr<PrinterOptionsDialog> dialog;

 private:
  PrinterOptionsDialog& OpenDialog(bool administration, double scale,
                                   const std::optional<QSize>& screen);

  int _argc = 1;
  char _argv0[16] = "page-tests";
  char* _argv[2] = {_argv0, nullptr};
};

}  // namespace zepprtoptions::testing

#endif

/*
 * Builds each test's surroundings and drives both sides of it: the command-line tool in a child
 * process and the dialog in this one. Both are pointed at the same two directories, the tool by
 * its options and the dialog by environment variables, so what one stores the other can read.
 * Tool, AdminTool and Get go through RunTool; Open and OpenOnScreen go through OpenDialog, which
 * has to run before the helpers that use the dialog. TypeInto and Click send real input events, so
 * the page reacts through its own signal handling.
 */
#include "PageTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PrinterOptionsPage.h"

namespace zepprtoptions::testing {

void PageTest::SetUp() {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(site)));
  // Set explicitly because mkpath leaves the mode to the process's umask; this gives 0755 whatever
  // that is.
  QFile::setPermissions(QString::fromStdString(site),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther);
  // Qt's runtime files go where the test's own files are.
  const std::string runtime = temporary.Sub("runtime");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(runtime)));
  // Mode 0700: Qt warns about a runtime directory that others can enter.
  QFile::setPermissions(QString::fromStdString(runtime),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // A test that wants the default list's third entry sets it.
  ::unsetenv("ZEPPrintersPath");
}

// The dialog goes first, since a widget must not outlive its QApplication.
void PageTest::TearDown() {
  dialog.reset();
  application.reset();
}

// A status of -1 means that the fork failed or a signal ended the tool. Each run truncates the
// same two output files, so output is read back before the next run starts.
ToolRun PageTest::RunTool(const QStringList& arguments, bool admin) {
  QStringList all = {QStringLiteral("--settings-dir"), QString::fromStdString(user),
                     QStringLiteral("--reference-dir"), QString::fromStdString(site)};
  // The mode option precedes the command: AdminTool({"lock", "groups"}) runs with --settings-dir,
  // user, --reference-dir, site, --admin, lock, groups.
  if (admin) all.append(QStringLiteral("--admin"));
  all.append(arguments);
  // Started with fork and exec rather than QProcess: QProcess starts its
  // child with a clone that shares the parent's memory until the exec, in
  // which ThreadSanitizer's bookkeeping of the test process itself is
  // changed by the child, and locks the test's threads took are lost.
  std::vector<std::string> words = {ZEPPRTADMIN_EXECUTABLE};
  for (const QString& argument : all) words.push_back(argument.toStdString());
  std::vector<char*> argv;
  // These pointers reach into the strings of words, which must not grow or change from here on.
  // Everything is allocated before the fork, as a child of a threaded process may only make
  // async-signal-safe calls until it executes.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out = temporary.Sub("tool.out");
  const std::string err = temporary.Sub("tool.err");
  ToolRun run;
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "cannot start zepprtadmin: " << std::strerror(errno);
    return run;
  }
  if (child == 0) {
    // OpenDialog may already have set these in this process and the child inherits them; removed,
    // they leave the options to decide.
    for (const char* name : {"ZEPUserSettingPath", "ZEPReferenceSettingPath",
                             "ZEPSettingAdministrationMode", "ZEPPrintersPath"}) {
      ::unsetenv(name);
    }
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    // _exit rather than exit, so the child neither runs the test process's exit handlers nor
    // flushes its copied buffers. 126 marks failed redirection, 127 a failed exec.
    if (outFd < 0 || errFd < 0 || nullFd < 0) ::_exit(126);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so only that error is retried.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto contents = [](const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  };
  run.out = contents(out);
  run.err = contents(err);
  return run;
}

std::string PageTest::Tool(const QStringList& arguments) {
  const ToolRun run = RunTool(arguments);
  EXPECT_EQ(run.status, 0) << "zepprtadmin " << arguments.join(' ').toStdString() << ": "
                           << run.err;
  return run.out;
}

std::string PageTest::AdminTool(const QStringList& arguments) {
  const ToolRun run = RunTool(arguments, true);
  EXPECT_EQ(run.status, 0) << "zepprtadmin --admin " << arguments.join(' ').toStdString() << ": "
                           << run.err;
  return run.out;
}

// Ignores the exit status, so a test that needs to tell an unset setting from an empty one checks
// RunTool's status instead.
std::string PageTest::Get(const char* setting) {
  std::string out = RunTool({QStringLiteral("get"), QString::fromLatin1(setting)}).out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

PrinterOptionsDialog& PageTest::Open(bool administration, double scale) {
  return OpenDialog(administration, scale, std::nullopt);
}

PrinterOptionsDialog& PageTest::OpenOnScreen(QSize screen, bool administration) {
  return OpenDialog(administration, 1.0, screen);
}

// The variables have to be set before the QApplication is constructed, which reads the platform
// and scale, and before the dialog loads its settings.
PrinterOptionsDialog& PageTest::OpenDialog(bool administration, double scale,
                                           const std::optional<QSize>& screen) {
  QByteArray platform = "offscreen";
  if (screen) {
    // The offscreen platform's one screen, of the size asked.
    const std::string path = temporary.Sub("screen.json");
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "cannot write " << path;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(screen->width())
                   .arg(screen->height())
                   .toUtf8());
    // Closing flushes the file, which the platform plugin reads when the application starts.
    file.close();
    platform += ":configfile=" + QByteArray::fromStdString(path);
  }
  ::setenv("QT_QPA_PLATFORM", platform.constData(), 1);
  if (scale != 1.0) {
    ::setenv("QT_SCALE_FACTOR", QByteArray::number(scale).constData(), 1);
  }
  ::setenv("ZEPUserSettingPath", user.c_str(), 1);
  ::setenv("ZEPReferenceSettingPath", site.c_str(), 1);
  if (administration) ::setenv("ZEPSettingAdministrationMode", "1", 1);
  // QApplication keeps referring to argc and argv, hence members of the fixture instead of locals.
  application = std::make_unique<QApplication>(_argc, _argv);
  dialog = std::make_unique<PrinterOptionsDialog>();
  EXPECT_TRUE(dialog->load()) << dialog->page()->loadError().toStdString();
  if (!screen) dialog->resize(900, 1000);
  dialog->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  return *dialog;
}

void PageTest::TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  // Select all, then delete, so an empty text still clears the field.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

void PageTest::Click(QAbstractButton* button) {
  // The assertion leaves only this function: the test records the failure and carries on.
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
  if (qobject_cast<QCheckBox*>(button) != nullptr) {
    // A box stretched across its row takes a click on its text only: the
    // keyboard toggles it wherever it is.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    return;
  }
  QTest::mouseClick(button, Qt::LeftButton);
}

// Polls while events are processed, so the modal can open meanwhile. The main dialog doesn't
// count, as it may itself be the active modal. With no modal open the result is null after the
// failure is recorded, so callers check it.
QWidget* PageTest::WaitForModal() {
  QWidget* modal = nullptr;
  const bool opened = QTest::qWaitFor([&] {
    modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != dialog.get() && modal->isVisible();
  });
  EXPECT_TRUE(opened) << "no dialog opened";
  return modal;
}

void PageTest::Screenshot(const QString& name) {
  QDir().mkpath(QStringLiteral(ZEPPRTOPTIONS_SCREENSHOT_DIR));
  const QString path = QStringLiteral(ZEPPRTOPTIONS_SCREENSHOT_DIR "/") + name + ".png";
  // Lets pending layout and paint events finish before the picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(path)) << "cannot write " << path.toStdString();
}

}  // namespace zepprtoptions::testing

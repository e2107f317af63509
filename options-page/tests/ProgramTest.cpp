// zepprtoptions as a command on a terminal: --help and --version answer
// without a display, a bad command line is one line and status 2, and with
// no display to show the window on it says so and ends with status 1
// instead of being stopped by Qt.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zepprtoptions::testing {
namespace {

struct ProgramRun {
  int status = -1;
  bool crashed = false;
  QString out;
  QString err;
};

// zepprtoptions with `arguments`, with no window system named.
ProgramRun RunWithoutDisplay(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZEPPRTOPTIONS_EXECUTABLE), arguments);
  ProgramRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "zepprtoptions " << arguments.join(' ').toStdString() << " did not end";
    return run;
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.status = process.exitCode();
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

struct CommandLineCase {
  const char* name;
  QStringList arguments;
  int status;
  const char* outStarts;  // what standard output starts with, or null for nothing
  const char* errHolds;   // what standard error holds, or null for nothing
};

class ProgramTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ProgramTest, AnswersOnATerminal) {
  const CommandLineCase& each = GetParam();
  const ProgramRun run = RunWithoutDisplay(each.arguments);
  EXPECT_FALSE(run.crashed) << run.err.toStdString();
  EXPECT_EQ(run.status, each.status) << run.err.toStdString();
  if (each.outStarts != nullptr) {
    EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(each.outStarts))) << run.out.toStdString();
  } else {
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
  if (each.errHolds != nullptr) {
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(each.errHolds))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), run.status == 2 ? 2 : 1) << run.err.toStdString();
  } else {
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramTest,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Usage: zepprtoptions [options]\n", nullptr},
        CommandLineCase{"HelpAll", {"--help-all"}, 0, "Usage: zepprtoptions [options]\n", nullptr},
        CommandLineCase{
            "Version", {"--version"}, 0, "zepprtoptions " ZEPPRTOPTIONS_VERSION "\n", nullptr},
        CommandLineCase{
            "UnknownOption", {"--bogus"}, 2, nullptr, "zepprtoptions: Unknown option 'bogus'."},
        CommandLineCase{
            "ReferenceDirWithColon", {"--reference-dir", "/a:/b"}, 2, nullptr, "holds ':'"},
        CommandLineCase{"NoDisplay",
                        {"--settings-dir", "/nonexistent/settings"},
                        1,
                        nullptr,
                        "there is no display to show the printer options on"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zepprtoptions::testing

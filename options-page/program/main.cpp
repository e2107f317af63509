// zepprtoptions: the printer settings in a dialog (the printer options page).
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "PrinterOptionsDialog.h"
#include "PrinterOptionsPage.h"
#include "ProgramOptions.h"

namespace {

// The page's translation for the user's language, from the data directory
// beside the program's (installed and in the build tree alike).
void LoadTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString directory = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../" ZEPPRTOPTIONS_TRANSLATION_DIR));
  if (translator->load(QLocale(), QStringLiteral("zepprtoptions"), QStringLiteral("_"),
                       directory)) {
    QCoreApplication::installTranslator(translator);
  }
  auto* qtTranslator = new QTranslator(&application);
  if (qtTranslator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTranslator);
  }
}

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("zepprtoptions"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZEPPRTOPTIONS_VERSION));
}

// Whether a window can be shown: a window system is named (or a Qt
// platform chosen). Without one Qt would stop the program with an abort.
bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line first, without a window system: --help, --version and
  // a bad command line answer on any terminal.
  zepprtoptions::ProgramOptions options;
  {
    QCoreApplication commandLine(argc, argv);
    NameTheProgram();
    LoadTranslations(commandLine);
    QString error;
    if (!zepprtoptions::ParseProgramOptions(QCoreApplication::arguments(), options, error)) {
      std::fprintf(stderr, "zepprtoptions: %s\nTry 'zepprtoptions --help'.\n",
                   error.toLocal8Bit().constData());
      return 2;
    }
    if (!DisplayNamed()) {
      std::fprintf(stderr, "%s\n",
                   QCoreApplication::translate(
                       "zepprtoptions",
                       "zepprtoptions: there is no display to show the printer options on "
                       "(DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop "
                       "session, or change the settings with zepprtadmin")
                       .toLocal8Bit()
                       .constData());
      return 1;
    }
  }

  QApplication application(argc, argv);
  NameTheProgram();
  QApplication::setApplicationDisplayName(
      QCoreApplication::translate("zepprtoptions", "Printer options"));
  QApplication::setDesktopFileName(QStringLiteral("zepprtoptions"));
  LoadTranslations(application);

  // The repository reads the variables when the component loads.
  zepprtoptions::ApplyProgramOptions(options);

  zepprtoptions::PrinterOptionsDialog dialog;
  if (!dialog.load(options.componentPath)) {
    const QString reason = dialog.page()->loadError();
    std::fprintf(stderr, "zepprtoptions: %s\n", reason.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, dialog.windowTitle(), reason);
    return 1;
  }
  dialog.show();
  dialog.activateWindow();
  return application.exec();
}

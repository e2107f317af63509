// zepprtoptions: the printer settings in a dialog (the printer options page).
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>

#include "PrinterOptionsDialog.h"
#include "PrinterOptionsPage.h"
#include "ProgramOptions.h"

namespace {

// The page's translation for the user's language, from the data directory
// beside the program's (installed and in the build tree alike).
void LoadTranslations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString directory = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../" ZEPPRTOPTIONS_TRANSLATION_DIR));
  if (translator->load(QLocale(), QStringLiteral("zepprtoptions"), QStringLiteral("_"),
                       directory)) {
    QApplication::installTranslator(translator);
  }
  auto* qtTranslator = new QTranslator(&application);
  if (qtTranslator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(qtTranslator);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zepprtoptions"));
  QApplication::setApplicationVersion(QStringLiteral(ZEPPRTOPTIONS_VERSION));
  QApplication::setApplicationDisplayName(
      QCoreApplication::translate("zepprtoptions", "Printer options"));
  QApplication::setDesktopFileName(QStringLiteral("zepprtoptions"));
  LoadTranslations(application);

  zepprtoptions::ProgramOptions options;
  QString error;
  if (!zepprtoptions::ParseProgramOptions(QApplication::arguments(), options, error)) {
    std::fprintf(stderr, "zepprtoptions: %s\nTry 'zepprtoptions --help'.\n",
                 error.toLocal8Bit().constData());
    return 2;
  }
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

// zepprtoptions's command line: the administration tool's switches, set as
// the variables the settings read before the component is loaded.
#ifndef ZEPPRTOPTIONS_PROGRAM_OPTIONS_H
#define ZEPPRTOPTIONS_PROGRAM_OPTIONS_H

#include <QString>
#include <QStringList>

namespace zepprtoptions {

struct ProgramOptions {
  QString settingsDirectory;         // --settings-dir
  QStringList referenceDirectories;  // --reference-dir, most authoritative first
  bool administration = false;       // --admin
  QString componentPath;             // --component
};

// Parses the arguments (QCoreApplication::arguments()). --help and
// --version print and exit. On a bad command line returns false with a
// one-line reason in `error`.
bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options, QString& error);

// Sets ZEPUserSettingPath, ZEPReferenceSettingPath and
// ZEPSettingAdministrationMode from the options (an option wins over its
// variable). Without --settings-dir the framework names the settings
// directory, as for every client ($XDG_CONFIG_HOME/zep, else
// ~/.config/zep).
void ApplyProgramOptions(const ProgramOptions& options);

}  // namespace zepprtoptions

#endif

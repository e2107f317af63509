/*
 * Turns the command line into a ProgramOptions and then into the environment variables the
 * settings read. ParseProgramOptions runs first and only fills the struct, answering help and
 * version itself and returning a reason for input it refuses. ApplyProgramOptions then exports the
 * accepted values, so it has to run before the component is loaded. The caller passes the
 * component's path on itself, as no variable carries it.
 */
#include "ProgramOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "Environment.h"

namespace zepprtoptions {

// The options are filled before they are all checked, so after a false return `options` may be
// partly set and only `error` counts.
bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options, QString& error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QCoreApplication::translate("zepprtoptions", "Shows and changes the printer settings."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption settingsDir(
      QStringLiteral("settings-dir"),
      QCoreApplication::translate("zepprtoptions",
                                  "The user's settings directory (sets ZEPUserSettingPath)."),
      QStringLiteral("DIR"));
  const QCommandLineOption referenceDir(
      QStringLiteral("reference-dir"),
      QCoreApplication::translate("zepprtoptions",
                                  "An administration directory; repeat it, most authoritative "
                                  "first (sets ZEPReferenceSettingPath)."),
      QStringLiteral("DIR"));
  const QCommandLineOption admin(
      QStringLiteral("admin"),
      QCoreApplication::translate("zepprtoptions",
                                  "Administration mode: edit and publish the first "
                                  "administration level (sets ZEPSettingAdministrationMode=1)."));
  const QCommandLineOption component(
      QStringLiteral("component"),
      QCoreApplication::translate("zepprtoptions",
                                  "Load the component from PATH instead of by its library name."),
      QStringLiteral("PATH"));
  parser.addOptions({settingsDir, referenceDir, admin, component});
  // parse() reports a bad command line instead of ending the program, so the caller words the
  // message and picks the exit code. It does not act on help or version either, which is why both
  // are handled below.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return false;
  }
  // --help-all (Qt's options too) answers as --help: Qt's own options are
  // not this program's to offer.
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    // Named as it is installed, not by the path it was started with.
    QString help = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    // The program name runs from the end of "Usage: " to the next space. In "Usage:
    // /opt/bin/zepprtoptions [options]" it starts at 7 and ends at 29, so 22 characters are
    // replaced. A help text that starts otherwise, such as a translated one, is printed as it is.
    const qsizetype nameEnd = help.indexOf(QLatin1Char(' '), usage.size());
    if (help.startsWith(usage) && nameEnd > 0) {
      help.replace(usage.size(), nameEnd - usage.size(), QStringLiteral("zepprtoptions"));
    }
    std::fputs(help.toLocal8Bit().constData(), stdout);
    std::exit(0);
  }
  // showVersion() ends the program, so nothing below runs after it.
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    error = QCoreApplication::translate("zepprtoptions", "unexpected argument '%1'")
                .arg(parser.positionalArguments().first());
    return false;
  }
  options.settingsDirectory = parser.value(settingsDir);
  // values() keeps the order of the command line, and that order is the order of authority.
  options.referenceDirectories = parser.values(referenceDir);
  for (const QString& directory : options.referenceDirectories) {
    // The list is later joined with ':', so "/a:b" would be read back as the two directories "/a"
    // and "b".
    if (directory.contains(QLatin1Char(':'))) {
      error = QCoreApplication::translate("zepprtoptions",
                                          "--reference-dir '%1' holds ':', which separates the "
                                          "directories of ZEPReferenceSettingPath: use a "
                                          "directory without ':'")
                  .arg(directory);
      return false;
    }
    if (directory.isEmpty()) {
      error = QCoreApplication::translate("zepprtoptions", "--reference-dir needs a directory");
      return false;
    }
  }
  // isSet() tells an empty argument, which is refused, from an option left out, which is fine.
  if (parser.isSet(settingsDir) && options.settingsDirectory.isEmpty()) {
    error = QCoreApplication::translate("zepprtoptions", "--settings-dir needs a directory");
    return false;
  }
  options.administration = parser.isSet(admin);
  options.componentPath = parser.value(component);
  return true;
}

// An option that was not given leaves its variable as inherited; a given one overwrites it.
void ApplyProgramOptions(const ProgramOptions& options) {
  if (!options.settingsDirectory.isEmpty()) {
    ::setenv(zepprtadmin::kUserSettingPathVariable,
             options.settingsDirectory.toLocal8Bit().constData(), 1);
  }
  // The directories "/a" and "/b" become "/a:/b", the most authoritative first.
  if (!options.referenceDirectories.isEmpty()) {
    ::setenv(zepprtadmin::kReferenceSettingPathVariable,
             options.referenceDirectories.join(QLatin1Char(':')).toLocal8Bit().constData(), 1);
  }
  // Without --settings-dir, ZEPUserSettingPath stays as the user left it:
  // the framework names the settings directory for every client, and the
  // component's defaults follow whether the variable is set.
  if (options.administration) ::setenv(zepprtadmin::kAdministrationModeVariable, "1", 1);
}

}  // namespace zepprtoptions

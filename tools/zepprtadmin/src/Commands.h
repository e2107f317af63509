// The commands, run on the printer settings.
//
// RunCommand carries out one parsed request on the settings and returns the
// exit status; help, --version and --list-names need no settings and are
// answered by TextWithoutSettings (HelpText.h) instead.
// Reports go to `out`, failures to `err` as "zepprtadmin: ..." lines that
// name what they are about (the setting, the file) and what to do; a result
// code ("0x80004005 E_FAIL: unspecified failure") is printed only when it is
// all that is known.
//
// A change is saved (committed with save) only when every step of it
// succeeded; when a step fails, the working set is rolled back first, so a
// failed command leaves the saved settings as they were.
#ifndef ZEPPRTADMIN_COMMANDS_H
#define ZEPPRTADMIN_COMMANDS_H

#include <iosfwd>
#include <string>

#include "CommandLine.h"
#include "PrinterSettings.h"

namespace zepprtadmin {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,     // a result code, a file, a bad import line
  kExitUsage = 2,       // the command line, or administration mode with no directory
  kExitNotSet = 3,      // get: nothing stores the setting
  kExitLocked = 4,      // refused: a more authoritative level locks the setting
  kExitUnreadable = 5,  // a repository file cannot be read
  // A publish found the level's lock held by another publish (after
  // --wait's time, if given), or left by a process of this host that ended.
  kExitBusy = 6,
};

struct CommandStreams {
  std::istream& in;  // import -
  std::ostream& out;
  std::ostream& err;
};

int RunCommand(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams);

struct SettingReport;
// What show says on `err` of a setting that cannot be read: the result code,
// and where the stored value is and how to mend it when the file reads but
// what it holds makes no value.
void ReportUnreadableSetting(std::ostream& err, const SettingReport& report);

}  // namespace zepprtadmin

#endif

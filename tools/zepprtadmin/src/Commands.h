// The commands, run on the printer settings.
//
// RunCommand carries out one parsed request and returns the exit status.
// Reports go to `out`, failures to `err` as "zepprtadmin: ..." lines with the
// component's result code ("0x80004005 E_FAIL: unspecified failure").
//
// A change is saved (committed with save) only when every step of it
// succeeded; when a step fails, the working set is rolled back first, so a
// failed command leaves the saved settings as they were.
#ifndef ZEPPRTADMIN_COMMANDS_H
#define ZEPPRTADMIN_COMMANDS_H

#include <iosfwd>

#include "CommandLine.h"
#include "PrinterSettings.h"

namespace zepprtadmin {

enum ExitStatus : int { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2 };

struct CommandStreams {
  std::istream& in;  // import -
  std::ostream& out;
  std::ostream& err;
};

int RunCommand(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams);

}  // namespace zepprtadmin

#endif

// The command line: `zepprtadmin [--component PATH] COMMAND [ARGUMENT...]`.
//
// Options stand before the command; everything after the command is taken
// literally, so a value may start with '-'. ParseCommandLine checks every
// argument (arity, setting names, DIR:STATE and NAME=PRINTERS forms, UTF-8),
// so a command that starts has nothing left to refuse.
#ifndef ZEPPRTADMIN_COMMAND_LINE_H
#define ZEPPRTADMIN_COMMAND_LINE_H

#include <string>
#include <vector>

#include "PrinterSettings.h"
#include "SettingNames.h"

namespace zepprtadmin {

enum class CommandKind {
  Help,
  Show,
  Info,
  SetDirectories,
  SetNewDirectory,
  SetDriverConfig,
  SetGroups,
  Lock,
  Unlock,
  Reset,
  Export,
  Import,
  History,
};

struct Request {
  CommandKind command = CommandKind::Help;
  // Empty: load the component by its library name.
  std::string componentPath;
  // show, info: the settings to report (all when none was named);
  // lock, unlock: at least one; reset: the named ones, empty for all keys.
  std::vector<SettingId> settings;
  std::vector<PrinterDirectory> directories;  // set-directories
  std::vector<PrinterGroup> groups;           // set-groups
  std::string value;                          // set-new-directory, set-driver-config
  // history: the layers to show (a level's number, or ZEPSettingLevelUser),
  // all when none was named.
  std::vector<int> levels;
  // export: the file to write, "-" or empty for standard output;
  // import: the file to read, "-" for standard input.
  std::string file;
};

struct ParseResult {
  bool ok = false;
  Request request;
  std::string error;  // set when !ok: what is wrong, in one line
};

// argv[0] is skipped.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text printed by `help`.
std::string UsageText();

}  // namespace zepprtadmin

#endif

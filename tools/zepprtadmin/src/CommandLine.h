// The command line: `zepprtadmin [OPTION...] COMMAND [ARGUMENT...]`.
//
// Parsed with getopt_long: options may stand before or after the command,
// "--" ends them, and every argument after it is taken as it is (so a value
// that starts with '-' is given as `set-new-directory -- -value`).
// ParseCommandLine checks every argument (CommandLineChecks.h: arity, setting
// names, the PATH:STATE and NAME=PRINTERS forms of list entries, UTF-8, which options a command
// takes), so a command that starts has nothing left to refuse. A parse error
// is one line that names the argument it is about. The options and commands
// are described in CommandTable.h; what help, --version and --list-names
// print, in HelpText.h.
//
//   const ParseResult parsed = ParseCommandLine({"zepprtadmin", "get", "groups"});
//   if (!parsed.ok) { print parsed.error; exit with kExitUsage; }
#ifndef ZEPPRTADMIN_COMMAND_LINE_H
#define ZEPPRTADMIN_COMMAND_LINE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PrinterSettings.h"
#include "SettingNames.h"

namespace zepprtadmin {

enum class CommandKind {
  Help,
  Version,
  ListNames,  // --list-names: words for completion scripts
  Show,
  Get,
  Info,
  Explain,  // every layer's value and lock of a setting
  Set,      // set-directories, set-new-directory, ...: one per setting of the table
  // add-directory, remove-group, ...: one entry of a list setting, one pair
  // per list setting of the table
  AddEntry,
  RemoveEntry,
  Lock,
  Unlock,
  Reset,
  History,
  Rollback,
  Diff,
  Export,
  Import,
  Watch,
};

// One side of diff: the own layer after the save of a version, or now; the
// user's own settings; an administration level as read; what this machine
// sees (every layer resolved); what the administration levels publish (the
// same without the user's own settings).
struct DiffSide {
  enum class Kind { Version, Now, User, Level, Seen, Published } kind = Kind::Now;
  std::int64_t number = 0;  // Version: the version; Level: the level
  bool operator==(const DiffSide&) const = default;
};

struct Request {
  CommandKind command = CommandKind::Help;
  // The name of the command whose help is asked for (`help COMMAND`,
  // `COMMAND --help`); empty for the general usage.
  std::string helpTopic;
  // --list-names: "commands", "settings", "options", "arguments" or a
  // command's name.
  std::string listNames;

  // Empty: load the component by its library name.
  std::string componentPath;
  // --settings-dir, --reference-dir (in the order given), --admin: they
  // replace ZEPUserSettingPath, ZEPReferenceSettingPath and
  // ZEPSettingAdministrationMode for this run.
  std::optional<std::string> settingsDirectory;
  std::optional<std::vector<std::string>> referenceDirectories;
  bool administration = false;
  // --wait[=SECONDS]: how long a publish waits for another publish's lock
  // of the level (sets ZEPLevelLockWait); none: not at all.
  std::optional<double> waitSeconds;

  bool json = false;          // show, get, info, history, watch
  bool withDefault = false;   // get --default
  bool nulSeparated = false;  // get -z
  bool effective = false;     // export --effective
  bool dryRun = false;        // import --dry-run
  bool replace = false;       // import --replace
  // lock --reason: the reason the locks are given (none: no reason).
  std::optional<std::string> lockReason;
  // history --max-count=N, --all: how many records of each layer (none:
  // the newest 10), every one kept.
  std::optional<std::size_t> maxCount;
  bool all = false;
  // add-directory, add-group --at N: the position the entry takes (from 1;
  // none: after the last).
  std::optional<std::size_t> position;
  // diff: the two sides compared, old first.
  std::vector<DiffSide> diffSides;
  // rollback: the version the own layer goes back to (from 1).
  std::int64_t version = 0;

  // show, info, explain, watch: the settings to report (all when none was named);
  // get, the set commands, add-* and remove-*: exactly one; lock, unlock: at least one;
  // reset: the named ones, empty for all keys.
  std::vector<SettingId> settings;
  // A set command: the value to store (a path's text, or a list's entries;
  // none for --none). add-*: the one entry to add; remove-*: the entry's
  // first column alone, in `entries[0].first`.
  SettingValue value;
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

// arguments[0] is the program's name and is skipped.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The name of a command ("show"; the set commands are named by the
// setting, "set-new-directory").
const char* CommandName(CommandKind command);

}  // namespace zepprtadmin

#endif

// The command line's description: every option and every command, with the
// options each command takes and the words their help is made of. Parsing
// (CommandLine.cpp), checking (CommandLineChecks.cpp) and the help texts
// (HelpText.cpp) all read it, so a command or an option is added in one
// place.
#ifndef ZEPPRTADMIN_COMMAND_TABLE_H
#define ZEPPRTADMIN_COMMAND_TABLE_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CommandLine.h"

namespace zepprtadmin {

// Each option is one bit; a command lists the bits it takes.
enum OptionBit : unsigned {
  kComponent = 1u << 0,
  kSettingsDir = 1u << 1,
  kReferenceDir = 1u << 2,
  kAdmin = 1u << 3,
  kJson = 1u << 4,
  kDefault = 1u << 5,
  kNull = 1u << 6,
  kEffective = 1u << 7,
  kDryRun = 1u << 8,
  kNone = 1u << 9,
  kHelp = 1u << 10,
  kVersion = 1u << 11,
  kListNames = 1u << 12,
  kReplace = 1u << 13,
  kReason = 1u << 14,
  kWait = 1u << 15,
  kMaxCount = 1u << 16,
  kAll = 1u << 17,
  kAt = 1u << 18,
};

// Options every command takes, wherever they stand.
constexpr unsigned kEveryCommand =
    kComponent | kSettingsDir | kReferenceDir | kAdmin | kWait | kHelp | kVersion | kListNames;

struct OptionEntry {
  const char* name;      // long name, without "--"
  char shortName;        // 0: none
  const char* argument;  // null: takes none
  OptionBit bit;
  const char* help;
  // The argument may be left out (--wait, --wait=SECONDS): given only
  // joined to the option by '='.
  bool argumentOptional = false;
};

struct CommandEntry {
  const char* name;
  CommandKind kind;
  const char* arguments;  // the synopsis after the name
  const char* summary;    // one line in the usage
  const char* details;    // the rest of `help COMMAND`
  unsigned options;       // what it takes beyond kEveryCommand
  // A set, add or remove command: the setting it changes.
  std::optional<SettingId> setting = std::nullopt;
};

// In the order the usage lists them. The set commands, one per setting of
// the component's table ("set-" and its short name), and their words are
// made from the table.
std::span<const OptionEntry> Options();
std::span<const CommandEntry> Commands();

// Null when no command has that name, or that kind (the first set
// command for CommandKind::Set).
const CommandEntry* FindCommand(std::string_view name);
const CommandEntry* CommandOf(CommandKind kind);

// The words a completion script offers, one per line: the commands, the
// settings' names (component and short names), the options that stand
// anywhere, the options of one command (`what` is its name), or, for
// "arguments", each command's name followed by what completes its
// arguments. False for anything else.
bool ListNames(std::string_view what, std::string& words);

}  // namespace zepprtadmin

#endif

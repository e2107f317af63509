#include "CommandTable.h"

#include "SettingNames.h"

#ifndef ZEPPRTADMIN_COMPONENT_SONAME
#error "ZEPPRTADMIN_COMPONENT_SONAME must be defined (the component's library name, set by CMake)"
#endif

namespace zepprtadmin {
namespace {

constexpr OptionEntry kOptions[] = {
    {"settings-dir", 0, "DIR", kSettingsDir,
     "use DIR as the user's settings directory (sets ZEPUserSettingPath)"},
    {"reference-dir", 0, "DIR", kReferenceDir,
     "an administration directory, most authoritative first; repeat it for more levels "
     "(sets ZEPReferenceSettingPath; DIR cannot hold ':')"},
    {"admin", 0, nullptr, kAdmin,
     "administration mode: changes publish the first administration directory "
     "(sets ZEPSettingAdministrationMode=1)"},
    {"component", 0, "PATH", kComponent,
     "load the component from PATH instead of the installed " ZEPPRTADMIN_COMPONENT_SONAME},
    {"json", 0, nullptr, kJson,
     "print one JSON document (show, get, info, history; watch: one a line)"},
    {"default", 0, nullptr, kDefault,
     "get: print the value the component hands out, its default when nothing is stored"},
    {"null", 'z', nullptr, kNull, "get: end every field with NUL, values unescaped"},
    {"effective", 0, nullptr, kEffective,
     "export: write every value in effect, the administrators' included"},
    {"dry-run", 'n', nullptr, kDryRun, "import: print what would change and change nothing"},
    {"none", 0, nullptr, kNone, "set-directories, set-groups: store an empty list"},
    {"help", 'h', nullptr, kHelp, "print the usage, or the command's"},
    {"version", 0, nullptr, kVersion, "print the version"},
    {"list-names", 0, "WHAT", kListNames,
     "print commands, settings, options or a command's options, one a line (for completion)"},
};

constexpr CommandEntry kCommands[] = {
    {"show", CommandKind::Show, "[SETTING...]", "print the settings (all when none is named)",
     "Prints each setting quoted, with every invisible, bidirectional and control character "
     "escaped. A setting nothing stores is \"not set\", followed by the default the component "
     "hands out; a stored empty list or path that reads back as the default says so.",
     kJson},
    {"get", CommandKind::Get, "SETTING", "print one setting's stored value alone, for scripts",
     "Prints the value alone: a path on one line; a list one entry a line, a directory as "
     "PATH<TAB>STATE, a group as NAME<TAB>PRINTERS; an empty list prints nothing. In each field "
     "'\\' is written \"\\\\\", line feed, carriage return and tab \"\\n\", \"\\r\", \"\\t\", "
     "and other control characters \"\\xHH\" (printf '%b' undoes it). With -z every field ends "
     "with NUL instead and is written as stored. Nothing stored: nothing is printed and the exit "
     "status is 3; with --default what the component hands out is printed instead (exit 0): a "
     "path's default, nothing for a list.",
     kJson | kDefault | kNull},
    {"info", CommandKind::Info, "[SETTING...]",
     "print where each value comes from and who locks it",
     "For each setting: the level, directory, file and version its value was read from (or that "
     "it is a default), whether a copy of the level served, whether and by which level it is "
     "locked, and whether the user changed it.",
     kJson},
    {"set-directories", CommandKind::SetDirectories, "DIR:STATE...|--none",
     "set the printer directories",
     "STATE is Protect or Free and stands after the last ':', so a directory may hold ':'. "
     "--none stores an empty list, which the component reads back as the default directories.",
     kNone},
    {"set-new-directory", CommandKind::SetNewDirectory, "PATH",
     "set the directory new printers are created in", "A PATH that starts with '-' follows \"--\".",
     0},
    {"set-driver-config", CommandKind::SetDriverConfig, "PATH", "set the driver configuration path",
     "A PATH that starts with '-' follows \"--\".", 0},
    {"set-groups", CommandKind::SetGroups, "NAME=PRINTERS...|--none", "set the printer groups",
     "The name ends at the first '='. --none stores no group.", kNone},
    {"lock", CommandKind::Lock, "SETTING...", "lock the settings",
     "In administration mode a lock is published with the level and keeps every user from "
     "changing the setting. In user mode a lock is only recorded in the user's own file and "
     "shown by info: it refuses nothing, not even to that user, who can still change the "
     "setting.",
     0},
    {"unlock", CommandKind::Unlock, "SETTING...", "unlock the settings", "", 0},
    {"reset", CommandKind::Reset, "[SETTING...]",
     "drop the own values, so the administrator's value (or the default) shows again",
     "Every key of the repository when no setting is named. In administration mode it withdraws "
     "the level's values.",
     0},
    {"history", CommandKind::History, "[LEVEL...]",
     "print the last saves of each level and of the user's file",
     "LEVEL is an administration level's number (0 is the most authoritative) or \"user\"; every "
     "layer when none is named. Newest first. Each save names the settings it changed (a key "
     "of no setting by its own name); the version mark the component stores with its first "
     "write is named only when nothing else changed.",
     kJson},
    {"export", CommandKind::Export, "[--effective] [FILE]",
     "write the own stored settings in the text format",
     "Writes to FILE, or to standard output when FILE is missing or \"-\". By default only the "
     "values the own layer stores are written (what a user carries to another machine); "
     "--effective writes every value in effect, the administration levels' included. Settings "
     "that are not set are left out; an empty list is written empty. A regular FILE (or the "
     "file a link names) is replaced whole and keeps its mode; a pipe, a device or /dev/stdout "
     "is written into.",
     kEffective},
    {"import", CommandKind::Import, "[--dry-run] FILE",
     "store the settings of a file in the text format",
     "Reads FILE (\"-\": standard input) line by line and checks all of it first: a file with "
     "any bad line changes nothing, and every bad line is named. --dry-run prints, setting by "
     "setting, what would change, then a line saying nothing was saved, and changes nothing.",
     kDryRun},
    {"watch", CommandKind::Watch, "[SETTING...]", "print each change of the settings as it lands",
     "Watches the user's settings directory and every administration directory and prints each "
     "change of a setting (from any process, or a newly published level): the setting, its old "
     "and new value (a value that stayed once, followed by \"(unchanged)\"), its origin, and its "
     "lock (\"lock: OLD -> NEW\" when the lock changed); with --json one document a line. Ends "
     "with exit status 0 on SIGINT or SIGTERM.",
     kJson},
    {"help", CommandKind::Help, "[COMMAND]", "print this text, or a command's help", "", 0},
};

}  // namespace

std::span<const OptionEntry> Options() { return kOptions; }
std::span<const CommandEntry> Commands() { return kCommands; }

const CommandEntry* FindCommand(std::string_view name) {
  for (const auto& entry : kCommands)
    if (name == entry.name) return &entry;
  return nullptr;
}

const CommandEntry* CommandOf(CommandKind kind) {
  for (const auto& entry : kCommands)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

const char* CommandName(CommandKind command) {
  const CommandEntry* entry = CommandOf(command);
  return entry != nullptr ? entry->name : "zepprtadmin";
}

bool ListNames(std::string_view what, std::string& words) {
  words.clear();
  if (what == "commands") {
    for (const auto& command : kCommands) words += std::string(command.name) + "\n";
    return true;
  }
  if (what == "settings") {
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
      words += std::string(row.name) + "\n" + row.shortName + "\n";
    return true;
  }
  unsigned options = kEveryCommand;
  if (what != "options") {
    const CommandEntry* command = FindCommand(what);
    if (command == nullptr) return false;
    options = command->options | kHelp;
  }
  for (const auto& option : kOptions) {
    if ((options & option.bit) == 0) continue;
    words += std::string("--") + option.name + "\n";
    if (option.shortName != 0) words += std::string("-") + option.shortName + "\n";
  }
  return true;
}

}  // namespace zepprtadmin

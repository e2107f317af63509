#include "CommandLine.h"

#include <getopt.h>

#include <algorithm>

#include "Commands.h"
#include "SettingsTextFormat.h"
#include "ZEPUtf8.h"

#ifndef ZEPPRTADMIN_VERSION
#error "ZEPPRTADMIN_VERSION must be defined (the project's version, set by CMake)"
#endif

namespace zepprtadmin {
namespace {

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
};

// Options every command takes, wherever they stand.
constexpr unsigned kEveryCommand =
    kComponent | kSettingsDir | kReferenceDir | kAdmin | kHelp | kVersion | kListNames;

struct OptionEntry {
  const char* name;      // long name, without "--"
  char shortName;        // 0: none
  const char* argument;  // null: takes none
  OptionBit bit;
  const char* help;
};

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

struct CommandEntry {
  const char* name;
  CommandKind kind;
  const char* arguments;  // the synopsis after the name
  const char* summary;    // one line in the usage
  const char* details;    // the rest of `help COMMAND`
  unsigned options;       // what it takes beyond kEveryCommand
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
     "status is 3; with --default the component's default is printed instead (exit 0).",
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

// "-z, --null", "--settings-dir=DIR".
std::string OptionLabel(const OptionEntry& option) {
  std::string label = option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
  label += std::string("--") + option.name;
  if (option.argument != nullptr) label += std::string("=") + option.argument;
  return label;
}

// `text` in lines of at most `width` columns, each but the first indented
// by `indent` spaces.
std::string Wrap(std::string_view text, std::size_t indent, std::size_t width,
                 std::size_t firstColumn) {
  std::string out;
  std::size_t column = firstColumn;
  bool lineEmpty = true;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) continue;
    if (!lineEmpty && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out;
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

constexpr std::size_t kWidth = 79;
constexpr std::size_t kColumn = 30;

// "  left      text wrapped at the column".
std::string Row(const std::string& left, std::string_view text) {
  std::string row = "  " + left;
  if (row.size() + 2 > kColumn) {
    row += '\n';
    row.append(kColumn, ' ');
  } else {
    row.append(kColumn - row.size(), ' ');
  }
  return row + Wrap(text, kColumn, kWidth, kColumn) + '\n';
}

std::string SettingNamesText() {
  std::string text;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    text += Row(row.name, std::string("or ") + row.shortName + ": the " + row.readableName);
  }
  return text;
}

std::string ExitStatusText() {
  return Row("0", "success") +
         Row("1",
             "failure (a result code, a file that cannot be read or "
             "written, an import file with a bad line, a publish refused by another "
             "publish's lock file)") +
         Row("2",
             "usage error (the command line, a ZEPSettingAdministrationMode other than 0 or "
             "1, or administration mode without an administration directory): nothing was "
             "read or changed") +
         Row("3", "get: the setting is not set (nothing stores it)") +
         Row("4", "refused: a more authoritative administration level locks the setting") +
         Row("5",
             "a repository file cannot be read (the user's own: nothing is done; an "
             "administration level without a copy: no change is saved)");
}

std::string CommandSynopsis(const CommandEntry& command) {
  std::string synopsis = command.name;
  if (command.options & kJson) synopsis += " [--json]";
  if (command.options & kDefault) synopsis += " [--default] [-z]";
  if (*command.arguments != '\0') synopsis += std::string(" ") + command.arguments;
  return synopsis;
}

ParseResult Failure(std::string error) {
  ParseResult result;
  result.error = std::move(error);
  return result;
}

bool ParseSettingNames(const std::vector<std::string>& names, std::vector<SettingId>& settings,
                       std::string& error) {
  for (const auto& name : names) {
    const auto setting = FindSetting(name);
    if (!setting) {
      error = "unknown setting " + QuoteText(name) + " (";
      for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i)
        error += std::string(i > 0 ? ", " : "") + ZEPPrtSettingTable[i].name;
      error += ")";
      return false;
    }
    if (std::find(settings.begin(), settings.end(), *setting) == settings.end())
      settings.push_back(*setting);
  }
  return true;
}

bool ParseDirectories(const std::vector<std::string>& values,
                      std::vector<PrinterDirectory>& directories, std::string& error) {
  for (const auto& value : values) {
    // The state is after the last ':', so a directory may hold ':' itself.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos) {
      error = QuoteText(value) +
              " is not DIRECTORY:STATE: it names no state; STATE is Protect or Free, after "
              "the last ':'";
      return false;
    }
    const auto state = CanonicalDirectoryState(std::string_view(value).substr(colon + 1));
    if (!state) {
      error = "state " + QuoteText(value.substr(colon + 1)) + " of " + QuoteText(value) +
              " is neither Protect nor Free";
      return false;
    }
    directories.push_back({value.substr(0, colon), std::string(*state)});
  }
  return true;
}

bool ParseGroups(const std::vector<std::string>& values, std::vector<PrinterGroup>& groups,
                 std::string& error) {
  for (const auto& value : values) {
    // The name ends at the first '=', so the printers may hold '=' themselves.
    const auto equals = value.find('=');
    if (equals == std::string::npos) {
      error = QuoteText(value) + " is not NAME=PRINTERS";
      return false;
    }
    groups.push_back({value.substr(0, equals), value.substr(equals + 1)});
  }
  return true;
}

bool ParseLevels(const std::vector<std::string>& values, std::vector<int>& levels,
                 std::string& error) {
  for (const std::string& value : values) {
    if (value == "user") {
      levels.push_back(ZEPSettingLevelUser);
    } else if (!value.empty() && value.size() < 6 &&
               value.find_first_not_of("0123456789") == std::string::npos) {
      levels.push_back(std::stoi(value));
    } else {
      error = "history takes administration level numbers (0, 1, ...) or \"user\", not " +
              QuoteText(value);
      return false;
    }
  }
  return true;
}

// Checks the command's arguments and fills the request from them.
bool ParseArguments(const CommandEntry& command, const std::vector<std::string>& values, bool none,
                    Request& request, std::string& error) {
  const std::string name = command.name;
  // Values go into the settings, whose strings hold UTF-8 only (they would
  // replace anything else silently); file and library paths need not be.
  const bool storesValues =
      command.kind == CommandKind::SetDirectories || command.kind == CommandKind::SetGroups ||
      command.kind == CommandKind::SetNewDirectory || command.kind == CommandKind::SetDriverConfig;
  for (std::size_t i = 0; storesValues && i < values.size(); ++i) {
    if (!zeputf::IsValidUtf8(values[i].data(), values[i].size())) {
      error = "value " + std::to_string(i + 1) + " of " + name + " is not valid UTF-8 text";
      return false;
    }
  }
  auto exactly = [&](std::size_t count, const char* what) {
    if (values.size() == count) return true;
    error = name + " takes " + what + ", " + std::to_string(values.size()) + " given";
    return false;
  };
  switch (command.kind) {
    case CommandKind::Help:
      if (values.size() > 1) return exactly(1, "at most one command");
      if (!values.empty()) {
        const CommandEntry* topic = FindCommand(values[0]);
        if (topic == nullptr) {
          error = "unknown command " + QuoteText(values[0]);
          return false;
        }
        request.helpTopic = topic->kind;
      }
      return true;
    case CommandKind::Show:
    case CommandKind::Info:
    case CommandKind::Reset:
    case CommandKind::Watch:
      return ParseSettingNames(values, request.settings, error);
    case CommandKind::Get:
      return exactly(1, "one setting") && ParseSettingNames(values, request.settings, error);
    case CommandKind::History:
      return ParseLevels(values, request.levels, error);
    case CommandKind::Lock:
    case CommandKind::Unlock:
      if (values.empty()) {
        error = name + " needs at least one setting name";
        return false;
      }
      return ParseSettingNames(values, request.settings, error);
    case CommandKind::SetDirectories:
    case CommandKind::SetGroups:
      if (none) {
        if (values.empty()) return true;
        error = "--none stores an empty list and takes no entry, but " + QuoteText(values[0]) +
                " was given";
        return false;
      }
      if (values.empty()) {
        error = name + " needs at least one entry, or --none for an empty list";
        return false;
      }
      return command.kind == CommandKind::SetDirectories
                 ? ParseDirectories(values, request.directories, error)
                 : ParseGroups(values, request.groups, error);
    case CommandKind::SetNewDirectory:
    case CommandKind::SetDriverConfig:
      if (!exactly(1, "one path")) return false;
      request.value = values[0];
      return true;
    case CommandKind::Export:
      if (values.size() > 1) return exactly(1, "at most one file");
      if (!values.empty()) request.file = values[0];
      return true;
    case CommandKind::Import:
      if (!exactly(1, "one file")) return false;
      request.file = values[0];
      if (request.file.empty()) {
        error = "import needs a file name, or - for standard input";
        return false;
      }
      return true;
    case CommandKind::Version:
    case CommandKind::ListNames:
      return true;
  }
  return true;
}

bool CheckDirectoryOption(const char* option, const std::string& directory, std::string& error) {
  if (directory.empty()) {
    error = std::string("--") + option + " needs a directory";
    return false;
  }
  if (std::string_view(option) == "reference-dir" && directory.find(':') != std::string::npos) {
    error = "--reference-dir " + QuoteText(directory) +
            ": a directory holding ':' cannot be named, since ZEPReferenceSettingPath "
            "separates its directories with ':'";
    return false;
  }
  return true;
}

}  // namespace

const char* CommandName(CommandKind command) {
  const CommandEntry* entry = CommandOf(command);
  return entry != nullptr ? entry->name : "zepprtadmin";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long permutes its argv: it works on a copy.
  std::vector<std::string> copies(arguments.begin(), arguments.end());
  if (copies.empty()) copies.emplace_back("zepprtadmin");
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Long options answer 256 + their index in kOptions, apart from every
  // character a short option or a non-option (1) answers.
  constexpr int kLongBase = 256;
  constexpr int kOptionCount = static_cast<int>(sizeof kOptions / sizeof kOptions[0]);
  std::vector<option> longOptions;
  // '-' first: non-options come back in order as option 1, whatever
  // POSIXLY_CORRECT says; ':' next: a missing argument is told apart.
  std::string shortOptions = "-:";
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionEntry& entry = kOptions[i];
    longOptions.push_back({entry.name, entry.argument != nullptr ? required_argument : no_argument,
                           nullptr, kLongBase + i});
    if (entry.shortName != 0) shortOptions += entry.shortName;
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // The option a getopt_long answer stands for, or null.
  auto optionOf = [&](int code) -> const OptionEntry* {
    if (code >= kLongBase && code < kLongBase + kOptionCount) return &kOptions[code - kLongBase];
    for (const auto& entry : kOptions)
      if (entry.shortName != 0 && entry.shortName == code) return &entry;
    return nullptr;
  };

  Request request;
  unsigned given = 0;
  std::vector<std::string> positional;
  std::string error;

  const int argc = static_cast<int>(argv.size()) - 1;
  optind = 0;  // glibc: start afresh
  opterr = 0;
  while (true) {
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      positional.emplace_back(optarg);
      continue;
    }
    if (code == '?') {
      if (const OptionEntry* known = optionOf(optopt); known != nullptr && optopt >= kLongBase)
        return Failure(std::string("option --") + known->name + " takes no argument");
      if (optopt != 0)
        return Failure("unknown option " + QuoteText(std::string("-") + static_cast<char>(optopt)));
      return Failure("unknown option " + QuoteText(argv[static_cast<std::size_t>(optind - 1)]));
    }
    if (code == ':') {
      const OptionEntry* known = optionOf(optopt);
      if (known == nullptr || known->argument == nullptr)
        return Failure("an option needs an argument");
      return Failure(std::string("option --") + known->name + " needs an argument (" +
                     known->argument + ")");
    }
    const OptionEntry* found = optionOf(code);
    if (found == nullptr) return Failure("unknown option");
    const OptionEntry& option = *found;
    const OptionBit bit = option.bit;
    given |= bit;
    switch (bit) {
      case kComponent:
        request.componentPath = optarg;
        if (request.componentPath.empty()) return Failure("--component needs a library path");
        break;
      case kSettingsDir:
        if (!CheckDirectoryOption(option.name, optarg, error)) return Failure(error);
        request.settingsDirectory = optarg;
        break;
      case kReferenceDir:
        if (!CheckDirectoryOption(option.name, optarg, error)) return Failure(error);
        if (!request.referenceDirectories) request.referenceDirectories.emplace();
        request.referenceDirectories->emplace_back(optarg);
        break;
      case kAdmin:
        request.administration = true;
        break;
      case kJson:
        request.json = true;
        break;
      case kDefault:
        request.withDefault = true;
        break;
      case kNull:
        request.nulSeparated = true;
        break;
      case kEffective:
        request.effective = true;
        break;
      case kDryRun:
        request.dryRun = true;
        break;
      case kListNames:
        request.listNames = optarg;
        break;
      case kNone:
      case kHelp:
      case kVersion:
        break;
    }
  }
  // Everything after "--" is taken as it is.
  for (int i = optind; i < argc; ++i) positional.emplace_back(argv[static_cast<std::size_t>(i)]);

  auto done = [&request] {
    ParseResult result;
    result.ok = true;
    result.request = std::move(request);
    return result;
  };
  if (given & kVersion) {
    request.command = CommandKind::Version;
    return done();
  }
  if (given & kListNames) {
    request.command = CommandKind::ListNames;
    std::string words;
    if (!ListNames(request.listNames, words)) {
      return Failure("--list-names takes commands, settings, options or a command's name, not " +
                     QuoteText(request.listNames));
    }
    return done();
  }
  if (positional.empty()) {
    if (given & kHelp) {
      request.command = CommandKind::Help;
      return done();
    }
    return Failure("no command given");
  }
  const CommandEntry* command = FindCommand(positional[0]);
  if (command == nullptr) return Failure("unknown command " + QuoteText(positional[0]));
  request.command = command->kind;
  if (given & kHelp) {
    request.command = CommandKind::Help;
    request.helpTopic = command->kind;
    return done();
  }
  const unsigned refused = given & ~(kEveryCommand | command->options);
  if (refused != 0) {
    for (const auto& option : kOptions) {
      if (refused & option.bit)
        return Failure(std::string(command->name) + " does not take --" + option.name);
    }
  }
  const std::vector<std::string> values(positional.begin() + 1, positional.end());
  if (!ParseArguments(*command, values, (given & kNone) != 0, request, error))
    return Failure(error);
  return done();
}

std::string UsageText() {
  std::string text =
      "Usage: zepprtadmin [OPTION...] COMMAND [ARGUMENT...]\n"
      "Show and change the printer settings: the repository \"Printers\" in the user's\n"
      "settings directory, beneath the administration levels. Every change is saved\n"
      "before the tool exits; a change that fails saves nothing.\n"
      "\n"
      "Commands:\n";
  for (const auto& command : kCommands) text += Row(CommandSynopsis(command), command.summary);
  text += "\nSettings (case does not matter):\n" + SettingNamesText();
  text += "\nOptions:\n";
  for (const auto& option : kOptions) text += Row(OptionLabel(option), option.help);
  text +=
      "\nOptions may stand before or after the command; \"--\" ends them, so a value\n"
      "that starts with '-' follows it: zepprtadmin set-new-directory -- -dir.\n"
      "`zepprtadmin help COMMAND` or `zepprtadmin COMMAND --help` tells more.\n"
      "\n"
      "Administration mode:\n"
      "  With --admin (or ZEPSettingAdministrationMode=1) every change publishes the\n"
      "  first administration directory whole, under its lock file; a setting locked\n"
      "  there cannot be changed by any user, and `info` names the level that holds\n"
      "  each value and lock.\n"
      "\nExit status:\n" +
      ExitStatusText() +
      "\n"
      "Environment:\n" +
      Row("ZEPUserSettingPath",
          "the user's settings directory, one file per repository; default "
          "$XDG_CONFIG_HOME/zep, else ~/.config/zep") +
      Row("ZEPReferenceSettingPath",
          "administration directories separated by ':', most authoritative (level 0) first") +
      Row("ZEPSettingAdministrationMode",
          "1: administration mode: writes, locks and saves go to level 0, published whole; 0 or "
          "unset: user mode; anything else is refused") +
      Row("ZEPPrintersPath",
          "when set and not empty, the default printer directories include ${ZEPPrintersPath}") +
      Row("XDG_CACHE_HOME",
          "the user's copies of the administration levels: $XDG_CACHE_HOME/zep/levels, else "
          "~/.cache/zep/levels") +
      "The options above replace the first three for one run. The component never\n"
      "expands ${...} references: defaults are shown as they are.\n"
      "\n"
      "Files:\n" +
      Row("SETTINGS/Printers.zepsettings", "the user's own settings (0600, directory 0700)") +
      Row("LEVEL/Printers.zepsettings",
          "an administration level (0644, directory 0755); LEVEL/Printers.zepsettings.lock "
          "while a publish runs, and LEVEL/Printers.zepsettings.lock.HOST.PID.tmp while it takes "
          "the lock (one left by a killed publish is removed by the next publish from HOST)");
  return text;
}

std::string CommandHelpText(CommandKind kind) {
  const CommandEntry* command = CommandOf(kind);
  if (command == nullptr) return UsageText();
  std::string text = "Usage: zepprtadmin [OPTION...] " + CommandSynopsis(*command) + "\n" +
                     Wrap(Capitalized(command->summary) + ".", 0, kWidth, 0) + "\n";
  if (*command->details != '\0') text += "\n" + Wrap(command->details, 0, kWidth, 0) + "\n";
  if (kind == CommandKind::Show || kind == CommandKind::Get || kind == CommandKind::Info ||
      kind == CommandKind::Lock || kind == CommandKind::Unlock || kind == CommandKind::Reset ||
      kind == CommandKind::Watch) {
    text += "\nSettings:\n" + SettingNamesText();
  }
  text += "\nOptions:\n";
  for (const auto& option : kOptions) {
    if ((command->options & option.bit) != 0 || option.bit == kHelp)
      text += Row(OptionLabel(option), option.help);
  }
  text += "See `zepprtadmin --help` for the options every command takes.\n";
  return text;
}

std::string VersionText() {
  return std::string("zepprtadmin ") + ZEPPRTADMIN_VERSION +
         "\nThe administration tool of the printer settings component.\n";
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

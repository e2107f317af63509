#include "CommandLine.h"

#include <string_view>

#include "SettingsTextFormat.h"
#include "Utf8.h"

namespace zepprtadmin {
namespace {

// The marker that makes set-directories and set-groups store an empty list.
constexpr std::string_view kEmptyListArgument = "--none";

struct CommandEntry {
  const char* name;
  CommandKind kind;
};

constexpr CommandEntry kCommands[] = {
    {"help", CommandKind::Help},
    {"show", CommandKind::Show},
    {"info", CommandKind::Info},
    {"set-directories", CommandKind::SetDirectories},
    {"set-new-directory", CommandKind::SetNewDirectory},
    {"set-driver-config", CommandKind::SetDriverConfig},
    {"set-groups", CommandKind::SetGroups},
    {"lock", CommandKind::Lock},
    {"unlock", CommandKind::Unlock},
    {"reset", CommandKind::Reset},
    {"export", CommandKind::Export},
    {"import", CommandKind::Import},
    {"history", CommandKind::History},
};

// An argument as an error shows it: quoted and escaped, so that a line feed
// or a control character in it cannot break the error's one line.
std::string Quoted(std::string_view argument) { return QuoteText(argument); }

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
      error = "unknown setting " + Quoted(name) +
              " (PrinterDirectories, NewPrinterDirectory, DriverConfigurationPath, "
              "PrinterGroups)";
      return false;
    }
    bool already = false;
    for (const auto known : settings) already = already || known == *setting;
    if (!already) settings.push_back(*setting);
  }
  return true;
}

bool ParseDirectories(const std::vector<std::string>& values,
                      std::vector<PrinterDirectory>& directories, std::string& error) {
  if (values.size() == 1 && values[0] == kEmptyListArgument) return true;
  for (const auto& value : values) {
    // The state is after the last ':', so a directory may hold ':' itself.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos) {
      error = Quoted(value) + " is not DIRECTORY:STATE";
      return false;
    }
    const auto state = CanonicalDirectoryState(std::string_view(value).substr(colon + 1));
    if (!state) {
      error = "state " + Quoted(std::string_view(value).substr(colon + 1)) + " of " +
              Quoted(value) + " is neither Protect nor Free";
      return false;
    }
    directories.push_back({value.substr(0, colon), std::string(*state)});
  }
  return true;
}

bool ParseGroups(const std::vector<std::string>& values, std::vector<PrinterGroup>& groups,
                 std::string& error) {
  if (values.size() == 1 && values[0] == kEmptyListArgument) return true;
  for (const auto& value : values) {
    // The name ends at the first '=', so the printers may hold '=' themselves.
    const auto equals = value.find('=');
    if (equals == std::string::npos) {
      error = Quoted(value) + " is not NAME=PRINTERS";
      return false;
    }
    groups.push_back({value.substr(0, equals), value.substr(equals + 1)});
  }
  return true;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  Request request;
  std::size_t index = 1;
  for (; index < arguments.size(); ++index) {
    const std::string& option = arguments[index];
    if (option == "--component") {
      if (index + 1 == arguments.size() || arguments[index + 1].empty()) {
        return Failure("--component needs a library path");
      }
      request.componentPath = arguments[++index];
    } else if (option.rfind("--component=", 0) == 0) {
      request.componentPath = option.substr(sizeof("--component=") - 1);
      if (request.componentPath.empty()) return Failure("--component needs a library path");
    } else if (option == "--help" || option == "-h") {
      request.command = CommandKind::Help;
      ParseResult result;
      result.ok = true;
      result.request = request;
      return result;
    } else if (option.size() > 1 && option[0] == '-') {
      return Failure("unknown option " + Quoted(option));
    } else {
      break;
    }
  }
  if (index == arguments.size()) return Failure("no command given");

  const std::string& name = arguments[index];
  const CommandEntry* entry = nullptr;
  for (const auto& candidate : kCommands) {
    if (name == candidate.name) entry = &candidate;
  }
  if (entry == nullptr) return Failure("unknown command " + Quoted(name));
  request.command = entry->kind;
  const std::vector<std::string> values(arguments.begin() + static_cast<long>(index) + 1,
                                        arguments.end());

  // Values go into the settings, whose strings hold UTF-8 only (they would
  // replace anything else silently); file and library paths need not be.
  const bool storesValues = request.command == CommandKind::SetDirectories ||
                            request.command == CommandKind::SetGroups ||
                            request.command == CommandKind::SetNewDirectory ||
                            request.command == CommandKind::SetDriverConfig;
  for (std::size_t i = 0; storesValues && i < values.size(); ++i) {
    if (!IsStorableText(values[i])) {
      return Failure("value " + std::to_string(i + 1) + " of " + name +
                     " is not valid UTF-8 text");
    }
  }

  std::string error;
  auto exactly = [&](std::size_t count, const char* what) {
    if (values.size() == count) return true;
    error = name + " takes " + what + ", " + std::to_string(values.size()) + " given";
    return false;
  };
  bool ok = true;
  switch (request.command) {
    case CommandKind::Help:
      ok = exactly(0, "no argument");
      break;
    case CommandKind::Show:
    case CommandKind::Info:
    case CommandKind::Reset:
      ok = ParseSettingNames(values, request.settings, error);
      break;
    case CommandKind::History:
      for (const std::string& value : values) {
        if (value == "user") {
          request.levels.push_back(ZEPSettingLevelUser);
        } else if (!value.empty() && value.size() < 6 &&
                   value.find_first_not_of("0123456789") == std::string::npos) {
          request.levels.push_back(std::stoi(value));
        } else {
          error = "history takes administration level numbers (0, 1, ...) or \"user\", not " +
                  Quoted(value);
          ok = false;
          break;
        }
      }
      break;
    case CommandKind::Lock:
    case CommandKind::Unlock:
      if (values.empty()) {
        error = name + " needs at least one setting name";
        ok = false;
      } else {
        ok = ParseSettingNames(values, request.settings, error);
      }
      break;
    case CommandKind::SetDirectories:
    case CommandKind::SetGroups:
      if (values.empty()) {
        error = name + " needs at least one entry, or " + std::string(kEmptyListArgument) +
                " for an empty list";
        ok = false;
      } else if (request.command == CommandKind::SetDirectories) {
        ok = ParseDirectories(values, request.directories, error);
      } else {
        ok = ParseGroups(values, request.groups, error);
      }
      break;
    case CommandKind::SetNewDirectory:
    case CommandKind::SetDriverConfig:
      ok = exactly(1, "one path");
      if (ok) request.value = values[0];
      break;
    case CommandKind::Export:
      if (values.size() > 1) ok = exactly(1, "at most one file");
      if (ok && !values.empty()) request.file = values[0];
      break;
    case CommandKind::Import:
      ok = exactly(1, "one file");
      if (ok) request.file = values[0];
      if (ok && request.file.empty()) {
        error = "import needs a file name, or - for standard input";
        ok = false;
      }
      break;
  }
  if (!ok) return Failure(error);
  ParseResult result;
  result.ok = true;
  result.request = std::move(request);
  return result;
}

std::string UsageText() {
  return R"(usage: zepprtadmin [--component PATH] COMMAND [ARGUMENT...]

Shows and changes the printer settings of the repository "Printers" in
$ZEPUserSettingPath. Every change is saved before the tool exits.

Commands:
  show [SETTING...]            print the settings (all when none is named)
  info [SETTING...]            print where each value comes from and its lock
  set-directories DIR:STATE... set the printer directories; STATE is Protect
                               or Free; --none stores an empty list, which
                               reads back as the default directories
  set-new-directory PATH       set the directory for new printers
  set-driver-config PATH       set the driver configuration path
  set-groups NAME=PRINTERS...  set the printer groups; --none for no group
  lock SETTING...              lock the settings' keys
  unlock SETTING...            unlock them
  reset [SETTING...]           drop the user's values, so the administrator's
                               value (or the default) shows again; every key
                               when no setting is named
  history [LEVEL...]           print the last saves of each level (0, 1, ...)
                               and of the user's own file (user)
  export [FILE]                write the settings in the text format to FILE
                               (standard output when FILE is missing or -)
  import FILE                  read settings from FILE (- for standard input)
                               and store them; a file with any bad line
                               changes nothing
  help                         print this text

Settings: PrinterDirectories (directories), NewPrinterDirectory
(new-directory), DriverConfigurationPath (driver-config), PrinterGroups
(groups).

Options:
  --component PATH             load the component from PATH instead of
                               libZEPWyrPrintCtrlToolsOptions.so

Exit status: 0 success, 1 failure, 2 usage error.
)";
}

}  // namespace zepprtadmin

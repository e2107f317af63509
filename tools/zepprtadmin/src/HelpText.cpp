/*
 * Builds the texts the tool prints about itself, joining fixed prose with rows made from the
 * command, option and setting tables, so a new table entry appears in the usage without a change
 * here. TextWithoutSettings picks the text for a parsed request. Row lays out each label with its
 * description and leaves the line breaks to Wrap, which a command's summary and details use
 * directly. Exit statuses, environment variables and files are written out here and must be kept
 * in step by hand.
 */
#include "HelpText.h"

#include "CommandTable.h"
#include "SettingNames.h"

#ifndef ZEPPRTADMIN_VERSION
#error "ZEPPRTADMIN_VERSION must be defined (the project's version, set by CMake)"
#endif

namespace zepprtadmin {
namespace {

// "-z, --null", "--settings-dir=DIR".
std::string OptionLabel(const OptionEntry& option) {
  // The four spaces are as wide as "-z, ", so long names line up whether or not the option has a
  // short one.
  std::string label = option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
  label += std::string("--") + option.name;
  if (option.argument != nullptr && option.argumentOptional)
    label += std::string("[=") + option.argument + "]";
  else if (option.argument != nullptr)
    label += std::string("=") + option.argument;
  return label;
}

// `text` in lines of at most `width` columns, each but the first indented
// by `indent` spaces.
std::string Wrap(std::string_view text, std::size_t indent, std::size_t width,
                 std::size_t firstColumn) {
  // Words are split at spaces only, and a run of spaces shrinks to one. `column` follows the
  // length of the current line in bytes, beginning at firstColumn because the caller has already
  // filled that much of it.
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
    // The 1 is the space before the word: at width 79 and column 75 a three-letter word ends
    // exactly at 79 and stays, a four-letter one moves down. A word too long for a line is never
    // cut, as an empty line takes it whole.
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

// Descriptions start after kColumn characters, which leaves 79 - 30 = 49 columns for each of their
// lines.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kColumn = 30;

// "  left      text wrapped at the column".
std::string Row(const std::string& left, std::string_view text) {
  std::string row = "  " + left;
  // At least two spaces must part label and text, so a label of up to 26 characters shares the
  // line (2 + 26 + 2 = 30); a longer one, such as the 28 of ZEPSettingAdministrationMode, stands
  // alone above its text.
  if (row.size() + 2 > kColumn) {
    row += '\n';
    row.append(kColumn, ' ');
  } else {
    row.append(kColumn - row.size(), ' ');
  }
  // Both branches end at kColumn, so it serves Wrap as the indent and as the first column.
  return row + Wrap(text, kColumn, kWidth, kColumn) + '\n';
}

std::string SettingNamesText() {
  std::string text;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    text += Row(row.name, std::string("or ") + row.shortName + ": the " + row.readableName);
  }
  return text;
}

// The numbers are typed out, not taken from the kExit constants, so a status that changes must be
// changed here too.
std::string ExitStatusText() {
  return Row("0", "success") +
         Row("1",
             "failure (a result code, a file that cannot be read or "
             "written, an import file with a bad line)") +
         Row("2",
             "usage error (the command line, a ZEPSettingAdministrationMode other than 0 or "
             "1, or administration mode without an administration directory): nothing was "
             "read or changed") +
         Row("3",
             "get: the setting is not set (nothing stores it); remove-directory, "
             "remove-group: the entry is not in the list (nothing was saved)") +
         Row("4", "refused: a more authoritative administration level locks the setting") +
         Row("5",
             "a repository file cannot be read (the user's own: nothing is done; an "
             "administration level without a copy: no change is saved)") +
         Row("6",
             "busy: another publish holds the level's lock file (past --wait's time), or a "
             "process of this host that ended left it (stale: the message says how to remove "
             "it); nothing was saved");
}

// `options` is a bit mask, and the single bit kDefault brings in both [--default] and [-z].
// `arguments` is read without a null check: a command that takes none needs an empty string.
std::string CommandSynopsis(const CommandEntry& command) {
  std::string synopsis = command.name;
  if (command.options & kJson) synopsis += " [--json]";
  if (command.options & kDefault) synopsis += " [--default] [-z]";
  if (*command.arguments != '\0') synopsis += std::string(" ") + command.arguments;
  return synopsis;
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: zepprtadmin [OPTION...] COMMAND [ARGUMENT...]\n"
      "Show and change the printer settings: the repository \"Printers\" in the user's\n"
      "settings directory, beneath the administration levels. Every change is saved\n"
      "before the tool exits; a change that fails saves nothing.\n"
      "\n"
      "Commands:\n";
  for (const auto& command : Commands()) text += Row(CommandSynopsis(command), command.summary);
  text += "\nSettings (case does not matter):\n" + SettingNamesText();
  text += "\nOptions:\n";
  // Lists the whole option table, while CommandHelpText keeps only what its command takes.
  for (const auto& option : Options()) text += Row(OptionLabel(option), option.help);
  // The order of the environment rows matters: the sentence after them speaks of "the first
  // three", so a new variable belongs below ZEPSettingAdministrationMode.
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
      Row("ZEPLevelUnavailable",
          "what a level that cannot be read and has no copy does: closed (the default) refuses "
          "every change; open lets users change what no level they have read locks, with a "
          "warning; one word per level, ':'-separated, level 0 first, the last for the rest") +
      Row("ZEPLevelLockWait",
          "how many seconds a publish waits for another publish's lock of the level (0 to "
          "86400; default 0); --wait sets it") +
      Row("ZEPSettingPollInterval",
          "watch: how often, in milliseconds (10 to 86400000, default 2000), the files on "
          "network file systems (NFS, SMB, sshfs) are looked at for changes made on other "
          "machines") +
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

std::string CommandHelpText(std::string_view name) {
  const CommandEntry* command = FindCommand(name);
  // An unknown name is not reported as an error here; it gets the general usage.
  if (command == nullptr) return UsageText();
  const CommandKind kind = command->kind;
  // Appended piece by piece: GCC 12 at -O3 warns wrongly (-Wrestrict) on a
  // literal + a temporary.
  std::string text = "Usage: zepprtadmin [OPTION...] ";
  text += CommandSynopsis(*command);
  text += '\n';
  // The usage prints the same summary as it stands in a row; here a capital and a period make it a
  // sentence, so the table entry should have no final period.
  text += Wrap(Capitalized(command->summary) + ".", 0, kWidth, 0);
  text += '\n';
  // The details are wrapped as one paragraph; when they are empty, the blank line before them goes
  // too.
  if (*command->details != '\0') {
    text += '\n';
    text += Wrap(command->details, 0, kWidth, 0);
    text += '\n';
  }
  // The commands whose help repeats the setting names are picked by hand, so a new command that
  // takes a setting name needs its kind added here.
  if (kind == CommandKind::Show || kind == CommandKind::Get || kind == CommandKind::Info ||
      kind == CommandKind::Explain || kind == CommandKind::Lock || kind == CommandKind::Unlock ||
      kind == CommandKind::Reset || kind == CommandKind::Watch) {
    text += "\nSettings:\n" + SettingNamesText();
  }
  text += "\nOptions:\n";
  for (const auto& option : Options()) {
    // kHelp is let through on its own, so --help is listed even for a command whose mask lacks the
    // bit.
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

std::optional<std::string> TextWithoutSettings(const Request& request) {
  switch (request.command) {
    case CommandKind::Help:
      return request.helpTopic.empty() ? UsageText() : CommandHelpText(request.helpTopic);
    case CommandKind::Version:
      return VersionText();
    case CommandKind::ListNames: {
      // An empty list is still an answer: it comes back as an empty string, not as nullopt, which
      // stands for a command that needs the settings.
      std::string words;
      ListNames(request.listNames, words);
      return words;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace zepprtadmin

/*
 * Builds the command line's tables once, on first use, by merging fixed rows with rows generated
 * from the component's setting table, and answers lookups and completion queries from them. The
 * command table comes first: the set, add and remove commands are derived from each setting's kind
 * and placed after info, and their help strings are kept in a static store because the rows hold
 * bare char pointers. The option table is built from the finished command table, since the help of
 * --none lists the commands whose option bits include it. Lookups and name lists then walk these
 * two tables, so their order is also the order of what is printed.
 */
#include "CommandTable.h"

#include <deque>
#include <vector>

#include "SettingNames.h"

#ifndef ZEPPRTADMIN_COMPONENT_SONAME
#error "ZEPPRTADMIN_COMPONENT_SONAME must be defined (the component's library name, set by CMake)"
#endif

namespace zepprtadmin {
namespace {

// The rows are positional, and one that ends after its help leaves argumentOptional false; wait is
// the one that sets it. The bit column ties a row to the options mask of the commands, so a new
// option needs a bit of its own in OptionBit. An option outside kEveryCommand must also be in the
// mask of each command that takes it.
constexpr OptionEntry kFixedOptions[] = {
    {"settings-dir", 0, "DIR", kSettingsDir,
     "use DIR as the user's settings directory (sets ZEPUserSettingPath)"},
    {"reference-dir", 0, "DIR", kReferenceDir,
     "an administration directory, most authoritative first; repeat it for more levels "
     "(sets ZEPReferenceSettingPath; DIR cannot hold ':')"},
    {"admin", 0, nullptr, kAdmin,
     "administration mode: changes publish the first administration directory "
     "(sets ZEPSettingAdministrationMode=1)"},
    {"wait", 0, "SECONDS", kWait,
     "a publish waits for another publish of the level to end, at most SECONDS (without "
     "=SECONDS: a day) (sets ZEPLevelLockWait); without it a busy level ends the command with "
     "exit status 6",
     true},
    {"component", 0, "PATH", kComponent,
     "load the component from PATH instead of the installed " ZEPPRTADMIN_COMPONENT_SONAME},
    {"json", 0, nullptr, kJson,
     "print one JSON document (show, get, info, explain, history; watch: one a line)"},
    {"default", 0, nullptr, kDefault,
     "get: print the value the component hands out, its default when nothing is stored"},
    {"null", 'z', nullptr, kNull, "get: end every field with NUL, values unescaped"},
    {"effective", 0, nullptr, kEffective,
     "export: write every value in effect, the administrators' included"},
    {"dry-run", 'n', nullptr, kDryRun,
     "import, rollback: print what would change and change nothing"},
    {"max-count", 0, "N", kMaxCount, "history: the newest N records of each layer (default 10)"},
    {"all", 0, nullptr, kAll, "history: every record each layer keeps (at most 100)"},
    {"replace", 0, nullptr, kReplace,
     "import: make the own layer exactly the file, values and locks, in one save"},
    {"at", 0, "N", kAt,
     "add-directory, add-group: the entry becomes entry N of the list (1 is the first; "
     "default: after the last)"},
    {"reason", 0, "TEXT", kReason,
     "lock: the reason users are told when the lock refuses them (one line, at most 200 bytes)"},
    // Its help names the set commands of the list settings (Options()).
    {"none", 0, nullptr, kNone, ""},
    {"help", 'h', nullptr, kHelp, "print the usage, or the command's"},
    {"version", 0, nullptr, kVersion, "print the version"},
    {"list-names", 0, "WHAT", kListNames,
     "print commands, settings, options, a command's options, or what completes each "
     "command's arguments, one a line (for completion)"},
};

// The last column holds what a command takes beyond kEveryCommand, and no row here names a
// setting, so that field stays nullopt. The info row is also the anchor of the generated commands:
// AllCommands() inserts them when it meets CommandKind::Info, so without that row they would not
// appear, and a second row of that kind would insert them twice.
constexpr CommandEntry kFixedCommands[] = {
    {"show", CommandKind::Show, "[SETTING...]", "print the settings (all when none is named)",
     "Prints each setting quoted, with every invisible, bidirectional and control character "
     "escaped. A setting nothing stores is \"not set\", followed by the default the component "
     "hands out; a stored empty list or path that reads back as the default says so.",
     kJson},
    // Its details name the entries of the list settings (Commands()).
    {"get", CommandKind::Get, "SETTING", "print one setting's stored value alone, for scripts", "",
     kJson | kDefault | kNull},
    {"info", CommandKind::Info, "[SETTING...]",
     "print where each value comes from and who locks it",
     "For each setting: the level, directory, file and version its value was read from (or that "
     "it is a default), whether a copy of the level served, whether and by which level it is "
     "locked, and whether the user changed it.",
     kJson},
    {"explain", CommandKind::Explain, "[SETTING...]",
     "print every layer's value and lock of the settings, and which one is in effect",
     "For each setting, one line per layer, the most authoritative first (each administration "
     "level, then the user's own settings): the value it stores (\"not set\" when none) and "
     "its lock with the lock's reason; the value in effect is marked \"(in effect)\", a value "
     "a more authoritative level's lock keeps out \"(hidden under the lock of LEVEL)\", "
     "another one \"(not in effect)\". A last line tells the value in effect and who locks "
     "it, and why. A level that could not be read and has no copy is said to be left out.",
     kJson},
    {"lock", CommandKind::Lock, "[--reason TEXT] SETTING...", "lock the settings",
     "In administration mode a lock is published with the level and keeps every user from "
     "changing the setting; --reason TEXT is told to the users it refuses, in info and in "
     "--json (a lock made again without it has no reason). In user mode a lock is only recorded "
     "in the user's own file and shown by info: it refuses nothing, not even to that user, who "
     "can still change the setting, and the tool says so on standard error.",
     kReason},
    {"unlock", CommandKind::Unlock, "SETTING...", "unlock the settings", "", 0},
    {"reset", CommandKind::Reset, "[SETTING...]",
     "drop the own values, so the administrator's value (or the default) shows again",
     "Every key of the repository when no setting is named. In administration mode it withdraws "
     "the level's values.",
     0},
    {"history", CommandKind::History, "[LEVEL...]",
     "print the last saves of each level and of the user's file, with what they changed",
     "LEVEL is an administration level's number (0 is the most authoritative) or \"user\"; every "
     "layer when none is named. Newest first: the newest 10 records, --max-count=N the newest N, "
     "--all every record the file keeps (the last 100). Each save names the settings it changed "
     "(a key of no setting by its own name; the version mark the component stores with its "
     "first write only when nothing else changed), when, by whom and on which host, then one "
     "line per change: \"NAME: OLD -> NEW\" for a value, \"NAME lock: OLD -> NEW\" for a lock "
     "(unlocked, locked, locked (\"REASON\")). A save whose values the file no longer keeps says "
     "so.",
     kJson | kMaxCount | kAll},
    {"rollback", CommandKind::Rollback, "[--dry-run] VERSION",
     "publish the own layer again as it was at VERSION, as a new version",
     "Makes the own layer (with --admin, the level) exactly what its file held after the save of "
     "VERSION, values, locks and their reasons, and saves it as a new version: versions only "
     "grow. --dry-run prints each change, \"NAME: OLD -> NEW\" and \"NAME lock: OLD -> NEW\", "
     "and saves nothing. A VERSION older than what the history keeps values of is refused, "
     "naming the oldest one it can go back to; a setting a more authoritative level locks is "
     "refused as a set is.",
     kDryRun},
    {"diff", CommandKind::Diff, "[A [B]]",
     "print what differs between two versions of the own layer, two layers, or what this "
     "machine sees and what is published",
     "A and B are each a VERSION of the own layer (with --admin, the level; see history), now "
     "(the own layer as it is), user (the user's own settings), level:N (administration level "
     "N as this machine read it), seen (what this machine sees: every layer as the repository "
     "resolves it) or published (the same without the user's own settings: what the "
     "administration levels give). Without B, B is now; without either, A is published and B "
     "seen. Prints one line per difference, \"NAME: OLD -> NEW\" for a value and \"NAME lock: "
     "OLD -> NEW\" for a lock, as rollback --dry-run does. The exit status is that of diff(1): "
     "0 when they are the same, 1 when they differ, 2 when they cannot be compared (a side "
     "that is not there, a version whose values the history no longer keeps).",
     0},
    {"export", CommandKind::Export, "[--effective] [FILE]",
     "write the own stored settings in the text format",
     "Writes to FILE, or to standard output when FILE is missing or \"-\". By default only the "
     "values the own layer stores are written (what a user carries to another machine); "
     "--effective writes every value in effect, the administration levels' included. Settings "
     "that are not set are left out; an empty list is written empty. The own layer's locks are "
     "written as lock lines with their reasons (format version 3), so that export, edit and "
     "import --replace round-trip a level. A regular FILE (or the "
     "file a link names) is replaced whole and keeps its mode; a pipe, a device or /dev/stdout "
     "is written into.",
     kEffective},
    {"import", CommandKind::Import, "[--dry-run] [--replace] FILE",
     "store the settings of a file in the text format",
     "Reads FILE (\"-\": standard input) line by line and checks all of it first: a file with "
     "any bad line changes nothing, and every bad line is named. The settings the file names "
     "take its values; a file of format version 3 also sets their locks (a lock line locks, "
     "its absence unlocks), earlier versions leave locks alone. --replace makes the own layer "
     "exactly the file: what the file does not name is withdrawn and unlocked. Everything lands "
     "in one save (one publish in administration mode); what is already so is not changed "
     "again, so importing the same file twice saves nothing the second time. --dry-run prints, "
     "setting by setting, what would change, then a line saying nothing was saved, and changes "
     "nothing.",
     kDryRun | kReplace},
    {"watch", CommandKind::Watch, "[SETTING...]", "print each change of the settings as it lands",
     "Watches the user's settings directory and every administration directory and prints each "
     "change of a setting (from any process, or a newly published level): the setting, its old "
     "and new value (a value that stayed once, followed by \"(unchanged)\"), its origin, and its "
     "lock (\"lock: OLD -> NEW\" when the lock changed); with --json one document a line. Ends "
     "with exit status 0 on SIGINT or SIGTERM.",
     kJson},
    {"help", CommandKind::Help, "[COMMAND]", "print this text, or a command's help", "", 0},
};

// The texts made from the component's table, kept for the process's life
// (a deque never moves what it holds).
const char* Keep(std::string text) {
  // The store has no lock of its own. It is filled from the static initializers of AllCommands()
  // and AllOptions(), and the second finishes the first before it keeps a text, so the calls don't
  // overlap. Calling Keep from elsewhere would lose that order and would also grow the store with
  // each call.
  static std::deque<std::string> texts;
  texts.push_back(std::move(text));
  // The pointer stays good because the string is neither moved nor changed afterwards. In a
  // vector, growth would move the strings, and a short one stored inside its string object would
  // leave the pointer dangling.
  return texts.back().c_str();
}

// The set command of a setting: "set-" and its short name, its argument
// the path or the list's entries.
CommandEntry SetCommand(const ZEPPrtSettingRow& row) {
  // Starts with empty arguments and details and no options; the visit below fills them by the
  // setting's kind. The name is kept because row.shortName lacks the prefix: a short name "x"
  // gives "set-x". row.id is what later leads from the command back to its setting.
  CommandEntry entry{Keep(std::string("set-") + row.shortName),
                     CommandKind::Set,
                     "",
                     Keep(std::string("set the ") + row.readableName),
                     "",
                     0,
                     row.id};
  // One of the two lambdas runs, chosen by the row's kind. A path setting keeps options at 0, so
  // --none is not among the options of its set command.
  ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind&) {
        // String literals live as long as the program, so these two need no Keep, unlike the texts
        // joined from local strings in the list branch.
        entry.arguments = "PATH";
        entry.details = "A PATH that starts with '-' follows \"--\".";
      },
      [&](const ZEPPrtListKind& list) {
        const std::string first = ColumnPlaceholder(list.first);
        const std::string second = ColumnPlaceholder(list.second);
        // The sentence depends on the list having defaults: with none, an empty list simply stays
        // empty; otherwise the help warns that the stored empty list reads back as the default
        // entries.
        const std::string none =
            std::string("--none stores an empty list") +
            (list.defaults.empty() ? "."
                                   : ", which the component reads back as the default entries.");
        // The kind of the second column decides the separator. Fixed state words allow ':' to be
        // searched from the end, so "/a:b:STATE" splits into "/a:b" and STATE. Free text in the
        // second column uses the first '=', so "A=b=c" splits into "A" and "b=c".
        if (TakesStateWords(list)) {
          entry.arguments = Keep(first + ":" + second + "...|--none");
          entry.details = Keep(second + " is " + StateWordsText(list) +
                               " and stands after the last ':', so a " + list.first.name +
                               " may hold ':'. " + none);
        } else {
          entry.arguments = Keep(first + "=" + second + "...|--none");
          entry.details =
              Keep(std::string("The ") + list.first.name + " ends at the first '='. " + none);
        }
        // Besides letting the command take --none, this bit is what AllOptions() looks for when it
        // lists the commands in that option's help.
        entry.options = kNone;
      });
  return entry;
}

// The add and remove commands of a list setting: "add-" and "remove-" and
// its entry word, one entry each, in one save.
CommandEntry AddEntryCommand(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list) {
  const std::string first = ColumnPlaceholder(list.first);
  const std::string second = ColumnPlaceholder(list.second);
  // The same test as in SetCommand, so an entry is spelled alike in both commands: PATH:STATE for
  // a list with state words, NAME=PRINTERS for one without.
  const bool states = TakesStateWords(list);
  const std::string entry = states ? first + ":" + second : first + "=" + second;
  // One entry is named without "..." and without --none, since this command adds a single entry to
  // the list instead of replacing it. Its option mask is kAt alone.
  return {
      Keep(std::string("add-") + list.entryWord),
      CommandKind::AddEntry,
      Keep("[--at N] " + entry),
      Keep(std::string("add one ") + list.entryWord + " to the " + row.readableName),
      Keep(std::string("Adds the ") + list.entryWord + " " + entry + " (read as " + "set-" +
           row.shortName + " reads an entry) after the last entry, or as entry N " +
           "with --at N, and saves the list (one publish with --admin). The list is the own " +
           "layer's; when the own layer stores none yet, the entries in effect are the start. " +
           "A " + list.entryWord + " whose " + list.first.name +
           " is in the list already is not added again: with the same " + list.second.name +
           " nothing changes, with another one it is refused (remove it first)."),
      kAt,
      row.id};
}

// The first column is the key of an entry, so the argument is that column alone, with neither
// separator nor second column. That also spares it the choice between ':' and '=' that the set and
// add commands make.
CommandEntry RemoveEntryCommand(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list) {
  const std::string first = ColumnPlaceholder(list.first);
  return {Keep(std::string("remove-") + list.entryWord),
          CommandKind::RemoveEntry,
          Keep(first),
          Keep(std::string("remove one ") + list.entryWord + " from the " + row.readableName),
          Keep(std::string("Removes the ") + list.entryWord + " whose " + list.first.name + " is " +
               first + " (exactly as stored) and saves the list (one publish with " +
               "--admin). The list is the own layer's; when the own layer stores none yet, the " +
               "entries in effect are the start. A " + first + " that is not in the list is " +
               "refused naming it, with exit status 3, and nothing is saved." +
               (list.defaults.empty() ? ""
                                      : " A list left with no entry reads back as the default "
                                        "entries, and the tool says so.")),
          0,
          row.id};
}

// What get prints of each list setting's entry: "a directory as
// PATH<TAB>STATE, a group as NAME<TAB>PRINTERS".
std::string ListFieldsText() {
  // Each piece starts with ", " because the result is appended to a sentence already begun in the
  // details of get. Path settings have no list kind and are skipped; with no list setting the text
  // is empty and the sentence still reads correctly.
  std::string text;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    if (const ZEPPrtListKind* list = ListKindOf(row.id)) {
      text += std::string(", a ") + list->entryWord + " as " + ColumnPlaceholder(list->first) +
              "<TAB>" + ColumnPlaceholder(list->second);
    }
  }
  return text;
}

const std::vector<CommandEntry>& AllCommands() {
  // The lambda runs once, on the first call, and the vector is constant afterwards, so pointers
  // and spans into it handed out by the lookups stay valid. It must not call AllOptions(), which
  // itself calls this function: the initialization would re-enter itself.
  static const std::vector<CommandEntry> commands = [] {
    std::vector<CommandEntry> all;
    // Copied by value because the fixed rows are constexpr and the details of get are replaced
    // before the row is stored.
    for (CommandEntry entry : kFixedCommands) {
      if (entry.kind == CommandKind::Get) {
        entry.details = Keep(
            "Prints the value alone: a path on one line; a list one entry a line" +
            ListFieldsText() +
            "; an empty list prints nothing. In each field '\\' is written \"\\\\\", line feed, "
            "carriage return and tab \"\\n\", \"\\r\", \"\\t\", and other control characters "
            "\"\\xHH\" (printf '%b' undoes it). With -z every field ends with NUL instead and is "
            "written as stored. Nothing stored: nothing is printed and the exit status is 3; with "
            "--default what the component hands out is printed instead (exit 0): a path's default, "
            "nothing for a list.");
      }
      // Stored before the test for info, so that the generated commands follow that row instead of
      // preceding it.
      all.push_back(entry);
      // The set commands, then the add and remove commands of the lists,
      // stand after info.
      if (entry.kind == CommandKind::Info) {
        // Two passes keep the set commands together. With a path setting P and lists A and B in
        // the table, the order is the set commands of P, A and B, then add and remove for A, then
        // add and remove for B.
        for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) all.push_back(SetCommand(row));
        for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
          if (const ZEPPrtListKind* list = ListKindOf(row.id)) {
            all.push_back(AddEntryCommand(row, *list));
            all.push_back(RemoveEntryCommand(row, *list));
          }
        }
      }
    }
    return all;
  }();
  return commands;
}

const std::vector<OptionEntry>& AllOptions() {
  // Built once like the commands. The rows are copied so that the empty help of --none can be
  // filled in while the fixed table stays constant.
  static const std::vector<OptionEntry> options = [] {
    std::vector<OptionEntry> all;
    for (OptionEntry option : kFixedOptions) {
      if (option.bit == kNone) {
        std::string commands;
        // This call completes the command table first if nothing has asked for it yet, so the
        // generated set commands are already there to be found by their kNone bit.
        for (const CommandEntry& command : AllCommands()) {
          if (command.options & kNone)
            commands += (commands.empty() ? "" : ", ") + std::string(command.name);
        }
        // With two such commands the text reads "set-a, set-b: store an empty list". The joined
        // string is local, so it must be kept before the row points to it.
        option.help = Keep(commands + ": store an empty list");
      }
      all.push_back(option);
    }
    return all;
  }();
  return options;
}

// What completes a path naming `target`: "directories" or "files" (a file
// may be chosen down the directories).
const char* PathsOf(ZEPPrtPathTarget target) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a new target is added. The return after the switch serves a value that matches no case.
  switch (target) {
    case ZEPPrtPathTarget::Directory:
      return "directories";
    case ZEPPrtPathTarget::File:
      return "files";
  }
  return "none";
}

// A column without a target names no path, so nothing can be offered for it and it completes as
// free text.
const char* ColumnCompletion(const ZEPPrtListColumn& column) {
  return column.target ? PathsOf(*column.target) : "none";
}

// What completes a command's arguments, as `--list-names=arguments` prints
// it after the command's name: "settings", "commands", "files",
// "directories", "none" (free text), "words W...", or "entries FIRST SEP
// W..." for a list's entries (the first column completes as FIRST; after
// SEP, the last ':' or the first '=', one of the words, none: free text).
std::string ArgumentsOf(const CommandEntry& command) {
  // Also without a default label, so that a new command kind can be noticed by the compiler. The
  // kinds that break out of the switch are those whose answer depends on the setting they change;
  // the others are fixed by the kind alone.
  switch (command.kind) {
    case CommandKind::Show:
    case CommandKind::Get:
    case CommandKind::Info:
    case CommandKind::Explain:
    case CommandKind::Lock:
    case CommandKind::Unlock:
    case CommandKind::Reset:
    case CommandKind::Watch:
      return "settings";
    case CommandKind::Help:
      return "commands";
    case CommandKind::Export:
    case CommandKind::Import:
      return "files";
    case CommandKind::History:
      // Level numbers beyond the first few are typed.
      return "words user 0 1 2";
    case CommandKind::Diff:
      return "words now user seen published level:0 level:1";
    case CommandKind::Rollback:
    case CommandKind::Version:
    case CommandKind::ListNames:
      return "none";
    case CommandKind::Set:
    case CommandKind::AddEntry:
    case CommandKind::RemoveEntry:
      break;
  }
  // Dereferencing the setting relies on each command of these three kinds having one, which holds
  // because SetCommand, AddEntryCommand and RemoveEntryCommand store row.id. A fixed row of such a
  // kind without a setting would break this. Both lambdas spell out std::string as their result,
  // since PathsOf returns a char pointer and the visit needs one common type.
  return ZEPPrtVisitKind(
      ZEPPrtSetting(*command.setting),
      [](const ZEPPrtPathKind& path) -> std::string { return PathsOf(path.target); },
      [&](const ZEPPrtListKind& list) -> std::string {
        // A removal names the first column alone, so its completion is plain, such as
        // "directories", without the "entries" form and its separator.
        if (command.kind == CommandKind::RemoveEntry) return ColumnCompletion(list.first);
        // A list whose first column is a directory and whose state words are W1 and W2 gives
        // "entries directories : W1 W2". One with a free-text name and no state words gives
        // "entries none =", with nothing after the separator.
        std::string text = std::string("entries ") + ColumnCompletion(list.first) +
                           (TakesStateWords(list) ? " :" : " =");
        for (const char* word : list.stateWords) text += std::string(" ") + word;
        return text;
      });
}

}  // namespace

// Both spans view the static vectors, so callers may keep them; the first call pays for building
// the tables.
std::span<const OptionEntry> Options() { return AllOptions(); }
std::span<const CommandEntry> Commands() { return AllCommands(); }

// The whole name must match, case included; an abbreviation finds nothing. The pointer leads into
// the static table, so it is not the caller's to free.
const CommandEntry* FindCommand(std::string_view name) {
  for (const auto& entry : AllCommands())
    if (name == entry.name) return &entry;
  return nullptr;
}

// Several rows can share the kinds Set, AddEntry and RemoveEntry, and the first in table order
// wins. To reach the command of a particular setting, look it up by name instead.
const CommandEntry* CommandOf(CommandKind kind) {
  for (const auto& entry : AllCommands())
    if (entry.kind == kind) return &entry;
  return nullptr;
}

// Version and ListNames are kinds without a row in the table, so they fall back to the program's
// own name. For the kinds that several commands share, the name is that of the first one, whatever
// setting is meant.
const char* CommandName(CommandKind command) {
  const CommandEntry* entry = CommandOf(command);
  return entry != nullptr ? entry->name : "zepprtadmin";
}

bool ListNames(std::string_view what, std::string& words) {
  // Cleared before anything is tested, so an unknown topic leaves the caller with an empty string
  // along with false.
  words.clear();
  // The fixed topics are tested before command names, so a command called "commands", "arguments",
  // "settings" or "options" could not have its own options listed.
  if (what == "commands") {
    for (const auto& command : AllCommands()) words += std::string(command.name) + "\n";
    return true;
  }
  if (what == "arguments") {
    // Each line pairs a name with its completion, for example "history words user 0 1 2" or
    // "rollback none".
    for (const auto& command : AllCommands())
      words += std::string(command.name) + " " + ArgumentsOf(command) + "\n";
    return true;
  }
  if (what == "settings") {
    // Two lines for each setting, the component's name and then the short one, because both are
    // offered as completions.
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
      words += std::string(row.name) + "\n" + row.shortName + "\n";
    return true;
  }
  // The mask for the topic "options"; for a command's name it is replaced below.
  unsigned options = kEveryCommand;
  if (what != "options") {
    const CommandEntry* command = FindCommand(what);
    if (command == nullptr) return false;
    // The command's own bits plus --help; the other options of kEveryCommand are left to the topic
    // "options". For "rollback" the mask is kDryRun | kHelp, which prints --dry-run, -n, --help
    // and -h, one a line.
    options = command->options | kHelp;
  }
  // Walks the table instead of the bits, so the output follows the order of the option rows. A
  // short name of 0 means there is none, and writing it would put a NUL character into the list.
  for (const auto& option : AllOptions()) {
    if ((options & option.bit) == 0) continue;
    words += std::string("--") + option.name + "\n";
    if (option.shortName != 0) words += std::string("-") + option.shortName + "\n";
  }
  return true;
}

}  // namespace zepprtadmin

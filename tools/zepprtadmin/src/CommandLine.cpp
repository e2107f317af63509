/*
 * Turns the program's arguments into one checked Request, or into a single error line. The option
 * table is first translated into getopt_long's form; the loop then stores option values in the
 * request, records each option's bit in a mask and collects the remaining words. Only after the
 * loop is the command chosen, in a fixed order: version, name listing, help, then the named
 * command. The mask and the words finally go through CheckOptionsOf and CheckArguments, which fill
 * in the rest. The first problem met ends the parse.
 */
#include "CommandLine.h"

#include <getopt.h>

#include <span>

#include "CommandLineChecks.h"
#include "CommandTable.h"
#include "SettingsTextFormat.h"

namespace zepprtadmin {
namespace {

// ok keeps its default of false, and the request is a fresh one, so nothing that was parsed before
// the error reaches the caller.
ParseResult Failure(std::string error) {
  ParseResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

// getopt_long keeps its state in the globals optind, opterr, optopt and optarg, so two calls must
// not run at the same time in different threads.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long permutes its argv: it works on a copy.
  std::vector<std::string> copies(arguments.begin(), arguments.end());
  // getopt_long starts reading at index 1, so there has to be a program name even when the caller
  // passes nothing.
  if (copies.empty()) copies.emplace_back("zepprtadmin");
  // These pointers, and later optarg, point into the strings of copies, so copies must not grow or
  // change from here on.
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Long options answer 256 + their index in Options(), apart from every
  // character a short option or a non-option (1) answers.
  constexpr int kLongBase = 256;
  const std::span<const OptionEntry> options = Options();
  const int optionCount = static_cast<int>(options.size());
  std::vector<option> longOptions;
  // '-' first: non-options come back in order as option 1, whatever
  // POSIXLY_CORRECT says; ':' next: a missing argument is told apart.
  std::string shortOptions = "-:";
  for (int i = 0; i < optionCount; ++i) {
    const OptionEntry& entry = options[static_cast<std::size_t>(i)];
    // A null argument text in the table means the option takes none; otherwise argumentOptional
    // decides whether it may be left out.
    const int takes = entry.argument == nullptr ? no_argument
                      : entry.argumentOptional  ? optional_argument
                                                : required_argument;
    // With a null flag, getopt_long returns the last field itself: the entry at index 2 answers
    // 258.
    longOptions.push_back({entry.name, takes, nullptr, kLongBase + i});
    // The letter is added without a ':', so short options are parsed as taking no argument.
    if (entry.shortName != 0) shortOptions += entry.shortName;
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // The option a getopt_long answer stands for, or null.
  auto optionOf = [&](int code) -> const OptionEntry* {
    if (code >= kLongBase && code < kLongBase + optionCount)
      return &options[static_cast<std::size_t>(code - kLongBase)];
    for (const auto& entry : options)
      if (entry.shortName != 0 && entry.shortName == code) return &entry;
    return nullptr;
  };

  Request request;
  // The bits of the options seen, needed after the loop to check them against the command, which
  // may come after its options.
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
      // For a known long option given an unwanted "=value", optopt holds its code of 256 or more.
      // For an unknown letter it holds that letter, and for an unknown long name 0; optind has
      // then already moved on, so the word is at optind - 1.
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
    // A repeated option sets the same bit again and its later value replaces the earlier one,
    // except for --reference-dir, which adds to a list.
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
        // The list is created at the first --reference-dir, so an absent option stays distinct
        // from a given one.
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
      case kReplace:
        request.replace = true;
        break;
      case kMaxCount:
        if (!ParseMaxCount(optarg, request.maxCount, error)) return Failure(error);
        break;
      case kAll:
        request.all = true;
        break;
      case kAt:
        if (!ParsePosition(optarg, request.position, error)) return Failure(error);
        break;
      case kReason:
        if (!CheckLockReason(optarg, error)) return Failure(error);
        request.lockReason = optarg;
        break;
      case kWait:
        // An optional argument counts only when attached with '=': `--wait 5` leaves optarg null
        // and makes 5 an ordinary word.
        if (optarg == nullptr) {
          request.waitSeconds = kLongestWaitSeconds;
        } else if (!ParseWaitSeconds(optarg, request.waitSeconds, error)) {
          return Failure(error);
        }
        break;
      // These three are only read from the mask after the loop.
      case kNone:
      case kHelp:
      case kVersion:
        break;
    }
  }
  // Everything after "--" is taken as it is.
  for (int i = optind; i < argc; ++i) positional.emplace_back(argv[static_cast<std::size_t>(i)]);

  // Moves the request out, so it may be called only once, as the last step.
  auto done = [&request] {
    ParseResult result;
    result.ok = true;
    result.request = std::move(request);
    return result;
  };
  // Version wins over a command and its arguments, which are not looked at, but a bad option has
  // already failed in the loop.
  if (given & kVersion) {
    request.command = CommandKind::Version;
    return done();
  }
  if (given & kListNames) {
    request.command = CommandKind::ListNames;
    if (!CheckListNamesTopic(request.listNames, error)) return Failure(error);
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
  // Help is settled before the options and arguments are checked, so `get --help` works without
  // the setting that get requires.
  if (given & kHelp) {
    request.command = CommandKind::Help;
    request.helpTopic = command->name;
    return done();
  }
  if (!CheckOptionsOf(*command, given, error)) return Failure(error);
  if ((given & kMaxCount) && (given & kAll))
    return Failure("--max-count and --all cannot be given together: --all shows every record");
  // The words after the command: {"get", "groups"} leaves {"groups"}.
  const std::vector<std::string> values(positional.begin() + 1, positional.end());
  if (!CheckArguments(*command, values, (given & kNone) != 0, request, error))
    return Failure(error);
  return done();
}

}  // namespace zepprtadmin

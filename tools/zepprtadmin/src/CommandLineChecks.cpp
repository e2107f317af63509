/*
 * Checks and converts what the command line holds before a command starts. While options are read,
 * ParseCommandLine hands their texts to the small check and parse functions; afterwards
 * CheckOptionsOf compares the given options with those the command takes, and CheckArguments
 * branches on the command's kind to read its words into the request. The answer is a bool, with
 * the reason for a refusal in error. Numbers are tested for their digits and length before
 * conversion, so the integer conversions can neither throw nor overflow.
 */
#include "CommandLineChecks.h"

#include <algorithm>
#include <cstdlib>

#include "SettingNames.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingLimits.h"
#include "ZEPUtf8.h"

namespace zepprtadmin {
namespace {

// Names are kept in the order given and a repeated one is dropped, so `show groups groups` yields
// one setting. No names at all is a success with an empty list; callers that need one check that
// themselves.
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

// The entries of a list setting, each given as one argument: FIRST:WORD
// where the second column takes only its state words (the word after the
// last ':', so the first may hold ':' itself), else FIRST=SECOND (the first
// ends at the first '=', so the second may hold '=' itself).
bool ParseEntries(const ZEPPrtListKind& list, const std::vector<std::string>& values,
                  std::vector<ListEntry>& entries, std::string& error) {
  const std::string first = ColumnPlaceholder(list.first);
  const std::string second = ColumnPlaceholder(list.second);
  // Entries read before a refused one stay in the list; ParseCommandLine discards the whole
  // request on failure, so they are not used.
  for (const auto& value : values) {
    if (!TakesStateWords(list)) {
      // "office=lp1,lp2" becomes "office" and "lp1,lp2"; "a=b=c" becomes "a" and "b=c"; "office="
      // gives an empty second column.
      const auto equals = value.find('=');
      if (equals == std::string::npos) {
        error = QuoteText(value) + " is not " + first + "=" + second;
        return false;
      }
      entries.push_back({value.substr(0, equals), value.substr(equals + 1)});
      continue;
    }
    // Searching from the end keeps a path's own colons: "/srv/a:b:Protect" splits into "/srv/a:b"
    // and "Protect".
    const auto colon = value.rfind(':');
    if (colon == std::string::npos) {
      error = QuoteText(value) + " is not " + first + ":" + second + ": it names no " +
              list.second.name + "; " + second + " is " + StateWordsText(list) +
              ", after the last ':'";
      return false;
    }
    // What is stored is the word CanonicalStateWord returns, not the text as typed; no result
    // means the list does not know the word.
    const auto word = CanonicalStateWord(list, std::string_view(value).substr(colon + 1));
    if (!word) {
      error = std::string(list.second.name) + " " + QuoteText(value.substr(colon + 1)) + " of " +
              QuoteText(value) + " is " + NoStateWordText(list);
      return false;
    }
    entries.push_back({value.substr(0, colon), std::string(*word)});
  }
  return true;
}

// Reads one side of a diff. The fixed words are tried first, then level:N, then a bare version
// number; what fits none of them is refused.
bool ParseDiffSide(const std::string& value, DiffSide& side, std::string& error) {
  auto number = [](std::string_view text, std::int64_t& out) {
    // 18 digits reach at most 999999999999999999, below the 64-bit maximum of 9223372036854775807,
    // so stoll cannot go out of range.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    out = std::stoll(std::string(text));
    return true;
  };
  using Kind = DiffSide::Kind;
  if (value == "now") {
    side = {Kind::Now, 0};
  } else if (value == "user") {
    side = {Kind::User, 0};
  } else if (value == "seen") {
    side = {Kind::Seen, 0};
  } else if (value == "published") {
    side = {Kind::Published, 0};
  } else if (value.rfind("level:", 0) == 0 &&
             number(std::string_view(value).substr(6), side.number) && side.number < 100000) {
    // "level:2" passes the text after its first 6 characters to number, which has already stored 2
    // in side.number. "level:100000" fails the bound, is no plain number either, and so ends in
    // the error below.
    side.kind = Kind::Level;
  } else if (number(value, side.number) && side.number >= 1) {
    // Versions count from 1, so "0" converts but is refused.
    side.kind = Kind::Version;
  } else {
    error = "diff compares a VERSION (from 1), now, user, level:N, seen or published, not " +
            QuoteText(value);
    return false;
  }
  return true;
}

// At most five digits are taken, so 99999 is the highest level, the same bound as for level:N in a
// diff, and it fits an int. The order and any repeats are kept.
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

}  // namespace

// values holds the words after the command, and none says whether --none was given. The options
// have already been checked against the command when ParseCommandLine calls this.
bool CheckArguments(const CommandEntry& command, const std::vector<std::string>& values, bool none,
                    Request& request, std::string& error) {
  const std::string name = command.name;
  // Values go into the settings, whose strings hold UTF-8 only (they would
  // replace anything else silently); file and library paths need not be.
  const bool storesValues = command.kind == CommandKind::Set ||
                            command.kind == CommandKind::AddEntry ||
                            command.kind == CommandKind::RemoveEntry;
  // The loop does not run for commands that store nothing. Positions in the message count from 1.
  for (std::size_t i = 0; storesValues && i < values.size(); ++i) {
    if (!zeputf::IsValidUtf8(values[i].data(), values[i].size())) {
      error = "value " + std::to_string(i + 1) + " of " + name + " is not valid UTF-8 text";
      return false;
    }
  }
  // Besides testing the count, this words the error. Where a caller has already found too many
  // values, as with "at most one command", it serves only for the message: "help takes at most one
  // command, 2 given".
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
        request.helpTopic = topic->name;
      }
      return true;
    case CommandKind::Show:
    case CommandKind::Info:
    case CommandKind::Explain:
    case CommandKind::Reset:
    case CommandKind::Watch:
      // Naming no setting is allowed for these commands and leaves request.settings empty.
      return ParseSettingNames(values, request.settings, error);
    case CommandKind::Get:
      // The count is checked first, so two names give an error about their number even if one of
      // them is unknown.
      return exactly(1, "one setting") && ParseSettingNames(values, request.settings, error);
    case CommandKind::History:
      return ParseLevels(values, request.levels, error);
    case CommandKind::Lock:
    case CommandKind::Unlock:
      // An empty list stands for all settings or keys in the group further up, so it is refused
      // here rather than passed on.
      if (values.empty()) {
        error = name + " needs at least one setting name";
        return false;
      }
      return ParseSettingNames(values, request.settings, error);
    case CommandKind::Set: {
      if (!command.setting) return false;
      request.settings = {*command.setting};
      // The kind of the setting picks one of the two functions: a path takes exactly one value, a
      // list takes one or more entries.
      return ZEPPrtVisitKind(
          ZEPPrtSetting(*command.setting),
          [&](const ZEPPrtPathKind&) {
            if (!exactly(1, "one path")) return false;
            request.value.path = values[0];
            return true;
          },
          [&](const ZEPPrtListKind& list) {
            // An empty list has to be asked for with --none; a bare `set-groups` is refused, so a
            // forgotten argument does not empty the setting. With --none the entries simply stay
            // empty.
            if (none) {
              if (values.empty()) return true;
              error = "--none stores an empty list and takes no entry, but " +
                      QuoteText(values[0]) + " was given";
              return false;
            }
            if (values.empty()) {
              error = name + " needs at least one entry, or --none for an empty list";
              return false;
            }
            return ParseEntries(list, values, request.value.entries, error);
          });
    }
    case CommandKind::AddEntry:
    case CommandKind::RemoveEntry: {
      const ZEPPrtListKind* list = command.setting ? ListKindOf(*command.setting) : nullptr;
      if (list == nullptr) return false;
      request.settings = {*command.setting};
      const bool add = command.kind == CommandKind::AddEntry;
      // The joined text is a temporary that lives until the end of this condition, long enough for
      // the call; its c_str() must not be kept in a variable.
      if (!exactly(1, add ? (std::string("one ") + list->entryWord).c_str()
                          : (std::string("one ") + list->first.name).c_str()))
        return false;
      if (add) return ParseEntries(*list, values, request.value.entries, error);
      // To remove an entry its first column is enough, so the argument is taken whole: a ':' or
      // '=' in it does not split it.
      request.value.entries = {{values[0], {}}};
      return true;
    }
    case CommandKind::Export:
      if (values.size() > 1) return exactly(1, "at most one file");
      // Without a file the name stays empty, which stands for standard output.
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
    case CommandKind::Diff: {
      if (values.size() > 2) return exactly(2, "at most two sides");
      for (const std::string& value : values) {
        DiffSide side;
        if (!ParseDiffSide(value, side, error)) return false;
        request.diffSides.push_back(side);
      }
      // No side compares published with seen, and a single side is compared with the present
      // state: `diff 3` becomes version 3 against now.
      if (request.diffSides.empty())
        request.diffSides = {{DiffSide::Kind::Published, 0}, {DiffSide::Kind::Seen, 0}};
      else if (request.diffSides.size() == 1)
        request.diffSides.push_back({DiffSide::Kind::Now, 0});
      return true;
    }
    case CommandKind::Rollback:
      if (!exactly(1, "one version")) return false;
      // The tests run from left to right, so stoll sees only 1 to 18 digits. "0" and "000" convert
      // to 0 and are refused.
      if (values[0].empty() || values[0].size() > 18 ||
          values[0].find_first_not_of("0123456789") != std::string::npos ||
          std::stoll(values[0]) < 1) {
        error = "rollback takes a version number from 1 (see history), not " + QuoteText(values[0]);
        return false;
      }
      request.version = std::stoll(values[0]);
      return true;
    // ParseCommandLine returns for --version and --list-names before it reaches this function, so
    // there is nothing to check for these kinds.
    case CommandKind::Version:
    case CommandKind::ListNames:
      return true;
  }
  return true;
}

// option is the long name without its dashes. The ':' rule applies to reference directories alone,
// so a settings directory may hold one.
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

bool CheckOptionsOf(const CommandEntry& command, unsigned given, std::string& error) {
  // Leaves the bits that are neither allowed everywhere nor by this command: with 6 given and 2
  // allowed, 4 remains.
  const unsigned refused = given & ~(kEveryCommand | command.options);
  if (refused == 0) return true;
  // The error names the first refused option in the table's order, which need not be the first one
  // typed.
  for (const auto& option : Options()) {
    if (refused & option.bit) {
      error = std::string(command.name) + " does not take --" + option.name;
      return false;
    }
  }
  return true;
}

bool CheckLockReason(const std::string& reason, std::string& error) {
  // A lock without a reason is expressed by leaving the option out, so an empty text gets its own
  // message.
  if (reason.empty()) {
    error = "--reason needs a text: leave it out for a lock without a reason";
    return false;
  }
  if (!ZEPIsStorableLockReason(reason.data(), reason.size())) {
    error = "--reason " + QuoteText(reason) + " is not one short line: at most " +
            std::to_string(ZEPSettingMaxLockReasonBytes) +
            " bytes of UTF-8, without line breaks or other control characters";
    return false;
  }
  return true;
}

bool ParsePosition(const std::string& text, std::optional<std::size_t>& position,
                   std::string& error) {
  // Nine digits reach at most 999999999, which fits even a 32-bit unsigned long. stoul comes last
  // because it would throw on empty or non-numeric text.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) == 0) {
    error = "--at=" + QuoteText(text) + ": give the entry's position in the list, from 1";
    return false;
  }
  position = std::stoul(text);
  return true;
}

// Accepts the same numbers as ParsePosition: "007" is 7, "0" is refused, and count is left as it
// was on a refusal.
bool ParseMaxCount(const std::string& text, std::optional<std::size_t>& count, std::string& error) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) == 0) {
    error = "--max-count=" + QuoteText(text) +
            ": give a number of records from 1, or --all for every record kept";
    return false;
  }
  count = std::stoul(text);
  return true;
}

bool ParseWaitSeconds(const std::string& text, std::optional<double>& seconds, std::string& error) {
  char* end = nullptr;
  const double given = text.empty() ? -1 : std::strtod(text.c_str(), &end);
  // The digits-and-point test refuses forms strtod would accept, such as "1e3", "inf" or " 5". The
  // test on *end catches text that is read only in part, such as "1.2.3". Writing !(given >= 0)
  // also refuses a NaN, which compares false with everything. Zero is accepted.
  if (text.empty() || end == nullptr || *end != '\0' || !(given >= 0) ||
      given > kLongestWaitSeconds || text.find_first_not_of("0123456789.") != std::string::npos) {
    error = "--wait=" + QuoteText(text) + ": give a number of seconds from 0 to " +
            std::to_string(static_cast<long>(kLongestWaitSeconds)) +
            ", or --wait alone to wait until the level is free (at most a day)";
    return false;
  }
  seconds = given;
  return true;
}

bool CheckListNamesTopic(std::string_view what, std::string& error) {
  std::string words;
  // The words are thrown away: the call only tells whether ListNames knows the topic, so no second
  // list of topics has to be kept here.
  if (ListNames(what, words)) return true;
  error = "--list-names takes commands, settings, options, arguments or a command's name, not " +
          QuoteText(what);
  return false;
}

}  // namespace zepprtadmin

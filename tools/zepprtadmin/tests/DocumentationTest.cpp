// What people read: --version, the usage and each command's help, the
// manual page made from them, and the bash completion driven as bash
// drives it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "SettingNames.h"
#include "ToolProcess.h"

namespace {

using zepprtadmin::testing::ToolRun;

class Documentation : public zepprtadmin::testing::ToolTest {
 protected:
  // A final newline does not add an empty line, while empty lines in between are kept: "a\n\nb\n"
  // gives "a", "", "b". Empty text gives no lines. If the last line has no newline, the oversized
  // length passed to substr is cut at the end of the text.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }

  // Calls ListNames directly, not through the tool, so the tests follow the program's own lists
  // and need no change when a command is added.
  std::vector<std::string> Names(const char* what) {
    std::string words;
    EXPECT_TRUE(zepprtadmin::ListNames(what, words)) << what;
    return Lines(words);
  }

  struct Completion {
    std::vector<std::string> offered;
    std::vector<std::string> options;  // what it asked of readline (compopt)
  };

  // What the completion offers for the command line `typed` after the tool's
  // name, the cursor at its end, run in `directory`: COMP_LINE, COMP_POINT,
  // and COMP_WORDS split as bash splits them, at blanks and at every run of
  // the characters of `wordBreaks` that can stand in a word (':', '=', '@').
  Completion CompleteLine(const std::string& typed, const std::string& directory = ".",
                          const std::string& wordBreaks = ":=@") {
    const std::string line = std::string(ZEPPRTADMIN_EXECUTABLE) + " " + typed;
    std::vector<std::string> words(1);
    bool inBreak = false;
    for (const char c : line) {
      const bool blank = c == ' ';
      const bool isBreak = wordBreaks.find(c) != std::string::npos;
      if (blank) {
        if (!words.back().empty()) words.emplace_back();
        inBreak = false;
        continue;
      }
      if (!words.back().empty() && isBreak != inBreak) words.emplace_back();
      words.back() += c;
      inBreak = isBreak;
    }
    std::string breaks = " \t\n\"'><;|&(";
    breaks += wordBreaks;
    const std::string script =
        "source \"$1\" || exit 9\n"
        "compopt() { options+=(\"$*\"); }\n"
        "cd \"$2\" || exit 9\n"
        "COMP_WORDBREAKS=$3\n"
        "COMP_LINE=$4\n"
        "COMP_POINT=${#COMP_LINE}\n"
        "COMP_WORDS=(\"${@:5}\")\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "_zepprtadmin\n"
        "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done\n"
        "for option in \"${options[@]}\"; do printf '\\001%s\\n' \"$option\"; done\n";
    std::vector<std::string> command = {"bash", "--norc", "--noprofile",          "-c",
                                        script, "bash",   ZEPPRTADMIN_COMPLETION, directory,
                                        breaks, line};
    command.insert(command.end(), words.begin(), words.end());
    const ToolRun run = RunProgram(command);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Completion completion;
    for (const std::string& word : Lines(run.out)) {
      if (!word.empty() && word[0] == '\001') {
        completion.options.push_back(word.substr(1));
      } else if (!word.empty()) {
        completion.offered.push_back(word);
      }
    }
    return completion;
  }

  // The words the completion offers for the command line `words`, the last
  // being the one completed.
  std::vector<std::string> Complete(const std::vector<std::string>& words) {
    std::string typed;
    for (std::size_t i = 0; i < words.size(); ++i) typed += (i > 0 ? " " : "") + words[i];
    return CompleteLine(typed).offered;
  }
};

TEST_F(Documentation, VersionAndHelpNeedNoSettings) {
  EXPECT_EQ(Succeed({"--version"}), std::string("zepprtadmin ") + ZEPPRTADMIN_VERSION +
                                        "\nThe administration tool of the printer settings "
                                        "component.\n");
  const std::string usage = Succeed({"--help"});
  EXPECT_EQ(Succeed({"help"}), usage);
  EXPECT_EQ(Succeed({"-h"}), usage);
  // The variables, administration mode, where files live, every exit status.
  for (const char* part :
       {"ZEPUserSettingPath", "ZEPReferenceSettingPath", "ZEPSettingAdministrationMode",
        "ZEPPrintersPath", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "ZEPSettingPollInterval",
        "Administration mode:", "Files:", "Printers.zepsettings", "Exit status:", "\n  3 ",
        "\n  4 ", "\n  5 "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  for (const std::string& command : Names("commands")) {
    SCOPED_TRACE(command);
    const std::string help = Succeed({"help", command});
    EXPECT_EQ(help.rfind("Usage: zepprtadmin [OPTION...] " + command, 0), 0u) << help;
    EXPECT_EQ(Succeed({command, "--help"}), help);
    EXPECT_NE(usage.find("\n  " + command), std::string::npos);
    for (const std::string& line : Lines(help)) EXPECT_LE(line.size(), 79u) << line;
  }
  for (const std::string& line : Lines(usage)) EXPECT_LE(line.size(), 79u) << line;
  // --help is help, never a value or a file name; "--" makes it a value.
  EXPECT_NE(Succeed({"set-new-directory", "--help"}).find("Usage:"), std::string::npos);
  EXPECT_NE(Succeed({"export", "--help"}).find("Usage:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(settingsDirectory));
  EXPECT_FALSE(std::filesystem::exists("--help"));
}

// The exit statuses, by number, as the usage lists them: a row's lines
// joined with single spaces.
std::map<std::string, std::string> UsageExitStatuses(const std::string& usage) {
  std::map<std::string, std::string> statuses;
  const std::size_t start = usage.find("\nExit status:\n");
  if (start == std::string::npos) return statuses;
  // 14 is the length of the searched heading with its two newlines, so reading starts at the first
  // row. The list ends at the first blank line.
  std::istringstream lines(usage.substr(start + 14));
  std::string line;
  std::string current;
  while (std::getline(lines, line) && !line.empty()) {
    const std::size_t text = line.find_first_not_of(' ');
    // An indent of exactly two spaces starts a new status. In "  3 text" the number is at index 2
    // and ends at the space at index 3. Any other indent continues the status above it.
    if (text == 2) {
      const std::size_t end = line.find(' ', text);
      current = line.substr(text, end - text);
      statuses[current] = line.substr(line.find_first_not_of(' ', end));
    } else if (text != std::string::npos && !current.empty()) {
      // Appended piece by piece: GCC 12 warns wrongly on " " + a temporary.
      statuses[current] += ' ';
      statuses[current].append(line, text, std::string::npos);
    }
  }
  return statuses;
}

// The exit statuses as the README's table lists them.
std::map<std::string, std::string> ReadmeExitStatuses(const std::string& readme) {
  std::map<std::string, std::string> statuses;
  const std::size_t start = readme.find("\n## Exit status\n");
  if (start == std::string::npos) return statuses;
  // Skips only the newline in front of the heading, so that the first getline below consumes the
  // heading itself. Otherwise the loop would meet "## " at once and stop with no rows.
  std::istringstream lines(readme.substr(start + 1));
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    if (line.rfind("## ", 0) == 0) break;
    // Keeps only rows with a digit in the first cell, which drops the table's header, its line of
    // dashes and any prose. The size check comes first because line[2] is read after it.
    if (line.size() < 5 || line[0] != '|' || line[2] < '0' || line[2] > '9') continue;
    const std::size_t bar = line.find('|', 1);
    // For "| 3 | locked |" the second bar is at index 4 and the last at 13. The number is
    // substr(2, 1), "3", and the text is substr(6, 6), "locked", both without the spaces around
    // them.
    statuses[line.substr(2, bar - 3)] = line.substr(bar + 2, line.rfind('|') - bar - 3);
  }
  return statuses;
}

// The parts of a status's text after its first ": " or " (", split at ", ".
std::vector<std::string> Clauses(std::string text) {
  const std::size_t colon = text.find(": ");
  const std::size_t paren = text.find(" (");
  // npos is the largest value, so the minimum is right even if only one of the two is found.
  // "Failure (a, b)" starts at " (", loses the bracket at its end and gives "a" and "b".
  const std::size_t start = std::min(colon, paren);
  if (start == std::string::npos) return {};
  text = text.substr(start + 2);
  if (!text.empty() && text.back() == ')') text.pop_back();
  std::vector<std::string> clauses;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(", ", from);
    clauses.push_back(text.substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 2;
  }
  return clauses;
}

TEST_F(Documentation, TheUsageAndTheReadmeListTheSameExitStatuses) {
  const auto usage = UsageExitStatuses(Succeed({"--help"}));
  const auto readme = ReadmeExitStatuses(zepprtadmin::testing::ReadFile(ZEPPRTADMIN_README));
  // If neither list were found, two empty maps would compare as equal and the test would pass
  // without checking anything.
  ASSERT_FALSE(usage.empty());
  std::vector<std::string> usageNumbers;
  std::vector<std::string> readmeNumbers;
  for (const auto& [number, text] : usage) usageNumbers.push_back(number);
  for (const auto& [number, text] : readme) readmeNumbers.push_back(number);
  // Both maps sort their keys as text, so the order of rows in either document does not matter,
  // only the set of numbers.
  EXPECT_EQ(usageNumbers, readmeNumbers);
  // Each failure the README names for 1 and 2 is named by the usage too.
  for (const char* number : {"1", "2"}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(readme.count(number) && usage.count(number));
    const std::vector<std::string> clauses = Clauses(readme.at(number));
    // A text without ": " or " (" gives no clauses, and the loop below would then check nothing.
    EXPECT_FALSE(clauses.empty()) << readme.at(number);
    for (const std::string& clause : clauses)
      EXPECT_NE(usage.at(number).find(clause), std::string::npos)
          << "\"" << clause << "\" is not in: " << usage.at(number);
  }
}

TEST_F(Documentation, TheManualPageRendersWithoutWarnings) {
  const std::string page = ZEPPRTADMIN_MAN_PAGE;
  if (page.empty()) GTEST_SKIP() << "help2man was not found when the build was configured";
  ASSERT_TRUE(std::filesystem::exists(page));
  // Plain text out (-P-cbou): no bold or underline to search through.
  const ToolRun groff = RunProgram({"groff", "-man", "-Tutf8", "-ww", "-P-cbou", page});
  if (groff.status == 127 || groff.status == -1) GTEST_SKIP() << "groff is not installed";
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  for (const char* part : {"NAME", "SYNOPSIS", "zepprtadmin", "Exit status", "ENVIRONMENT", "FILES",
                           "EXAMPLES", "set-new-directory", "watch", "JSON", "\"error\"",
                           "SEE ALSO", ZEPPRTADMIN_INSTALLED_README}) {
    EXPECT_NE(groff.out.find(part), std::string::npos) << part;
  }
  // The reader is sent to what is installed, not to the sources; and what
  // --version says beyond the version is no line of any section.
  EXPECT_EQ(groff.out.find("in the sources"), std::string::npos);
  const std::string version = Succeed({"--version"});
  const std::string versionRest = version.substr(version.find('\n') + 1);
  ASSERT_FALSE(versionRest.empty());
  EXPECT_EQ(groff.out.find(versionRest.substr(0, versionRest.size() - 1)), std::string::npos)
      << groff.out;
  const ToolRun man = RunProgram({"man", "--warnings", "-l", "-Tutf8", page});
  if (man.status != 127 && man.status != -1) {
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
  }
}

TEST_F(Documentation, TheCompletionCompletesCommandsSettingsAndOptions) {
  // With -n bash parses the file without running it, so a syntax error is reported here and not as
  // a puzzling lack of offers below.
  const ToolRun syntax = RunProgram({"bash", "-n", ZEPPRTADMIN_COMPLETION});
  if (syntax.status == -1) GTEST_SKIP() << "bash is not installed";
  EXPECT_EQ(syntax.status, 0) << syntax.err;

  // An empty last word stands for a cursor after a space, where everything possible is offered.
  // The comparison includes the order of the list.
  EXPECT_EQ(Complete({""}), Names("commands"));
  EXPECT_EQ(Complete({"sh"}), std::vector<std::string>{"show"});
  EXPECT_EQ(Complete({"--admin", "se"}),
            (std::vector<std::string>{"set-directories", "set-new-directory", "set-driver-config",
                                      "set-groups"}));
  // Setting names from the component's table.
  std::vector<std::string> settings;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    // Each row gives its long name and then its short one, and the completion has to offer them in
    // this alternating order.
    settings.emplace_back(row.name);
    settings.emplace_back(row.shortName);
  }
  for (const char* command : {"show", "get", "info", "lock", "unlock", "reset", "watch"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Complete({command, ""}), settings);
  }
  EXPECT_EQ(Complete({"get", "--json", "new"}), std::vector<std::string>{"new-directory"});
  EXPECT_EQ(Complete({"help", "imp"}), std::vector<std::string>{"import"});
  // Options: those every command takes, and the command's own.
  std::vector<std::string> global;
  for (const std::string& option : Names("options"))
    if (option.rfind("--", 0) == 0) global.push_back(option);
  EXPECT_EQ(Complete({"--"}), global);
  EXPECT_EQ(Complete({"import", "--dr"}), std::vector<std::string>{"--dry-run"});
  EXPECT_EQ(Complete({"export", "--eff"}), std::vector<std::string>{"--effective"});
  // "--effective" is offered after export but not after show, so a command's own options must not
  // leak into another's.
  EXPECT_EQ(Complete({"show", "--ef"}), std::vector<std::string>{});
  // After --list-names the word is the name of a list, so "se" gives "settings" and none of the
  // set commands.
  EXPECT_EQ(Complete({"--list-names", "se"}), std::vector<std::string>{"settings"});
}

// The commands the usage lists, by name: the first word of each line of its
// "Commands:" part that stands at the command column.
std::vector<std::string> UsageCommands(const std::string& usage) {
  std::vector<std::string> commands;
  const std::size_t start = usage.find("\nCommands:\n");
  if (start == std::string::npos) return commands;
  std::istringstream lines(usage.substr(start + 11));
  std::string line;
  while (std::getline(lines, line) && !line.empty()) {
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return commands;
}

// Every command the tool's usage lists is offered, from nothing typed and
// from its own name, and no other.
TEST_F(Documentation, TheCompletionOffersEveryCommandOfTheUsage) {
  const ToolRun syntax = RunProgram({"bash", "-n", ZEPPRTADMIN_COMPLETION});
  if (syntax.status == -1) GTEST_SKIP() << "bash is not installed";
  std::vector<std::string> usage = UsageCommands(Succeed({"--help"}));
  ASSERT_GE(usage.size(), 20u);
  std::vector<std::string> offered = Complete({""});
  std::sort(usage.begin(), usage.end());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, usage);
  for (const std::string& command : usage) {
    SCOPED_TRACE(command);
    const std::vector<std::string> own = Complete({command});
    EXPECT_NE(std::find(own.begin(), own.end(), command), own.end());
    EXPECT_EQ(Complete({"help", command}), own);
  }
}

// The commands of each setting complete their arguments as the setting's
// row says: a path setting's set command the directories, or the files and
// directories, it may name; a list's set and add commands the entry's first
// column (a path column as its target says, any other text not at all),
// then, after the separator, the state words where the second column takes
// only those; its remove command the first column.
TEST_F(Documentation, TheCompletionCompletesEachSettingsCommandsAsItsRowSays) {
  const ToolRun syntax = RunProgram({"bash", "-n", ZEPPRTADMIN_COMPLETION});
  if (syntax.status == -1) GTEST_SKIP() << "bash is not installed";
  const std::filesystem::path tree = root / "choices";
  std::filesystem::create_directories(tree / "dir");
  std::ofstream(tree / "file.cfg") << "";
  using Words = std::vector<std::string>;
  const auto paths = [](std::optional<ZEPPrtPathTarget> target) {
    if (!target) return Words{};
    return *target == ZEPPrtPathTarget::Directory ? Words{"dir"} : Words{"dir", "file.cfg"};
  };
  const auto expect = [&](const std::string& typed, const Words& offered, bool asPaths) {
    SCOPED_TRACE(typed);
    // No word breaks at ':' or '=': an entry is offered whole.
    Completion completion = CompleteLine(typed, tree.string(), "@");
    std::sort(completion.offered.begin(), completion.offered.end());
    EXPECT_EQ(completion.offered, offered);
    EXPECT_EQ(completion.options, asPaths && !offered.empty() ? Words{"-o filenames"} : Words{});
  };
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    SCOPED_TRACE(row.name);
    const std::string set = std::string("set-") + row.shortName;
    ZEPPrtVisitKind(
        row, [&](const ZEPPrtPathKind& path) { expect(set + " ", paths(path.target), true); },
        [&](const ZEPPrtListKind& list) {
          const Words first = paths(list.first.target);
          const std::string separator = list.stateWords.empty() ? "=" : ":";
          Words states;
          for (const char* word : list.stateWords) states.push_back("dir" + separator + word);
          std::sort(states.begin(), states.end());
          for (const std::string& command : {set, std::string("add-") + list.entryWord}) {
            expect(command + " ", first, true);
            expect(command + " dir" + separator, states, false);
          }
          expect(std::string("remove-") + list.entryWord + " ", first, true);
        });
  }
}

// Paths complete down their directories (readline is told they are file
// names: no space after a directory), option values complete in both
// forms, and set-directories offers the states after DIR:, with bash's own
// word breaks and with none at ':' and '='.
TEST_F(Documentation, TheCompletionCompletesPathsOptionValuesAndStates) {
  const ToolRun syntax = RunProgram({"bash", "-n", ZEPPRTADMIN_COMPLETION});
  if (syntax.status == -1) GTEST_SKIP() << "bash is not installed";
  std::filesystem::create_directories(root / "tree" / "abc" / "deeper");
  std::filesystem::create_directories(root / "tree" / "a dir");
  std::ofstream(root / "tree" / "file.cfg") << "";

  using Words = std::vector<std::string>;
  struct Case {
    const char* typed;
    Words offered;
    bool paths;  // offered as file names
    const char* wordBreaks = ":=@";
  } cases[] = {
      {"--settings-dir=tree/a", {"tree/a dir", "tree/abc"}, true},
      {"--settings-dir=tree/abc/", {"tree/abc/deeper"}, true},
      {"--settings-dir=", {"tree"}, true},
      {"--reference-dir tree/abc/d", {"tree/abc/deeper"}, true},
      {"--reference-dir=tree/abc/d", {"tree/abc/deeper"}, true},
      {"--component=tree/f", {"tree/file.cfg"}, true},
      {"--list-names=se", {"settings"}, false},
      {"--list-names se", {"settings"}, false},
      {"set-directories tree/abc/d", {"tree/abc/deeper"}, true},
      {"set-directories /srv/a:Protect tree/abc/", {"tree/abc/deeper"}, true},
      {"set-directories tree/abc:", {"Free", "Protect"}, false},
      {"set-directories tree/abc:F", {"Free"}, false},
      {"set-directories /srv/a:b:Pr", {"Protect"}, false},
      {"set-new-directory tree/abc/", {"tree/abc/deeper"}, true},
      {"add-directory --at 2 tree/abc:P", {"Protect"}, false},
      {"add-directory tree/abc/", {"tree/abc/deeper"}, true},
      {"remove-directory tree/abc/", {"tree/abc/deeper"}, true},
      {"set-driver-config tree/f", {"tree/file.cfg"}, true},
      {"export tree/f", {"tree/file.cfg"}, true},
      {"import tree/", {"tree/a dir", "tree/abc", "tree/file.cfg"}, true},
      {"--list-names=a", {"arguments"}, false},
      {"history ", {"0", "1", "2", "user"}, false},
      {"diff le", {"level:0", "level:1"}, false},
      {"diff now p", {"published"}, false},
      {"set-groups lab=", {}, false},
      {"remove-group ", {}, false},
      {"rollback ", {}, false},
      {"--settings-dir=tree/abc get new", {"new-directory"}, false},
      {"--settings-dir tree/abc get new", {"new-directory"}, false},
      // Where ':' and '=' break no word, bash replaces the whole word.
      {"--settings-dir=tree/abc/", {"--settings-dir=tree/abc/deeper"}, true, "@"},
      {"set-directories tree/abc:F", {"tree/abc:Free"}, false, "@"},
      {"--list-names=se", {"--list-names=settings"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " (word breaks \"" + c.wordBreaks + "\")");
    Completion completion = CompleteLine(c.typed, root.string(), c.wordBreaks);
    std::sort(completion.offered.begin(), completion.offered.end());
    EXPECT_EQ(completion.offered, c.offered);
    EXPECT_EQ(completion.options, c.paths ? Words{"-o filenames"} : Words{});
  }
}

}  // namespace

/*
 * Feeds argument lists to ParseCommandLine and checks what comes back: the fields of the request
 * when the parse is ok, a part of the error text when it is not. The calls go through one helper
 * that supplies the program name, so the cases list just what a user would type after it. Accepted
 * command lines come first, then options in mixed positions, then refusals, then how a refused
 * argument is quoted. The tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace zepprtadmin {
namespace {

// Puts a program name in front, because ParseCommandLine takes the whole argv as main passes it;
// without it the first word of a case would stand where the program name belongs. The vector is
// taken by value, so the insertion leaves a case table's own arguments as they were. An empty list
// becomes just the program name, which is the "no command" case.
ParseResult Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zepprtadmin");
  return ParseCommandLine(arguments);
}

TEST(CommandLine, ParsesEveryCommand) {
  const auto show = Parse({"show"});
  ASSERT_TRUE(show.ok) << show.error;
  EXPECT_EQ(show.request.command, CommandKind::Show);
  // Naming no setting leaves the list empty instead of filling it with all of them. The watch
  // loop's Wanted() relies on the same form, reading an empty list as every setting.
  EXPECT_TRUE(show.request.settings.empty());
  EXPECT_TRUE(show.request.componentPath.empty());

  // Short and full names are both taken, without regard to case, and a repeat is dropped: "groups"
  // and "GROUPS" are one setting, so three arguments give two entries, in the order of first
  // mention.
  const auto info = Parse({"info", "groups", "PrinterDirectories", "GROUPS"});
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.request.command, CommandKind::Info);
  EXPECT_EQ(info.request.settings,
            (std::vector<SettingId>{SettingId::PrinterGroups, SettingId::PrinterDirectories}));

  // The state is what follows the last ':', so a path may hold colons itself: "C:/x:y:Free" splits
  // into "C:/x:y" and "Free". The state matches in any case but is stored in its one spelling,
  // "protect" as "Protect". An empty path, as in ":Free", is accepted here.
  const auto directories =
      Parse({"set-directories", "/srv/a:protect", "C:/x:y:Free", ":Free", "/only-colon:FREE"});
  ASSERT_TRUE(directories.ok) << directories.error;
  EXPECT_EQ(directories.request.command, CommandKind::Set);
  EXPECT_EQ(directories.request.settings, std::vector<SettingId>{SettingId::PrinterDirectories});
  EXPECT_EQ(directories.request.value.entries,
            (std::vector<ListEntry>{
                {"/srv/a", "Protect"}, {"C:/x:y", "Free"}, {"", "Free"}, {"/only-colon", "Free"}}));

  // An empty list has to be asked for with --none; the bare command is refused, so a forgotten
  // argument cannot clear the setting.
  const auto noDirectories = Parse({"set-directories", "--none"});
  ASSERT_TRUE(noDirectories.ok) << noDirectories.error;
  EXPECT_EQ(noDirectories.request.value, SettingValue{});

  // Groups split at the first '=', the reverse of directories: "a=b=c" is the name "a" with "b=c".
  // Either side may be empty, and "lp1,lp2" stays one string, not split at the comma.
  const auto groups = Parse({"set-groups", "office=lp1,lp2", "a=b=c", "empty=", "=anonymous"});
  ASSERT_TRUE(groups.ok) << groups.error;
  EXPECT_EQ(groups.request.settings, std::vector<SettingId>{SettingId::PrinterGroups});
  EXPECT_EQ(groups.request.value.entries,
            (std::vector<ListEntry>{
                {"office", "lp1,lp2"}, {"a", "b=c"}, {"empty", ""}, {"", "anonymous"}}));

  const auto noGroups = Parse({"set-groups", "--none"});
  ASSERT_TRUE(noGroups.ok);
  EXPECT_EQ(noGroups.request.value, SettingValue{});

  // A value that starts with '-' follows "--".
  const auto path = Parse({"set-new-directory", "--", "-starts-with-dash"});
  ASSERT_TRUE(path.ok) << path.error;
  EXPECT_EQ(path.request.command, CommandKind::Set);
  EXPECT_EQ(path.request.settings, std::vector<SettingId>{SettingId::NewPrinterDirectory});
  EXPECT_EQ(path.request.value.path, "-starts-with-dash");

  // An empty argument still counts as the one path the command takes, and gives a value equal to a
  // default SettingValue. Leaving the argument out is an error instead.
  const auto emptyPath = Parse({"set-driver-config", ""});
  ASSERT_TRUE(emptyPath.ok);
  EXPECT_EQ(emptyPath.request.command, CommandKind::Set);
  EXPECT_EQ(emptyPath.request.settings, std::vector<SettingId>{SettingId::DriverConfigurationPath});
  EXPECT_EQ(emptyPath.request.value, SettingValue{});

  const auto lock = Parse({"lock", "new-directory", "driver-config"});
  ASSERT_TRUE(lock.ok);
  EXPECT_EQ(lock.request.command, CommandKind::Lock);
  EXPECT_EQ(lock.request.settings, (std::vector<SettingId>{SettingId::NewPrinterDirectory,
                                                           SettingId::DriverConfigurationPath}));

  const auto unlock = Parse({"unlock", "PrinterGroups"});
  ASSERT_TRUE(unlock.ok);
  EXPECT_EQ(unlock.request.command, CommandKind::Unlock);

  // Unlike lock, which wants at least one setting, reset is accepted without names.
  const auto resetAll = Parse({"reset"});
  ASSERT_TRUE(resetAll.ok);
  EXPECT_EQ(resetAll.request.command, CommandKind::Reset);
  EXPECT_TRUE(resetAll.request.settings.empty());

  const auto exportStdout = Parse({"export"});
  ASSERT_TRUE(exportStdout.ok);
  EXPECT_EQ(exportStdout.request.command, CommandKind::Export);
  // No file name is kept as an empty string, not as an error; import, in contrast, refuses an
  // empty name.
  EXPECT_EQ(exportStdout.request.file, "");

  // File names are not settings: any bytes will do.
  const auto latin1File = Parse({"export", "caf\xE9.txt"});
  // The byte E9 would need two continuation bytes and gets '.', so this is not UTF-8. The same
  // bytes given as a setting's value would be refused.
  ASSERT_TRUE(latin1File.ok) << latin1File.error;
  EXPECT_EQ(latin1File.request.file, "caf\xE9.txt");

  const auto importFile = Parse({"import", "saved.txt"});
  ASSERT_TRUE(importFile.ok);
  EXPECT_EQ(importFile.request.command, CommandKind::Import);
  EXPECT_EQ(importFile.request.file, "saved.txt");
}

// Both spellings, the path as the next argument or after '=', must give the same request.
TEST(CommandLine, TakesTheComponentOptionBeforeTheCommand) {
  for (const auto& arguments : {std::vector<std::string>{"--component", "/x/lib.so", "show"},
                                std::vector<std::string>{"--component=/x/lib.so", "show"}}) {
    const auto parsed = Parse(arguments);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.request.componentPath, "/x/lib.so");
    EXPECT_EQ(parsed.request.command, CommandKind::Show);
  }
  for (const auto& help : {"help", "--help", "-h"}) {
    const auto parsed = Parse({help});
    ASSERT_TRUE(parsed.ok) << help;
    EXPECT_EQ(parsed.request.command, CommandKind::Help);
  }
}

TEST(CommandLine, TakesOptionsAnywhereUntilTheEndOfOptions) {
  // Options stand before, between and after the command and its setting. The repeated
  // --reference-dir adds to the list in order, "/a" then "/b", whichever spelling each one uses.
  const auto parsed = Parse({"--settings-dir", "/s", "get", "--json", "groups", "--default", "-z",
                             "--reference-dir=/a", "--reference-dir", "/b", "--admin"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const Request& request = parsed.request;
  EXPECT_EQ(request.command, CommandKind::Get);
  EXPECT_EQ(request.settingsDirectory, std::optional<std::string>("/s"));
  EXPECT_EQ(request.referenceDirectories, (std::optional<std::vector<std::string>>{{"/a", "/b"}}));
  EXPECT_TRUE(request.administration);
  EXPECT_TRUE(request.json);
  EXPECT_TRUE(request.withDefault);
  EXPECT_TRUE(request.nulSeparated);
  EXPECT_EQ(request.settings, std::vector<SettingId>{SettingId::PrinterGroups});

  // "--" decides how "--help" is read: after it, "--help" is a plain path, while without it the
  // command turns into Help with that command as the topic. The command itself may also follow
  // "--". Fields that a row leaves empty are checked to be empty.
  struct Case {
    std::vector<std::string> arguments;
    CommandKind command;
    std::string topic;
    std::string value;
  } cases[] = {
      {{"set-new-directory", "--", "--help"}, CommandKind::Set, "", "--help"},
      {{"--", "set-new-directory", "-x"}, CommandKind::Set, "", "-x"},
      {{"set-new-directory", "--help"}, CommandKind::Help, "set-new-directory", ""},
      {{"export", "--help"}, CommandKind::Help, "export", ""},
      {{"help", "import"}, CommandKind::Help, "import", ""},
      {{"--help", "watch"}, CommandKind::Help, "watch", ""},
      {{"help"}, CommandKind::Help, "", ""},
      {{"--version", "show"}, CommandKind::Version, "", ""},
      {{"import", "-n", "-"}, CommandKind::Import, "", ""},
      {{"export", "--eff", "out.txt"}, CommandKind::Export, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const auto result = Parse(c.arguments);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.request.command, c.command);
    EXPECT_EQ(result.request.helpTopic, c.topic);
    EXPECT_EQ(result.request.value.path, c.value);
  }
  // These flags and file names have no column in the table, so the same lines are parsed again to
  // check them.
  EXPECT_TRUE(Parse({"import", "-n", "-"}).request.dryRun);
  EXPECT_EQ(Parse({"import", "-n", "-"}).request.file, "-");
  EXPECT_TRUE(Parse({"export", "--eff", "out.txt"}).request.effective);
  EXPECT_EQ(Parse({"set-groups", "--none"}).request.value, SettingValue{});
}

TEST(CommandLine, RefusesBadUsageWithAReason) {
  // The last rows each break UTF-8 differently: C3 28 lacks its continuation byte, FF starts no
  // sequence, ED A0 80 encodes the surrogate U+D800, and C0 AF is an overlong '/'. Values are
  // counted from 1, so the bad second entry is reported as "value 2".
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // a part of the error
  } cases[] = {
      {{}, "no command"},
      {{"--component"}, "option --component needs an argument (PATH)"},
      {{"--component="}, "needs a library path"},
      {{"--component", "/x.so"}, "no command"},
      {{"--verbose", "show"}, "unknown option \"--verbose\""},
      {{"show", "-q"}, "unknown option \"-q\""},
      {{"--admin=yes", "show"}, "option --admin takes no argument"},
      {{"show", "--settings-dir"}, "option --settings-dir needs an argument (DIR)"},
      {{"--settings-dir=", "show"}, "--settings-dir needs a directory"},
      {{"--reference-dir", "", "show"}, "--reference-dir needs a directory"},
      {{"--reference-dir", "/srv/a:/srv/b", "show"}, "a directory holding ':' cannot be named"},
      {{"show", "--default"}, "show does not take --default"},
      {{"import", "--effective", "f"}, "import does not take --effective"},
      {{"set-new-directory", "--none"}, "set-new-directory does not take --none"},
      {{"get"}, "get takes one setting, 0 given"},
      {{"get", "groups", "directories"}, "get takes one setting, 2 given"},
      {{"--list-names", "everything"}, "--list-names takes commands, settings, options"},
      {{"shwo"}, "unknown command \"shwo\""},
      {{"help", "show", "info"}, "at most one command"},
      {{"help", "frobnicate"}, "unknown command \"frobnicate\""},
      {{"show", "printers"}, "unknown setting \"printers\""},
      {{"info", "groups", "nope"}, "unknown setting \"nope\""},
      {{"lock"}, "at least one setting"},
      {{"unlock", "x"}, "unknown setting"},
      {{"reset", "Version"}, "unknown setting \"Version\""},
      {{"set-directories"}, "--none"},
      {{"set-directories", "/srv/a"},
       "\"/srv/a\" is not PATH:STATE: it names no state; STATE is Protect or Free, after the last "
       "':'"},
      {{"set-directories", "/srv/a:Lock"}, "neither Protect nor Free"},
      {{"set-directories", "/srv/a:UnLock"}, "neither Protect nor Free"},
      {{"set-directories", "/srv/a:"}, "neither Protect nor Free"},
      {{"set-directories", "--none", "/srv/a:Free"}, "takes no entry, but \"/srv/a:Free\""},
      {{"set-groups"}, "--none"},
      {{"set-groups", "office"}, "not NAME=PRINTERS"},
      {{"set-new-directory"}, "takes one path, 0 given"},
      {{"set-new-directory", "a", "b"}, "takes one path, 2 given"},
      {{"set-driver-config"}, "takes one path"},
      {{"export", "a", "b"}, "at most one file"},
      {{"import"}, "takes one file"},
      {{"import", ""}, "needs a file name"},
      {{"set-new-directory", "\xC3\x28"}, "value 1 of set-new-directory is not valid UTF-8"},
      {{"set-directories", "/a:Free", "/\xFF:Free"}, "value 2 of set-directories"},
      {{"set-groups", "g=\xED\xA0\x80"}, "not valid UTF-8"},
      {{"set-driver-config", "\xC0\xAF"}, "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    std::string label;
    // Brackets keep an empty argument visible in a failure: "--reference-dir", "", "show" is
    // labelled [--reference-dir][][show].
    for (const auto& argument : c.arguments) label += "[" + argument + "]";
    SCOPED_TRACE(label);
    const auto parsed = Parse(c.arguments);
    // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after it.
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
  }
}

// An argument shown in an error is escaped as in the text format: a line
// feed or a control character in it never breaks the error's one line.
TEST(CommandLine, ShowsArgumentsInAReasonEscapedOnOneLine) {
  // The arguments hold real control characters, while the messages hold a backslash and a letter:
  // "sh\now" is "sh", a line feed and "ow", and must be shown as sh\now. In "\xF0\x9F\n" the lead
  // byte needs three continuation bytes and has one, so both bytes are escaped singly.
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"\n"}, "unknown command \"\\n\""},
      {{"sh\now"}, "unknown command \"sh\\now\""},
      {{"--\x1B[2J", "show"}, "unknown option \"--\\x1B[2J\""},
      {{"show", "groups\r\n"}, "unknown setting \"groups\\r\\n\""},
      {{"set-directories", "/srv/a\n"}, "\"/srv/a\\n\" is not PATH:STATE"},
      {{"set-directories", "/srv/a:Free\t"}, "state \"Free\\t\" of \"/srv/a:Free\\t\""},
      {{"set-groups", "office\n"}, "\"office\\n\" is not NAME=PRINTERS"},
      {{"history", "0\n"}, "not \"0\\n\""},
      // Bytes that start no well-formed UTF-8 sequence take nothing after
      // them into one: the line feed still shows as "\n".
      {{"ss\xE1\xE1\nx"}, "unknown command \"ss\\xE1\\xE1\\nx\""},
      {{"show", "\xF0\x9F\n"}, "unknown setting \"\\xF0\\x9F\\n\""},
      {{"--caf\xC3", "show"}, "unknown option \"--caf\\xC3\""},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    // The match above would still pass if a raw character stood elsewhere in the error, so the
    // whole text is searched for a line feed, carriage return or escape.
    EXPECT_EQ(parsed.error.find_first_of("\n\r\x1B"), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace zepprtadmin

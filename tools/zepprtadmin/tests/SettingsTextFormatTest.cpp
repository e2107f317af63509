/*
 * Checks the text form of printer settings from both sides: a SettingsDocument is written to text,
 * and text is parsed back into a document plus a list of errors. Small builders make setting
 * values, so a test can compare whole values instead of single fields. The round-trip tests feed
 * the writer's output straight to the parser, while the others compare exact text or hand the
 * parser handwritten input. Running through the parser tests is one rule: a parse that succeeds
 * replaces the target, and one that fails leaves it as it was and reports line numbers counted
 * from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTextFormat.h"

namespace zepprtadmin {
namespace {

// The expected text includes the surrounding quotes, so an empty string becomes two quote
// characters. Control bytes without a short escape, DEL included, become \x and two uppercase
// digits, while printable UTF-8 passes through byte for byte.
TEST(QuoteText, EscapesWhatWouldBreakALine) {
  struct Case {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"/srv/printers dir", "\"/srv/printers dir\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {"\x01\x1F\x7F", "\"\\x01\\x1F\\x7F\""},
      {"caf\xC3\xA9 \xF0\x9F\x96\xA8", "\"caf\xC3\xA9 \xF0\x9F\x96\xA8\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(QuoteText(c.text), c.quoted);
  }
}

SettingValue Path(std::string text) {
  SettingValue value;
  value.path = std::move(text);
  return value;
}

// An empty vector still makes a value: Entries({}) means a list that is set and has no entries,
// which the tests keep apart from a setting that is absent.
SettingValue Entries(std::vector<ListEntry> entries) {
  SettingValue value;
  value.entries = std::move(entries);
  return value;
}

// Fills each of the four settings with text that could break a line-based format: spaces, quotes,
// line feeds, control bytes and empty strings. The last group holds a literal backslash followed
// by x41, which would come back as "A" if the writer did not double the backslash, and a # that
// must not start a comment inside quotes.
SettingsDocument FullDocument() {
  SettingsDocument document;
  document[SettingId::PrinterDirectories] =
      Entries({{"/srv/a b", "Protect"}, {"C:\\printers\n\"x\"", "Free"}, {"", "Free"}});
  document[SettingId::NewPrinterDirectory] = Path("${ZEPUserSettingPath}/new \xC3\xA9");
  document[SettingId::DriverConfigurationPath] = Path("");
  document[SettingId::PrinterGroups] = Entries(
      {{"office", "lp1,lp2;lp3"}, {"", ""}, {"tab\tname", "\x01\x7F\\x41 # not a comment"}});
  return document;
}

// Walks the settings table instead of naming settings, so a row added there is compared as well,
// and a failure prints the name of the row that differs.
void ExpectSameDocument(const SettingsDocument& a, const SettingsDocument& b) {
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
    EXPECT_EQ(a[row.id], b[row.id]) << row.name;
}

// The groups are assigned before the driver path yet come out after it, so the order written does
// not depend on the order of assignment. An empty list writes its keyword alone, and the absent
// NewPrinterDirectory writes nothing.
TEST(SettingsDocument, WritesTheDocumentedLayout) {
  SettingsDocument document;
  document[SettingId::PrinterDirectories] = Entries({{"/srv/a", "Protect"}});
  document[SettingId::PrinterGroups] = Entries({});
  document[SettingId::DriverConfigurationPath] = Path("/etc/d.cfg");
  EXPECT_EQ(WriteSettingsDocument(document),
            "zepprtadmin-settings 1\n"
            "PrinterDirectories\n"
            "directory \"/srv/a\" Protect\n"
            "DriverConfigurationPath \"/etc/d.cfg\"\n"
            "PrinterGroups\n");
}

TEST(SettingsDocument, RoundTripsAnyStorableText) {
  const SettingsDocument original = FullDocument();
  SettingsDocument read;
  std::vector<FormatError> errors;
  ASSERT_TRUE(ParseSettingsDocument(WriteSettingsDocument(original), read, errors));
  EXPECT_TRUE(errors.empty());
  ExpectSameDocument(read, original);
}

TEST(SettingsDocument, AbsentSettingsStayAbsentAndEmptyListsStayEmpty) {
  SettingsDocument original;
  original[SettingId::PrinterGroups] = Entries({});
  SettingsDocument read;
  std::vector<FormatError> errors;
  ASSERT_TRUE(ParseSettingsDocument(WriteSettingsDocument(original), read, errors));
  EXPECT_FALSE(read[SettingId::PrinterDirectories]);
  EXPECT_FALSE(read[SettingId::NewPrinterDirectory]);
  EXPECT_FALSE(read[SettingId::DriverConfigurationPath]);
  EXPECT_EQ(read[SettingId::PrinterGroups], Entries({}));

  // The target still holds the empty group list from the parse above. A file with only a header
  // must clear it, which shows that a successful parse replaces the document and does not merge
  // into it.
  ASSERT_TRUE(ParseSettingsDocument("zepprtadmin-settings 1\n", read, errors));
  EXPECT_TRUE(read.Empty());
}

// Covers the freedom a handwritten file has: CRLF endings, indentation, runs of blanks, comments
// before the header, and no final line feed. A comment inside a list does not close it, and a
// state matches in any case but is stored as "Protect" or "Free".
TEST(SettingsDocument, ReadsWhatAPersonMightWrite) {
  const std::string text =
      "# exported for the office\r\n"
      "\n"
      "   zepprtadmin-settings   1\r\n"
      "PrinterDirectories\n"
      "\tdirectory  \"/srv/a\"\tprotect\n"
      "  # a comment inside a list\n"
      "directory \"/srv/b\" FREE\n"
      "NewPrinterDirectory \"\\x41\\x7f\"";  // no final line feed
  SettingsDocument read;
  std::vector<FormatError> errors;
  ASSERT_TRUE(ParseSettingsDocument(text, read, errors)) << errors.at(0).message;
  EXPECT_EQ(read[SettingId::PrinterDirectories],
            Entries({{"/srv/a", "Protect"}, {"/srv/b", "Free"}}));
  EXPECT_EQ(read[SettingId::NewPrinterDirectory], Path("A\x7F"));
}

TEST(SettingsDocument, RefusesEveryBadLineAndKeepsTheTarget) {
  const std::string header = "zepprtadmin-settings 1\n";
  struct Case {
    const char* label;
    // A std::string rather than a char pointer, because one case holds a NUL byte. That case
    // passes its length, 26: 19 for the keyword, 1 space, 5 for the quoted part and 1 line feed.
    std::string text;
    int line;
    const char* message;  // a part of the message
  } cases[] = {
      {"empty file", "", 1, "no format header"},
      {"only comments", "# nothing\n\n", 1, "no format header"},
      {"missing header", "NewPrinterDirectory \"x\"\n", 1, "format header"},
      {"future version", "zepprtadmin-settings 4\n", 1, "version 4 is not supported"},
      {"second header", header + "zepprtadmin-settings 1\n", 2, "second format header"},
      {"unknown keyword", header + "Printers \"x\"\n", 2, "unknown keyword"},
      {"bare value", header + "NewPrinterDirectory x\n", 2, "must be quoted"},
      {"missing value", header + "NewPrinterDirectory\n", 2, "takes 1 field"},
      {"extra value", header + "DriverConfigurationPath \"a\" \"b\"\n", 2, "takes 1 field"},
      {"given twice", header + "NewPrinterDirectory \"a\"\nNewPrinterDirectory \"b\"\n", 3,
       "given twice (first on line 2)"},
      {"list given twice", header + "PrinterGroups\nPrinterGroups\n", 3, "given twice"},
      {"list header with a value", header + "PrinterGroups \"x\"\n", 2, "takes 0 fields"},
      {"directory outside list", header + "directory \"/a\" Free\n", 2, "outside"},
      {"directory in group list", header + "PrinterGroups\ndirectory \"/a\" Free\n", 3, "outside"},
      {"directory after list closed",
       header + "PrinterDirectories\nNewPrinterDirectory \"n\"\ndirectory \"/a\" Free\n", 4,
       "outside"},
      {"group outside list", header + "group \"g\" \"p\"\n", 2, "outside"},
      {"unknown state", header + "PrinterDirectories\ndirectory \"/a\" Lock\n", 3,
       "neither Protect nor Free"},
      {"quoted state", header + "PrinterDirectories\ndirectory \"/a\" \"Free\"\n", 3, "bare word"},
      {"group with one field", header + "PrinterGroups\ngroup \"g\"\n", 3, "takes 2 fields"},
      {"unterminated", header + "NewPrinterDirectory \"abc\n", 2, "unterminated"},
      {"backslash at end", header + "NewPrinterDirectory \"abc\\\n", 2, "unterminated"},
      {"unknown escape", header + "NewPrinterDirectory \"a\\qb\"\n", 2, "unknown escape"},
      {"short hex escape", header + "NewPrinterDirectory \"\\x4\"\n", 2, "two hex digits"},
      {"NUL escape", header + "NewPrinterDirectory \"\\x00\"\n", 2, "U+0001 to U+007F"},
      {"high hex escape", header + "NewPrinterDirectory \"\\xC3\\xA9\"\n", 2, "U+0001 to U+007F"},
      {"empty unicode escape", header + "NewPrinterDirectory \"\\u{}\"\n", 2, "one to six hex"},
      {"unicode escape without braces", header + "NewPrinterDirectory \"\\u200B\"\n", 2,
       "one to six hex"},
      {"unicode escape too long", header + "NewPrinterDirectory \"\\u{0000041}\"\n", 2,
       "one to six hex"},
      {"unicode escape of a surrogate", header + "NewPrinterDirectory \"\\u{D800}\"\n", 2,
       "not a surrogate"},
      {"unicode escape above the last", header + "NewPrinterDirectory \"\\u{110000}\"\n", 2,
       "U+0001 to U+10FFFF"},
      {"unicode escape of NUL", header + "NewPrinterDirectory \"\\u{0}\"\n", 2,
       "U+0001 to U+10FFFF"},
      {"raw tab in quotes", header + "NewPrinterDirectory \"a\tb\"\n", 2, "raw control"},
      {"raw NUL byte", header + std::string("NewPrinterDirectory \"a\0b\"\n", 26), 2,
       "not valid UTF-8"},
      {"invalid UTF-8", header + "NewPrinterDirectory \"\xC3\x28\"\n", 2, "not valid UTF-8"},
      {"text after quote", header + "NewPrinterDirectory \"a\"b\n", 2, "after a closing quote"},
      {"quote in word", header + "New\"PrinterDirectory\"\n", 2, "quote inside a word"},
      {"quoted keyword", header + "\"NewPrinterDirectory\" \"a\"\n", 2, "starts with a keyword"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsDocument document;
    document[SettingId::NewPrinterDirectory] = Path("untouched");
    std::vector<FormatError> errors;
    EXPECT_FALSE(ParseSettingsDocument(c.text, document, errors));
    // Exactly one error per case: a bad line must not be reported twice or cause follow-on errors.
    // This is an ASSERT because the next lines read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, c.line);
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    EXPECT_EQ(document[SettingId::NewPrinterDirectory], Path("untouched"));
    // Some cases hold a valid PrinterGroups line before the bad one, so this catches settings that
    // reach the target before the whole text has been accepted.
    EXPECT_FALSE(document[SettingId::PrinterGroups]);
  }
}

TEST(SettingsDocument, InvisibleCharactersAreEscapedAndTheHeaderSaysSo) {
  SettingsDocument document;
  document[SettingId::NewPrinterDirectory] = Path("a\u200Bb\u202E\U000E0041\u0085");
  const std::string text = WriteSettingsDocument(document);
  EXPECT_EQ(text,
            "zepprtadmin-settings 2\n"
            "NewPrinterDirectory \"a\\u{200B}b\\u{202E}\\u{E0041}\\u{85}\"\n");
  SettingsDocument read;
  std::vector<FormatError> errors;
  ASSERT_TRUE(ParseSettingsDocument(text, read, errors));
  EXPECT_EQ(read[SettingId::NewPrinterDirectory], document[SettingId::NewPrinterDirectory]);
  // Any character may be written so, visible ones too.
  ASSERT_TRUE(ParseSettingsDocument(
      "zepprtadmin-settings 1\nNewPrinterDirectory \"\\u{41}\\u{e9}\\u{1F5A8}\"\n", read, errors));
  EXPECT_EQ(read[SettingId::NewPrinterDirectory], Path("A\u00E9\U0001F5A8"));
  // Mostly the edges of ranges, such as U+0080 and U+009F; the loop below takes neighbours just
  // outside, such as U+00A0, U+200A and U+2070.
  for (const char32_t c : {U'\u0080', U'\u009F', U'\u00AD', U'\u200B', U'\u200F', U'\u202A',
                           U'\u202E', U'\u2060', U'\u2069', U'\uFEFF', U'\U000E007F'}) {
    EXPECT_TRUE(IsInvisibleCharacter(c)) << static_cast<unsigned>(c);
  }
  for (const char32_t c : {U'a', U'\u00A0', U'\u00E9', U'\u200A', U'\u2070', U'\U0001F5A8'}) {
    EXPECT_FALSE(IsInvisibleCharacter(c)) << static_cast<unsigned>(c);
  }
}

TEST(SettingsDocument, NamesTheFirstBadLinesAndCountsTheRest) {
  std::string text = "zepprtadmin-settings 1\n";
  // Each of these lines is an error of its own, five more than the parser names one by one.
  for (std::size_t i = 0; i < kMaxReportedErrors + 5; ++i) text += "bad\n";
  SettingsDocument document;
  std::vector<FormatError> errors;
  EXPECT_FALSE(ParseSettingsDocument(text, document, errors));
  ASSERT_EQ(errors.size(), kMaxReportedErrors + 1);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_EQ(errors.back().line, static_cast<long>(kMaxReportedErrors) + 2);
  EXPECT_EQ(errors.back().message, "5 more bad lines from here on are not named");
}

TEST(SettingsDocument, ReportsEveryBadLineOfAFile) {
  const std::string text =
      "zepprtadmin-settings 1\n"
      "NewPrinterDirectory \"good\"\n"
      "NewPrinterDirectory bad\n"
      "PrinterGroups\n"
      "group \"g\" \"p\"\n"
      "group \"g\"\n";
  SettingsDocument document;
  std::vector<FormatError> errors;
  EXPECT_FALSE(ParseSettingsDocument(text, document, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].line, 3);
  EXPECT_EQ(errors[1].line, 6);
  EXPECT_TRUE(document.Empty());
}

}  // namespace
}  // namespace zepprtadmin

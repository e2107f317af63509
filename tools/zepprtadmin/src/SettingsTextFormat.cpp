/*
 * Reads and writes the line-based text form of a settings document. Reading sends each line
 * through Parser: it is counted, checked as UTF-8, cut into tokens and handed on by its keyword,
 * and what it says is put into a document held back until the end. A bad line is recorded and
 * reading goes on, so one run can name many errors; Finish gives out the document only if there
 * were none. Writing goes through the settings table in order and picks the header version last,
 * from what the body turned out to need.
 */
#include "SettingsTextFormat.h"

#include <cstdio>
#include <map>
#include <optional>

#include "SettingNames.h"
#include "ZEPUtf8.h"

namespace zepprtadmin {
namespace {

constexpr std::string_view kHeaderWord = "zepprtadmin-settings";
constexpr std::string_view kLockWord = "lock";

// Keeps whether the text stood in quotes, because the grammar depends on it: keywords and state
// words must be bare, texts must be quoted. Only a quoted token can be empty.
struct Token {
  bool quoted;
  std::string text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for anything but a hex digit, so callers can test for a negative result.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into bare words and quoted texts. On a malformed line returns
// false with the reason in `error`.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return true;
    if (line[i] != '"') {
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '"') ++i;
      // A bare word must end at a blank or at the end of the line: ab"c" is refused, not split
      // into two tokens.
      if (i < line.size() && line[i] == '"') {
        error = "a quote inside a word";
        return false;
      }
      tokens.push_back({false, std::string(line.substr(start, i - start))});
      continue;
    }
    ++i;  // opening quote
    std::string text;
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      // A tab counts here too: between tokens it is a blank, but inside quotes it must be written
      // as \t.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        error = "a raw control character inside quotes (write it escaped)";
        return false;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash as the last character escapes nothing. Leaving the loop with closed still
      // false reports the text as unterminated.
      if (i == line.size()) break;
      const char escape = line[i++];
      switch (escape) {
        case '\\':
          text += '\\';
          break;
        case '"':
          text += '"';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          // \u{HEX}: one character by its code point.
          const std::size_t close = line.find('}', i);
          if (i >= line.size() || line[i] != '{' || close == std::string_view::npos ||
              close == i + 1 || close > i + 7) {
            error = "\\u needs one to six hex digits in braces, as \\u{200B}";
            return false;
          }
          char32_t value = 0;
          for (std::size_t j = i + 1; j < close; ++j) {
            const int digit = HexValue(line[j]);
            if (digit < 0) {
              error = "\\u needs one to six hex digits in braces, as \\u{200B}";
              return false;
            }
            // Six hex digits give at most 0xFFFFFF, so the sum cannot overflow before the range is
            // checked.
            value = value * 16 + static_cast<char32_t>(digit);
          }
          // Zero is refused as well as surrogates and values past U+10FFFF, so no escape can bring
          // in a NUL that Line refuses in raw form.
          if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            error = "\\u{...} stands for a character from U+0001 to U+10FFFF, not a surrogate";
            return false;
          }
          zeputf::AppendUtf8(text, value);
          i = close + 1;
          break;
        }
        case 'x': {
          const int high = i < line.size() ? HexValue(line[i]) : -1;
          const int low = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
          if (high < 0 || low < 0) {
            error = "\\x needs two hex digits";
            return false;
          }
          const int value = high * 16 + low;
          // The range ends at 0x7F because a higher byte alone is not valid UTF-8: \x1B gives 27,
          // \xFF is an error. AppendQuoted does write \xFF for a bad byte, so such a quoted text
          // is for showing and cannot be read back.
          if (value == 0 || value > 0x7F) {
            error = "\\x escapes stand for U+0001 to U+007F only";
            return false;
          }
          text += static_cast<char>(value);
          i += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + escape;
          return false;
      }
    }
    if (!closed) {
      error = "unterminated quoted text";
      return false;
    }
    // Tokens need a blank between them, so "a""b" is an error and does not become one text or two.
    if (i < line.size() && !IsBlank(line[i])) {
      error = "text right after a closing quote";
      return false;
    }
    if (text.size() > static_cast<std::size_t>(ZEPSettingMaxValueBytes)) {
      error = "a text of " + std::to_string(text.size()) + " bytes, more than a value holds (" +
              std::to_string(ZEPSettingMaxValueBytes) + " bytes, ZEPSettingMaxValueBytes)";
      return false;
    }
    tokens.push_back({true, std::move(text)});
  }
}

std::string HeaderText(int version) {
  return std::string(kHeaderWord) + " " + std::to_string(version);
}

}  // namespace

// Tells AppendQuoted which characters beyond ASCII to escape because they would not show in the
// output. ASCII control characters give false here; AppendQuoted escapes those itself.
bool IsInvisibleCharacter(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
         c == 0x1160 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE007F);
}

// Holds all state between lines, so lines must come in file order, and Finish comes last because
// it moves the document out. After a failure the document may be half filled, which does no harm
// as Finish then keeps it back.
class SettingsDocumentReader::Parser {
 public:
  void Line(std::string_view line) {
    ++_line;
    // One carriage return is dropped, so lines ending in CR LF read like those ending in LF. A
    // second one would stay and be judged as part of the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The component's strings would replace anything but well-formed UTF-8
    // silently, so such a line is refused.
    if (!zeputf::IsValidUtf8(line.data(), line.size())) {
      Fail("not valid UTF-8 text, or a NUL byte");
      return;
    }
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    // A # starts a comment only as the first character after blanks. Later in a line it is an
    // ordinary bare word and makes the number of fields wrong.
    if (first == line.size() || line[first] == '#') return;
    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(line, tokens, error)) {
      Fail(error);
      return;
    }
    // The line has at least one character that is not blank, so a successful Tokenize left at
    // least one token. Tokens and Header rely on this when they read tokens[0].
    Tokens(tokens);
  }

  // Records an error found by the caller. With sameLine the error belongs to the line counted
  // last; otherwise the bad line was not passed to Line and is counted here, which keeps later
  // line numbers right.
  void BadLine(std::string message, bool sameLine) {
    if (!sameLine) ++_line;
    Fail(std::move(message));
  }

  long LineNumber() const { return _line; }
  bool Failed() const { return _failures > 0; }

  bool Finish(SettingsDocument& document, std::vector<FormatError>& errors) {
    if (!_headerSeen) {
      _line = 1;
      Fail("no format header (\"" + HeaderText(kSettingsFormatVersion) + "\")");
    }
    if (_failures == 0) {
      document = std::move(_document);
      return true;
    }
    // On failure the caller's document is left untouched, and the errors are added after those
    // already in the vector.
    errors.insert(errors.end(), _errors.begin(), _errors.end());
    if (_failures > _errors.size()) {
      // With three failures beyond the limit, one closing entry says that 3 more are not named,
      // placed on the line of the first of them.
      errors.push_back({_firstUnnamed, std::to_string(_failures - _errors.size()) +
                                           " more bad lines from here on are not named"});
    }
    return false;
  }

 private:
  void Fail(std::string message) {
    if (_errors.size() < kMaxReportedErrors) {
      _errors.push_back({_line, std::move(message)});
    } else if (_failures == _errors.size()) {
      // True for just one call, the first after the list is full, because _failures grows past
      // _errors.size() right after it.
      _firstUnnamed = _line;
    }
    ++_failures;
  }

  void Tokens(const std::vector<Token>& tokens) {
    if (!_headerSeen) {
      Header(tokens);
      return;
    }
    if (tokens[0].quoted) {
      Fail("a line starts with a keyword, not with quoted text");
      return;
    }
    const std::string& keyword = tokens[0].text;
    if (keyword == kHeaderWord) {
      Fail("a second format header");
      return;
    }
    // The order of these tests gives the lock word precedence over setting names, and setting
    // names over entry words. A line that matches nothing leaves _open alone, so the entries after
    // it still find their list.
    if (keyword == kLockWord) {
      Lock(tokens);
      return;
    }
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
      if (keyword == row.name) {
        Setting(row, tokens);
        return;
      }
    }
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
      const ZEPPrtListKind* list = std::get_if<ZEPPrtListKind>(&row.kind);
      if (list != nullptr && keyword == list->entryWord) {
        Entry(row, *list, tokens);
        return;
      }
    }
    Fail("unknown keyword \"" + keyword + "\"");
  }

  // A setting's line: a path with its text, or a list opened for the entry
  // lines right after it.
  void Setting(const ZEPPrtSettingRow& row, const std::vector<Token>& tokens) {
    ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind&) {
          _open.reset();
          // FirstTime comes last because it records the name: a line refused for its fields does
          // not make a later correct one look like a repeat.
          if (!Arity(tokens, 1) || !Quoted(tokens, 1) || !FirstTime(row.name)) return;
          _document[row.id].emplace().path = tokens[1].text;
        },
        [&](const ZEPPrtListKind&) {
          if (!Arity(tokens, 0) || !FirstTime(row.name)) return;
          _listFull = false;
          // The list exists from here on even if no entry follows. An empty list is thus a value
          // of its own, different from a setting that is not mentioned.
          _document[row.id].emplace();
          _open = row.id;
        });
  }

  // A lock line: the setting's name, and its reason when one is given.
  void Lock(const std::vector<Token>& tokens) {
    // A lock line closes the open list even when it is refused, so an entry line after it is
    // reported as outside its list.
    _open.reset();
    if (_version < kSettingsFormatLocksVersion) {
      Fail("a lock line needs format version " + std::to_string(kSettingsFormatLocksVersion) +
           " (make the header \"" + HeaderText(kSettingsFormatLocksVersion) + "\")");
      return;
    }
    if (tokens.size() < 2 || tokens.size() > 3) {
      Fail("lock takes a setting's name and, quoted, its reason, not " +
           std::to_string(tokens.size() - 1) + " fields");
      return;
    }
    const ZEPPrtSettingRow* named = nullptr;
    // A quoted name matches no row and is reported in the same way as an unknown one.
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
      if (!tokens[1].quoted && tokens[1].text == row.name) named = &row;
    if (named == nullptr) {
      std::string names;
      for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
        names += std::string(names.empty() ? "" : ", ") + row.name;
      Fail("lock names no setting: \"" + tokens[1].text + "\" is not one of " + names);
      return;
    }
    std::string reason;
    if (tokens.size() == 3) {
      if (!Quoted(tokens, 2)) return;
      reason = tokens[2].text;
      // In the document an empty reason means locked without a reason, so a reason written as ""
      // is refused to keep the two from being mixed up.
      if (reason.empty()) {
        Fail("the reason of the lock of " + std::string(named->name) +
             " is empty: leave it out, or give one");
        return;
      }
      if (!ZEPIsStorableLockReason(reason.data(), reason.size())) {
        Fail("the reason of the lock of " + std::string(named->name) + " is not one short line: " +
             "at most " + std::to_string(ZEPSettingMaxLockReasonBytes) +
             " bytes, without line breaks or other control characters");
        return;
      }
    }
    // The key is "lock" and the name together, so a setting's value line and its lock line do not
    // count as repeats of each other.
    if (!FirstTime(std::string(kLockWord) + " " + named->name)) return;
    _document.LockOf(named->id) = std::move(reason);
  }

  void Header(const std::vector<Token>& tokens) {
    _headerSeen = true;  // a bad header is reported once, the rest still checked
    if (tokens.size() != 2 || tokens[0].quoted || tokens[0].text != kHeaderWord ||
        tokens[1].quoted) {
      Fail("the first line must be the format header \"" + HeaderText(kSettingsFormatVersion) +
           "\"");
      return;
    }
    bool known = false;
    for (int version = kSettingsFormatVersion; version <= kSettingsFormatNewestVersion; ++version) {
      // Versions are compared as text, so "01" is not taken for 1 and a number of any length
      // cannot overflow.
      if (tokens[1].text != std::to_string(version)) continue;
      known = true;
      _version = version;
      _document.saysLocks = version >= kSettingsFormatLocksVersion;
    }
    if (!known) {
      Fail("format version " + tokens[1].text + " is not supported (this tool reads versions " +
           std::to_string(kSettingsFormatVersion) + " to " +
           std::to_string(kSettingsFormatNewestVersion) + ")");
    }
  }

  // False when the open list already holds as many entries as a key holds.
  bool Room(std::size_t size, const char* list) {
    if (size < static_cast<std::size_t>(ZEPSettingMaxValuesPerKey)) return true;
    // A list that is too long is reported once, at its first surplus entry; further entries are
    // dropped silently. _listFull is cleared when the next list opens.
    if (!_listFull) {
      Fail(std::string(list) + " has more than " + std::to_string(ZEPSettingMaxValuesPerKey) +
           " entries, more than a key holds (ZEPSettingMaxValuesPerKey)");
    }
    _listFull = true;
    return false;
  }

  // An entry line of a list: its first column quoted, then its second: a
  // bare state word, or quoted text.
  void Entry(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list,
             const std::vector<Token>& tokens) {
    // Besides placing the entry, this guards the access to _document[row.id] below: _open is set
    // only after that value has been created.
    if (_open != row.id) {
      Fail(std::string("a ") + list.entryWord + " line outside a " + row.name + " list");
      return;
    }
    if (!Arity(tokens, 2) || !Quoted(tokens, 1)) return;
    std::string second = tokens[2].text;
    if (TakesStateWords(list)) {
      if (tokens[2].quoted) {
        Fail(std::string("the ") + list.second.name + " is a bare word, " + StateWordsText(list));
        return;
      }
      const auto word = CanonicalStateWord(list, second);
      if (!word) {
        Fail(std::string(list.second.name) + " \"" + second + "\" is " + NoStateWordText(list));
        return;
      }
      // The document keeps the word CanonicalStateWord returned, not the one typed, and the writer
      // puts it out unquoted.
      second = *word;
    } else if (!Quoted(tokens, 2)) {
      return;
    }
    std::vector<ListEntry>& entries = _document[row.id]->entries;
    if (!Room(entries.size(), row.name)) return;
    entries.push_back({tokens[1].text, std::move(second)});
  }

  bool Arity(const std::vector<Token>& tokens, std::size_t fields) {
    // The keyword is a token but not a field, hence the one added here and taken off in the
    // message.
    if (tokens.size() == fields + 1) return true;
    Fail(tokens[0].text + " takes " + std::to_string(fields) + " field" + (fields == 1 ? "" : "s") +
         ", not " + std::to_string(tokens.size() - 1));
    return false;
  }

  // Reads tokens[index] without a bounds check, so the number of tokens must be checked first. As
  // the keyword has index 0, the index is also the field number shown.
  bool Quoted(const std::vector<Token>& tokens, std::size_t index) {
    if (tokens[index].quoted) return true;
    Fail("field " + std::to_string(index) + " of " + tokens[0].text + " must be quoted text");
    return false;
  }

  bool FirstTime(const std::string& keyword) {
    // For a known keyword emplace changes nothing, so the line named in the message stays that of
    // the first use, even at a third one.
    const auto [it, inserted] = _seen.emplace(keyword, _line);
    if (inserted) return true;
    Fail(keyword + " given twice (first on line " + std::to_string(it->second) + ")");
    return false;
  }

  SettingsDocument _document;
  std::vector<FormatError> _errors;
  // Counts every failure, while _errors stops growing at kMaxReportedErrors. The difference is the
  // number Finish reports as not named.
  std::size_t _failures = 0;
  long _firstUnnamed = 0;
  std::map<std::string, long> _seen;
  long _line = 0;
  bool _headerSeen = false;
  int _version = 0;  // the header's, once it is known
  bool _listFull = false;
  // The list the entry lines now belong to.
  std::optional<SettingId> _open;
};

SettingsDocumentReader::SettingsDocumentReader() : _parser(std::make_unique<Parser>()) {}
// Defined here, where Parser is a complete type, because the unique_ptr needs that to delete it.
SettingsDocumentReader::~SettingsDocumentReader() = default;
void SettingsDocumentReader::Line(std::string_view line) { _parser->Line(line); }
void SettingsDocumentReader::BadLine(std::string message, bool sameLine) {
  _parser->BadLine(std::move(message), sameLine);
}
long SettingsDocumentReader::LineNumber() const { return _parser->LineNumber(); }
bool SettingsDocumentReader::Failed() const { return _parser->Failed(); }
bool SettingsDocumentReader::Finish(SettingsDocument& document, std::vector<FormatError>& errors) {
  return _parser->Finish(document, errors);
}

namespace {

// Appends `text` quoted; true when a "\u{...}" escape was written.
bool AppendQuoted(std::string& quoted, std::string_view text) {
  // Walks the text by whole characters beyond ASCII and by single bytes within it. What it writes
  // for valid text without NUL is what Tokenize turns back into the same text.
  bool unicodeEscape = false;
  quoted += '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      std::size_t length = 0;
      const char32_t character = zeputf::DecodeUtf8(text.data() + i, text.size() - i, length);
      // A byte that starts no well-formed sequence (an argument, say, is any
      // bytes) is shown as itself, escaped, so nothing it is followed by
      // is taken into a sequence: a line feed after it stays "\n".
      if (character == zeputf::kIllFormed) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        quoted += escape;
        ++i;
        continue;
      }
      if (IsInvisibleCharacter(character)) {
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(character));
        quoted += escape;
        unicodeEscape = true;
      } else {
        quoted.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    ++i;
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // The remaining control characters have no short escape: an escape character comes out as
        // \x1B.
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", byte);
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return unicodeEscape;
}

}  // namespace

std::string QuoteText(std::string_view text) {
  std::string quoted;
  AppendQuoted(quoted, text);
  return quoted;
}

std::string DisplayText(std::string_view text) {
  // A text "a b" stays as it is, since blanks are not escaped. One with a tab between the letters
  // has 3 bytes and is 6 long when quoted, not 5, so the quoted form is returned.
  std::string quoted = QuoteText(text);
  // Quoting adds two characters and escapes add more: the same length means
  // nothing was escaped.
  if (quoted.size() == text.size() + 2) return std::string(text);
  return quoted;
}

std::string WriteSettingsDocument(const SettingsDocument& document) {
  // The body is built first because the header's version depends on what was written into it.
  std::string body;
  bool unicodeEscape = false;
  bool locks = false;
  // The |= always calls AppendQuoted. A short-circuiting "or" would stop writing texts after the
  // first escape.
  auto text = [&](std::string_view value) { unicodeEscape |= AppendQuoted(body, value); };
  auto lock = [&](const ZEPPrtSettingRow& row) {
    const std::optional<std::string>& reason = document.LockOf(row.id);
    if (!reason) return;
    locks = true;
    body += std::string(kLockWord) + " " + row.name;
    if (!reason->empty()) {
      body += " ";
      text(*reason);
    }
    body += "\n";
  };
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const std::optional<SettingValue>& value = document[row.id];
    if (!value) {
      // A setting without a value can still be locked, so its lock line is written alone.
      lock(row);
      continue;
    }
    body += row.name;
    ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind&) {
          body += " ";
          text(value->path);
          body += "\n";
        },
        [&](const ZEPPrtListKind& list) {
          body += "\n";
          // Entry lines follow their list's line directly and the lock line comes after them,
          // because the parser closes the list at a lock line.
          for (const ListEntry& entry : value->entries) {
            body += std::string(list.entryWord) + " ";
            text(entry.first);
            body += " ";
            if (TakesStateWords(list))
              body += entry.second;
            else
              text(entry.second);
            body += "\n";
          }
        });
    lock(row);
  }
  // A document that says its locks says them also when none is locked.
  const int version = locks || document.saysLocks ? kSettingsFormatLocksVersion
                      : unicodeEscape             ? kSettingsFormatUnicodeVersion
                                                  : kSettingsFormatVersion;
  return HeaderText(version) + "\n" + body;
}

// Splits at line feeds and leaves a carriage return for Line to drop. A final line feed adds no
// empty line, so "a" and "a\n" both give one line, and empty content goes straight to the missing
// header error.
bool ParseSettingsDocument(std::string_view content, SettingsDocument& document,
                           std::vector<FormatError>& errors) {
  SettingsDocumentReader reader;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    reader.Line(content.substr(start, end - start));
    start = end + 1;
  }
  return reader.Finish(document, errors);
}

}  // namespace zepprtadmin

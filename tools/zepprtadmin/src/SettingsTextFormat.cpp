#include "SettingsTextFormat.h"

#include <cstdio>
#include <map>

#include "Utf8.h"

namespace zepprtadmin {
namespace {

constexpr std::string_view kHeaderWord = "zepprtadmin-settings";

struct Token {
  bool quoted;
  std::string text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        error = "a raw control character inside quotes (write it escaped)";
        return false;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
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
        case 'x': {
          const int high = i < line.size() ? HexValue(line[i]) : -1;
          const int low = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
          if (high < 0 || low < 0) {
            error = "\\x needs two hex digits";
            return false;
          }
          const int value = high * 16 + low;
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
    if (i < line.size() && !IsBlank(line[i])) {
      error = "text right after a closing quote";
      return false;
    }
    tokens.push_back({true, std::move(text)});
  }
}

// Which list the entry lines now belong to.
enum class OpenList { None, Directories, Groups };

class DocumentParser {
 public:
  DocumentParser(SettingsDocument& document, std::vector<FormatError>& errors)
      : _document(document), _errors(errors) {}

  void Line(int number, const std::vector<Token>& tokens) {
    _line = number;
    if (!_headerSeen) {
      Header(tokens);
      return;
    }
    if (tokens[0].quoted) {
      Fail("a line starts with a keyword, not with quoted text");
      return;
    }
    const std::string& keyword = tokens[0].text;
    if (keyword == "directory") {
      Directory(tokens);
    } else if (keyword == "group") {
      Group(tokens);
    } else if (keyword == "PrinterDirectories" || keyword == "PrinterGroups") {
      if (!Arity(tokens, 0) || !FirstTime(keyword)) return;
      if (keyword == "PrinterDirectories") {
        _document.directories.emplace();
        _open = OpenList::Directories;
      } else {
        _document.groups.emplace();
        _open = OpenList::Groups;
      }
    } else if (keyword == "NewPrinterDirectory" || keyword == "DriverConfigurationPath") {
      _open = OpenList::None;
      if (!Arity(tokens, 1) || !Quoted(tokens, 1) || !FirstTime(keyword)) return;
      (keyword == "NewPrinterDirectory" ? _document.newPrinterDirectory
                                        : _document.driverConfigurationPath) = tokens[1].text;
    } else if (keyword == kHeaderWord) {
      Fail("a second format header");
    } else {
      Fail("unknown keyword \"" + keyword + "\"");
    }
  }

  void End() {
    if (!_headerSeen) {
      _line = 1;
      Fail(std::string("no format header (\"") + std::string(kHeaderWord) + " " +
           std::to_string(kSettingsFormatVersion) + "\")");
    }
  }

  void Fail(const std::string& message) { _errors.push_back({_line, message}); }

 private:
  void Header(const std::vector<Token>& tokens) {
    _headerSeen = true;  // a bad header is reported once, the rest still checked
    if (tokens.size() != 2 || tokens[0].quoted || tokens[0].text != kHeaderWord ||
        tokens[1].quoted) {
      Fail(std::string("the first line must be the format header \"") + std::string(kHeaderWord) +
           " " + std::to_string(kSettingsFormatVersion) + "\"");
      return;
    }
    if (tokens[1].text != std::to_string(kSettingsFormatVersion)) {
      Fail("format version " + tokens[1].text + " is not supported (this tool reads version " +
           std::to_string(kSettingsFormatVersion) + ")");
    }
  }

  void Directory(const std::vector<Token>& tokens) {
    if (_open != OpenList::Directories) {
      Fail("a directory line outside a PrinterDirectories list");
      return;
    }
    if (!Arity(tokens, 2) || !Quoted(tokens, 1)) return;
    if (tokens[2].quoted) {
      Fail("the state is a bare word, Protect or Free");
      return;
    }
    const auto state = CanonicalDirectoryState(tokens[2].text);
    if (!state) {
      Fail("state \"" + tokens[2].text + "\" is neither Protect nor Free");
      return;
    }
    _document.directories->push_back({tokens[1].text, std::string(*state)});
  }

  void Group(const std::vector<Token>& tokens) {
    if (_open != OpenList::Groups) {
      Fail("a group line outside a PrinterGroups list");
      return;
    }
    if (!Arity(tokens, 2) || !Quoted(tokens, 1) || !Quoted(tokens, 2)) return;
    _document.groups->push_back({tokens[1].text, tokens[2].text});
  }

  bool Arity(const std::vector<Token>& tokens, std::size_t fields) {
    if (tokens.size() == fields + 1) return true;
    Fail(tokens[0].text + " takes " + std::to_string(fields) + " field" + (fields == 1 ? "" : "s") +
         ", not " + std::to_string(tokens.size() - 1));
    return false;
  }

  bool Quoted(const std::vector<Token>& tokens, std::size_t index) {
    if (tokens[index].quoted) return true;
    Fail("field " + std::to_string(index) + " of " + tokens[0].text + " must be quoted text");
    return false;
  }

  bool FirstTime(const std::string& keyword) {
    const auto [it, inserted] = _seen.emplace(keyword, _line);
    if (inserted) return true;
    Fail(keyword + " given twice (first on line " + std::to_string(it->second) + ")");
    return false;
  }

  SettingsDocument& _document;
  std::vector<FormatError>& _errors;
  std::map<std::string, int> _seen;
  int _line = 0;
  bool _headerSeen = false;
  OpenList _open = OpenList::None;
};

}  // namespace

std::string QuoteText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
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
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string WriteSettingsDocument(const SettingsDocument& document) {
  std::string out = std::string(kHeaderWord) + " " + std::to_string(kSettingsFormatVersion) + "\n";
  if (document.directories) {
    out += "PrinterDirectories\n";
    for (const auto& directory : *document.directories) {
      out += "directory " + QuoteText(directory.path) + " " + directory.state + "\n";
    }
  }
  if (document.newPrinterDirectory) {
    out += "NewPrinterDirectory " + QuoteText(*document.newPrinterDirectory) + "\n";
  }
  if (document.driverConfigurationPath) {
    out += "DriverConfigurationPath " + QuoteText(*document.driverConfigurationPath) + "\n";
  }
  if (document.groups) {
    out += "PrinterGroups\n";
    for (const auto& group : *document.groups) {
      out += "group " + QuoteText(group.name) + " " + QuoteText(group.printers) + "\n";
    }
  }
  return out;
}

bool ParseSettingsDocument(std::string_view content, SettingsDocument& document,
                           std::vector<FormatError>& errors) {
  SettingsDocument parsed;
  std::vector<FormatError> found;
  DocumentParser parser(parsed, found);
  int number = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsStorableText(line)) {
      found.push_back({number, "not valid UTF-8 text, or a NUL byte"});
      continue;
    }
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(line, tokens, error)) {
      found.push_back({number, error});
      continue;
    }
    parser.Line(number, tokens);
  }
  parser.End();
  if (!found.empty()) {
    errors.insert(errors.end(), found.begin(), found.end());
    return false;
  }
  document = std::move(parsed);
  return true;
}

}  // namespace zepprtadmin

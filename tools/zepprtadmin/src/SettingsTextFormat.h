// The export format: a versioned, line-oriented text of printer settings.
//
//   zepprtadmin-settings 1
//   # Lines starting with '#' and blank lines are ignored.
//   PrinterDirectories
//   directory "/srv/printers" Protect
//   directory "/home/me/printers" Free
//   NewPrinterDirectory "/srv/printers/new"
//   DriverConfigurationPath "/etc/printers/Drivers.cfg"
//   PrinterGroups
//   group "office" "lp1,lp2"
//
// The first line that is not blank or a comment is the header with the format
// version. Each setting appears at most once; a setting that does not appear
// is left as it is by an import. The settings and their words are the
// component's table's: a path setting's line holds its text; a list
// setting's line ("PrinterDirectories", "PrinterGroups") opens the list, and
// the lines of its entry word ("directory", "group") right after it are its
// entries, in order: the first column quoted, then the second, a bare state
// word ("Protect" or "Free", ASCII case ignored on reading) where the
// column takes only those, else quoted text. A list line with no entry
// lines is an empty list.
//
// Every text is quoted: between double quotes, '\\' and '"' are written
// "\\\\" and "\\\"", line feed, carriage return and tab "\\n", "\\r", "\\t",
// every other control character (U+0001 to U+001F, U+007F) "\\xHH" with
// two hex digits, and the characters that show nothing or turn the text's
// direction (IsInvisibleCharacter: C1 controls, soft hyphen, zero-width and
// bidirectional marks and controls, the byte order mark, tags) "\\u{HEX}".
// Everything else, non-ASCII text included, stands as it is, so any
// storable text (well-formed UTF-8 without NUL) round-trips and every
// character a text holds is visible. Fields are separated by spaces or tabs.
// A line may end in "\r\n".
//
// Version 3 says the settings' locks: a line `lock NAME` locks the setting
// named (its component name), and `lock NAME "REASON"` gives the reason
// users are told (at most ZEPSettingMaxLockReasonBytes of text on one
// line). Every setting a version 3 document names, with a value or a lock
// line, is locked as it says: one it names without a lock line is
// unlocked. A lock line may name a setting the document gives no value
// (the lock alone). Earlier versions say nothing of locks: an import leaves
// them as they are, and a lock line in them is refused.
//
// The header says version 3 when a lock line is written, else 2 when a
// "\\u{...}" escape is, else 1, so a file is read by every earlier tool that
// knows what it holds; a tool that does not know its version refuses it
// whole, naming the versions it reads. Versions 1 to 3 are read.
//
// Reading is bounded: a line of more than kMaxImportLineBytes, a file of
// more than kMaxImportFileBytes, a text of more than a value holds
// (ZEPSettingMaxValueBytes) and a list of more entries than a key holds
// (ZEPSettingMaxValuesPerKey) are refused, naming the line.
#ifndef ZEPPRTADMIN_SETTINGS_TEXT_FORMAT_H
#define ZEPPRTADMIN_SETTINGS_TEXT_FORMAT_H

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PrinterSettings.h"
#include "ZEPSettingLimits.h"

namespace zepprtadmin {

// The version written when neither a "\\u{...}" escape nor a lock line is
// needed, the one with "\\u{...}" escapes, the one with locks (the newest).
inline constexpr int kSettingsFormatVersion = 1;
inline constexpr int kSettingsFormatUnicodeVersion = 2;
inline constexpr int kSettingsFormatLocksVersion = 3;
inline constexpr int kSettingsFormatNewestVersion = kSettingsFormatLocksVersion;

// The longest line read: two texts of the longest value, every byte escaped
// as "\\xHH", fit in it, so whatever export writes is read back.
inline constexpr std::size_t kMaxImportLineBytes = 8 * ZEPSettingMaxValueBytes + 1024;
// The largest file read: 256 MiB.
inline constexpr std::size_t kMaxImportFileBytes = std::size_t{256} << 20;
// How many bad lines are named; the others are counted.
inline constexpr std::size_t kMaxReportedErrors = 100;

// The settings a document holds, each by its setting; a setting the
// document does not name holds nothing.
struct SettingsDocument {
  std::array<std::optional<SettingValue>, ZEPPrtSettingCount> settings;
  // The lock lines: the reason each gives ("" when it gives none); nothing
  // for a setting without one.
  std::array<std::optional<std::string>, ZEPPrtSettingCount> locks;
  // The document says the lock of every setting it names (version 3): one
  // it names without a lock line is unlocked. Earlier versions say nothing
  // of locks.
  bool saysLocks = false;

  std::optional<SettingValue>& operator[](SettingId setting) {
    return settings[static_cast<std::size_t>(setting)];
  }
  const std::optional<SettingValue>& operator[](SettingId setting) const {
    return settings[static_cast<std::size_t>(setting)];
  }
  std::optional<std::string>& LockOf(SettingId setting) {
    return locks[static_cast<std::size_t>(setting)];
  }
  const std::optional<std::string>& LockOf(SettingId setting) const {
    return locks[static_cast<std::size_t>(setting)];
  }
  // Whether the document names the setting: a value or a lock line.
  bool Names(SettingId setting) const { return (*this)[setting] || LockOf(setting); }
  bool Empty() const {
    for (const SettingId setting : kAllSettings)
      if (Names(setting)) return false;
    return true;
  }
  bool operator==(const SettingsDocument&) const = default;
};

struct FormatError {
  long line;  // from 1
  std::string message;
};

// True for the characters QuoteText writes as "\\u{HEX}": U+0080 to U+009F,
// U+00AD, U+034F, U+061C, U+115F, U+1160, U+180E, U+200B to U+200F, U+2028
// to U+202E, U+2060 to U+206F, U+3164, U+FEFF, U+FFA0, U+FFF9 to U+FFFB and
// U+E0000 to U+E007F.
bool IsInvisibleCharacter(char32_t character);

// Reads a document line by line, keeping only what it holds: feed each line
// (without its line feed) to Line, then call Finish.
class SettingsDocumentReader {
 public:
  SettingsDocumentReader();
  ~SettingsDocumentReader();
  SettingsDocumentReader(const SettingsDocumentReader&) = delete;
  SettingsDocumentReader& operator=(const SettingsDocumentReader&) = delete;

  // The next line; a final "\r" is dropped.
  void Line(std::string_view line);
  // A bad line found by the caller (too long, say): the next line, or, with
  // `sameLine`, the last one given again.
  void BadLine(std::string message, bool sameLine = false);
  // The number of the last line given.
  long LineNumber() const;
  // True once any line was bad.
  bool Failed() const;
  // Ends the document. On success fills `document` and returns true; else
  // returns false with the first kMaxReportedErrors bad lines in `errors`
  // (and, past them, one more entry saying how many more there are) and
  // leaves `document` untouched.
  bool Finish(SettingsDocument& document, std::vector<FormatError>& errors);

 private:
  class Parser;
  std::unique_ptr<Parser> _parser;
};

// `text` between double quotes, escaped as above. A byte that starts no
// well-formed UTF-8 sequence is written "\xHH" (which the format does not
// read back: only what the component hands out, always well-formed, is
// exported), so quoted text of any bytes stays on one line.
std::string QuoteText(std::string_view text);

// `text` for a message on a terminal: as it is when every character of it
// shows as itself (no control character, no invisible or direction-turning
// one, no ill-formed UTF-8, no quote or backslash), else QuoteText(text),
// so that a path or a name can never forge a line or move the cursor.
std::string DisplayText(std::string_view text);

// The document in the format above, header first (the lowest version that
// holds what it writes), then the settings it holds in the table's order
// (PrinterDirectories, NewPrinterDirectory, DriverConfigurationPath,
// PrinterGroups), each setting's lock line right after its value.
std::string WriteSettingsDocument(const SettingsDocument& document);

// Reads a whole document held in memory. On success fills `document` and returns true. On
// any bad line returns false with one error per bad line in `errors` and
// leaves `document` untouched, so nothing of a bad file is ever applied.
bool ParseSettingsDocument(std::string_view content, SettingsDocument& document,
                           std::vector<FormatError>& errors);

}  // namespace zepprtadmin

#endif

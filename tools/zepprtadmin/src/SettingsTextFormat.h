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
// is left as it is by an import. "PrinterDirectories" and "PrinterGroups"
// open a list: the "directory" or "group" lines right after them are its
// entries, in order, and a list line with no entry lines is an empty list.
// A state is "Protect" or "Free" (ASCII case ignored on reading).
//
// Every text is quoted: between double quotes, '\\' and '"' are written
// "\\\\" and "\\\"", line feed, carriage return and tab "\\n", "\\r", "\\t",
// and every other control character (U+0001 to U+001F, U+007F) "\\xHH" with
// two hex digits. Everything else, non-ASCII text included, stands as it is,
// so any storable text (well-formed UTF-8 without NUL) round-trips. Fields are
// separated by spaces or tabs. A line may end in "\r\n".
#ifndef ZEPPRTADMIN_SETTINGS_TEXT_FORMAT_H
#define ZEPPRTADMIN_SETTINGS_TEXT_FORMAT_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PrinterSettings.h"

namespace zepprtadmin {

inline constexpr int kSettingsFormatVersion = 1;

struct SettingsDocument {
  std::optional<std::vector<PrinterDirectory>> directories;
  std::optional<std::string> newPrinterDirectory;
  std::optional<std::string> driverConfigurationPath;
  std::optional<std::vector<PrinterGroup>> groups;

  bool Empty() const {
    return !directories && !newPrinterDirectory && !driverConfigurationPath && !groups;
  }
};

struct FormatError {
  int line;  // from 1
  std::string message;
};

// `text` between double quotes, escaped as above.
std::string QuoteText(std::string_view text);

// The document in the format above, header first, the settings it holds in
// the order PrinterDirectories, NewPrinterDirectory, DriverConfigurationPath,
// PrinterGroups.
std::string WriteSettingsDocument(const SettingsDocument& document);

// Reads a whole document. On success fills `document` and returns true. On
// any bad line returns false with one error per bad line in `errors` and
// leaves `document` untouched, so nothing of a bad file is ever applied.
bool ParseSettingsDocument(std::string_view content, SettingsDocument& document,
                           std::vector<FormatError>& errors);

}  // namespace zepprtadmin

#endif

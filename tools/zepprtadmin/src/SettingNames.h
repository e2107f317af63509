// The printer settings and the names users give them, from the
// component's table: the settings' names, their lists' entry words, column
// names and state words.
#ifndef ZEPPRTADMIN_SETTING_NAMES_H
#define ZEPPRTADMIN_SETTING_NAMES_H

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ZEPPrtPrintersSettingTable.h"

namespace zepprtadmin {

// The settings are the component's own, from its table.
using SettingId = ZEPPrtSettingId;

inline constexpr std::array<SettingId, ZEPPrtSettingCount> kAllSettings = [] {
  std::array<SettingId, ZEPPrtSettingCount> all{};
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i) all[i] = ZEPPrtSettingTable[i].id;
  return all;
}();

// The component's name of the setting ("PrinterDirectories"), which is also
// the name ResetToAdminValues understands and the export format uses.
const char* SettingName(SettingId setting);

// The setting named by `name`: its component name or its short alias
// ("directories", "new-directory", "driver-config", "groups"), ASCII case
// ignored. Nothing for any other text.
std::optional<SettingId> FindSetting(std::string_view name);

// The setting a repository key belongs to ("AddPrintersDir":
// NewPrinterDirectory, "PrintersDirsState": PrinterDirectories), from the
// component's table; nothing for a key of no setting, as the version mark.
std::optional<SettingId> SettingOfKey(std::string_view key);

// The state word of the list's second column that `state` is, ASCII case
// ignored ("protect": "Protect"); nothing for any other text, and for a
// list whose second column takes any text. (The component reads the printer
// directories' "Lock" and "UnLock" too but refuses to write them, so they
// are not accepted here.)
std::optional<std::string_view> CanonicalStateWord(const ZEPPrtListKind& list,
                                                   std::string_view state);
// True when the list's second column takes only its state words.
inline bool TakesStateWords(const ZEPPrtListKind& list) { return !list.stateWords.empty(); }
// The state words joined for a sentence: "Protect or Free".
std::string StateWordsText(const ZEPPrtListKind& list);
// What a text that is no state word is: "neither Protect nor Free".
std::string NoStateWordText(const ZEPPrtListKind& list);
// A column's name as a command line shows it: "PATH".
std::string ColumnPlaceholder(const ZEPPrtListColumn& column);

// The list kind of a list setting; null for a setting of another kind.
const ZEPPrtListKind* ListKindOf(SettingId setting);

}  // namespace zepprtadmin

#endif

/*
 * Matches text against the component's setting table: names users type are compared without regard
 * to ASCII case, repository keys exactly.
 */
#include "SettingNames.h"

namespace zepprtadmin {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, whatever the locale; bytes of non-ASCII characters must match as
    // they are.
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const char* SettingName(SettingId setting) { return ZEPPrtSetting(setting).name; }

std::optional<SettingId> FindSetting(std::string_view name) {
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    if (EqualIgnoringAsciiCase(name, row.name) || EqualIgnoringAsciiCase(name, row.shortName)) {
      return row.id;
    }
  }
  return std::nullopt;
}

std::optional<SettingId> SettingOfKey(std::string_view key) {
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    // Only the first keyCount entries of `keys` are looked at.
    for (std::size_t i = 0; i < row.keyCount; ++i)
      if (key == row.keys[i]) return row.id;
  }
  return std::nullopt;
}

std::optional<std::string_view> CanonicalDirectoryState(std::string_view state) {
  for (std::string_view word :
       {std::string_view(ZEPPrtStateWordProtect), std::string_view(ZEPPrtStateWordFree)}) {
    // Returns the constant's spelling, not the caller's: "PROTECT" gives "Protect".
    if (EqualIgnoringAsciiCase(state, word)) return word;
  }
  return std::nullopt;
}

}  // namespace zepprtadmin

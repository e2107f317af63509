/*
 * Maps between the settings of the component's table and the words users type or read. The lookups
 * scan the table in order and return the first match or nothing, so a new row in the table is
 * found without a change here. Names and state words ignore ASCII case, while repository keys must
 * match exactly.
 */
#include "SettingNames.h"

namespace zepprtadmin {
namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, by hand and not by the locale, so bytes of UTF-8 text outside ASCII
    // must be equal as they stand.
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
    // Only the first `keyCount` places of `keys` are compared, as the kinds of setting use
    // different numbers of keys.
    for (std::size_t i = 0; i < row.keyCount; ++i)
      if (key == row.keys[i]) return row.id;
  }
  return std::nullopt;
}

std::optional<std::string_view> CanonicalStateWord(const ZEPPrtListKind& list,
                                                   std::string_view state) {
  for (const char* word : list.stateWords) {
    // The table's spelling is returned, not the caller's: "PROTECT" gives "Protect". A list
    // without state words never gets here and yields nothing.
    if (EqualIgnoringAsciiCase(state, word)) return std::string_view(word);
  }
  return std::nullopt;
}

std::string StateWordsText(const ZEPPrtListKind& list) {
  std::string text;
  for (std::size_t i = 0; i < list.stateWords.size(); ++i) {
    // The last word is joined by "or", those before it by commas: three words A, B and C give "A,
    // B or C", and a single word stands alone.
    if (i > 0) text += i + 1 == list.stateWords.size() ? " or " : ", ";
    text += list.stateWords[i];
  }
  return text;
}

std::string NoStateWordText(const ZEPPrtListKind& list) {
  if (list.stateWords.size() == 2)
    return std::string("neither ") + list.stateWords[0] + " nor " + list.stateWords[1];
  return "not " + StateWordsText(list);
}

std::string ColumnPlaceholder(const ZEPPrtListColumn& column) {
  std::string text = column.name;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

const ZEPPrtListKind* ListKindOf(SettingId setting) {
  // The pointer goes into the table's row, so the caller does not own it.
  return std::get_if<ZEPPrtListKind>(&ZEPPrtSetting(setting).kind);
}

}  // namespace zepprtadmin

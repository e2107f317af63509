/*
 * Reads one setting back out of the keys a layer holds. LayerSettingOf finds the setting's row in
 * the component's table, takes the lock from the entry of the row's first key, then lets the row's
 * kind decide how the value is put together: a path from that same entry, a list from a count and
 * two string arrays. Keys that do not add up give no value, but the lock is still reported.
 */
#include "LayerSettings.h"

namespace zepprtadmin {
namespace {

const ZEPSettingEntry* EntryOf(const ZEPSettingLayerContent& content, const char* key) {
  const auto found = content.find(std::string_view(key));
  return found != content.end() ? &found->second : nullptr;
}

// The strings of a key's value, or null when it holds none.
const std::vector<std::string>* StringsOf(const ZEPSettingEntry* entry) {
  if (entry == nullptr || !entry->value || entry->value->kind != ZEPSettingValue::Kind::Strings)
    return nullptr;
  return &entry->value->strings;
}

}  // namespace

LayerSetting LayerSettingOf(const ZEPSettingLayerContent& content, SettingId setting) {
  const ZEPPrtSettingRow& row = ZEPPrtSetting(setting);
  LayerSetting result;
  const ZEPSettingEntry* first = EntryOf(content, row.keys[0]);
  if (first != nullptr && first->locked) result.lock = first->lockReason;
  result.value = ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind&) -> std::optional<SettingValue> {
        const std::vector<std::string>* text = StringsOf(first);
        if (text == nullptr || text->empty()) return std::nullopt;
        SettingValue value;
        value.path = text->front();
        return value;
      },
      [&](const ZEPPrtListKind&) -> std::optional<SettingValue> {
        if (first == nullptr || !first->value ||
            first->value->kind != ZEPSettingValue::Kind::Integers ||
            first->value->integers.empty() || first->value->integers.front() < 0)
          return std::nullopt;
        const auto count = static_cast<std::size_t>(first->value->integers.front());
        SettingValue value;
        // A count of 0 is a value, the empty list, so it is settled before the arrays are looked
        // up and needs neither of them.
        if (count == 0) return value;
        const std::vector<std::string>* firsts = StringsOf(EntryOf(content, row.keys[1]));
        const std::vector<std::string>* seconds = StringsOf(EntryOf(content, row.keys[2]));
        // The count rules, not the arrays' length: with a count of 2 and three strings in each
        // array, the first two pairs are taken; with one string in either, there is no value.
        if (firsts == nullptr || seconds == nullptr || firsts->size() < count ||
            seconds->size() < count)
          return std::nullopt;
        for (std::size_t i = 0; i < count; ++i)
          value.entries.push_back({(*firsts)[i], (*seconds)[i]});
        return value;
      });
  return result;
}

}  // namespace zepprtadmin

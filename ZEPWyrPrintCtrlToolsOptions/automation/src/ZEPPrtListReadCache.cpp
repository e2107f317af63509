/*
 * Keeps the last read of each list getter in a fixed set of slots under one mutex, and finds an
 * item's position in a read through an index built on the first search. Find answers a read when
 * both the getter and the change count match; Keep overwrites the getter's slot, so a read made at
 * an earlier count is dropped.
 */
#include "ZEPPrtListReadCache.h"

namespace {

std::string_view TextOf(const ZEPUnicodeString& text) {
  return std::string_view(text.ConvertToChar(), static_cast<std::size_t>(text.GetLengthInByte()));
}

}  // namespace

int ZEPPrtListRead::PositionOf(const ZEPUnicodeString& text) const {
  std::call_once(_indexed, [this] {
    _positions.reserve(static_cast<std::size_t>(first.Size()));
    // The first occurrence wins, as a search from the start finds it.
    for (int i = 1; i <= first.Size(); ++i) _positions.emplace(TextOf(first[i]), i);
  });
  auto found = _positions.find(TextOf(text));
  return found != _positions.end() ? found->second : 0;
}

std::shared_ptr<const ZEPPrtListRead> ZEPPrtListReadCache::Find(
    ListGetter getter, unsigned long long changeCount) const {
  std::lock_guard<std::mutex> guard(_mutex);
  for (const Kept& kept : _kept) {
    if (kept.getter == getter && kept.read && kept.changeCount == changeCount) return kept.read;
  }
  return nullptr;
}

void ZEPPrtListReadCache::Keep(ListGetter getter, unsigned long long changeCount,
                               std::shared_ptr<const ZEPPrtListRead> read) {
  std::lock_guard<std::mutex> guard(_mutex);
  Kept* slot = nullptr;
  for (Kept& kept : _kept) {
    if (kept.getter == getter) slot = &kept;
  }
  if (slot == nullptr) {
    for (Kept& kept : _kept) {
      if (kept.getter == nullptr) {
        slot = &kept;
        break;
      }
    }
  }
  // With each slot taken by another getter, the first is given up: that getter's next Find misses.
  if (slot == nullptr) slot = &_kept[0];
  slot->getter = getter;
  slot->changeCount = changeCount;
  slot->read = std::move(read);
}

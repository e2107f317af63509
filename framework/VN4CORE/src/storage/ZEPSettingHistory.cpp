/*
 * Records what a save changed and walks such records back to what the layer held before each save.
 * A recorded change keeps just the differing middle of a value and the counts of values shared at
 * its start and end. The shared values themselves are not stored, so a record can be read only
 * against the content its save left behind. The walk therefore starts from the content after the
 * first record given, needs the records newest first, and undoes each one to reach the content for
 * the next.
 */
#include "storage/ZEPSettingHistory.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "storage/ZEPSaveIdentity.h"

namespace {

// A null entry and an empty one both count as absent throughout, so going from one to the other is
// no change.
bool Held(const ZEPSettingEntry* entry) { return entry != nullptr && !entry->IsEmpty(); }

std::size_t SizeOf(const ZEPSettingValue& value) {
  return value.kind == ZEPSettingValue::Kind::Integers ? value.integers.size()
                                                       : value.strings.size();
}

// How many values two values of one kind share at their start, and then at
// their end (never overlapping the start).
std::pair<std::size_t, std::size_t> Shared(const ZEPSettingValue& a, const ZEPSettingValue& b) {
  auto count = [](const auto& x, const auto& y) {
    const std::size_t most = std::min(x.size(), y.size());
    std::size_t start = 0;
    while (start < most && x[start] == y[start]) ++start;
    // Bounded by what the start left over, or repeated values would count twice: {1,1} against
    // {1,1,1} gives start 2, end 0. Middle relies on start + end never exceeding either size.
    std::size_t end = 0;
    while (end < most - start && x[x.size() - 1 - end] == y[y.size() - 1 - end]) ++end;
    return std::make_pair(start, end);
  };
  return a.kind == ZEPSettingValue::Kind::Integers ? count(a.integers, b.integers)
                                                   : count(a.strings, b.strings);
}

// The values of `value` from `start` up to `end` before its end.
ZEPSettingValue Middle(const ZEPSettingValue& value, std::size_t start, std::size_t end) {
  ZEPSettingValue middle;
  middle.kind = value.kind;
  if (value.kind == ZEPSettingValue::Kind::Integers) {
    middle.integers.assign(value.integers.begin() + static_cast<std::ptrdiff_t>(start),
                           value.integers.end() - static_cast<std::ptrdiff_t>(end));
  } else {
    middle.strings.assign(value.strings.begin() + static_cast<std::ptrdiff_t>(start),
                          value.strings.end() - static_cast<std::ptrdiff_t>(end));
  }
  return middle;
}

// One side of a recorded change: the entry's lock, and the middle of its
// value.
std::optional<ZEPSettingEntry> Side(const ZEPSettingEntry* entry, std::size_t start,
                                    std::size_t end) {
  if (!Held(entry)) return std::nullopt;
  ZEPSettingEntry side;
  side.locked = entry->locked;
  side.lockReason = entry->lockReason;
  if (entry->value) side.value = Middle(*entry->value, start, end);
  return side;
}

ZEPSettingRecordedChange RecordedChange(const ZEPSettingEntry* before,
                                        const ZEPSettingEntry* after) {
  std::size_t start = 0, end = 0;
  // Before {1,2,3,4} and after {1,9,4} share 1 at the start and 1 at the end, which leaves the
  // middles {2,3} and {9}. If a side is absent, has no value or is of another kind, both counts
  // stay 0 and each side is kept whole.
  if (Held(before) && Held(after) && before->value && after->value &&
      before->value->kind == after->value->kind) {
    std::tie(start, end) = Shared(*before->value, *after->value);
  }
  ZEPSettingRecordedChange change;
  change.before = Side(before, start, end);
  change.after = Side(after, start, end);
  change.sharedStart = static_cast<std::int64_t>(start);
  change.sharedEnd = static_cast<std::int64_t>(end);
  return change;
}

// Integers count 8 bytes each and texts their length; key names and the shared counts are not
// included.
std::int64_t SideBytes(const std::optional<ZEPSettingEntry>& side) {
  if (!side) return 0;
  std::int64_t bytes = static_cast<std::int64_t>(side->lockReason.size());
  if (side->value) {
    bytes += 8 * static_cast<std::int64_t>(side->value->integers.size());
    for (const std::string& text : side->value->strings) {
      bytes += static_cast<std::int64_t>(text.size());
    }
  }
  return bytes;
}

// The whole value of a recorded side whose middle is `middle`, the shared
// values taken from `whole`, the other side's whole value.
ZEPSettingValue Whole(const ZEPSettingValue& middle, const ZEPSettingValue& whole,
                      std::size_t start, std::size_t end) {
  ZEPSettingValue value;
  value.kind = middle.kind;
  auto join = [&](auto& out, const auto& mid, const auto& all) {
    out.reserve(start + mid.size() + end);
    // Needs start and end to fit in `all`; Decode makes sure by calling Matches on the same counts
    // first. With the middle {2,3} and the other side {1,9,4}, counts 1 and 1 give {1,2,3,4} back.
    out.insert(out.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(start));
    out.insert(out.end(), mid.begin(), mid.end());
    out.insert(out.end(), all.end() - static_cast<std::ptrdiff_t>(end), all.end());
  };
  if (middle.kind == ZEPSettingValue::Kind::Integers) {
    join(value.integers, middle.integers, whole.integers);
  } else {
    join(value.strings, middle.strings, whole.strings);
  }
  return value;
}

// Whether `whole` is what a recorded side with the middle `middle` was:
// its middle is that, between `start` and `end` values it shares.
bool Matches(const ZEPSettingValue& whole, const ZEPSettingValue& middle, std::size_t start,
             std::size_t end) {
  // The sizes must add up before anything is compared, as std::equal checks no bound on `all`.
  // Values in the shared parts cannot be compared, since the record does not hold them.
  if (whole.kind != middle.kind || start + end + SizeOf(middle) != SizeOf(whole)) return false;
  auto same = [&](const auto& all, const auto& mid) {
    return std::equal(mid.begin(), mid.end(), all.begin() + static_cast<std::ptrdiff_t>(start));
  };
  return whole.kind == ZEPSettingValue::Kind::Integers ? same(whole.integers, middle.integers)
                                                       : same(whole.strings, middle.strings);
}

// The keys `record` changed, whole, from `content`, what the layer held
// after it; false when the record does not match that content.
bool Decode(const ZEPSettingLayerContent& content, const ZEPSettingFileRecord& record,
            std::vector<ZEPSettingKeyHistory>* changes) {
  changes->clear();
  // A save that changed more keys than a record names fails here: its keyCount is larger than its
  // list of keys.
  if (!record.valuesKept || record.changes.size() != record.keys.size() ||
      record.keyCount != static_cast<std::int64_t>(record.keys.size())) {
    return false;
  }
  for (std::size_t i = 0; i < record.keys.size(); ++i) {
    const ZEPSettingRecordedChange& recorded = record.changes[i];
    if (recorded.sharedStart < 0 || recorded.sharedEnd < 0) return false;
    const std::size_t start = static_cast<std::size_t>(recorded.sharedStart);
    const std::size_t end = static_cast<std::size_t>(recorded.sharedEnd);
    auto found = content.find(record.keys[i]);
    const ZEPSettingEntry* now = found != content.end() ? &found->second : nullptr;
    if (Held(now) != recorded.after.has_value()) return false;
    ZEPSettingKeyHistory change;
    change.key = record.keys[i];
    if (now != nullptr && Held(now)) {
      const ZEPSettingEntry& after = *recorded.after;
      if (!now->SameLock(after) || now->value.has_value() != after.value.has_value()) return false;
      if (now->value && !Matches(*now->value, *after.value, start, end)) return false;
      // The entry comes from the content, as the record has only its middle.
      change.after = *now;
    } else if (start != 0 || end != 0) {
      // With nothing held after the save there is no value to share with, so counts other than 0
      // contradict the record.
      return false;
    }
    if (recorded.before) {
      ZEPSettingEntry before = *recorded.before;
      // With both counts 0 the recorded middle is already the whole value. That lets a value that
      // changed kind, or was removed, be restored without help from the other side.
      if (before.value && (start != 0 || end != 0)) {
        if (!change.after || !change.after->value ||
            change.after->value->kind != before.value->kind) {
          return false;
        }
        before.value = Whole(*before.value, *change.after->value, start, end);
      }
      change.before = std::move(before);
    }
    changes->push_back(std::move(change));
  }
  return true;
}

}  // namespace

ZEPSettingFileRecord ZEPRecordOfSave(std::int64_t version,
                                     const ZEPSettingTransitions& transitions) {
  ZEPSettingFileRecord record;
  record.version = version;
  record.time = ZEPCurrentTimeUtc();
  record.user = ZEPCurrentUserName();
  record.host = ZEPCurrentHostName();
  std::vector<const ZEPSettingTransitions::value_type*> changed;
  for (const auto& item : transitions) {
    const ZEPSettingKeyTransition& transition = item.second;
    const bool before = Held(transition.before);
    const bool after = Held(transition.after);
    // Absent on both sides is no change, nor are two equal entries; the entries are compared only
    // when both are held.
    if (before != after || (before && !(*transition.before == *transition.after))) {
      changed.push_back(&item);
    }
  }
  // Counts every changed key, even when the list below stops at ZEPSettingRecordedKeys.
  record.keyCount = static_cast<std::int64_t>(changed.size());
  for (const auto* item : changed) {
    if (record.keys.size() == static_cast<std::size_t>(ZEPSettingRecordedKeys)) break;
    record.keys.push_back(item->first);
  }
  // A record that names only some of the keys cannot tell the others: its
  // save cannot be undone from it, and it keeps no values at all.
  if (changed.size() <= static_cast<std::size_t>(ZEPSettingRecordedKeys)) {
    record.valuesKept = true;
    record.changes.reserve(changed.size());
    for (const auto* item : changed) {
      record.changes.push_back(RecordedChange(item->second.before, item->second.after));
    }
  }
  return record;
}

std::int64_t ZEPRecordValueBytes(const ZEPSettingFileRecord& record) {
  std::int64_t bytes = 0;
  for (const ZEPSettingRecordedChange& change : record.changes) {
    bytes += SideBytes(change.before) + SideBytes(change.after);
  }
  return bytes;
}

void ZEPWalkSettingHistory(ZEPSettingLayerContent content,
                           const std::vector<ZEPSettingFileRecord>& records,
                           const ZEPSettingHistoryVisitor& visit) {
  bool known = true;
  std::vector<ZEPSettingKeyHistory> changes;
  for (const ZEPSettingFileRecord& record : records) {
    // Decode only reads `content`, so a record that fails halfway has undone nothing.
    const bool told = known && Decode(content, record, &changes);
    // The first record that cannot be decoded still gets the content, which is known to be the
    // state after it; later ones get null for both. `changes` is reused and its entries are moved
    // from below, so a visitor must copy what it wants to keep. Returning false ends the walk.
    if (!visit(record, told ? &changes : nullptr, known ? &content : nullptr)) return;
    if (!told) {
      // What the layer held before this save is not known, nor anything
      // before it.
      known = false;
      content.clear();
      continue;
    }
    // Undone only after the visit, because the visitor is shown the content as the save left it. A
    // key without a before was added by this save, so going back removes it.
    for (ZEPSettingKeyHistory& change : changes) {
      if (change.before) {
        content[change.key] = std::move(*change.before);
      } else {
        content.erase(change.key);
      }
    }
  }
}

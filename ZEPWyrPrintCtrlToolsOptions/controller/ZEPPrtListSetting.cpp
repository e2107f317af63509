// What the two list settings (printer directories, printer groups) share:
// writing a count and two parallel string arrays so that a write that fails
// leaves the stored setting as it was.
#include <memory>
#include <new>

#include "ZEPPrtListSettingSnapshot.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtSettingAccess.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

namespace {

// A list of up to this many entries is read in one go; a longer count, which
// may be damaged, in rounds growing kReadGrowth times.
constexpr long kWholeReadEntries = 1024;
constexpr long kReadGrowth = 16;

// Bit of a written key in the mask handed to RestoreListSetting.
constexpr unsigned KeyBit(int position) { return 1u << position; }

bool SameStrings(const ZEPStringArray& a, long aSize, const ZEPStringArray& b, long bSize) {
  if (aSize != bSize) return false;
  for (long i = 0; i < aSize; ++i)
    if (a.Entry(i)->Compare(*b.Entry(i)) != 1) return false;
  return true;
}

}  // namespace

ZEPPrtSettingAccess::ListRead ZEPPrtSettingAccess::ReadListSetting(
    char** setting, ZEPListValZEPUnicodeString& first, ZEPListValZEPUnicodeString& second,
    ReturnFunction returnSecond) {
  first.RemoveAll(1);
  second.RemoveAll(1);
  // Never hand out part of a list: also when a read throws, both lists are
  // emptied before the exception goes on.
  bool done = false;
  auto fail = [&] {
    first.RemoveAll(1);
    second.RemoveAll(1);
    done = true;
    return ListRead::Failed;
  };
  struct EmptyUnlessDone {
    bool& done;
    ZEPListValZEPUnicodeString& first;
    ZEPListValZEPUnicodeString& second;
    ~EmptyUnlessDone() {
      if (done) return;
      first.RemoveAll(1);
      second.RemoveAll(1);
    }
  } guard{done, first, second};
  if (!IsVersionReadable()) return fail();

  int count = 0;
  if (ReadAttr(setting[1], &count, 1) != 1) return fail();

  if (count <= 0) {
    // An empty list must still hold its placeholders; both are read.
    bool firstRead = false;
    {
      ZEPStringArray placeholder;
      firstRead = ReadStringArray(setting[2], 1, placeholder);
    }
    bool secondRead = false;
    {
      ZEPStringArray placeholder;
      secondRead = ReadStringArray(setting[3], 1, placeholder);
    }
    done = true;
    return firstRead && secondRead ? ListRead::Empty : fail();
  }

  // Read straight into the out lists: a failure empties both below. No key
  // holds more values than the repository's bound, so a larger count could
  // never be read whole: it fails without first making `count` entries (a
  // damaged count would otherwise exhaust the memory).
  if (count > ZEPSettingMaxValuesPerKey) return fail();
  // Nor does a damaged count below the bound cost `count` entries: a count
  // above kWholeReadEntries is read in rounds that grow kReadGrowth times,
  // each failing when the key does not fill it, so what is made stays within
  // kReadGrowth times what the key holds. Once the first array held `count`
  // values the count is what was written, and the second array is read in
  // one go. One array of entry addresses serves every read; when it cannot
  // be had for the first, the second still tries on its own.
  std::unique_ptr<ZEPUnicodeString*[]> entries;
  long entriesRoom = 0;
  auto readWhole = [&](const char* key, ZEPListValZEPUnicodeString& list, bool countConfirmed) {
    long room = countConfirmed || count < kWholeReadEntries ? count : kWholeReadEntries;
    for (;;) {
      if (room > entriesRoom) {
        entries.reset(new (std::nothrow) ZEPUnicodeString*[room]);
        entriesRoom = entries ? room : 0;
        if (!entries) return false;
      }
      if (!ReadStringList(key, room, entries.get(), list)) return false;
      if (room == count) return true;
      room = room > count / kReadGrowth ? count : room * kReadGrowth;
    }
  };
  const bool firstRead = readWhole(setting[2], first, false);
  bool secondRead = readWhole(setting[3], second, firstRead);
  if (secondRead && returnSecond) {
    // An entry no reader knows fails the read; the others are still gone
    // over.
    for (int i = 1; i <= count; ++i)
      if (!returnSecond(second[i])) secondRead = false;
  }
  done = true;
  return firstRead && secondRead ? ListRead::Filled : fail();
}

bool ZEPPrtSettingAccess::ReadWholeStringKey(const char* key, long expected,
                                             ZEPPrtStoredKey& read) {
  // One slot more than expected tells whether the key holds more; the buffer
  // grows until a read leaves a slot unfilled, up to what a key may hold.
  long capacity = (expected > 0 ? expected : 1) + 1;
  for (;;) {
    if (capacity > ZEPSettingMaxValuesPerKey) capacity = ZEPSettingMaxValuesPerKey;
    ZEPStringArray buffer;
    if (!buffer.AllocateFilled(capacity, "")) return false;
    // A null entry would be skipped by the read, so the values would shift.
    for (long i = 0; i < capacity; ++i)
      if (!buffer.Entry(i)) return false;
    const long filled = ReadAttr(key, buffer.Entries(), capacity);
    if (filled < capacity || capacity == ZEPSettingMaxValuesPerKey) {
      read.strings.Swap(buffer);
      read.size = filled > 0 ? filled : 0;
      read.present = filled > 0;
      return true;
    }
    capacity *= 2;
  }
}

bool ZEPPrtSettingAccess::SnapshotListSetting(char** setting, ZEPPrtListSettingSnapshot& snapshot) {
  ZEPPrtStoredKey& count = snapshot.keys[0];
  count.present = ReadAttr(setting[1], &count.integer, 1) == 1;
  const long expected = count.present ? count.integer : 0;
  return ReadWholeStringKey(setting[2], expected, snapshot.keys[1]) &&
         ReadWholeStringKey(setting[3], expected, snapshot.keys[2]);
}

void ZEPPrtSettingAccess::RestoreListSetting(char** setting, ZEPPrtListSettingSnapshot& snapshot,
                                             unsigned written) {
  for (int position = 0; position < ZEPPrtListSettingSnapshot::kKeys; ++position) {
    if (!(written & KeyBit(position))) continue;  // a refused write stored nothing
    char* key = setting[position + 1];
    ZEPPrtStoredKey& before = snapshot.keys[position];
    // Dropping the value written shows what lies beneath it (an
    // administrator's value, or none); the old value is written back only
    // when it was the user's own, so no value of another level is copied
    // into the user's.
    ResetToAdminValues(&key, 1);
    if (!before.present) continue;
    if (position == 0) {
      int now = 0;
      if (ReadAttr(key, &now, 1) == 1 && now == before.integer) continue;
      WriteAttr(key, &before.integer, 1);
    } else {
      ZEPPrtStoredKey now;
      if (ReadWholeStringKey(key, before.size, now) &&
          SameStrings(now.strings, now.size, before.strings, before.size))
        continue;
      WriteAttr(key, before.strings.Entries(), before.size);
    }
  }
}

long ZEPPrtSettingAccess::WriteListSetting(char** setting, int count,
                                           const ZEPListValZEPUnicodeString& first,
                                           const ZEPListValZEPUnicodeString& second,
                                           EntryFunction makeSecondEntry,
                                           const char* firstPlaceholder,
                                           const char* secondPlaceholder) {
  char* const countKey = setting[1];
  char* const firstKey = setting[2];
  char* const secondKey = setting[3];

  // Without what the keys hold now, a failure could not be undone: nothing
  // is written then.
  ZEPPrtListSettingSnapshot snapshot;
  if (!SnapshotListSetting(setting, snapshot)) return E_FAIL;
  unsigned written = 0;
  auto fail = [&]() -> long {
    RestoreListSetting(setting, snapshot, written);
    return E_FAIL;
  };

  if (count == 0) {
    // An empty list: a count of 0 and one placeholder under each array key.
    // Every write is made; any refused one (a locked key, say) fails the
    // whole, which is then undone.
    int zero = 0;
    if (WriteAttr(countKey, &zero, 1) == 1) written |= KeyBit(0);
    const char* placeholders[2] = {firstPlaceholder, secondPlaceholder};
    char* const keys[2] = {firstKey, secondKey};
    for (int i = 0; i < 2; ++i) {
      ZEPUnicodeString* placeholder = new (std::nothrow) ZEPUnicodeString(placeholders[i]);
      if (!placeholder) continue;
      if (WriteAttr(keys[i], &placeholder, 1) == 1) written |= KeyBit(i + 1);
      delete placeholder;
    }
    return written == (KeyBit(0) | KeyBit(1) | KeyBit(2)) ? 0 : fail();
  }

  int storedCount = count;
  // Refused: nothing of the setting was changed.
  if (WriteAttr(countKey, &storedCount, 1) != 1) return E_FAIL;
  written |= KeyBit(0);

  // The second array is written even when the first failed, as the two
  // arrays always were; a failure of either is undone whole.
  {
    ZEPStringArray copies;
    if (copies.AllocateCopies(first) && WriteAttr(firstKey, copies.Entries(), count) == 1)
      written |= KeyBit(1);
  }
  {
    ZEPStringArray entries;
    if (!entries.Allocate(count)) return fail();
    for (int i = 0; i < count; ++i) entries.Set(i, makeSecondEntry(second, i + 1));
    if (WriteAttr(secondKey, entries.Entries(), count) == 1) written |= KeyBit(2);
  }
  return written == (KeyBit(0) | KeyBit(1) | KeyBit(2)) ? 0 : fail();
}

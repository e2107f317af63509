// What the two list settings (printer directories, printer groups) share:
// writing a count and two parallel string arrays so that a write that fails
// leaves the stored setting as it was.
#include <memory>
#include <new>

#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtSettingAccess.h"
#include "ZEPResultCodes.h"
#include "ZEPSettingSavepoint.h"
#include "ZEPStringArray.h"

namespace {

// A list of up to this many entries is read in one go; a longer count, which
// may be damaged, in rounds growing kReadGrowth times.
constexpr long kWholeReadEntries = 1024;
constexpr long kReadGrowth = 16;

// A list setting's keys after its name in the key table: the count, then
// the two arrays.
constexpr int kListKeys = 3;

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

long ZEPPrtSettingAccess::WriteListSetting(char** setting, int count,
                                           const ZEPListValZEPUnicodeString& first,
                                           const ZEPListValZEPUnicodeString& second,
                                           EntryFunction makeSecondEntry,
                                           const char* firstPlaceholder,
                                           const char* secondPlaceholder) {
  char* const countKey = setting[1];
  char* const firstKey = setting[2];
  char* const secondKey = setting[3];

  // What the user's own layer holds for the three keys now; without it a
  // failure could not be undone, so nothing is written then.
  ZEPSettingSavepoint before;
  if (SetSavepoint(setting + 1, kListKeys, &before) != S_OK) return E_FAIL;
  // Until every key is written, any way out (a refused write, or memory
  // running out in a framework call) puts the three keys back as the own
  // layer held them: present or absent, and their values, whatever shows
  // through from the levels.
  struct UndoUnlessWhole {
    ZEPPrtSettingAccess& access;
    ZEPSettingSavepoint& savepoint;
    bool whole = false;
    ~UndoUnlessWhole() {
      if (!whole) access.RestoreSavepoint(&savepoint);
    }
  } undo{*this, before};

  if (count == 0) {
    // An empty list: a count of 0 and one placeholder under each array key.
    // Every write is made; any refused one (a locked key, say) fails the
    // whole, which is then undone.
    int zero = 0;
    bool stored = WriteAttr(countKey, &zero, 1) == 1;
    const char* placeholders[2] = {firstPlaceholder, secondPlaceholder};
    char* const keys[2] = {firstKey, secondKey};
    for (int i = 0; i < 2; ++i) {
      std::unique_ptr<ZEPUnicodeString> placeholder(new (std::nothrow)
                                                        ZEPUnicodeString(placeholders[i]));
      ZEPUnicodeString* entry = placeholder.get();
      if (!entry || WriteAttr(keys[i], &entry, 1) != 1) stored = false;
    }
    undo.whole = stored;
    return stored ? 0 : E_FAIL;
  }

  int storedCount = count;
  if (WriteAttr(countKey, &storedCount, 1) != 1) return E_FAIL;

  // The second array is written even when the first failed, as the two
  // arrays always were; a failure of either is undone whole.
  bool stored = false;
  {
    ZEPStringArray copies;
    stored = copies.AllocateCopies(first) && WriteAttr(firstKey, copies.Entries(), count) == 1;
  }
  {
    ZEPStringArray entries;
    if (!entries.Allocate(count)) return E_FAIL;
    for (int i = 0; i < count; ++i) entries.Set(i, makeSecondEntry(second, i + 1));
    if (WriteAttr(secondKey, entries.Entries(), count) != 1) stored = false;
  }
  undo.whole = stored;
  return stored ? 0 : E_FAIL;
}

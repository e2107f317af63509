// The printer directories setting: an ordered list of directories, each with
// a protection state, kept as a count and two parallel string arrays.
#include <new>

#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

namespace {

// References into the key table, so they need no initialisation of their own.
char* const& kCountKey = ZEPPrtPrinterDirectoriesKeys[1];
char* const& kDirectoriesKey = ZEPPrtPrinterDirectoriesKeys[2];
char* const& kStatesKey = ZEPPrtPrinterDirectoriesKeys[3];

// What an empty list stores under each array key; readers never return it.
const char kDirectoryPlaceholder[] = "$ZEPUserSettingPath";
const char kStatePlaceholder[] = "Unlock";

constexpr const char* kProtect = ZEPPrtStateWordProtect;
constexpr const char* kFree = ZEPPrtStateWordFree;

bool Matches(const ZEPUnicodeString& text, const char* word) {
  return text.Compare(ZEPUnicodeString(word)) > 0;
}

// Stored state to returned state; null for a state no reader knows.
const char* ReadState(const ZEPUnicodeString& stored) {
  if (Matches(stored, kProtect) || Matches(stored, "Lock")) return kProtect;
  if (Matches(stored, kFree) || Matches(stored, "UnLock")) return kFree;
  return nullptr;
}

// Given state to stored state; null for a state that may not be written.
const char* WrittenState(const ZEPUnicodeString& given) {
  if (Matches(given, kProtect)) return kProtect;
  if (Matches(given, kFree)) return kFree;
  return nullptr;
}

// The stored word of a given state, already known to be one of the two.
ZEPUnicodeString* NewStoredState(const ZEPListValZEPUnicodeString& states, int index) {
  return new (std::nothrow) ZEPUnicodeString(WrittenState(states[index]));
}

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetPrinterDirectories(ZEPListValZEPUnicodeString& directories,
                                                      ZEPListValZEPUnicodeString& states) {
  directories.RemoveAll(1);
  states.RemoveAll(1);
  // Never hand out part of a list.
  auto fail = [&]() -> long {
    directories.RemoveAll(1);
    states.RemoveAll(1);
    return E_FAIL;
  };

  if (!IsVersionReadable()) return fail();

  int count = 0;
  if (ReadAttr(kCountKey, &count, 1) != 1) return fail();

  if (count <= 0) {
    // An empty list must still hold its placeholders; they are discarded.
    bool directoriesRead = false;
    {
      ZEPStringArray placeholder;
      directoriesRead = ReadStringArray(kDirectoriesKey, 1, placeholder);
    }
    bool statesRead = false;
    {
      ZEPStringArray placeholder;
      statesRead = ReadStringArray(kStatesKey, 1, placeholder);
    }
    if (!directoriesRead || !statesRead) return fail();
  } else {
    bool directoriesRead = false;
    {
      ZEPStringArray stored;
      if (ReadStringArray(kDirectoriesKey, count, stored)) {
        directories.RemoveAll(1);
        for (long i = 0; i < count; ++i)
          if (stored.Entry(i)) directories.Append(*stored.Entry(i));
        directoriesRead = true;
      }
    }
    bool statesRead = false;
    {
      ZEPStringArray stored;
      if (ReadStringArray(kStatesKey, count, stored)) {
        states.RemoveAll(1);
        statesRead = true;
        for (long i = 0; i < count; ++i) {
          if (!stored.Entry(i)) continue;
          const char* state = ReadState(*stored.Entry(i));
          if (state)
            states.Append(ZEPUnicodeString(state));
          else
            statesRead = false;
        }
      }
    }
    if (!directoriesRead || !statesRead) return fail();
    if (directories.Size() > 0 && states.Size() > 0) return 0;
  }

  // The default list. A candidate is taken when it is not empty and differs
  // from every candidate before it, taken or not.
  directories.RemoveAll(1);
  states.RemoveAll(1);
  ZEPUnicodeString printersPath;
  GetDefaultPrintersPath(printersPath);
  ZEPUnicodeString referencePath;
  GetDefaultReferenceSettingPath(referencePath);
  ZEPUnicodeString userPath;
  GetDefaultUserSettingPath(userPath);
  const ZEPUnicodeString free(kFree);
  if (referencePath.GetLengthInChar() > 0) {
    directories.Append(referencePath);
    states.Append(free);
  }
  if (userPath.GetLengthInChar() > 0 && !(userPath == referencePath)) {
    directories.Append(userPath);
    states.Append(free);
  }
  if (printersPath.GetLengthInChar() > 0 && printersPath != userPath &&
      printersPath != referencePath) {
    directories.Append(printersPath);
    states.Append(free);
  }
  return 0;
}

long ZEPPrtPrintersSettingCtrl::SetPrinterDirectories(const ZEPListValZEPUnicodeString& directories,
                                                      const ZEPListValZEPUnicodeString& states) {
  MarkVersion();
  if (directories.Size() != states.Size()) return E_FAIL;
  const int count = directories.Size();
  // Every state is checked before anything is written, so a refused state
  // never leaves new directories paired with old states.
  for (int i = 1; i <= count; ++i)
    if (!WrittenState(states[i])) return E_FAIL;
  return WriteListSetting(ZEPPrtPrinterDirectoriesKeys, count, directories, states,
                          &NewStoredState, kDirectoryPlaceholder, kStatePlaceholder);
}

long ZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock(unsigned char lock) {
  return LockKeys(ZEPPrtPrinterDirectoriesKeys + 1, lock);
}

long ZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo(ZEPSettingInfo* info) {
  return DescribeSetting(
      ZEPPrtPrinterDirectoriesKeys, info,
      static_cast<ZEPSettingInfo::InfoFunction>(&ZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo),
      static_cast<ZEPSettingInfo::LockFunction>(&ZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock));
}

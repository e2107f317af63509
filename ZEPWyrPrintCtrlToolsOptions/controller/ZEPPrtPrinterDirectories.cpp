// The printer directories setting: an ordered list of directories, each with
// a protection state, kept as a count and two parallel string arrays.
#include <new>
#include <string_view>

#include "ZEPPrtFailOnException.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPPrtSettingAccess.h"
#include "ZEPPrtSettingsLock.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

namespace {

// Its key-table entry: the name, then its keys.
constexpr char** kKeys = ZEPPrtSettingKeys(ZEPPrtSettingId::PrinterDirectories);

// What an empty list stores under each array key; readers never return it.
constexpr const ZEPPrtListKind& kList =
    std::get<ZEPPrtListKind>(ZEPPrtSetting(ZEPPrtSettingId::PrinterDirectories).kind);

constexpr const char* kProtect = ZEPPrtStateWordProtect;
constexpr const char* kFree = ZEPPrtStateWordFree;

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char AsciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Whether `text` is the ASCII word `word`, but for the case of ASCII letters:
// what ZEPUnicodeString::Compare answers as a match, without making a string
// of the word for every entry compared.
bool Matches(const ZEPUnicodeString& text, std::string_view word) {
  if (static_cast<std::size_t>(text.GetLengthInByte()) != word.size()) return false;
  const char* bytes = text.ConvertToChar();
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(word[i]);
    if (a == b) continue;
    if (!IsAsciiLetter(a) || !IsAsciiLetter(b) || AsciiLower(a) != AsciiLower(b)) return false;
  }
  return true;
}

// A returned state word, made once in static storage and never destroyed
// (a getter may still run from another library's static destructor). The
// words are short: making one allocates nothing.
template <const char* kWord>
const ZEPUnicodeString& StateWord() {
  alignas(ZEPUnicodeString) static unsigned char storage[sizeof(ZEPUnicodeString)];
  static const ZEPUnicodeString* const word = ::new (storage) ZEPUnicodeString(kWord);
  return *word;
}
const ZEPUnicodeString& ProtectWord() { return StateWord<ZEPPrtStateWordProtect>(); }
const ZEPUnicodeString& FreeWord() { return StateWord<ZEPPrtStateWordFree>(); }

// Stored state to returned state; null for a state no reader knows.
const ZEPUnicodeString* ReadState(const ZEPUnicodeString& stored) {
  if (Matches(stored, kProtect) || Matches(stored, "Lock")) return &ProtectWord();
  if (Matches(stored, kFree) || Matches(stored, "UnLock")) return &FreeWord();
  return nullptr;
}

// Given state to stored state; null for a state that may not be written.
const char* WrittenState(const ZEPUnicodeString& given) {
  if (Matches(given, kProtect)) return kProtect;
  if (Matches(given, kFree)) return kFree;
  return nullptr;
}

// Turns a stored state into the returned one, in place.
bool ReturnReadState(ZEPUnicodeString& state) {
  // What this component stores, first: the returned words themselves.
  if (state == ProtectWord() || state == FreeWord()) return true;
  const ZEPUnicodeString* returned = ReadState(state);
  if (!returned) return false;
  state = *returned;
  return true;
}

// The stored word of a given state, already known to be one of the two.
ZEPUnicodeString* NewStoredState(const ZEPListValZEPUnicodeString& states, int index) {
  return new (std::nothrow) ZEPUnicodeString(WrittenState(states[index]));
}

}  // namespace

long ZEPPrtPrintersSettingCtrl::GetPrinterDirectories(ZEPListValZEPUnicodeString& directories,
                                                      ZEPListValZEPUnicodeString& states) {
  // Memory running out in the middle of the default list too leaves both
  // lists empty.
  return ZEPPrtFailOnException(directories, states, [&]() -> long {
    const ZEPPrtSettingsLock lock;
    switch (
        ZEPPrtSettingAccess(*this).ReadListSetting(kKeys, directories, states, &ReturnReadState)) {
      case ZEPPrtSettingAccess::ListRead::Failed:
        return E_FAIL;
      case ZEPPrtSettingAccess::ListRead::Filled:
        if (directories.Size() > 0 && states.Size() > 0) return 0;
        break;  // nothing readable was stored: the defaults
      case ZEPPrtSettingAccess::ListRead::Empty:
        break;
    }

    // The default list. A candidate is taken when it is not empty and
    // differs from every candidate before it, taken or not.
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
  });
}

long ZEPPrtPrintersSettingCtrl::SetPrinterDirectories(const ZEPListValZEPUnicodeString& directories,
                                                      const ZEPListValZEPUnicodeString& states) {
  return ZEPPrtFailOnException([&]() -> long {
    const ZEPPrtSettingsLock lock;
    ZEPPrtSettingAccess access(*this);
    access.MarkVersion();
    if (directories.Size() != states.Size()) return E_FAIL;
    const int count = directories.Size();
    // Every state is checked before anything is written, so a refused state
    // never leaves new directories paired with old states.
    for (int i = 1; i <= count; ++i)
      if (!WrittenState(states[i])) return E_FAIL;
    return access.WriteListSetting(kKeys, count, directories, states, &NewStoredState,
                                   kList.first.placeholder, kList.second.placeholder);
  });
}

long ZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock(unsigned char lock) {
  return ZEPPrtFailOnException([&] {
    const ZEPPrtSettingsLock settingsLock;
    return ZEPPrtSettingAccess(*this).LockKeys(kKeys + 1, lock);
  });
}

long ZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo(ZEPSettingInfo* info) {
  return ZEPPrtFailOnException([&] {
    return ZEPPrtSettingAccess(*this).DescribeSetting(
        kKeys, info,
        static_cast<ZEPSettingInfo::InfoFunction>(
            &ZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo),
        static_cast<ZEPSettingInfo::LockFunction>(
            &ZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock));
  });
}

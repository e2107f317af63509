// The controller's lifecycle: the single instance, its creation and
// initialisation, and the helpers every setting shares (ZEPPrtSettingAccess).
#include "ZEPPrtPrintersSettingCtrl.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtSettingAccess.h"
#include "ZEPResultCodes.h"
#include "ZEPStringArray.h"

ZEPPrtPrintersSettingCtrl* ZEPPrtPrintersSettingCtrl::_TheCtrl = nullptr;

namespace {

// Held across the first creation. Recursive because Initialize asks
// GetTheController again on the creating thread.
std::recursive_mutex gCreationMutex;
// Set once the first creation has run to its end (initialised or not); from
// then on _TheCtrl is never written again and is read without the mutex.
std::atomic<bool> gCreationDone{false};

// How many strings the first read of a list's array asks for.
constexpr long kFirstReadCapacity = 64;

}  // namespace

ZEPPrtPrintersSettingCtrl::ZEPPrtPrintersSettingCtrl(const char* repositoryName)
    : ZEPSysSettingController(repositoryName) {}

ZEPPrtPrintersSettingCtrl::~ZEPPrtPrintersSettingCtrl() = default;

ZEPBaseUnknown* ZEPPrtPrintersSettingCtrl::CreateItself() { return nullptr; }

long ZEPPrtPrintersSettingCtrl::GetTheController(const GUID& iid, ZEPBaseUnknown** out) {
  if (!out) return E_FAIL;

  // The framework's object model and repository report exhausted memory by
  // throwing std::bad_alloc; the request answers 0x8007000E then, as for the
  // instance's own allocation.
  try {
    if (!gCreationDone.load(std::memory_order_acquire)) {
      std::lock_guard<std::recursive_mutex> lock(gCreationMutex);
      if (!_TheCtrl) {
        // Left null when the instance cannot be made, so the next call tries
        // again.
        ZEPPrtPrintersSettingCtrl* controller = new ZEPPrtPrintersSettingCtrl("Printers");
        if (!controller) return E_OUTOFMEMORY;
        _TheCtrl = controller;
        // From here on the instance stays, however this call ends; later
        // calls answer on it without initialising.
        struct MarkCreationDone {
          ~MarkCreationDone() { gCreationDone.store(true, std::memory_order_release); }
        } done;
        if (controller->Initialize() < 0) return E_FAIL;
        controller->Commit(0);
      }
    }

    // The list head never changes after load, so once set this stores
    // nothing and concurrent callers only read the member.
    if (_TheCtrl->_ParamMapList != ZEPPrtParamMapList) _TheCtrl->_ParamMapList = ZEPPrtParamMapList;
    return _TheCtrl->QueryInterface(iid, reinterpret_cast<void**>(out));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

long ZEPPrtPrintersSettingCtrl::Initialize() {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  const long queried = GetTheController(IID_ZEPIPrtPrintersSettingAtt,
                                        reinterpret_cast<ZEPBaseUnknown**>(&settings));
  if (queried < 0 || !settings) return E_FAIL;

  // Each setting is read once, in the table's order, into fresh temporaries;
  // the values are dropped. The last failure wins.
  long result = 0;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const long read = ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind& path) -> long {
          ZEPUnicodeString value;
          return (settings->*path.get)(value);
        },
        [&](const ZEPPrtListKind& list) -> long {
          ZEPListValZEPUnicodeString first;
          ZEPListValZEPUnicodeString second;
          return (settings->*list.get)(first, second);
        });
    if (read < 0) result = read;
  }
  settings->Release();
  return result;
}

bool ZEPPrtSettingAccess::IsVersionReadable() {
  int version = 1;
  const long read = ReadAttr(ZEPPrtVersionKey, &version, 1);
  // A missing mark is accepted; only a stored value below 1 refuses.
  return !(read == 1 && version < 1);
}

void ZEPPrtSettingAccess::MarkVersion() {
  int version = 1;
  WriteAttr(ZEPPrtVersionKey, &version, 1);
}

bool ZEPPrtSettingAccess::ReadStringArray(const char* key, long count, ZEPStringArray& values) {
  // No key holds more values than the repository's bound, so such a read
  // could never return `count`: it fails as it would, without first making
  // `count` strings (a damaged count would otherwise exhaust the memory).
  if (count > ZEPSettingMaxValuesPerKey) return false;
  // Nor does a damaged count below the bound cost `count` strings: the read
  // goes into a buffer that doubles, and fails at the first that the key
  // does not fill. What is made stays within twice what the key holds.
  long capacity = count < kFirstReadCapacity ? count : kFirstReadCapacity;
  for (;;) {
    ZEPStringArray buffer;
    if (!buffer.AllocateFilled(capacity, "")) return false;
    if (ReadAttr(key, buffer.Entries(), capacity) != capacity) return false;
    if (capacity == count) {
      values.Swap(buffer);
      return true;
    }
    capacity = capacity > count / 2 ? count : capacity * 2;
  }
}

bool ZEPPrtSettingAccess::ReadStringList(const char* key, long count, ZEPUnicodeString** entries,
                                         ZEPListValZEPUnicodeString& list) {
  // The repository fills the list's own entries: no string is made twice.
  list.RemoveAll(1);
  list.Resize(static_cast<int>(count));
  for (long i = 0; i < count; ++i) entries[i] = &list[static_cast<int>(i) + 1];
  return ReadAttr(key, entries, count) == count;
}

long ZEPPrtSettingAccess::LockKeys(char** keys, unsigned char lock) {
  // Any non-zero answer is a failure: codes are never added up, so results
  // that would cancel out cannot pass for success.
  bool failed = false;
  for (char** key = keys; *key; ++key) {
    const long locked = lock ? Lock(*key) : Unlock(*key);
    if (locked != 0) failed = true;
  }
  return failed ? E_FAIL : 0;
}

long ZEPPrtSettingAccess::ReadStringSetting(char** setting, ZEPUnicodeString& value,
                                            DefaultPathFunction giveDefault) {
  // The out string is not emptied: a failed read keeps what it held.
  if (!IsVersionReadable()) return E_FAIL;
  long result = E_FAIL;
  // Read into a temporary, so that `value` changes only on a read that
  // succeeded; owned, so that it is freed also when the repository call
  // throws. Copied into `value`'s own buffer.
  std::unique_ptr<ZEPUnicodeString> stored(new (std::nothrow) ZEPUnicodeString());
  if (stored && ReadAttr(setting[1], stored.get()) == 1) {
    value = *stored;
    result = 0;
  }
  // The default fills an empty string also when the read failed. (A string
  // holds characters exactly when it holds bytes.)
  if (value.GetLengthInByte() <= 0) (_controller.*giveDefault)(value);
  return result;
}

long ZEPPrtSettingAccess::WriteStringSetting(char** setting, const ZEPUnicodeString& value) {
  MarkVersion();
  // Owned, so that it is freed also when the repository call throws.
  std::unique_ptr<ZEPUnicodeString> copy(new (std::nothrow) ZEPUnicodeString(value));
  if (!copy) return E_FAIL;
  return WriteAttr(setting[1], copy.get()) == 1 ? 0 : E_FAIL;
}

long ZEPPrtSettingAccess::DescribeSetting(char** setting, ZEPSettingInfo* info,
                                          ZEPSettingInfo::InfoFunction describe,
                                          ZEPSettingInfo::LockFunction lock) {
  const long result = GetInfo(setting[1], info, 0);
  if (result < 0 || !info) return result;
  // Bound to the single controller, whichever object was asked.
  info->SetFunc(describe, lock, ZEPPrtPrintersSettingCtrl::_TheCtrl, setting[0]);
  return result;
}

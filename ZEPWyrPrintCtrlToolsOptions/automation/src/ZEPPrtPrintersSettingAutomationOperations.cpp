// Shared steps of the automation operations: reaching the native interface,
// list and path conversions, locks, information triples and the protection
// state vocabulary.
#include "ZEPPrtPrintersSettingAutomationOperations.h"

#include "ZEPPrtAutomationValues.h"
#include "ZEPPrtInterfaceReference.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPPrtProtectionState.h"
#include "ZEPPrtSettingInfoText.h"
#include "ZEPSettingRepository.h"
#include "ZEPSysParamMap.h"

// Carries out the steps that the list, path, lock and information operations share, each given the
// native member to call as a member pointer. List reads meet in ReadListsKept, which tries the
// cache before the native getter; the list operations then convert the snapshot it hands back.
// Results are built in owning locals and released to the caller at the end, so an early return
// leaves the cleared out values as they are. Controller and cache are held as plain pointers and
// must outlive the object.
ZEPPrtPrintersSettingAutomationOperations::ZEPPrtPrintersSettingAutomationOperations(
    ZEPBaseUnknown* controller, ZEPPrtListReadCache* lists)
    : _controller(controller), _lists(lists) {}

ZEPSysSettingController* ZEPPrtPrintersSettingAutomationOperations::SettingController() const {
  // The static cast below checks nothing itself; this test by class name is what makes it valid.
  // Callers have to test the answer for null.
  if (_controller->IsAKindOf("ZEPSysSettingController") == 0) {
    return nullptr;
  }
  return static_cast<ZEPSysSettingController*>(_controller);
}

ZEPSettingGroupLock ZEPPrtPrintersSettingAutomationOperations::EditLock() const {
  const ZEPSysSettingController* controller = SettingController();
  // The printer settings controller works on "Printers".
  return ZEPSettingGroupLock(controller != nullptr ? controller->GetRepositoryName() : "Printers");
}

// False also covers an interface that cannot be reached and a failed information call, so it does
// not prove that a value is stored.
bool ZEPPrtPrintersSettingAutomationOperations::HoldsNothing(InfoOperation operation) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  if (native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt) < 0) {
    return false;
  }
  ZEPSettingInfo info;
  // The origin is looked at after the call has succeeded; a failed call's record says nothing
  // about the setting.
  return (native.Get()->*operation)(&info) >= 0 && info.Origin == ZEPSettingOriginDefault;
}

bool ZEPPrtPrintersSettingAutomationOperations::AreDefaultEntries(
    ListGetter getter, const ZEPListValZEPUnicodeString& first,
    const ZEPListValZEPUnicodeString& second) {
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const ZEPPrtListKind* list = std::get_if<ZEPPrtListKind>(&row.kind);
    // Rows that are not lists give null here, and the getter picks the one list setting meant.
    if (list == nullptr || list->get != getter) continue;
    int count = 0;
    for (const ZEPPrtDefaultEntry& entry : list->defaults) {
      // An entry that does not apply is skipped without counting, so `count` stays the position
      // expected in the lists. With defaults A, B, C and B not applying, C is compared with entry
      // 2.
      if (!ZEPPrtDefaultApplies(entry.onlyWith)) continue;
      ++count;
      // The size tests come first so that neither list is indexed past its end.
      if (count > first.Size() || count > second.Size() ||
          first[count] != ZEPUnicodeString(entry.first) ||
          second[count] != ZEPUnicodeString(entry.second))
        return false;
    }
    // The loop proves only that the lists begin with the defaults; the sizes must match too. With
    // two applying defaults and three entries the loop passes, but 2 is not 3 and the answer is
    // false. When no default applies the answer is false as well, even for empty lists.
    return count > 0 && count == first.Size() && count == second.Size();
  }
  return false;
}

bool ZEPPrtPrintersSettingAutomationOperations::HoldsAnEmptyList(const char* settingName) {
  ZEPSysSettingController* controller = SettingController();
  if (controller == nullptr) {
    return false;
  }
  // A list setting's first key is its count.
  const ZEPSysParamMap* map = ZEPSysParamMap::Find(controller->GetParamMapList(), settingName);
  char** keys = map != nullptr ? map->GetKeys() : nullptr;
  // The key array ends with a null pointer, so a null first element means that there is no count
  // to read.
  if (keys == nullptr || keys[0] == nullptr) {
    return false;
  }
  // The process keeps one repository per name, the one the controller
  // works on.
  int count = 0;
  const long read = ZEPAcquireSettingRepository(controller->GetRepositoryName())
                        ->ReadIntegers(controller, keys[0], &count, 1);
  // `count` starts at 0, so without the test for one value read, a count that could not be read
  // would pass for an empty list. A stored negative count is taken as empty.
  return read == 1 && count < 1;
}

// Goes past the cache and fills lists that belong to the caller, who may change them; the
// snapshots of ReadListsKept are shared and const.
HRESULT ZEPPrtPrintersSettingAutomationOperations::ReadLists(ListGetter getter,
                                                             ZEPListValZEPUnicodeString& first,
                                                             ZEPListValZEPUnicodeString& second) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  return (native.Get()->*getter)(first, second);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ReadListsKept(
    ListGetter getter, std::shared_ptr<const ZEPPrtListRead>& read) {
  const ZEPSysSettingController* controller = SettingController();
  // Without a cache or a change count there is nothing to compare with, so the call reads anew and
  // keeps nothing.
  const bool counted = _lists != nullptr && controller != nullptr;
  // Taken before the read: a change during it makes the next look miss.
  const unsigned long long changeCount = counted ? controller->GetChangeCount() : 0;
  if (counted) {
    read = _lists->Find(getter, changeCount);
    if (read) return read->result;
  }
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  // On this failure no snapshot is made. Callers must test the result before they use `read`.
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  auto made = std::make_shared<ZEPPrtListRead>();
  // The getter's result is stored with the lists, so a later hit repeats the same code, positive
  // or negative.
  made->result = (native.Get()->*getter)(made->first, made->second);
  // The default entries of an empty list come from the environment, which
  // no change count follows: a read that hands them out is read anew every
  // time.
  const bool fromEnvironment =
      made->result >= 0 && AreDefaultEntries(getter, made->first, made->second);
  // A failed read is kept too and is answered again until the change count moves. If the count was
  // 7 before the read and a write moves it to 8 meanwhile, the entry stands under 7 and a look
  // with 8 misses it.
  if (counted && !fromEnvironment) _lists->Keep(getter, changeCount, made);
  // Moved after Keep, which still needs `made`; the other way round it would be given a null
  // pointer.
  read = std::move(made);
  return read->result;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ListAsArray(ListGetter getter, bool second,
                                                               SAFEARRAY** out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  // This reference keeps the snapshot alive during the conversion, even if the cache lets go of
  // it.
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(getter, lists);
  if (read < 0) {
    return read;
  }
  ZEPPrtOwnedSafeArray array;
  const HRESULT made = array.Assign(second ? lists->second : lists->first);
  if (made < 0) {
    return made;
  }
  *out = array.Release();
  // A positive code of the getter ends here as S_OK, unlike in GetPath.
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ListCount(ListGetter getter,
                                                             std::int32_t* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  std::shared_ptr<const ZEPPrtListRead> lists;
  // The first list alone gives the size; the second is not compared with it.
  const HRESULT read = ReadListsKept(getter, lists);
  if (read < 0) {
    return read;
  }
  *count = lists->first.Size();
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ListEntry(ListGetter getter, bool second,
                                                             std::int32_t index, BSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(getter, lists);
  if (read < 0) {
    return read;
  }
  const ZEPListValZEPUnicodeString& list = second ? lists->second : lists->first;
  // Checked against the list that is read from, not its partner. With three entries, 1 to 3 are
  // accepted while 0 and 4 fail; an empty list refuses every index.
  if (index < 1 || index > list.Size()) {
    return E_INVALIDARG;
  }
  ZEPPrtOwnedString entry;
  const HRESULT made = entry.Assign(list[index]);
  if (made < 0) {
    return made;
  }
  *out = entry.Release();
  return S_OK;
}

// Text that is not in the list is no failure: the answer is S_OK with index 0, so callers have to
// look at the index as well as the result.
HRESULT ZEPPrtPrintersSettingAutomationOperations::FindInList(ListGetter getter, BSTR text,
                                                              std::int32_t* index) {
  if (index == nullptr) {
    return E_POINTER;
  }
  *index = 0;
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(getter, lists);
  if (read < 0) {
    return read;
  }
  *index = lists->PositionOf(ZEPPrtTextOf(text));
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPath(PathGetter getter, BSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  ZEPUnicodeString path;
  const HRESULT read = (native.Get()->*getter)(path);
  if (read < 0) {
    // The native getter may have put the default in; a failure hands out
    // nothing all the same.
    return read;
  }
  ZEPPrtOwnedString value;
  const HRESULT made = value.Assign(path);
  if (made < 0) {
    return made;
  }
  *out = value.Release();
  // The getter's own code goes back instead of S_OK, so a positive one reaches the caller together
  // with the path.
  return read;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPath(PathSetter setter, BSTR value) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  // The converted text is a temporary that lasts until the setter returns.
  return (native.Get()->*setter)(ZEPPrtTextOf(value));
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetLock(LockOperation operation,
                                                           ZEPBoolean lock) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  // The lock value is passed on as given, without being reduced to 0 or 1.
  return (native.Get()->*operation)(lock);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::DescribeSetting(InfoOperation operation,
                                                                   BSTR* origin, BSTR* lockLevel,
                                                                   ZEPBoolean* locked) {
  // All three pointers are checked before the first is written, so a bad call changes none of the
  // caller's values.
  if (origin == nullptr || lockLevel == nullptr || locked == nullptr) {
    return E_POINTER;
  }
  *origin = nullptr;
  *lockLevel = nullptr;
  *locked = 0;
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  ZEPSettingInfo info;
  const HRESULT described = (native.Get()->*operation)(&info);
  if (described < 0) {
    return described;
  }
  ZEPPrtOwnedString originText;
  ZEPPrtOwnedString lockLevelText;
  // Both texts are made before either is released. If the second fails, `origin` is still null and
  // the caller has nothing to free; whatever code Assign gave, the answer is E_OUTOFMEMORY.
  if (originText.Assign(ZEPPrtOriginText(info)) < 0 ||
      lockLevelText.Assign(ZEPPrtLockLevelText(info)) < 0) {
    return E_OUTOFMEMORY;
  }
  *origin = originText.Release();
  *lockLevel = lockLevelText.Release();
  *locked = info.Locked != 0 ? 1 : 0;
  // Positive codes (a value that is not the user's own) are passed on.
  return described;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetProtectionStateName(std::int32_t state,
                                                                          BSTR* name) {
  if (name == nullptr) {
    return E_POINTER;
  }
  *name = nullptr;
  ZEPUnicodeString word;
  // Needs no controller. State 1 gives "Protect"; state 2 has no word, so it fails and `name`
  // stays null.
  if (!ZEPPrtStateWord(state, word)) {
    return E_INVALIDARG;
  }
  ZEPPrtOwnedString value;
  const HRESULT made = value.Assign(word);
  if (made < 0) {
    return made;
  }
  *name = value.Release();
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetProtectionStateValue(BSTR name,
                                                                           std::int32_t* state) {
  if (state == nullptr) {
    return E_POINTER;
  }
  *state = 0;
  std::int32_t number = 0;
  // The number goes into a local first, so unknown text leaves `state` at 0. As 0 is also the
  // number of "Free", callers must tell the two apart by the result.
  if (!ZEPPrtStateNumber(ZEPPrtTextOf(name), number)) {
    return E_INVALIDARG;
  }
  *state = number;
  return S_OK;
}

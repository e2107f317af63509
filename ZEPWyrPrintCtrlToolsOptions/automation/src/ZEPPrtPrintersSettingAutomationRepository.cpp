// Repository operations and the operations that name a setting: they work
// through ZEPISysSettingController and the controller's parameter maps.
#include <cstring>
#include <string>
#include <vector>

#include "ZEPISysSettingController.h"
#include "ZEPPrtAutomationValues.h"
#include "ZEPPrtInterfaceReference.h"
#include "ZEPPrtPrintersSettingAutomationOperations.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPSysParamMap.h"

namespace {

// The row of the component's table that names the setting `name`, or null.
const ZEPPrtSettingRow* FindSettingRow(const ZEPUnicodeString& name) {
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    // The match is exact, including case. The row found belongs to the table, so the pointer stays
    // valid after `name` is gone.
    if (std::strcmp(row.name, name.ConvertToChar()) == 0) {
      return &row;
    }
  }
  return nullptr;
}

// True when `name` is a setting name of the maps or one of their keys.
bool NamesSettingOrKey(const ZEPSysParamMap* maps, const char* name) {
  // A null list of maps runs no round and gives false.
  for (const ZEPSysParamMap* map = maps; map != nullptr; map = map->GetNext()) {
    const char* settingName = map->GetSettingName();
    // A map may have no setting name, and strcmp must not be given null; its keys are still
    // searched below.
    if (settingName != nullptr && std::strcmp(settingName, name) == 0) {
      return true;
    }
    // Covers both a map without a key array and the null pointer that ends one.
    for (char** key = map->GetKeys(); key != nullptr && *key != nullptr; ++key) {
      if (std::strcmp(*key, name) == 0) {
        return true;
      }
    }
  }
  return false;
}

// Takes writable char pointers, which is why callers copy their names into strings of their own
// first. The copies have to last until this returns.
HRESULT ResetNames(ZEPBaseUnknown* controller, char** names, int count) {
  ZEPPrtInterfaceReference<ZEPISysSettingController> settings;
  const HRESULT queried = settings.Query(controller, IID_ZEPISysSettingController);
  if (queried < 0) {
    return queried;
  }
  return settings->ResetToAdminValues(names, count);
}

}  // namespace

HRESULT ZEPPrtPrintersSettingAutomationOperations::Commit(std::int32_t save) {
  ZEPPrtInterfaceReference<ZEPISysSettingController> settings;
  const HRESULT queried = settings.Query(_controller, IID_ZEPISysSettingController);
  if (queried < 0) {
    return queried;
  }
  // `save` is passed on unchanged, and the native result is the answer.
  return settings->Commit(save);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::Rollback() {
  ZEPPrtInterfaceReference<ZEPISysSettingController> settings;
  const HRESULT queried = settings.Query(_controller, IID_ZEPISysSettingController);
  if (queried < 0) {
    return queried;
  }
  return settings->Rollback();
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ResetToAdminValues(SAFEARRAY* names) {
  // A null or empty array is a valid request, not an error: it is passed on as no names and a
  // count of 0. It returns before the class check below, so it needs just the native interface.
  if (names == nullptr || names->cElements == 0) {
    return ResetNames(_controller, nullptr, 0);
  }
  ZEPListValZEPUnicodeString list;
  const HRESULT read = ZEPPrtReadStringArray(names, list);
  if (read < 0) {
    return read;
  }
  const ZEPSysSettingController* controller = SettingController();
  if (controller == nullptr) {
    return E_FAIL;
  }
  // Every name is checked before anything is reset, so a misspelt entry
  // resets nothing.
  std::vector<std::string> texts;
  for (int i = 1; i <= list.Size(); ++i) {
    // Setting names and single keys are both accepted, in exact spelling. With one good and one
    // misspelt name the call returns here, before ResetNames is reached.
    if (!NamesSettingOrKey(controller->GetParamMapList(), list[i].ConvertToChar())) {
      return E_INVALIDARG;
    }
    texts.emplace_back(list[i].ConvertToChar());
  }
  // The pointers are taken in a second loop, once `texts` has stopped growing. A growing vector
  // moves its strings, and a short string may hold its characters inside itself, so a pointer
  // taken in the first loop could be left dangling.
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  // `texts` owns the characters and `pointers` the array; both last until the call returns.
  return ResetNames(_controller, pointers.data(), static_cast<int>(pointers.size()));
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SaveRepository(BSTR repositoryName) {
  ZEPPrtInterfaceReference<ZEPISysSettingController> settings;
  const HRESULT queried = settings.Query(_controller, IID_ZEPISysSettingController);
  if (queried < 0) {
    return queried;
  }
  const ZEPUnicodeString name = ZEPPrtTextOf(repositoryName);
  // An empty name is passed on as null. `name` is a local so that the pointer from ConvertToChar
  // lasts through the call.
  return settings->SaveRepository(name.GetLengthInByte() == 0 ? nullptr : name.ConvertToChar());
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_RepositoryName(BSTR* name) {
  if (name == nullptr) {
    return E_POINTER;
  }
  *name = nullptr;
  const ZEPSysSettingController* controller = SettingController();
  // The name comes from the controller class rather than a native interface, so a controller of
  // another class fails here.
  if (controller == nullptr) {
    return E_FAIL;
  }
  ZEPPrtOwnedString value;
  const HRESULT made = value.Assign(ZEPUnicodeString(controller->GetRepositoryName()));
  if (made < 0) {
    return made;
  }
  *name = value.Release();
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_SettingNames(SAFEARRAY** names) {
  if (names == nullptr) {
    return E_POINTER;
  }
  *names = nullptr;
  const ZEPSysSettingController* controller = SettingController();
  if (controller == nullptr) {
    return E_FAIL;
  }
  ZEPListValZEPUnicodeString list;
  for (const ZEPSysParamMap* map = controller->GetParamMapList(); map != nullptr;
       map = map->GetNext()) {
    // Maps without a name are left out. The others keep the order of the map list, and a name that
    // two maps carry appears twice.
    if (map->GetSettingName() != nullptr) {
      list.Append(ZEPUnicodeString(map->GetSettingName()));
    }
  }
  ZEPPrtOwnedSafeArray array;
  const HRESULT made = array.Assign(list);
  if (made < 0) {
    return made;
  }
  *names = array.Release();
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetSettingKeys(BSTR settingName,
                                                                  SAFEARRAY** keys) {
  if (keys == nullptr) {
    return E_POINTER;
  }
  *keys = nullptr;
  const ZEPSysSettingController* controller = SettingController();
  if (controller == nullptr) {
    return E_FAIL;
  }
  const ZEPUnicodeString name = ZEPPrtTextOf(settingName);
  const ZEPSysParamMap* map =
      ZEPSysParamMap::Find(controller->GetParamMapList(), name.ConvertToChar());
  // An unknown setting is an error, while a known one without keys goes on with an empty list.
  if (map == nullptr) {
    return E_INVALIDARG;
  }
  ZEPListValZEPUnicodeString list;
  for (char** key = map->GetKeys(); key != nullptr && *key != nullptr; ++key) {
    list.Append(ZEPUnicodeString(*key));
  }
  ZEPPrtOwnedSafeArray array;
  const HRESULT made = array.Assign(list);
  if (made < 0) {
    return made;
  }
  *keys = array.Release();
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::ResetSetting(BSTR settingName) {
  const ZEPSysSettingController* controller = SettingController();
  if (controller == nullptr) {
    return E_FAIL;
  }
  const ZEPUnicodeString name = ZEPPrtTextOf(settingName);
  // Only a setting name is looked up here, whereas ResetToAdminValues takes keys too.
  if (ZEPSysParamMap::Find(controller->GetParamMapList(), name.ConvertToChar()) == nullptr) {
    return E_INVALIDARG;
  }
  // The repository takes a setting name for all of its keys.
  std::string text(name.ConvertToChar());
  // Points into `text`, which must stay unchanged and alive until ResetNames returns.
  char* names[] = {text.data()};
  return ResetNames(_controller, names, 1);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetSettingLock(BSTR settingName,
                                                                  ZEPBoolean lock) {
  // The name is looked up in the component's table and not in the parameter maps, because the
  // table's row holds the native lock member to call.
  const ZEPPrtSettingRow* setting = FindSettingRow(ZEPPrtTextOf(settingName));
  if (setting == nullptr) {
    return E_INVALIDARG;
  }
  return SetLock(setting->setLock, lock);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetSettingInfo(BSTR settingName, BSTR* origin,
                                                                  BSTR* lockLevel,
                                                                  ZEPBoolean* locked) {
  // Checked and cleared here although DescribeSetting does the same, because an unknown name
  // returns before that call and must leave the out values empty too.
  if (origin == nullptr || lockLevel == nullptr || locked == nullptr) {
    return E_POINTER;
  }
  *origin = nullptr;
  *lockLevel = nullptr;
  *locked = 0;
  const ZEPPrtSettingRow* setting = FindSettingRow(ZEPPrtTextOf(settingName));
  if (setting == nullptr) {
    return E_INVALIDARG;
  }
  return DescribeSetting(setting->getInfo, origin, lockLevel, locked);
}

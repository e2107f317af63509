// ZEPPrtPrintersSettingCtrl::Dump: walks every printer setting once through
// the automation interface ZEPOLPrintersSettingAtt, whose implementation lives
// outside this library. Every value obtained is freed unread; only result
// codes matter.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "ZEPAutomationConversions.h"
#include "ZEPAutomationTypes.h"
#include "ZEPOLPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPUnicodeString.h"

namespace {

// Calls one information operation with a fresh triple and frees its two
// strings whatever the result.
long CallInformation(ZEPOLPrintersSettingAtt* automation,
                     HRESULT (ZEPOLPrintersSettingAtt::*information)(BSTR*, BSTR*, ZEPBoolean*)) {
  BSTR origin = nullptr;
  BSTR lockLevel = nullptr;
  ZEPBoolean locked = 0;
  const long result = (automation->*information)(&origin, &lockLevel, &locked);
  ZEPFreeString(origin);
  ZEPFreeString(lockLevel);
  return result;
}

// Calls one path getter and frees the string it hands out whatever the result.
long CallPathGetter(ZEPOLPrintersSettingAtt* automation,
                    HRESULT (ZEPOLPrintersSettingAtt::*getter)(BSTR*)) {
  BSTR path = nullptr;
  const long result = (automation->*getter)(&path);
  ZEPFreeString(path);
  return result;
}

// Gets a list setting as a safe array and queries every item that converts
// to a string, in order. 0 when the walk went through, else 0x80004005: a
// failing getter or query, or an allocation that failed. The safe array is
// freed before the first query; a failing getter hands out none.
long WalkList(ZEPOLPrintersSettingAtt* automation,
              HRESULT (ZEPOLPrintersSettingAtt::*getter)(SAFEARRAY**),
              HRESULT (ZEPOLPrintersSettingAtt::*query)(BSTR&, std::int32_t*),
              bool clearValueBeforeQuery) {
  SAFEARRAY* items = nullptr;
  if ((automation->*getter)(&items) < 0) {
    return E_FAIL;
  }
  if (items == nullptr) {
    return S_OK;
  }

  const long count = GetVariantArraySize(items);
  // A count the string array cannot hold counts as a failed allocation.
  ZEPUnicodeString* strings = nullptr;
  if (count >= 0 && static_cast<unsigned long>(count) <=
                        std::numeric_limits<std::size_t>::max() / sizeof(ZEPUnicodeString) / 2) {
    strings = new (std::nothrow) ZEPUnicodeString[static_cast<std::size_t>(count)];
  }
  if (strings == nullptr) {
    FreeVariantSafeArray(items);
    return E_FAIL;
  }
  const long converted = ConvertSafeArrayVariant(items, strings, count);
  FreeVariantSafeArray(items);

  std::int32_t value = 0;
  for (long i = 0; i < converted && i < count; ++i) {
    BSTR item = nullptr;
    if (strings[i].ConvertToBSTR(&item) < 0 || item == nullptr) {
      // No string to ask about: querying an empty text instead would
      // describe an item that is not in the list.
      ZEPFreeString(item);
      delete[] strings;
      return E_FAIL;
    }
    if (clearValueBeforeQuery) {
      value = 0;
    }
    const long result = (automation->*query)(item, &value);
    // The query may have replaced the string; free whatever it holds now.
    ZEPFreeString(item);
    if (result < 0) {
      delete[] strings;
      return E_FAIL;
    }
  }
  delete[] strings;
  return S_OK;
}

// The walk itself, on an interface the caller releases afterwards. Answers
// the groups' information code on success, else 0x80004005.
long WalkSettings(ZEPOLPrintersSettingAtt* automation) {
  if (WalkList(automation, &ZEPOLPrintersSettingAtt::get_PrinterDirectories,
               &ZEPOLPrintersSettingAtt::GetPrinterDirectoryState, false) < 0) {
    return E_FAIL;
  }
  if (CallInformation(automation, &ZEPOLPrintersSettingAtt::GetPrinterDirectoriesInfo) < 0) {
    return E_FAIL;
  }
  if (CallPathGetter(automation, &ZEPOLPrintersSettingAtt::get_NewPrinterDirectory) < 0) {
    return E_FAIL;
  }
  if (CallInformation(automation, &ZEPOLPrintersSettingAtt::GetNewPrinterDirectoryInfo) < 0) {
    return E_FAIL;
  }
  if (CallPathGetter(automation, &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath) < 0) {
    return E_FAIL;
  }
  if (CallInformation(automation, &ZEPOLPrintersSettingAtt::GetDriverConfigurationPathInfo) < 0) {
    return E_FAIL;
  }
  if (WalkList(automation, &ZEPOLPrintersSettingAtt::get_PrinterGroups,
               &ZEPOLPrintersSettingAtt::GetPrinterGroupPrinterCount, true) < 0) {
    return E_FAIL;
  }
  // The last information code is the result, a positive one included; a
  // failure is reported as the walk's own.
  const long result = CallInformation(automation, &ZEPOLPrintersSettingAtt::GetPrinterGroupsInfo);
  return result < 0 ? E_FAIL : result;
}

// The automation interface's identifier, from the library that declares it,
// loaded by the first dump (from this library's run path) and kept: the
// component links nothing of it, so that the processes that never dump (the
// administration tool, most applications) neither load nor relocate it.
// Null when it cannot be loaded.
const IID* AutomationInterfaceId() {
  static const IID* const id = []() -> const IID* {
    void* library = ::dlopen(ZEP_AUTOMATION_INTERFACES_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return static_cast<const IID*>(::dlsym(library, "IID_ZEPOLPrintersSettingAtt"));
  }();
  return id;
}

}  // namespace

long ZEPPrtPrintersSettingCtrl::Dump(char**, unsigned int) {
  const IID* automationId = AutomationInterfaceId();
  if (automationId == nullptr) return E_NOINTERFACE;
  // Works on the single controller, whatever object it is called on.
  ZEPBaseUnknown* answered = nullptr;
  const long result = GetTheController(*automationId, &answered);
  if (result < 0 || answered == nullptr) {
    return result;
  }
  // The pointer answered for the identifier is the automation interface
  // itself, not a root object.
  ZEPOLPrintersSettingAtt* automation =
      static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(answered));
  const long walked = WalkSettings(automation);
  automation->Release();
  return walked;
}

#include "TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl.h"

#include <atomic>
#include <mutex>
#include <new>

#include "ZEPPrtPrintersSettingAutomationOperations.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTie.h"

namespace {

// An adaptor on an interface that does not derive from the root class.
constexpr int kRootFlag = 0;
constexpr ENUMTypeOfClass kAdaptorKind = ZEPTypeOfClassTieOnImplementation;

std::atomic<ZEPMetaClass*> adaptorMeta{nullptr};
std::mutex adaptorMetaBuilding;

// The adaptor class's chain value: every construction passes the current
// value to Tie_Construct and keeps the value returned.
std::atomic<ZEPBaseUnknown*> chainValue{nullptr};

}  // namespace

ZEPMetaClass* TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::MetaObject() {
  ZEPMetaClass* meta = adaptorMeta.load(std::memory_order_acquire);
  if (meta != nullptr) {
    return meta;
  }
  std::lock_guard<std::mutex> building(adaptorMetaBuilding);
  meta = adaptorMeta.load(std::memory_order_relaxed);
  if (meta == nullptr) {
    // The interface has no record of its own: the adaptor's stands for it.
    meta = new ZEPMetaClass(IID_ZEPOLPrintersSettingAtt, "ZEPOLPrintersSettingAtt", nullptr,
                            ZEPPrtPrintersSettingCtrl::MetaObject(), kAdaptorKind);
    adaptorMeta.store(meta, std::memory_order_release);
  }
  return meta;
}

TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::
    TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                       ZEPBaseUnknown* secondObject)
    : _implementation(nullptr), _referenceCount(1), _secondObject(nullptr) {
  ZEPMetaClass* meta = MetaObject();
  ZEPMetaClass* controllerMeta = ZEPPrtPrintersSettingCtrl::MetaObject();
  ZEPBaseUnknown* chain = chainValue.load(std::memory_order_acquire);
  ZEPBaseUnknown* next = Tie_Construct(
      this, meta, &_implementation, kRootFlag, implementation, controllerMeta->GetClassId(),
      controllerMeta->GetTypeOfClass(), chain, &ZEPPrtPrintersSettingCtrl::CreateItself,
      secondObject, &_secondObject);
  chainValue.store(next, std::memory_order_release);
}

TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::
    ~TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl() {
  MetaObject();
  Tie_Destruct(this, &_implementation, kAdaptorKind, _referenceCount);
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::QueryInterface(const IID& iid,
                                                                           void** ppv) {
  return Tie_Query(static_cast<ZEPOLPrintersSettingAtt*>(this), _implementation, _secondObject,
                   MetaObject(), kRootFlag, iid, ppv);
}

ULONG TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::AddRef() {
  return Tie_AddRef(_implementation, kAdaptorKind, &_referenceCount);
}

ULONG TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Release() {
  int destroy = 0;
  const ULONG count =
      Tie_Release(&destroy, &_implementation, _secondObject, kAdaptorKind, &_referenceCount);
  if (destroy != 0) {
    delete this;
  }
  return count;
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetTypeInfoCount(
    unsigned int* pctinfo) {
  return Tie_GetTypeInfoCount(this, MetaObject(), pctinfo);
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetTypeInfo(unsigned int itinfo,
                                                                        LCID lcid,
                                                                        ITypeInfo** pptinfo) {
  return Tie_GetTypeInfo(this, MetaObject(), itinfo, lcid, pptinfo);
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetIDsOfNames(
    const IID& riid, char16_t** names, unsigned int count, LCID lcid, DISPID* dispids) {
  return Tie_GetIDsOfNames(this, MetaObject(), riid, names, count, lcid, dispids);
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Invoke(
    DISPID dispid, const IID& riid, LCID lcid, unsigned short flags, DISPPARAMS* params,
    VARIANT* result, EXCEPINFO* excepinfo, unsigned int* argerr) {
  return Tie_Invoke(this, MetaObject(), dispid, riid, lcid, flags, params, result, excepinfo,
                    argerr);
}

template <typename Operation>
HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Forward(Operation operation) {
  Tie_StackCtx context{nullptr, nullptr};
  ZEPBaseUnknown* chain = chainValue.load(std::memory_order_acquire);
  ZEPBaseUnknown* target = _implementation;
  if (chain != nullptr) {
    target = context.Run(chain, _implementation);
  }
  HRESULT result = E_FAIL;
  if (target != nullptr) {
    try {
      ZEPPrtPrintersSettingAutomationOperations operations(target);
      result = operation(operations);
    } catch (const std::bad_alloc&) {
      result = E_OUTOFMEMORY;
    } catch (...) {
      result = E_FAIL;
    }
  }
  if (chain != nullptr && context._location != nullptr) {
    *context._location = context._savedValue;
  }
  return result;
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Commit(std::int32_t save) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.Commit(save);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Rollback() {
  return Forward([](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.Rollback();
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::ResetToAdminValues(SAFEARRAY* names) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.ResetToAdminValues(names);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SaveRepository(BSTR repositoryName) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SaveRepository(repositoryName);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_RepositoryName(BSTR* name) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_RepositoryName(name);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_SettingNames(SAFEARRAY** names) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_SettingNames(names);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetSettingKeys(BSTR settingName, SAFEARRAY** keys) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetSettingKeys(settingName, keys);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::ResetSetting(BSTR settingName) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.ResetSetting(settingName);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetSettingLock(BSTR settingName, ZEPBoolean lock) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetSettingLock(settingName, lock);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetSettingInfo(BSTR settingName, BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetSettingInfo(settingName, origin, lockLevel, locked);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterDirectoryCount(std::int32_t* count) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterDirectoryCount(count);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterDirectoryAt(std::int32_t index, BSTR* directory) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterDirectoryAt(index, directory);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterDirectoryStateAt(std::int32_t index, std::int32_t* state) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterDirectoryStateAt(index, state);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::FindPrinterDirectory(BSTR directory, std::int32_t* index) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.FindPrinterDirectory(directory, index);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterGroupCount(std::int32_t* count) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterGroupCount(count);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterGroupNameAt(std::int32_t index, BSTR* name) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterGroupNameAt(index, name);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterGroupPrintersAt(std::int32_t index, BSTR* printers) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterGroupPrintersAt(index, printers);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::FindPrinterGroup(BSTR name, std::int32_t* index) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.FindPrinterGroup(name, index);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetProtectionStateName(std::int32_t state, BSTR* name) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetProtectionStateName(state, name);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetProtectionStateValue(BSTR name, std::int32_t* state) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetProtectionStateValue(name, state);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterDirectories(SAFEARRAY** directories) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterDirectories(directories);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterDirectoryState(BSTR& directory, std::int32_t* state) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterDirectoryState(directory, state);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterDirectoryStates(SAFEARRAY** states) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterDirectoryStates(states);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetPrinterDirectories(SAFEARRAY* directories, SAFEARRAY* states) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetPrinterDirectories(directories, states);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::AddPrinterDirectory(BSTR directory, std::int32_t state) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.AddPrinterDirectory(directory, state);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::RemovePrinterDirectory(BSTR directory) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.RemovePrinterDirectory(directory);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock(ZEPBoolean lock) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetPrinterDirectoriesLock(lock);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterDirectoriesInfo(origin, lockLevel, locked);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_NewPrinterDirectory(BSTR* directory) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_NewPrinterDirectory(directory);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::put_NewPrinterDirectory(BSTR directory) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.put_NewPrinterDirectory(directory);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock(ZEPBoolean lock) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetNewPrinterDirectoryLock(lock);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetNewPrinterDirectoryInfo(origin, lockLevel, locked);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_DriverConfigurationPath(BSTR* path) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_DriverConfigurationPath(path);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::put_DriverConfigurationPath(BSTR path) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.put_DriverConfigurationPath(path);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(ZEPBoolean lock) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetDriverConfigurationPathLock(lock);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetDriverConfigurationPathInfo(origin, lockLevel, locked);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterGroups(SAFEARRAY** names) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterGroups(names);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterGroupPrinterCount(BSTR& groupName, std::int32_t* count) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterGroupPrinterCount(groupName, count);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::get_PrinterGroupPrinters(SAFEARRAY** printersByGroup) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.get_PrinterGroupPrinters(printersByGroup);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetPrinterGroups(SAFEARRAY* names, SAFEARRAY* printersByGroup) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetPrinterGroups(names, printersByGroup);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetPrinterGroup(BSTR name, BSTR printers) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetPrinterGroup(name, printers);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::RemovePrinterGroup(BSTR name) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.RemovePrinterGroup(name);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock(ZEPBoolean lock) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.SetPrinterGroupsLock(lock);
  });
}

HRESULT TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) {
  return Forward([&](ZEPPrtPrintersSettingAutomationOperations& operations) {
    return operations.GetPrinterGroupsInfo(origin, lockLevel, locked);
  });
}

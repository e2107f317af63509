// What the library does when it is loaded, in this order: the three
// dictionary registrations, then one parameter map per setting. Both stand in this
// one translation unit, whose static objects are initialised in the order
// they are defined; the key table they read is constant-initialised.
#include <new>

#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingCtrlExt.h"
#include "ZEPPrtPrintersSettingKeys.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPSysParamMap.h"

namespace {

struct RegistrationRecord {
  ZEPMetaClass* (*classMeta)();
  ZEPMetaClass* (*interfaceMeta)();
  ZEPTieCreateFunction create;
};

// The ZEPIPrtPrintersSettingAtt adaptor's metadata stands for the
// interface's, which has none.
constexpr RegistrationRecord kRegistrations[] = {
    {&ZEPPrtPrintersSettingCtrlExt::MetaObject, &ZEPICreateInstance::MetaObject,
     &CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt},
    {&ZEPPrtPrintersSettingCtrl::MetaObject, &ZEPISysSettingController::MetaObject,
     &CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl},
    {&ZEPPrtPrintersSettingCtrl::MetaObject, &ZEPPrtPrintersSettingAttTieMetaObject,
     &CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl},
};
constexpr int kRegistrationCount = sizeof(kRegistrations) / sizeof(kRegistrations[0]);

// The registration objects live until the process ends and are never
// destroyed: nothing is unregistered when the library is unloaded.
alignas(ZEPFillDictionary) unsigned char gRegistrationStorage[kRegistrationCount]
                                                             [sizeof(ZEPFillDictionary)];

struct Registrations {
  Registrations() {
    for (int i = 0; i < kRegistrationCount; ++i) {
      const RegistrationRecord& record = kRegistrations[i];
      // The class metadata first, then the interface's.
      ZEPMetaClass* classMeta = record.classMeta();
      ZEPMetaClass* interfaceMeta = record.interfaceMeta();
      ::new (gRegistrationStorage[i])
          ZEPFillDictionary(classMeta, interfaceMeta, record.create, nullptr, 1);
    }
  }
};

const Registrations gRegistrations;

// The maps join the list in the key table's order, one per setting; their
// destructors would do nothing, so they are never run: the maps stay linked
// while the process unloads.
alignas(ZEPSysParamMap) unsigned char gParamMapStorage[ZEPPrtSettingCount][sizeof(ZEPSysParamMap)];

struct ParamMaps {
  ParamMaps() {
    for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
      ::new (gParamMapStorage[s])
          ZEPSysParamMap(&ZEPPrtParamMapList, ZEPPrtSettingKeys(ZEPPrtSettingTable[s].id));
    }
  }
};

const ParamMaps gParamMaps;

}  // namespace

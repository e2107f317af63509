// The ZEPOLPrintersSettingAtt adaptor on the controller.
//
// Built on the framework's adaptor base like the component's own adaptors:
// every operation runs in the call context and behind the exception barrier
// (E_OUTOFMEMORY for exhausted memory, E_FAIL otherwise), and is carried out
// by ZEPPrtPrintersSettingAutomationOperations on the controller. Its table:
// IUnknown's three, IDispatch's four, the interface's forty-four in their
// order (7 to 50), the destructor, GetMetaObject.
#include "TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl.h"

#include "ZEPOLPrintersSettingAtt.h"
#include "ZEPPrtListReadCache.h"
#include "ZEPPrtPrintersSettingAutomation.h"
#include "ZEPPrtPrintersSettingAutomationOperationList.h"
#include "ZEPPrtPrintersSettingAutomationOperations.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTieClass.h"

namespace {

struct AutomationTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrl;
  static constexpr const char* kInterfaceName = "ZEPOLPrintersSettingAtt";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinksFirst = true;
  // Asked on an object that is not a controller, creation still answers an
  // adaptor; each of its operations answers E_FAIL.
  static constexpr bool kHandsOutUnbound = true;
  static const IID& Identifier() { return IID_ZEPOLPrintersSettingAtt; }
  // The interface has no record of its own: the adaptor's stands for it.
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrl::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrl::CreateItself;
};

class TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl final
    : public ZEPTieClass<ZEPOLPrintersSettingAtt, AutomationTieTraits> {
 public:
  TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                      ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  // Each operation hands its arguments to the work of the same name.
#define ZEP_PRT_AUTOMATION_FORWARD_OPERATION(name, parameters, arguments)                   \
  HRESULT name parameters override {                                                        \
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* controller) {                           \
      return ZEPPrtPrintersSettingAutomationOperations(controller, &_lists).name arguments; \
    });                                                                                     \
  }
  ZEP_PRT_AUTOMATION_OPERATIONS(ZEP_PRT_AUTOMATION_FORWARD_OPERATION)
#undef ZEP_PRT_AUTOMATION_FORWARD_OPERATION

 private:
  // The list reads this adaptor's operations share.
  ZEPPrtListReadCache _lists;
};

}  // namespace

ZEPMetaClass* ZEPOLPrintersSettingAttTieMetaObject() {
  return TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl::Metadata();
}

extern "C" IUnknown* CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  return ZEPTieCreate<TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl>(implementation,
                                                                           secondObject);
}

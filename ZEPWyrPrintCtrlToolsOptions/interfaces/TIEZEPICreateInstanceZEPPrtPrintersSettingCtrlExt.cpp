// The ZEPICreateInstance adaptor on the controller's extension.
#include "ZEPICreateInstance.h"
#include "ZEPPrtPrintersSettingCtrlExt.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPRootTie.h"

namespace {

struct CreateInstanceTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrlExt;
  static constexpr const char* kInterfaceName = "ZEPICreateInstance";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnExtension;
  static constexpr int kRootFlag = 1;
  // Every request makes a new adaptor.
  static constexpr bool kLinksFirst = false;
  static const IID& Identifier() { return IID_ZEPICreateInstance; }
  static ZEPMetaClass* InterfaceMeta() { return ZEPICreateInstance::MetaObject(); }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrlExt::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrlExt::CreateExtension;
};

class TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt final
    : public ZEPRootTie<ZEPICreateInstance, CreateInstanceTieTraits> {
 public:
  TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(ZEPBaseUnknown* implementation,
                                                    ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  HRESULT CreateInstance(void** ppv) override {
    return ForwardTo(
        [&](ZEPPrtPrintersSettingCtrlExt* target) { return target->CreateInstance(ppv); });
  }
};

}  // namespace

extern "C" IUnknown* CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  using Tie = ZEPTieClass<CreateInstanceTieTraits>;
  return Tie::Create(
      implementation, secondObject, [&]() -> TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt* {
        return new TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(implementation, secondObject);
      });
}

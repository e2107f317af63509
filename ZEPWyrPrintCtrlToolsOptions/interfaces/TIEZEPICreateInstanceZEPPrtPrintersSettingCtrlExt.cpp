// The ZEPICreateInstance adaptor on the controller's extension.
#include "ZEPICreateInstance.h"
#include "ZEPPrtPrintersSettingCtrlExt.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTieClass.h"

namespace {

// Gives ZEPTieClass, at compile time, the facts of this pairing: the interface's name, identifier
// and metadata, and the extension class with its metadata and creation function. Every member is
// static, so no traits object is ever made.
struct CreateInstanceTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrlExt;
  static constexpr const char* kInterfaceName = "ZEPICreateInstance";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnExtension;
  // Every request makes a new adaptor.
  static constexpr bool kLinksFirst = false;
  static constexpr bool kHandsOutUnbound = false;
  static const IID& Identifier() { return IID_ZEPICreateInstance; }
  static ZEPMetaClass* InterfaceMeta() { return ZEPICreateInstance::MetaObject(); }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrlExt::MetaObject(); }
  // A typed function address: CreateExtension must keep a signature that converts to this pointer
  // type, or the file no longer compiles.
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrlExt::CreateExtension;
};

class TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt final
    : public ZEPTieClass<ZEPICreateInstance, CreateInstanceTieTraits> {
 public:
  TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(ZEPBaseUnknown* implementation,
                                                    ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  // The lambda holds `ppv` by reference, so it is valid only while this call runs. `ppv` is passed
  // on unchecked, and the answer is whatever ForwardTo returns.
  HRESULT CreateInstance(void** ppv) override {
    return ForwardTo(
        [&](ZEPPrtPrintersSettingCtrlExt* target) { return target->CreateInstance(ppv); });
  }
};

}  // namespace

// The adaptor class sits in an unnamed namespace, so other source files cannot name it and make
// one through this function. C linkage keeps the function's name unmangled.
extern "C" IUnknown* CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  return ZEPTieCreate<TIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt>(implementation,
                                                                         secondObject);
}

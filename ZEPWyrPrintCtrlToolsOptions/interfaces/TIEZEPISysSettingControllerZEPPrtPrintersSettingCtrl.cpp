// The ZEPISysSettingController adaptor on the controller.
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTieClass.h"

namespace {

// ZEPTieClass takes these settings as its second template argument. They are compile-time members,
// so an adaptor object stores nothing for them.
struct SysSettingControllerTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrl;
  static constexpr const char* kInterfaceName = "ZEPISysSettingController";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinksFirst = true;
  static constexpr bool kHandsOutUnbound = false;
  // The identifier is a writable global defined outside this file, so it is handed out by
  // reference through a function rather than copied into a constexpr member.
  static const IID& Identifier() { return IID_ZEPISysSettingController; }
  static ZEPMetaClass* InterfaceMeta() { return ZEPISysSettingController::MetaObject(); }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrl::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrl::CreateItself;
};

// The interface orders its operations Commit, ResetToAdminValues, Rollback,
// SaveRepository; each reaches the controller's operation of that name.
class TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl final
    : public ZEPTieClass<ZEPISysSettingController, SysSettingControllerTieTraits> {
 public:
  TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                       ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  HRESULT Commit(int save) override {
    // The lambda captures the argument by reference, so it must run before Commit returns and must
    // not be kept for later.
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* target) { return target->Commit(save); });
  }
  HRESULT ResetToAdminValues(char** names, int count) override {
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* target) {
      // Neither the array nor its count is checked or copied here; the controller receives both as
      // the caller gave them.
      return target->ResetToAdminValues(names, count);
    });
  }
  HRESULT Rollback() override {
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* target) { return target->Rollback(); });
  }
  HRESULT SaveRepository(const char* repositoryName) override {
    return ForwardTo(
        [&](ZEPPrtPrintersSettingCtrl* target) { return target->SaveRepository(repositoryName); });
  }
};

}  // namespace

// The adaptor class is local to this file, so other code makes one through this function. The
// registration table stores its address as a ZEPTieCreateFunction, so the parameters and return
// type must keep matching that type.
extern "C" IUnknown* CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  return ZEPTieCreate<TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl>(implementation,
                                                                            secondObject);
}

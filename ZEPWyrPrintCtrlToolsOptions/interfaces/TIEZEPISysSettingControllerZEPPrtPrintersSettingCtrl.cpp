// The ZEPISysSettingController adaptor on the controller.
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPRootTie.h"

namespace {

struct SysSettingControllerTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrl;
  static constexpr const char* kInterfaceName = "ZEPISysSettingController";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr int kRootFlag = 1;
  static constexpr bool kLinksFirst = true;
  static const IID& Identifier() { return IID_ZEPISysSettingController; }
  static ZEPMetaClass* InterfaceMeta() { return ZEPISysSettingController::MetaObject(); }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrl::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrl::CreateItself;
};

// The interface orders its operations Commit, ResetToAdminValues, Rollback,
// SaveRepository; each reaches the controller's operation of that name.
class TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl final
    : public ZEPRootTie<ZEPISysSettingController, SysSettingControllerTieTraits> {
 public:
  TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                       ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  HRESULT Commit(int save) override {
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* target) { return target->Commit(save); });
  }
  HRESULT ResetToAdminValues(char** names, int count) override {
    return ForwardTo([&](ZEPPrtPrintersSettingCtrl* target) {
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

extern "C" IUnknown* CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  using Tie = ZEPTieClass<SysSettingControllerTieTraits>;
  return Tie::Create(implementation, secondObject,
                     [&]() -> TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl* {
                       return new TIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(
                           implementation, secondObject);
                     });
}

// The ZEPIPrtPrintersSettingAtt adaptor on the controller.
//
// The interface derives from IUnknown alone, so the adaptor declares its own
// three fields and uses the ordinary allocation operators. Its table:
// IUnknown's three, the sixteen setting operations in the interface's order,
// the destructor, GetMetaObject. Operations map by name, so the interface's
// SetPrinterGroupsLock and GetPrinterGroupsInfo reach the controller's
// operations of those names whatever their order in the controller's table.
#include <cstdint>
#include <new>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTieClass.h"

namespace {

struct PrintersSettingAttTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrl;
  static constexpr const char* kInterfaceName = "ZEPIPrtPrintersSettingAtt";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr int kRootFlag = 0;
  static constexpr bool kLinksFirst = true;
  static const IID& Identifier() { return IID_ZEPIPrtPrintersSettingAtt; }
  // The interface has no metadata of its own.
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrl::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrl::CreateItself;
};

using Tie = ZEPTieClass<PrintersSettingAttTieTraits>;
using Controller = ZEPPrtPrintersSettingCtrl;
using List = ZEPListValZEPUnicodeString;

class TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl final
    : public ZEPIPrtPrintersSettingAtt {
 public:
  TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                        ZEPBaseUnknown* secondObject) {
    Tie::Bind(this, &_implementation, implementation, secondObject, &_secondObject);
  }
  TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(
      const TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl&) = delete;
  TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl& operator=(
      const TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl&) = delete;

  // Whether the adaptor has an object to forward to.
  bool IsBound() const { return _implementation != nullptr; }

  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return Tie::Query(this, _implementation, _secondObject, iid, ppv);
  }
  ULONG AddRef() override { return Tie::AddRef(_implementation, &_referenceCount); }
  ULONG Release() override {
    return Tie::Release(this, &_implementation, _secondObject, &_referenceCount);
  }

  HRESULT GetPrinterDirectories(List& directories, List& states) override {
    return Forward([&](Controller* c) { return c->GetPrinterDirectories(directories, states); });
  }
  HRESULT SetPrinterDirectories(const List& directories, const List& states) override {
    return Forward([&](Controller* c) { return c->SetPrinterDirectories(directories, states); });
  }
  HRESULT SetPrinterDirectoriesLock(unsigned char lock) override {
    return Forward([&](Controller* c) { return c->SetPrinterDirectoriesLock(lock); });
  }
  HRESULT GetPrinterDirectoriesInfo(ZEPSettingInfo* info) override {
    return Forward([&](Controller* c) { return c->GetPrinterDirectoriesInfo(info); });
  }
  HRESULT GetNewPrinterDirectory(ZEPUnicodeString& directory) override {
    return Forward([&](Controller* c) { return c->GetNewPrinterDirectory(directory); });
  }
  HRESULT SetNewPrinterDirectory(const ZEPUnicodeString& directory) override {
    return Forward([&](Controller* c) { return c->SetNewPrinterDirectory(directory); });
  }
  HRESULT SetNewPrinterDirectoryLock(unsigned char lock) override {
    return Forward([&](Controller* c) { return c->SetNewPrinterDirectoryLock(lock); });
  }
  HRESULT GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) override {
    return Forward([&](Controller* c) { return c->GetNewPrinterDirectoryInfo(info); });
  }
  HRESULT GetDriverConfigurationPath(ZEPUnicodeString& path) override {
    return Forward([&](Controller* c) { return c->GetDriverConfigurationPath(path); });
  }
  HRESULT SetDriverConfigurationPath(const ZEPUnicodeString& path) override {
    return Forward([&](Controller* c) { return c->SetDriverConfigurationPath(path); });
  }
  HRESULT SetDriverConfigurationPathLock(unsigned char lock) override {
    return Forward([&](Controller* c) { return c->SetDriverConfigurationPathLock(lock); });
  }
  HRESULT GetDriverConfigurationPathInfo(ZEPSettingInfo* info) override {
    return Forward([&](Controller* c) { return c->GetDriverConfigurationPathInfo(info); });
  }
  HRESULT GetPrinterGroups(List& names, List& printers) override {
    return Forward([&](Controller* c) { return c->GetPrinterGroups(names, printers); });
  }
  HRESULT SetPrinterGroups(const List& names, List& printers) override {
    return Forward([&](Controller* c) { return c->SetPrinterGroups(names, printers); });
  }
  HRESULT SetPrinterGroupsLock(unsigned char lock) override {
    return Forward([&](Controller* c) { return c->SetPrinterGroupsLock(lock); });
  }
  HRESULT GetPrinterGroupsInfo(ZEPSettingInfo* info) override {
    return Forward([&](Controller* c) { return c->GetPrinterGroupsInfo(info); });
  }

  virtual ~TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl() {
    Tie::Unbind(this, &_implementation, _referenceCount);
  }
  virtual ZEPMetaClass* GetMetaObject() const { return Tie::Metadata(); }

 private:
  // Controller results are 32-bit codes carried in a long.
  template <class Call>
  HRESULT Forward(Call&& call) {
    return static_cast<HRESULT>(Tie::Forward(_implementation, static_cast<Call&&>(call)));
  }

  ZEPBaseUnknown* _implementation = nullptr;
  std::int32_t _referenceCount = 1;
  ZEPBaseUnknown* _secondObject = nullptr;
};

}  // namespace

ZEPMetaClass* ZEPPrtPrintersSettingAttTieMetaObject() { return Tie::Metadata(); }

extern "C" IUnknown* CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  return Tie::Create(implementation, secondObject,
                     [&]() -> TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl* {
                       return new (std::nothrow)
                           TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(implementation,
                                                                                 secondObject);
                     });
}

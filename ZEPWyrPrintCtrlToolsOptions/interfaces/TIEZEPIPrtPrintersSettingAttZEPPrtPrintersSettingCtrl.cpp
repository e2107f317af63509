// The ZEPIPrtPrintersSettingAtt adaptor on the controller.
//
// The interface derives from IUnknown alone: the adaptor has fields of its
// own and the ordinary allocation operators. Its table: IUnknown's three,
// the sixteen setting operations in the interface's order, the destructor,
// GetMetaObject. Operations map by name, so the interface's
// SetPrinterGroupsLock and GetPrinterGroupsInfo reach the controller's
// operations of those names whatever their order in the controller's table.
// Controller results are 32-bit codes carried in a long.
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTieClass.h"

namespace {

// Ties the template to the controller class. The adaptor's operations get their Controller pointer
// from ForwardTo, so `Implementation` must stay the class those lambdas expect.
struct PrintersSettingAttTieTraits {
  using Implementation = ZEPPrtPrintersSettingCtrl;
  static constexpr const char* kInterfaceName = "ZEPIPrtPrintersSettingAtt";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinksFirst = true;
  static constexpr bool kHandsOutUnbound = false;
  static const IID& Identifier() { return IID_ZEPIPrtPrintersSettingAtt; }
  // The interface has no metadata of its own.
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return ZEPPrtPrintersSettingCtrl::MetaObject(); }
  // CreateItself is declared to answer null, because only GetTheController makes the controller.
  // This entry therefore gives no way to a second instance.
  static constexpr ZEPImplementationCreateFunction kCreateImplementation =
      &ZEPPrtPrintersSettingCtrl::CreateItself;
};

using Controller = ZEPPrtPrintersSettingCtrl;
using List = ZEPListValZEPUnicodeString;

// Each operation wraps one controller call in a lambda and hands it to ForwardTo. Arguments are
// captured by reference, so results land directly in the caller's objects and a lambda must not
// outlive its call. No operation here checks arguments or takes the settings lock; both are left
// to the controller. A failure code such as 0x80004005 is negative only as a signed 32-bit value
// (-2147467259); in a 64-bit long it can be positive, so test the sign on the HRESULT.
class TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl final
    : public ZEPTieClass<ZEPIPrtPrintersSettingAtt, PrintersSettingAttTieTraits> {
 public:
  TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                        ZEPBaseUnknown* secondObject) {
    Bind(implementation, secondObject);
  }

  // Both parameters have the same type, so exchanging them in the forwarded call would still
  // compile and would return states as directories.
  HRESULT GetPrinterDirectories(List& directories, List& states) override {
    return ForwardTo([&](Controller* c) { return c->GetPrinterDirectories(directories, states); });
  }
  // Lists of unequal size and unknown state words are passed on as they are; refusing them is the
  // controller's part.
  HRESULT SetPrinterDirectories(const List& directories, const List& states) override {
    return ForwardTo([&](Controller* c) { return c->SetPrinterDirectories(directories, states); });
  }
  HRESULT SetPrinterDirectoriesLock(unsigned char lock) override {
    return ForwardTo([&](Controller* c) { return c->SetPrinterDirectoriesLock(lock); });
  }
  // `info` may be null by the interface's contract, so it is forwarded without being dereferenced
  // here.
  HRESULT GetPrinterDirectoriesInfo(ZEPSettingInfo* info) override {
    return ForwardTo([&](Controller* c) { return c->GetPrinterDirectoriesInfo(info); });
  }
  // The string is input as well as output: its old content decides whether a failed read leaves it
  // alone or gives it the default. Clearing it here would change the result.
  HRESULT GetNewPrinterDirectory(ZEPUnicodeString& directory) override {
    return ForwardTo([&](Controller* c) { return c->GetNewPrinterDirectory(directory); });
  }
  HRESULT SetNewPrinterDirectory(const ZEPUnicodeString& directory) override {
    return ForwardTo([&](Controller* c) { return c->SetNewPrinterDirectory(directory); });
  }
  // The interface promises the repository's own code here, which may be positive, so the result
  // must not be reduced to success or failure.
  HRESULT SetNewPrinterDirectoryLock(unsigned char lock) override {
    return ForwardTo([&](Controller* c) { return c->SetNewPrinterDirectoryLock(lock); });
  }
  HRESULT GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) override {
    return ForwardTo([&](Controller* c) { return c->GetNewPrinterDirectoryInfo(info); });
  }
  // As with the new printer directory, the caller's string goes through with its old content,
  // which the controller needs to choose between keeping it and the default.
  HRESULT GetDriverConfigurationPath(ZEPUnicodeString& path) override {
    return ForwardTo([&](Controller* c) { return c->GetDriverConfigurationPath(path); });
  }
  HRESULT SetDriverConfigurationPath(const ZEPUnicodeString& path) override {
    return ForwardTo([&](Controller* c) { return c->SetDriverConfigurationPath(path); });
  }
  HRESULT SetDriverConfigurationPathLock(unsigned char lock) override {
    return ForwardTo([&](Controller* c) { return c->SetDriverConfigurationPathLock(lock); });
  }
  HRESULT GetDriverConfigurationPathInfo(ZEPSettingInfo* info) override {
    return ForwardTo([&](Controller* c) { return c->GetDriverConfigurationPathInfo(info); });
  }
  // Entry i of `names` belongs to entry i of `printers`, so the two lists must reach the
  // controller in this order.
  HRESULT GetPrinterGroups(List& names, List& printers) override {
    return ForwardTo([&](Controller* c) { return c->GetPrinterGroups(names, printers); });
  }
  // `printers` is not const because the interface and the controller both declare it so; making it
  // const here would break the override and the forwarded call.
  HRESULT SetPrinterGroups(const List& names, List& printers) override {
    return ForwardTo([&](Controller* c) { return c->SetPrinterGroups(names, printers); });
  }
  HRESULT SetPrinterGroupsLock(unsigned char lock) override {
    return ForwardTo([&](Controller* c) { return c->SetPrinterGroupsLock(lock); });
  }
  HRESULT GetPrinterGroupsInfo(ZEPSettingInfo* info) override {
    return ForwardTo([&](Controller* c) { return c->GetPrinterGroupsInfo(info); });
  }
};

}  // namespace

// Gives other source files the adaptor's metadata, since the class itself is hidden in the unnamed
// namespace.
ZEPMetaClass* ZEPPrtPrintersSettingAttTieMetaObject() {
  return TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl::Metadata();
}

// The one function here through which other source files can make this adaptor. The arguments keep
// their order down to Bind: the implementation first, then the second object. Both have the same
// type, so the compiler would not notice an exchange.
extern "C" IUnknown* CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  return ZEPTieCreate<TIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl>(implementation,
                                                                             secondObject);
}

// Class and adaptor metadata, the interface's own members and the marker.
#include <cstring>

#include "PrtTestSupport.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingTies.h"

namespace prttest {
namespace {

// The record is fetched by class and by name, and both must give the same object, so metadata can
// be compared by pointer.
TEST(PrtControllerMetadata, NamesTheClassAndItsBases) {
  ZEPMetaClass* meta = ZEPPrtPrintersSettingCtrl::MetaObject();
  ASSERT_NE(nullptr, meta);
  EXPECT_EQ(meta, ZEPPrtPrintersSettingCtrl::MetaObject());
  EXPECT_EQ(meta, ZEPFindMetaClass("ZEPPrtPrintersSettingCtrl"));
  EXPECT_STREQ("ZEPPrtPrintersSettingCtrl", ZEPPrtPrintersSettingCtrl::ClassName());
  // Compares addresses, not values: the record must refer to the class's own identifier, and an
  // equal copy would fail.
  EXPECT_EQ(&meta->GetClassId(), &ZEPPrtPrintersSettingCtrl::ClassId());
  EXPECT_EQ(ZEPTypeOfClassImplementation, meta->GetTypeOfClass());
  EXPECT_EQ(ZEPSysSettingController::MetaObject(), meta->GetBaseMeta());
  // A class that extends nothing reports the text "ZEPNull" here; a null pointer would fail the
  // comparison.
  EXPECT_STREQ("ZEPNull", meta->GetExtendedClassName());
  EXPECT_STREQ("ZEPOLApplicationFrame", meta->GetFrameworkName());
  EXPECT_EQ(sizeof(ZEPPrtPrintersSettingCtrl), meta->GetInstanceSize());
  // This route yields no instance; the controller is obtained through GetTheController instead.
  EXPECT_EQ(nullptr, ZEPPrtPrintersSettingCtrl::CreateItself());
}

TEST_F(PrtControllerTest, InstanceAnswersItsMetadata) {
  EXPECT_EQ(ZEPPrtPrintersSettingCtrl::MetaObject(), controller->GetMetaObject());
  EXPECT_EQ(controller->GetMetaObject(), controller->GetMetaObject());
  EXPECT_STREQ(ZEPPrtPrintersSettingCtrl::ClassName(), controller->IsA());
  EXPECT_EQ(1, controller->IsAKindOf("ZEPPrtPrintersSettingCtrl"));
  EXPECT_EQ(1, controller->IsAKindOf("ZEPSysSettingController"));
  EXPECT_EQ(1, controller->IsAKindOf("ZEPBaseUnknown"));
  // The extension's name is not in the controller's ancestry: IsAKindOf follows base classes only,
  // and extending a class does not make it a base.
  EXPECT_EQ(0, controller->IsAKindOf("ZEPPrtPrintersSettingCtrlExt"));
}

TEST_F(PrtControllerTest, ExtensionAnswersItsMetadata) {
  IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  ASSERT_NE(nullptr, creator);
  // The object behind the adaptor is only borrowed: no separate release is made for it, so each
  // check on it comes before creator is released.
  ZEPBaseUnknown* extension = ImplementationOf(creator);
  ASSERT_NE(nullptr, extension);
  ZEPMetaClass* meta = ZEPFindMetaClass("ZEPPrtPrintersSettingCtrlExt");
  ASSERT_NE(nullptr, meta);
  EXPECT_EQ(meta, extension->GetMetaObject());
  EXPECT_STREQ("ZEPPrtPrintersSettingCtrlExt", extension->IsA());
  EXPECT_EQ(ZEPTypeOfClassExtension, meta->GetTypeOfClass());
  // Base and extended class are separate links. The base is ZEPBaseUnknown, while the controller
  // appears only as the extended name, which is why IsAKindOf answers 0 for the controller below.
  EXPECT_EQ(ZEPBaseUnknown::MetaObject(), meta->GetBaseMeta());
  EXPECT_STREQ("ZEPPrtPrintersSettingCtrl", meta->GetExtendedClassName());
  EXPECT_STREQ("ZEPOLApplicationFrame", meta->GetFrameworkName());
  EXPECT_EQ(1, extension->IsAKindOf("ZEPPrtPrintersSettingCtrlExt"));
  EXPECT_EQ(0, extension->IsAKindOf("ZEPPrtPrintersSettingCtrl"));

  // The adaptor's own record.
  ZEPMetaClass* adaptorMeta = static_cast<ZEPBaseUnknown*>(creator)->GetMetaObject();
  ASSERT_NE(nullptr, adaptorMeta);
  EXPECT_EQ(IID_ZEPICreateInstance, adaptorMeta->GetClassId());
  EXPECT_STREQ("ZEPICreateInstance", adaptorMeta->GetClassName());
  EXPECT_EQ(ZEPTypeOfClassTieOnExtension, adaptorMeta->GetTypeOfClass());
  EXPECT_EQ(ZEPICreateInstance::MetaObject(), adaptorMeta->GetInterfaceMeta());
  // Ties the adaptor's record to the extension's, not to the controller's, although the controller
  // is the class being extended.
  EXPECT_EQ(meta, adaptorMeta->GetImplementationMeta());
  creator->Release();
}

TEST_F(PrtControllerTest, AdaptorsOnTheControllerAnswerTheirRecords) {
  ZEPISysSettingController* system = nullptr;
  // A successful query gives a reference of its own, which is released once the record has been
  // checked.
  ASSERT_EQ(S_OK, settings->QueryInterface(IID_ZEPISysSettingController,
                                           reinterpret_cast<void**>(&system)));
  ZEPMetaClass* sysMeta = system->GetMetaObject();
  ASSERT_NE(nullptr, sysMeta);
  EXPECT_EQ(sysMeta, system->GetMetaObject());
  EXPECT_EQ(IID_ZEPISysSettingController, sysMeta->GetClassId());
  EXPECT_STREQ("ZEPISysSettingController", sysMeta->GetClassName());
  EXPECT_EQ(ZEPTypeOfClassTieOnImplementation, sysMeta->GetTypeOfClass());
  EXPECT_EQ(ZEPISysSettingController::MetaObject(), sysMeta->GetInterfaceMeta());
  EXPECT_EQ(ZEPPrtPrintersSettingCtrl::MetaObject(), sysMeta->GetImplementationMeta());
  system->Release();

  // The printer settings adaptor's GetMetaObject follows its destructor's
  // two entries: position 21.
  using MetaEntry = ZEPMetaClass* (*)(const void*);
  // The object's first word points to its table of virtual functions. IUnknown takes entries 0 to
  // 2, the sixteen settings methods 3 to 18 and the destructor 19 and 20, which leaves 21. Adding
  // or removing a virtual method ahead of it shifts this index.
  void* const* table = *reinterpret_cast<void* const* const*>(settings);
  MetaEntry getMeta;
  // Copying the bytes avoids a cast from an object pointer to a function pointer, which C++
  // supports only conditionally.
  std::memcpy(&getMeta, &table[21], sizeof(getMeta));
  // The object is passed explicitly because a plain function pointer has no implicit this; the
  // call relies on the platform passing both the same way.
  ZEPMetaClass* attMeta = getMeta(settings);
  ASSERT_NE(nullptr, attMeta);
  EXPECT_EQ(IID_ZEPIPrtPrintersSettingAtt, attMeta->GetClassId());
  EXPECT_STREQ("ZEPIPrtPrintersSettingAtt", attMeta->GetClassName());
  EXPECT_EQ(ZEPTypeOfClassTieOnImplementation, attMeta->GetTypeOfClass());
  // Unlike the system setting adaptor above, this one has no interface record to link to, so null
  // is the expected answer.
  EXPECT_EQ(nullptr, attMeta->GetInterfaceMeta());
  EXPECT_EQ(ZEPPrtPrintersSettingCtrl::MetaObject(), attMeta->GetImplementationMeta());
}

TEST(PrtInterface, IdentifierBytesAreTheStandardLayout) {
  // The first three fields are held low byte first, so Data1 0xF874989F begins 9F 98 74 F8; the
  // last eight bytes keep their written order. The comparison therefore assumes a little-endian
  // machine.
  const unsigned char expected[16] = {0x9F, 0x98, 0x74, 0xF8, 0x36, 0xCE, 0x6E, 0x40,
                                      0x94, 0x3A, 0x5E, 0x24, 0x7B, 0x39, 0xE1, 0x09};
  EXPECT_EQ(0, std::memcmp(expected, &IID_ZEPIPrtPrintersSettingAtt, 16));
  EXPECT_EQ(0xF874989Fu, IID_ZEPIPrtPrintersSettingAtt.Data1);
  EXPECT_EQ(0xCE36u, IID_ZEPIPrtPrintersSettingAtt.Data2);
  EXPECT_EQ(0x406Eu, IID_ZEPIPrtPrintersSettingAtt.Data3);
}

// An implementation for checking what the interface's own members do.
class StubSettings : public ZEPIPrtPrintersSettingAtt {
 public:
  // Must be declared, since the copy constructor below suppresses the implicit default one.
  StubSettings() = default;
  // Names the base explicitly; otherwise the base's default constructor would run and its copy
  // constructor would go untested.
  StubSettings(const StubSettings& other) : ZEPIPrtPrintersSettingAtt(other) {}
  StubSettings& operator=(const StubSettings& other) {
    ZEPIPrtPrintersSettingAtt::operator=(other);
    return *this;
  }
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  // Fixed counts suit objects that live on the stack: Release never deletes.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPrinterDirectories(ZEPListValZEPUnicodeString&, ZEPListValZEPUnicodeString&) override {
    return 0;
  }
  HRESULT SetPrinterDirectories(const ZEPListValZEPUnicodeString&,
                                const ZEPListValZEPUnicodeString&) override {
    return 0;
  }
  HRESULT SetPrinterDirectoriesLock(unsigned char) override { return 0; }
  HRESULT GetPrinterDirectoriesInfo(ZEPSettingInfo*) override { return 0; }
  HRESULT GetNewPrinterDirectory(ZEPUnicodeString&) override { return 0; }
  HRESULT SetNewPrinterDirectory(const ZEPUnicodeString&) override { return 0; }
  HRESULT SetNewPrinterDirectoryLock(unsigned char) override { return 0; }
  HRESULT GetNewPrinterDirectoryInfo(ZEPSettingInfo*) override { return 0; }
  HRESULT GetDriverConfigurationPath(ZEPUnicodeString&) override { return 0; }
  HRESULT SetDriverConfigurationPath(const ZEPUnicodeString&) override { return 0; }
  HRESULT SetDriverConfigurationPathLock(unsigned char) override { return 0; }
  HRESULT GetDriverConfigurationPathInfo(ZEPSettingInfo*) override { return 0; }
  HRESULT GetPrinterGroups(ZEPListValZEPUnicodeString&, ZEPListValZEPUnicodeString&) override {
    return 0;
  }
  HRESULT SetPrinterGroups(const ZEPListValZEPUnicodeString&,
                           ZEPListValZEPUnicodeString&) override {
    return 0;
  }
  HRESULT SetPrinterGroupsLock(unsigned char) override { return 0; }
  HRESULT GetPrinterGroupsInfo(ZEPSettingInfo*) override { return 0; }
};

TEST(PrtInterface, CopyAndAssignmentKeepTheTargetsTableAndCopyNothing) {
  StubSettings source;
  StubSettings copy(source);
  void* table = nullptr;
  // With no data members, the object's first word is its table pointer, read as bytes because C++
  // has no direct access to it.
  std::memcpy(&table, &copy, sizeof(table));
  StubSettings target;
  ZEPIPrtPrintersSettingAtt& asInterface = target;
  // Assigning through the interface reference selects the interface's own operator=, not the
  // stub's, and it must return its target.
  EXPECT_EQ(&asInterface, &(asInterface = source));
  void* after = nullptr;
  std::memcpy(&after, &target, sizeof(after));
  // Both objects are StubSettings, so their table pointers must match; an assignment that wrote
  // the interface's own table into target would show here.
  EXPECT_EQ(table, after);
  EXPECT_EQ(sizeof(void*), sizeof(ZEPIPrtPrintersSettingAtt));  // no data members
}

TEST(PrtModule, MarkerAnswersOne) {
  EXPECT_EQ(1, VELDARN_OSKEMI_RQB2_INTERNAL_ZEPWyrPrintCtrlToolsOptions());
}

}  // namespace
}  // namespace prttest

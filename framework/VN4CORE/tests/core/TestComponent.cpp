#include "TestComponent.h"

namespace zeptest {

const IID IID_TestOwnProbe = {0x1E2D3C4B, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
const IID IID_TestBaseProbe = {0x1E2D3C4B, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
const IID IID_TestExtensionProbe = {0x1E2D3C4B, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
const IID IID_TestShadowed = {0x1E2D3C4B, 0x0004, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
const IID IID_TestBaseBeforeExtension = {
    0x1E2D3C4B, 0x0005, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};
const IID IID_TestDisabledOwn = {0x1E2D3C4B, 0x0006, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x06}};
const IID IID_TestOnlyDisabled = {0x1E2D3C4B, 0x0007, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x07}};
const IID IID_TestBaseExtension = {0x1E2D3C4B, 0x0008, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x08}};
const IID IID_TestTwice = {0x1E2D3C4B, 0x0009, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x09}};
const IID IID_TestUnregistered = {0x1E2D3C4B, 0x000A, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0A}};

std::atomic<int> liveComponents{0};
std::atomic<int> liveExtensions{0};
std::atomic<int> liveAdaptors{0};
std::atomic<bool> extensionFactoryFails{false};
std::atomic<HRESULT> createInstanceResult{S_OK};

IUnknown* CreateOnOwnClass(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }
IUnknown* CreateOnOwnClassAgain(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }
IUnknown* CreateOnBase(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }
IUnknown* CreateOnExtension(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }
IUnknown* CreateOnBaseExtension(ZEPBaseUnknown*, ZEPBaseUnknown*) { return nullptr; }

ZEPMetaClass* TestBase::MetaObject() {
  return fct_RetrieveMetaObject("TestBase", ZEPTypeOfClassImplementation,
                                ZEPBaseUnknown::MetaObject(), "ZEPNull", "TestFramework",
                                sizeof(TestBase));
}

ZEPMetaClass* TestComponent::MetaObject() {
  return fct_RetrieveMetaObject("TestComponent", ZEPTypeOfClassImplementation,
                                TestBase::MetaObject(), "ZEPNull", "TestFramework",
                                sizeof(TestComponent));
}

ZEPMetaClass* TestComponentExt::MetaObject() {
  return fct_RetrieveMetaObject("TestComponentExt", ZEPTypeOfClassExtension,
                                ZEPBaseUnknown::MetaObject(), "TestComponent", "TestFramework",
                                sizeof(TestComponentExt));
}

ZEPMetaClass* TestBaseExtMeta() {
  return fct_RetrieveMetaObject("TestBaseExt", ZEPTypeOfClassExtension,
                                ZEPBaseUnknown::MetaObject(), "TestBase", "TestFramework", 0);
}

HRESULT TestBase::Probe(ZEPBaseUnknown** currentTarget) {
  *currentTarget = ZEPTieCurrentTarget();
  return S_OK;
}

HRESULT TestBase::ProbeNested(TestIProbe* inner, ZEPBaseUnknown** innerTarget,
                              ZEPBaseUnknown** targetAfterInner) {
  const HRESULT result = inner->Probe(innerTarget);
  *targetAfterInner = ZEPTieCurrentTarget();
  return result;
}

HRESULT TestBase::Fail() { return E_ACCESSDENIED; }

HRESULT TestComponentExt::CreateInstance(void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (createInstanceResult.load() != S_OK) return createInstanceResult.load();
  TestComponent* component = new TestComponent;
  if (component == nullptr) return E_OUTOFMEMORY;
  *ppv = static_cast<IUnknown*>(component);
  return S_OK;
}

ZEPBaseUnknown* NewTestComponentExt() {
  if (extensionFactoryFails.load()) return nullptr;
  return new TestComponentExt;
}

ZEPBaseUnknown* NullImplementation() { return nullptr; }

namespace {

ZEPMetaClass* InterfaceRecord(const IID& iid, const char* name) {
  return new ZEPMetaClass(iid, name, nullptr, nullptr, ZEPTypeOfClassInterface);
}

// Made at load, in this order; TestDictionary checks the listing against it.
ZEPFillDictionary registrations[] = {
    {TestComponentExt::MetaObject(), ZEPICreateInstance::MetaObject(), &CreateInstanceTie::Create,
     nullptr, 1},
    {TestComponent::MetaObject(), OwnProbeTie::Meta(), &OwnProbeTie::Create, nullptr, 1},
    {TestBase::MetaObject(), BaseProbeTie::Meta(), &BaseProbeTie::Create, nullptr, 1},
    {TestComponentExt::MetaObject(), ExtensionProbeTie::Meta(), &ExtensionProbeTie::Create, nullptr,
     1},
    // Own entries come before the base's, whatever the registration order.
    {TestBase::MetaObject(), InterfaceRecord(IID_TestShadowed, "TestIShadowed"), &CreateOnBase,
     nullptr, 1},
    {TestComponent::MetaObject(), InterfaceRecord(IID_TestShadowed, "TestIShadowed"),
     &CreateOnOwnClass, nullptr, 1},
    // Base entries come before the extensions'.
    {TestComponentExt::MetaObject(),
     InterfaceRecord(IID_TestBaseBeforeExtension, "TestIBaseBeforeExtension"), &CreateOnExtension,
     nullptr, 1},
    {TestBase::MetaObject(),
     InterfaceRecord(IID_TestBaseBeforeExtension, "TestIBaseBeforeExtension"), &CreateOnBase,
     nullptr, 1},
    // Disabled entries are skipped.
    {TestComponent::MetaObject(), InterfaceRecord(IID_TestDisabledOwn, "TestIDisabledOwn"),
     &CreateOnOwnClass, nullptr, 0},
    {TestBase::MetaObject(), InterfaceRecord(IID_TestDisabledOwn, "TestIDisabledOwn"),
     &CreateOnBase, nullptr, 1},
    {TestComponent::MetaObject(), InterfaceRecord(IID_TestOnlyDisabled, "TestIOnlyDisabled"),
     &CreateOnOwnClass, nullptr, 0},
    // An extension of a base class answers too.
    {TestBaseExtMeta(), InterfaceRecord(IID_TestBaseExtension, "TestIBaseExtension"),
     &CreateOnBaseExtension, nullptr, 1},
    // Within one class, the first registration wins.
    {TestComponent::MetaObject(), InterfaceRecord(IID_TestTwice, "TestITwice"), &CreateOnOwnClass,
     nullptr, 1},
    {TestComponent::MetaObject(), InterfaceRecord(IID_TestTwice, "TestITwice"),
     &CreateOnOwnClassAgain, nullptr, 1},
};

static_assert(sizeof(registrations) / sizeof(registrations[0]) == kTestRegistrationCount);

}  // namespace

}  // namespace zeptest

// A small component of the tests' own, written the way a component writes
// itself on the object model: classes with metadata, an interface, adaptor
// classes bound through the tie services, and registrations made at load.
//
// Classes (metadata base chain in parentheses):
//   TestBase (ZEPBaseUnknown), TestComponent (TestBase),
//   TestComponentExt (ZEPBaseUnknown; extends TestComponent),
//   TestBaseExt (ZEPBaseUnknown; extends TestBase; metadata only).
// Adaptors answering TestIProbe under three identifiers, registered for
// TestComponent itself, for its base and for its extension; and a
// ZEPICreateInstance adaptor on the extension.
#ifndef TestComponent_h
#define TestComponent_h

#include <atomic>

#include "ZEPBaseUnknown.h"
#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"
#include "ZEPTie.h"

namespace zeptest {

extern const IID IID_TestOwnProbe;        // registered for TestComponent
extern const IID IID_TestBaseProbe;       // registered for TestBase
extern const IID IID_TestExtensionProbe;  // registered for TestComponentExt
// Identifiers registered with placeholder creation functions, to check the
// order of the dictionary search (see TestComponent.cpp).
extern const IID IID_TestShadowed;             // on TestBase, then on TestComponent
extern const IID IID_TestBaseBeforeExtension;  // on TestComponentExt, then on TestBase
extern const IID IID_TestDisabledOwn;          // disabled on TestComponent, enabled on TestBase
extern const IID IID_TestOnlyDisabled;         // disabled on TestComponent only
extern const IID IID_TestBaseExtension;        // on TestBaseExt
extern const IID IID_TestTwice;                // twice on TestComponent
extern const IID IID_TestUnregistered;         // nowhere

// Placeholder creation functions: never called, compared only.
IUnknown* CreateOnOwnClass(ZEPBaseUnknown*, ZEPBaseUnknown*);
IUnknown* CreateOnOwnClassAgain(ZEPBaseUnknown*, ZEPBaseUnknown*);
IUnknown* CreateOnBase(ZEPBaseUnknown*, ZEPBaseUnknown*);
IUnknown* CreateOnExtension(ZEPBaseUnknown*, ZEPBaseUnknown*);
IUnknown* CreateOnBaseExtension(ZEPBaseUnknown*, ZEPBaseUnknown*);

// Objects of the test classes and adaptors alive now.
extern std::atomic<int> liveComponents;
extern std::atomic<int> liveExtensions;
extern std::atomic<int> liveAdaptors;
// Makes the extension's factory answer null (as when memory is exhausted).
extern std::atomic<bool> extensionFactoryFails;
// When not S_OK, TestComponentExt::CreateInstance answers it.
extern std::atomic<HRESULT> createInstanceResult;

// The interface.
class TestIProbe : public ZEPBaseUnknown {
 public:
  // Stores the thread's current tie target seen during the call.
  virtual HRESULT Probe(ZEPBaseUnknown** currentTarget) = 0;
  // Calls inner->Probe from inside this call; stores the target seen by the
  // inner call and the one seen here after it returned.
  virtual HRESULT ProbeNested(TestIProbe* inner, ZEPBaseUnknown** innerTarget,
                              ZEPBaseUnknown** targetAfterInner) = 0;
  // Fails with E_ACCESSDENIED.
  virtual HRESULT Fail() = 0;
};

class TestBase : public ZEPBaseUnknown {
 public:
  TestBase() { ++liveComponents; }
  ~TestBase() override { --liveComponents; }

  ZEPMetaClass* GetMetaObject() const override { return MetaObject(); }
  static ZEPMetaClass* MetaObject();

  std::int32_t ReferenceCount() const { return _referenceCount; }

  // The operations the probe adaptors forward to.
  HRESULT Probe(ZEPBaseUnknown** currentTarget);
  HRESULT ProbeNested(TestIProbe* inner, ZEPBaseUnknown** innerTarget,
                      ZEPBaseUnknown** targetAfterInner);
  HRESULT Fail();
};

class TestComponent : public TestBase {
 public:
  ZEPMetaClass* GetMetaObject() const override { return MetaObject(); }
  static ZEPMetaClass* MetaObject();
};

class TestComponentExt : public ZEPBaseUnknown {
 public:
  TestComponentExt() { ++liveExtensions; }
  ~TestComponentExt() override { --liveExtensions; }

  ZEPMetaClass* GetMetaObject() const override { return MetaObject(); }
  static ZEPMetaClass* MetaObject();

  // A new TestComponent, as an IUnknown holding its one reference.
  HRESULT CreateInstance(void** ppv);
};

ZEPMetaClass* TestBaseExtMeta();

// The machinery every adaptor class shares. `Traits` names the interface's
// identifier, the adaptor's name and kind, the implementing class and the
// implementation creation function given to Tie_Construct.
template <class Interface, class Traits>
class TestTie : public Interface {
 public:
  using Implementation = typename Traits::Implementation;

  TestTie() { ++liveAdaptors; }
  ~TestTie() override { --liveAdaptors; }

  using ZEPBaseUnknown::QueryInterface;
  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return Tie_Query(this, this->_implementation, this->_secondObject, Meta(), 1, iid, ppv);
  }
  ULONG AddRef() override {
    return Tie_AddRef(this->_implementation, Traits::kKind, &this->_referenceCount);
  }
  ULONG Release() override {
    int destroy = 0;
    const ULONG count = Tie_Release(&destroy, &this->_implementation, this->_secondObject,
                                    Traits::kKind, &this->_referenceCount);
    if (destroy != 0) delete this;
    return count;
  }
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override {
    return Tie_GetTypeInfoCount(this, Meta(), pctinfo);
  }
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override {
    return Tie_GetTypeInfo(this, Meta(), itinfo, lcid, pptinfo);
  }
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override {
    return Tie_GetIDsOfNames(this, Meta(), riid, names, count, lcid, dispids);
  }
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override {
    return Tie_Invoke(this, Meta(), dispid, riid, lcid, flags, params, result, excepinfo, argerr);
  }
  ZEPMetaClass* GetMetaObject() const override { return Meta(); }

  static ZEPMetaClass* Meta() {
    static ZEPMetaClass* const meta =
        new ZEPMetaClass(Traits::Iid(), Traits::kName, Traits::InterfaceMeta(),
                         Traits::ImplementationMeta(), Traits::kKind);
    return meta;
  }

  // The class's chain value. Atomic here so that the concurrency test checks
  // the tie services and not this variable.
  static inline std::atomic<ZEPBaseUnknown*> chainValue{nullptr};

  // Creation function: answers an existing adaptor of the interface on the
  // object when there is one, else a new adaptor (null without memory).
  static IUnknown* Create(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    if (Traits::kLinkFirst && Meta() != nullptr) {
      if (IUnknown* existing = Tie_Link(implementation, secondObject, Meta()->GetClassId())) {
        return existing;
      }
    }
    return static_cast<Interface*>(new typename Traits::Adaptor(implementation, secondObject));
  }

 protected:
  // Binds the adaptor. Called from the most derived constructor: from then on
  // Tie_Link may hand the adaptor to another thread, so its dispatch table
  // must already be the final one.
  void Bind(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    ZEPMetaClass* meta = Meta();
    ZEPMetaClass* implementationMeta = Traits::ImplementationMeta();
    chainValue = Tie_Construct(this, meta, &this->_implementation, 1, implementation,
                               implementationMeta->GetClassId(),
                               implementationMeta->GetTypeOfClass(), chainValue.load(),
                               Traits::kCreateImplementation, secondObject, &this->_secondObject);
  }

  void Unbind() {
    Meta();
    Tie_Destruct(this, &this->_implementation, Traits::kKind, this->_referenceCount);
  }

  // A forwarded call: run inside a call context when the class has a chain
  // value, restore the context whatever the call answered, and never call an
  // unbound adaptor's missing implementation.
  template <class Call>
  HRESULT Forward(Call call) {
    Tie_StackCtx context{nullptr, nullptr};
    ZEPBaseUnknown* target = this->_implementation;
    ZEPBaseUnknown* chain = chainValue;
    if (chain != nullptr) target = context.Run(chain, this->_implementation);
    const HRESULT result =
        target != nullptr ? call(static_cast<Implementation*>(target)) : E_POINTER;
    if (chain != nullptr) *context._location = context._savedValue;
    return result;
  }
};

template <class Traits>
class TestProbeTie final : public TestTie<TestIProbe, Traits> {
 public:
  TestProbeTie(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    this->Bind(implementation, secondObject);
  }
  ~TestProbeTie() override { this->Unbind(); }

  HRESULT Probe(ZEPBaseUnknown** currentTarget) override {
    return this->Forward([&](TestBase* target) { return target->Probe(currentTarget); });
  }
  HRESULT ProbeNested(TestIProbe* inner, ZEPBaseUnknown** innerTarget,
                      ZEPBaseUnknown** targetAfterInner) override {
    return this->Forward([&](TestBase* target) {
      return target->ProbeNested(inner, innerTarget, targetAfterInner);
    });
  }
  HRESULT Fail() override {
    return this->Forward([](TestBase* target) { return target->Fail(); });
  }
};

template <class Traits>
class TestCreateInstanceTie final : public TestTie<ZEPICreateInstance, Traits> {
 public:
  TestCreateInstanceTie(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    this->Bind(implementation, secondObject);
  }
  ~TestCreateInstanceTie() override { this->Unbind(); }

  HRESULT CreateInstance(void** ppv) override {
    return this->Forward([&](TestComponentExt* target) { return target->CreateInstance(ppv); });
  }
};

ZEPBaseUnknown* NewTestComponentExt();

template <const IID& kIid, class ImplementationClass, ZEPImplementationCreateFunction kCreate,
          const char* kAdaptorName>
struct ProbeTraits {
  using Implementation = TestBase;
  using Adaptor = TestProbeTie<ProbeTraits>;
  static const IID& Iid() { return kIid; }
  static constexpr const char* kName = kAdaptorName;
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinkFirst = true;
  static constexpr ZEPImplementationCreateFunction kCreateImplementation = kCreate;
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return ImplementationClass::MetaObject(); }
};

struct CreateInstanceTraits {
  using Implementation = TestComponentExt;
  using Adaptor = TestCreateInstanceTie<CreateInstanceTraits>;
  static const IID& Iid() { return IID_ZEPICreateInstance; }
  static constexpr const char* kName = "ZEPICreateInstance";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnExtension;
  static constexpr bool kLinkFirst = false;
  static constexpr ZEPImplementationCreateFunction kCreateImplementation = &NewTestComponentExt;
  static ZEPMetaClass* InterfaceMeta() { return ZEPICreateInstance::MetaObject(); }
  static ZEPMetaClass* ImplementationMeta() { return TestComponentExt::MetaObject(); }
};

ZEPBaseUnknown* NullImplementation();

inline constexpr char kOwnProbeName[] = "TestIOwnProbe";
inline constexpr char kBaseProbeName[] = "TestIBaseProbe";
inline constexpr char kExtensionProbeName[] = "TestIExtensionProbe";
inline constexpr char kUnboundProbeName[] = "TestIUnboundProbe";

using OwnProbeTraits = ProbeTraits<IID_TestOwnProbe, TestComponent, nullptr, kOwnProbeName>;
using BaseProbeTraits = ProbeTraits<IID_TestBaseProbe, TestBase, nullptr, kBaseProbeName>;
// Registered for the extension class, so the search finds it through the
// extension; it forwards to the component it is asked on, so its implementing
// class (what Tie_Construct binds) is the component's.
using ExtensionProbeTraits =
    ProbeTraits<IID_TestExtensionProbe, TestComponent, nullptr, kExtensionProbeName>;
// Not registered: adaptors whose implementation creation function is absent
// or answers null, made directly by the tests.
using NoCreationProbeTraits =
    ProbeTraits<IID_TestUnregistered, TestComponent, nullptr, kUnboundProbeName>;
using NullCreationProbeTraits =
    ProbeTraits<IID_TestUnregistered, TestComponent, &NullImplementation, kUnboundProbeName>;

using OwnProbeTie = TestProbeTie<OwnProbeTraits>;
using BaseProbeTie = TestProbeTie<BaseProbeTraits>;
using ExtensionProbeTie = TestProbeTie<ExtensionProbeTraits>;
using CreateInstanceTie = TestCreateInstanceTie<CreateInstanceTraits>;

// The number of registrations TestComponent.cpp makes at load.
inline constexpr long kTestRegistrationCount = 14;

}  // namespace zeptest

#endif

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
#include "ZEPTieClass.h"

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

// The adaptor classes, on the framework's adaptor base ZEPTieClass as a
// component writes its own; each also counts its live adaptors. Meta() is the
// class's metadata (built on first need), StoredMeta() the metadata as
// stored, ChainValue() the class's chain value, Create its creation function.
template <class Adaptor, class Interface, class Traits>
class TestTie : public ZEPTieClass<Interface, Traits> {
 public:
  TestTie() { ++liveAdaptors; }
  ~TestTie() override { --liveAdaptors; }

  static ZEPMetaClass* Meta() { return TestTie::Metadata(); }
  static ZEPMetaClass* StoredMeta() { return TestTie::Tie::StoredMetadata(); }
  static ZEPBaseUnknown* ChainValue() { return TestTie::Tie::ChainValue(); }
  static IUnknown* Create(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    return ZEPTieCreate<Adaptor>(implementation, secondObject);
  }
};

template <class Traits>
class TestProbeTie final : public TestTie<TestProbeTie<Traits>, TestIProbe, Traits> {
 public:
  TestProbeTie(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    this->Bind(implementation, secondObject);
  }

  HRESULT Probe(ZEPBaseUnknown** currentTarget) override {
    return this->ForwardTo([&](TestBase* target) { return target->Probe(currentTarget); });
  }
  HRESULT ProbeNested(TestIProbe* inner, ZEPBaseUnknown** innerTarget,
                      ZEPBaseUnknown** targetAfterInner) override {
    return this->ForwardTo([&](TestBase* target) {
      return target->ProbeNested(inner, innerTarget, targetAfterInner);
    });
  }
  HRESULT Fail() override {
    return this->ForwardTo([](TestBase* target) { return target->Fail(); });
  }
};

template <class Traits>
class TestCreateInstanceTie final
    : public TestTie<TestCreateInstanceTie<Traits>, ZEPICreateInstance, Traits> {
 public:
  TestCreateInstanceTie(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    this->Bind(implementation, secondObject);
  }

  HRESULT CreateInstance(void** ppv) override {
    return this->ForwardTo([&](TestComponentExt* target) { return target->CreateInstance(ppv); });
  }
};

ZEPBaseUnknown* NewTestComponentExt();

// Adaptors made without an object to forward to are handed out all the same
// (their calls answer E_FAIL), so that the tests can look at them.
template <const IID& kIid, class ImplementationClass, ZEPImplementationCreateFunction kCreate,
          const char* kAdaptorName>
struct ProbeTraits {
  using Implementation = TestBase;
  static const IID& Identifier() { return kIid; }
  static constexpr const char* kInterfaceName = kAdaptorName;
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinksFirst = true;
  static constexpr bool kHandsOutUnbound = true;
  static constexpr ZEPImplementationCreateFunction kCreateImplementation = kCreate;
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return ImplementationClass::MetaObject(); }
};

struct CreateInstanceTraits {
  using Implementation = TestComponentExt;
  static const IID& Identifier() { return IID_ZEPICreateInstance; }
  static constexpr const char* kInterfaceName = "ZEPICreateInstance";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnExtension;
  static constexpr bool kLinksFirst = false;
  static constexpr bool kHandsOutUnbound = true;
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

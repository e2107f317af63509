/*
 * Exercises adaptors and the Tie_ functions against a test component. A test queries the component
 * for an interface, gets an adaptor that holds a reference on it, calls through that adaptor and
 * releases it. Live counters, reference counts and the target seen during a call show whether
 * adaptor and component stay in step. SetUp does not reset the counters, so a test must give back
 * what it took before TearDown compares them with zero. The last test runs the same cycle from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestComponent.h"
#include "ZEPTie.h"

namespace {

using namespace zeptest;

// A fresh TestComponent; the fixture checks that every adaptor is gone and
// the component is back to its own reference at the end.
class ZEPTieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component = new TestComponent;
    ASSERT_NE(component, nullptr);
  }
  // The adaptor checks come first because a surviving adaptor still holds a reference: the count
  // would then be above 1, and the Release here would not destroy the component.
  void TearDown() override {
    EXPECT_EQ(liveAdaptors.load(), 0);
    EXPECT_EQ(ZEPTieLiveAdaptorCount(), 0);
    EXPECT_EQ(component->ReferenceCount(), 1);
    component->Release();
    EXPECT_EQ(liveComponents.load(), 0);
  }

  // Returns an adaptor with one reference that the caller must release. The answer is an IUnknown
  // pointer stored in a void*, so the cast has to go back through IUnknown before going down to
  // TestIProbe; a direct cast from void* would skip any pointer adjustment between the two.
  TestIProbe* Query(const IID& iid) {
    void* pointer = nullptr;
    EXPECT_EQ(component->QueryInterface(iid, &pointer), S_OK);
    return static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
  }

  TestComponent* component = nullptr;
};

TEST_F(ZEPTieTest, RootAnswersItselfForItsOwnIdentifiers) {
  for (const IID* iid : {&IID_IUnknown, &IID_ZEPBaseUnknown}) {
    void* pointer = nullptr;
    ASSERT_EQ(component->QueryInterface(*iid, &pointer), S_OK);
    EXPECT_EQ(pointer, static_cast<IUnknown*>(component));
    EXPECT_EQ(component->ReferenceCount(), 2);
    // The query counted its reference on the component itself. Giving it back here lets the next
    // identifier start from 1 and see 2 again.
    component->Release();
  }
  // A non-null start value makes the null check below meaningful: the failing query has to
  // overwrite the pointer itself.
  void* pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(component->QueryInterface(IID_TestUnregistered, &pointer), E_NOINTERFACE);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(component->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ZEPTieTest, AdaptorsAreFoundThroughOwnClassBaseAndExtension) {
  struct Case {
    const char* name;
    const IID& iid;
    ZEPMetaClass* adaptorMeta;
  } cases[] = {
      {"own class", IID_TestOwnProbe, OwnProbeTie::Meta()},
      {"base class", IID_TestBaseProbe, BaseProbeTie::Meta()},
      {"extension", IID_TestExtensionProbe, ExtensionProbeTie::Meta()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestIProbe* probe = Query(c.iid);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetMetaObject(), c.adaptorMeta);
    EXPECT_EQ(probe->GetImpl(), component);
    EXPECT_EQ(probe->IsNull(), 0);
    EXPECT_EQ(probe->IsEqual(component), 1);
    // Probe reports the call's target through this pointer, which shows that the call reached this
    // component and not merely that it returned success.
    ZEPBaseUnknown* target = nullptr;
    EXPECT_EQ(probe->Probe(&target), S_OK);
    EXPECT_EQ(target, component);
    // A result of 0 means the query held the only reference, so no adaptor is carried over into
    // the next case.
    EXPECT_EQ(probe->Release(), 0u);
  }
}

TEST_F(ZEPTieTest, QueryByNameFollowsTheSameRule) {
  struct Case {
    const char* name;
    ZEPMetaClass* adaptorMeta;
  } cases[] = {
      {kOwnProbeName, OwnProbeTie::Meta()},
      {kBaseProbeName, BaseProbeTie::Meta()},
      {kExtensionProbeName, ExtensionProbeTie::Meta()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* pointer = nullptr;
    ASSERT_EQ(component->QueryInterface(c.name, &pointer), S_OK);
    TestIProbe* probe = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
    EXPECT_EQ(probe->GetMetaObject(), c.adaptorMeta);
    probe->Release();
  }
  void* pointer = nullptr;
  ASSERT_EQ(component->QueryInterface("ZEPBaseUnknown", &pointer), S_OK);
  EXPECT_EQ(pointer, static_cast<IUnknown*>(component));
  component->Release();

  pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(component->QueryInterface("TestINothing", &pointer), E_NOINTERFACE);
  EXPECT_EQ(pointer, nullptr);
  // The cast gives the null a type and so picks the overload that takes a name. A null name is a
  // bad argument, while a null result pointer, as on the next line, is E_POINTER.
  EXPECT_EQ(component->QueryInterface(static_cast<const char*>(nullptr), &pointer), E_INVALIDARG);
  EXPECT_EQ(component->QueryInterface("TestIOwnProbe", nullptr), E_POINTER);
}

TEST_F(ZEPTieTest, TheSameAdaptorIsAnsweredAgainWhileAlive) {
  TestIProbe* first = Query(IID_TestOwnProbe);
  TestIProbe* second = Query(IID_TestOwnProbe);
  EXPECT_EQ(first, second);
  EXPECT_EQ(liveAdaptors.load(), 1);
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), 1);
  // The component holds one reference of its own and one for its adaptor.
  EXPECT_EQ(component->ReferenceCount(), 2);

  // Tie_Link answers it too, with one more reference.
  IUnknown* linked = Tie_Link(component, nullptr, IID_TestOwnProbe);
  // Three references are now out on one adaptor: first, second and linked. The releases below
  // therefore answer 2, 1 and 0.
  EXPECT_EQ(linked, static_cast<IUnknown*>(first));
  // Tie_Link only looks up adaptors that are alive. No base probe has been queried in this test,
  // so it answers null where QueryInterface would have made one.
  EXPECT_EQ(Tie_Link(component, nullptr, IID_TestBaseProbe), nullptr);
  EXPECT_EQ(Tie_Link(nullptr, nullptr, IID_TestOwnProbe), nullptr);

  EXPECT_EQ(linked->Release(), 2u);
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(liveAdaptors.load(), 1);
  EXPECT_EQ(first->Release(), 0u);
  // Destroyed on the last Release and no longer answered.
  EXPECT_EQ(liveAdaptors.load(), 0);
  EXPECT_EQ(Tie_Link(component, nullptr, IID_TestOwnProbe), nullptr);

  // The new pointer is not compared with the old one, since the allocator may hand out the same
  // address again; the live count is what shows a new adaptor.
  TestIProbe* fresh = Query(IID_TestOwnProbe);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(liveAdaptors.load(), 1);
  fresh->Release();
}

TEST_F(ZEPTieTest, DifferentInterfacesGetDifferentAdaptors) {
  TestIProbe* own = Query(IID_TestOwnProbe);
  TestIProbe* base = Query(IID_TestBaseProbe);
  EXPECT_NE(static_cast<IUnknown*>(own), static_cast<IUnknown*>(base));
  EXPECT_EQ(liveAdaptors.load(), 2);
  // One reference of the component's own plus one for each of the two adaptors.
  EXPECT_EQ(component->ReferenceCount(), 3);
  own->Release();
  base->Release();
}

TEST_F(ZEPTieTest, AdaptorQueriesAnswerItselfOrAskTheImplementation) {
  TestIProbe* probe = Query(IID_TestOwnProbe);
  void* pointer = nullptr;

  ASSERT_EQ(probe->QueryInterface(IID_TestOwnProbe, &pointer), S_OK);
  EXPECT_EQ(pointer, static_cast<IUnknown*>(probe));
  // Gives back the reference the query added; the 1 left is the one from Query.
  EXPECT_EQ(probe->Release(), 1u);

  // IUnknown is not answered by the adaptor but by the component, so queries through different
  // adaptors agree on one identity. The reference gained is the component's and is released there.
  ASSERT_EQ(probe->QueryInterface(IID_IUnknown, &pointer), S_OK);
  EXPECT_EQ(pointer, static_cast<IUnknown*>(component));
  component->Release();

  ASSERT_EQ(probe->QueryInterface(IID_TestBaseProbe, &pointer), S_OK);
  TestIProbe* base = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
  EXPECT_EQ(base->GetMetaObject(), BaseProbeTie::Meta());
  base->Release();

  pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(probe->QueryInterface(IID_TestUnregistered, &pointer), E_NOINTERFACE);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_TestOwnProbe, nullptr), E_POINTER);
  probe->Release();
}

TEST_F(ZEPTieTest, CallContextIsSetDuringAForwardedCallAndRestoredAfter) {
  TestIProbe* own = Query(IID_TestOwnProbe);
  // A second component gives the inner call a target that cannot be confused with the outer one.
  TestComponent* other = new TestComponent;
  void* pointer = nullptr;
  ASSERT_EQ(other->QueryInterface(IID_TestBaseProbe, &pointer), S_OK);
  TestIProbe* inner = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));

  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  ZEPBaseUnknown* innerTarget = nullptr;
  ZEPBaseUnknown* afterInner = nullptr;
  // The outer call runs on component and calls inner, whose target is other. Back in the outer
  // call the target must be component again; if the inner call merely cleared the context on its
  // way out, afterInner would be null.
  EXPECT_EQ(own->ProbeNested(inner, &innerTarget, &afterInner), S_OK);
  EXPECT_EQ(innerTarget, other);
  EXPECT_EQ(afterInner, component);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);

  // Restored also when the call fails.
  EXPECT_EQ(own->Fail(), E_ACCESSDENIED);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);

  // Each thread has its own context.
  std::thread([&] {
    // The adaptor was made on the main thread but is called here, so its target has to be set up
    // for the calling thread.
    ZEPBaseUnknown* target = nullptr;
    EXPECT_EQ(inner->Probe(&target), S_OK);
    EXPECT_EQ(target, other);
  }).join();
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);

  inner->Release();
  // The fixture knows nothing of this component; without this Release its check for zero live
  // components would fail.
  other->Release();
  own->Release();
}

TEST_F(ZEPTieTest, ChainValueIsOneNodePerAdaptorClass) {
  TestIProbe* own = Query(IID_TestOwnProbe);
  TestIProbe* base = Query(IID_TestBaseProbe);
  // The value is kept as a plain pointer and compared again after both adaptors are gone, so it
  // belongs to the adaptor class and must outlast its instances.
  ZEPBaseUnknown* ownChain = OwnProbeTie::ChainValue();
  EXPECT_NE(ownChain, nullptr);
  EXPECT_NE(BaseProbeTie::ChainValue(), nullptr);
  EXPECT_NE(ownChain, BaseProbeTie::ChainValue());
  own->Release();
  base->Release();

  TestIProbe* again = Query(IID_TestOwnProbe);
  EXPECT_EQ(OwnProbeTie::ChainValue(), ownChain);
  again->Release();
}

TEST_F(ZEPTieTest, ImplementationMadeByTheAdaptorDiesWithIt) {
  // With no object given, the adaptor has its creation function make the implementation and then
  // owns it. This shows in liveExtensions, which rises with each Create and falls with each last
  // Release.
  IUnknown* created = CreateInstanceTie::Create(nullptr, nullptr);
  ASSERT_NE(created, nullptr);
  ZEPICreateInstance* factory = static_cast<ZEPICreateInstance*>(created);
  EXPECT_EQ(liveExtensions.load(), 1);
  EXPECT_EQ(factory->IsNull(), 0);
  EXPECT_STREQ(factory->GetImpl()->IsA(), "TestComponentExt");
  // Instance creation never reuses an adaptor.
  IUnknown* another = CreateInstanceTie::Create(nullptr, nullptr);
  // The first adaptor is still alive, so a different address proves a different object.
  EXPECT_NE(another, created);
  EXPECT_EQ(liveExtensions.load(), 2);
  another->Release();

  void* instance = nullptr;
  ASSERT_EQ(factory->CreateInstance(&instance), S_OK);
  // The fixture's component and the new instance. The instance belongs to the caller, hence the
  // Release that follows.
  EXPECT_EQ(liveComponents.load(), 2);
  static_cast<IUnknown*>(instance)->Release();

  // The count goes from 1 to 2 and back to 1 with the extension still alive; only the step to 0
  // destroys it.
  EXPECT_EQ(factory->AddRef(), 2u);
  EXPECT_EQ(factory->Release(), 1u);
  EXPECT_EQ(liveExtensions.load(), 1);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(liveExtensions.load(), 0);
}

// Given the object of the class an extension extends (what the dictionary's
// search hands in), the adaptor still forwards to an extension object of its
// own, made by its creation function; the given object gains no reference.
TEST_F(ZEPTieTest, AnObjectOfAnotherClassIsNotBoundButAnImplementationMade) {
  IUnknown* created = CreateInstanceTie::Create(component, nullptr);
  ASSERT_NE(created, nullptr);
  auto* factory = static_cast<ZEPICreateInstance*>(created);
  EXPECT_EQ(liveExtensions.load(), 1);
  ASSERT_NE(factory->GetImpl(), nullptr);
  EXPECT_NE(factory->GetImpl(), component);
  EXPECT_STREQ(factory->GetImpl()->IsA(), "TestComponentExt");
  // Still 1: an adaptor bound to the component would have raised this to 2.
  EXPECT_EQ(component->ReferenceCount(), 1);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(liveExtensions.load(), 0);
}

TEST_F(ZEPTieTest, UnboundAdaptorsAnswerIsNullAndForwardNothing) {
  struct Case {
    const char* name;
    IUnknown* (*create)(ZEPBaseUnknown*, ZEPBaseUnknown*);
  } cases[] = {
      {"no creation function", &TestProbeTie<NoCreationProbeTraits>::Create},
      {"creation function answering null", &TestProbeTie<NullCreationProbeTraits>::Create},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestIProbe* probe = static_cast<TestIProbe*>(c.create(nullptr, nullptr));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->IsNull(), 1);
    EXPECT_EQ(probe->GetImpl(), nullptr);
    EXPECT_EQ(probe->IsEqual(component), 0);
    EXPECT_EQ(ZEPTieLiveAdaptorCount(), 1);
    // Preset to a real object so that an unchanged value proves the call wrote nothing. A null
    // start could not tell this from a call that ran without a target.
    ZEPBaseUnknown* target = component;
    // ZEPTieClass answers E_FAIL for an adaptor with nothing to forward to.
    EXPECT_EQ(probe->Probe(&target), E_FAIL);
    EXPECT_EQ(target, component);
    EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
    void* pointer = reinterpret_cast<void*>(0x1);
    // A bound adaptor passes this identifier on to its implementation. Here there is none to ask,
    // so even IUnknown is refused.
    EXPECT_EQ(probe->QueryInterface(IID_IUnknown, &pointer), E_NOINTERFACE);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(liveAdaptors.load(), 0);
  }
}

TEST_F(ZEPTieTest, PlainObjectsAreTheirOwnImplementation) {
  EXPECT_EQ(component->GetImpl(), component);
  EXPECT_EQ(component->IsNull(), 0);
  EXPECT_EQ(component->IsEqual(component), 1);
  EXPECT_EQ(component->IsEqual(nullptr), 0);
  TestComponent* other = new TestComponent;
  EXPECT_EQ(component->IsEqual(other), 0);
  other->Release();
  EXPECT_EQ(component->ChangeComponentState(0, 1, nullptr), S_OK);
}

TEST_F(ZEPTieTest, DispatchOperationsHaveNoTypeInformation) {
  TestIProbe* probe = Query(IID_TestOwnProbe);
  // The same checks run on the component and on an adaptor, since both must give the same answers
  // to these operations.
  for (ZEPBaseUnknown* object :
       {static_cast<ZEPBaseUnknown*>(component), static_cast<ZEPBaseUnknown*>(probe)}) {
    // Starts at 7 so that the 0 expected below must have been written by the call.
    unsigned int count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
    EXPECT_EQ(object->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(object->GetIDsOfNames(IID_IUnknown, nullptr, 0, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(object->Invoke(0, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  }
  probe->Release();
}

TEST_F(ZEPTieTest, ReleaseBeyondTheLastIsRefused) {
  // A bare count stands in for an adaptor's, so the refusal can be tested without touching a
  // destroyed object. The first release takes it from 1 to 0 and sets destroy to 1. The second
  // finds 0, leaves it there instead of going to -1, and writes destroy back to 0, so the owner is
  // told to destroy only once.
  std::int32_t count = 1;
  ZEPBaseUnknown* slot = nullptr;
  int destroy = 0;
  EXPECT_EQ(Tie_Release(&destroy, &slot, nullptr, ZEPTypeOfClassTieOnImplementation, &count), 0u);
  EXPECT_EQ(destroy, 1);
  EXPECT_EQ(Tie_Release(&destroy, &slot, nullptr, ZEPTypeOfClassTieOnImplementation, &count), 0u);
  EXPECT_EQ(destroy, 0);
  EXPECT_EQ(count, 0);
  // A null count is answered with 0 by both functions instead of being dereferenced.
  EXPECT_EQ(Tie_AddRef(nullptr, ZEPTypeOfClassTieOnImplementation, nullptr), 0u);
  EXPECT_EQ(Tie_Release(&destroy, &slot, nullptr, ZEPTypeOfClassTieOnImplementation, nullptr), 0u);
}

// Threads querying, calling and releasing adaptors on one object at once.
// Run under the sanitizers, this catches races in the tie table and the
// counts; afterwards every count must be back where it started.
TEST_F(ZEPTieTest, ConcurrentQueriesAndReleasesOnOneObject) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  // An adaptor class stores its chain value after its first Tie_Construct
  // returns, and Tie_Link may hand that first adaptor to another thread
  // before: its calls would then run without a context. The classes' first
  // adaptors are therefore made before the threads start.
  Query(IID_TestOwnProbe)->Release();
  Query(IID_TestBaseProbe)->Release();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Even and odd threads use different interfaces, so four threads compete for each adaptor
      // while both kinds change the component's count.
      const IID& iid = t % 2 == 0 ? IID_TestOwnProbe : IID_TestBaseProbe;
      for (int round = 0; round < kRounds; ++round) {
        void* pointer = nullptr;
        // A failed query leaves nothing to call or release, so the thread stops. A wrong target
        // below is only recorded, because the probe still has to be released.
        if (component->QueryInterface(iid, &pointer) != S_OK) {
          ADD_FAILURE() << "QueryInterface failed";
          return;
        }
        TestIProbe* probe = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
        ZEPBaseUnknown* target = nullptr;
        if (probe->Probe(&target) != S_OK || target != component) {
          ADD_FAILURE() << "forwarded call went astray";
        }
        // Mixes direct changes of the component's count with those made by adaptors being created
        // and destroyed on other threads.
        component->AddRef();
        component->Release();
        // When no other thread holds the adaptor, this destroys it and the next query makes a new
        // one, so the rounds cover both reuse and creation.
        probe->Release();
      }
    });
  }
  // All threads must have ended before TearDown reads the counts, and before the fixture they use
  // through this is gone.
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

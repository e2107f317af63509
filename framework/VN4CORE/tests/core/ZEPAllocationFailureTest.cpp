// Exhausted memory, simulated by failing the nothrow allocations of this
// program (ZEPTestingAllocationFailure.h).
#include <gtest/gtest.h>

#include "TestComponent.h"
#include "ZEPBaseUnknown.h"
#include "ZEPEventSubscriber.h"
#include "ZEPMetaClass.h"
#include "ZEPTestingAllocationFailure.h"

namespace {

using namespace zeptest;
using zeptesting::ScopedNothrowAllocationFailure;

TEST(ZEPAllocationFailure, RootAndMetadataAllocationYieldNull) {
  ScopedNothrowAllocationFailure failure;
  TestComponent* component = new TestComponent;
  EXPECT_EQ(component, nullptr);
  EXPECT_EQ(liveComponents.load(), 0);  // no constructor ran
  ZEPEventSubscriber* subscriber = new ZEPEventSubscriber;
  EXPECT_EQ(subscriber, nullptr);
  ZEPMetaClass* meta = new ZEPMetaClass(IID_TestUnregistered, "TestINothing", nullptr, nullptr,
                                        ZEPTypeOfClassInterface);
  EXPECT_EQ(meta, nullptr);
  // Class records never fail: callers rely on them.
  ZEPMetaClass* record =
      fct_RetrieveMetaObject("MadeWhileMemoryIsShort", ZEPTypeOfClassImplementation, nullptr,
                             "ZEPNull", "TestFramework", 8);
  EXPECT_NE(record, nullptr);
}

TEST(ZEPAllocationFailure, AllocationWorksAgainAfterwards) {
  { ScopedNothrowAllocationFailure failure; }
  ZEPMetaClass* meta = new ZEPMetaClass(IID_TestUnregistered, "TestINothing", nullptr, nullptr,
                                        ZEPTypeOfClassInterface);
  ASSERT_NE(meta, nullptr);
  delete meta;
  TestComponent* component = new TestComponent;
  ASSERT_NE(component, nullptr);
  component->Release();
}

// Every nothrow allocation on the way to an adaptor is failed in turn: the
// query either answers an adaptor or E_OUTOFMEMORY with nothing handed out,
// and the counts come back right either way.
TEST(ZEPAllocationFailure, QueryInterfaceSurvivesEveryAllocationFailure) {
  TestComponent* component = new TestComponent;
  ASSERT_NE(component, nullptr);
  bool completed = false;
  for (long allowed = 0; !completed && allowed < 50; ++allowed) {
    SCOPED_TRACE(allowed);
    void* pointer = reinterpret_cast<void*>(0x1);
    HRESULT result;
    {
      ScopedNothrowAllocationFailure failure(allowed);
      result = component->QueryInterface(IID_TestOwnProbe, &pointer);
    }
    if (result == S_OK) {
      completed = true;
      TestIProbe* probe = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
      ZEPBaseUnknown* target = nullptr;
      EXPECT_EQ(probe->Probe(&target), S_OK);
      EXPECT_EQ(target, component);
      probe->Release();
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY);
      EXPECT_EQ(pointer, nullptr);
    }
    EXPECT_EQ(liveAdaptors.load(), 0);
    EXPECT_EQ(ZEPTieLiveAdaptorCount(), 0);
    EXPECT_EQ(component->ReferenceCount(), 1);
  }
  EXPECT_TRUE(completed);
  component->Release();
}

TEST(ZEPAllocationFailure, CreateComponentInterfaceSurvivesEveryAllocationFailure) {
  // Built beforehand, as a component's adaptor metadata usually is; the
  // metadata's own failure is the next test's.
  ASSERT_NE(CreateInstanceTie::Meta(), nullptr);
  bool completed = false;
  for (long allowed = 0; !completed && allowed < 50; ++allowed) {
    SCOPED_TRACE(allowed);
    void* pointer = reinterpret_cast<void*>(0x1);
    HRESULT result;
    {
      ScopedNothrowAllocationFailure failure(allowed);
      result = ZEPCreateComponentInterface("TestComponent", IID_TestOwnProbe, &pointer);
    }
    if (result == S_OK) {
      completed = true;
      static_cast<IUnknown*>(pointer)->Release();
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY);
      EXPECT_EQ(pointer, nullptr);
    }
    EXPECT_EQ(liveComponents.load(), 0);
    EXPECT_EQ(liveExtensions.load(), 0);
    EXPECT_EQ(liveAdaptors.load(), 0);
  }
  EXPECT_TRUE(completed);
}

// An adaptor whose metadata could not be built when it was bound still
// counts, answers nothing of its own and is destroyed by its last Release.
TEST(ZEPAllocationFailure, AdaptorWithoutMetadata) {
  IUnknown* created = nullptr;
  {
    ScopedNothrowAllocationFailure failure(1);  // the adaptor, not its metadata
    created = new TestProbeTie<NoCreationProbeTraits>(nullptr, nullptr);
  }
  ASSERT_NE(created, nullptr);
  TestIProbe* probe = static_cast<TestIProbe*>(created);
  EXPECT_EQ(TestProbeTie<NoCreationProbeTraits>::StoredMeta(), nullptr);
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), 1);
  void* pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(probe->QueryInterface(IID_TestUnregistered, &pointer), E_NOINTERFACE);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  // Asked for its metadata (as IsNull does), the adaptor class builds it
  // now; the adaptor still has nothing to forward to.
  EXPECT_EQ(probe->IsNull(), 1);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(liveAdaptors.load(), 0);
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "TestComponent.h"
#include "ZEPBaseUnknown.h"
#include "ZEPEventSubscriber.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPMetaClass.h"

namespace {

using namespace zeptest;

TEST(ZEPMetaClass, ClassRecordsAreKeptOncePerName) {
  ZEPMetaClass* first =
      fct_RetrieveMetaObject("MetaTestClass", ZEPTypeOfClassImplementation,
                             ZEPBaseUnknown::MetaObject(), "ZEPNull", "TestFramework", 24);
  ASSERT_NE(first, nullptr);
  // Later calls answer the same record and ignore their other arguments.
  ZEPMetaClass* again = fct_RetrieveMetaObject("MetaTestClass", ZEPTypeOfClassExtension, nullptr,
                                               "Other", "Other", 99);
  EXPECT_EQ(again, first);
  EXPECT_EQ(ZEPFindMetaClass("MetaTestClass"), first);
  EXPECT_STREQ(first->GetClassName(), "MetaTestClass");
  EXPECT_EQ(first->GetTypeOfClass(), ZEPTypeOfClassImplementation);
  EXPECT_EQ(first->GetBaseMeta(), ZEPBaseUnknown::MetaObject());
  EXPECT_STREQ(first->GetExtendedClassName(), "ZEPNull");
  EXPECT_STREQ(first->GetFrameworkName(), "TestFramework");
  EXPECT_EQ(first->GetInstanceSize(), 24u);
  EXPECT_EQ(first->GetInterfaceMeta(), nullptr);
  EXPECT_EQ(first->GetImplementationMeta(), nullptr);

  EXPECT_EQ(ZEPFindMetaClass("NeverMade"), nullptr);
  EXPECT_EQ(ZEPFindMetaClass(nullptr), nullptr);
}

TEST(ZEPMetaClass, OneRecordPerNameAcrossThreads) {
  std::vector<ZEPMetaClass*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < 200; ++i) {
        ZEPMetaClass* meta = fct_RetrieveMetaObject("RacedClass", ZEPTypeOfClassImplementation,
                                                    nullptr, "ZEPNull", "TestFramework", 8);
        if (seen[t] == nullptr) seen[t] = meta;
        ASSERT_EQ(meta, seen[t]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (ZEPMetaClass* meta : seen) EXPECT_EQ(meta, seen[0]);
}

TEST(ZEPMetaClass, ClassIdsComeFromTheName) {
  // Fixed across processes and builds: this value must never change.
  const GUID expected = {
      0x10F85650, 0xA459, 0x8AB1, {0x84, 0x09, 0xC8, 0x0A, 0x8D, 0x68, 0x26, 0x94}};
  EXPECT_EQ(ZEPBaseUnknown::MetaObject()->GetClassId(), expected);

  std::set<std::vector<unsigned char>> ids;
  for (const char* name : {"ZEPBaseUnknown", "ZEPEventSubscriber", "TestBase", "TestComponent",
                           "TestComponentExt", "a", "b", ""}) {
    SCOPED_TRACE(name);
    const GUID id =
        ZEPMetaClass(name, ZEPTypeOfClassImplementation, nullptr, nullptr, nullptr, 0).GetClassId();
    EXPECT_EQ(id, ZEPMetaClass(name, ZEPTypeOfClassExtension, nullptr, "X", "Y", 1).GetClassId());
    EXPECT_NE(id, IID_IUnknown);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&id);
    EXPECT_TRUE(ids.insert(std::vector<unsigned char>(bytes, bytes + sizeof id)).second);
  }
}

TEST(ZEPMetaClass, IsAKindOfWalksTheBases) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"TestComponent", 1}, {"TestBase", 1}, {"ZEPBaseUnknown", 1}, {"TestComponentExt", 0},
      {"testcomponent", 0}, {"", 0},         {nullptr, 0},
  };
  TestComponent* component = new TestComponent;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    EXPECT_EQ(TestComponent::MetaObject()->IsAKindOf(c.name), c.expected);
    EXPECT_EQ(component->IsAKindOf(c.name), c.expected);
  }
  EXPECT_STREQ(component->IsA(), "TestComponent");
  EXPECT_EQ(component->GetMetaObject(), TestComponent::MetaObject());
  EXPECT_EQ(TestBase::MetaObject()->IsAKindOf("TestComponent"), 0);
  component->Release();
}

TEST(ZEPMetaClass, FrameworkRecords) {
  ZEPMetaClass* root = ZEPBaseUnknown::MetaObject();
  EXPECT_STREQ(root->GetClassName(), "ZEPBaseUnknown");
  EXPECT_EQ(root->GetBaseMeta(), nullptr);
  EXPECT_EQ(root, ZEPFindMetaClass("ZEPBaseUnknown"));

  ZEPMetaClass* subscriber = ZEPEventSubscriber::MetaObject();
  EXPECT_STREQ(subscriber->GetClassName(), "ZEPEventSubscriber");
  EXPECT_EQ(subscriber->GetTypeOfClass(), ZEPTypeOfClassImplementation);
  EXPECT_EQ(subscriber->GetBaseMeta(), root);
  EXPECT_EQ(subscriber->IsAKindOf("ZEPBaseUnknown"), 1);
  EXPECT_EQ(subscriber, ZEPEventSubscriber::MetaObject());

  struct Case {
    ZEPMetaClass* meta;
    const IID& iid;
    const char* name;
  } interfaces[] = {
      {ZEPICreateInstance::MetaObject(), IID_ZEPICreateInstance, "ZEPICreateInstance"},
      {ZEPISysSettingController::MetaObject(), IID_ZEPISysSettingController,
       "ZEPISysSettingController"},
  };
  for (const Case& c : interfaces) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.meta, nullptr);
    EXPECT_EQ(c.meta->GetClassId(), c.iid);
    EXPECT_STREQ(c.meta->GetClassName(), c.name);
    EXPECT_EQ(c.meta->GetTypeOfClass(), ZEPTypeOfClassInterface);
    EXPECT_EQ(c.meta->GetExtendedClassName(), nullptr);
  }
  EXPECT_NE(IID_ZEPICreateInstance, IID_ZEPISysSettingController);
  EXPECT_NE(IID_ZEPBaseUnknown, IID_IUnknown);
  EXPECT_EQ(IID_IDispatch.Data1, 0x00020400u);
}

TEST(ZEPMetaClass, AdaptorRecordsCarryTheirInterface) {
  ZEPMetaClass* meta = CreateInstanceTie::Meta();
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->GetClassId(), IID_ZEPICreateInstance);
  EXPECT_EQ(meta->GetInterfaceMeta(), ZEPICreateInstance::MetaObject());
  EXPECT_EQ(meta->GetImplementationMeta(), TestComponentExt::MetaObject());
  EXPECT_EQ(meta->GetTypeOfClass(), ZEPTypeOfClassTieOnExtension);
  EXPECT_EQ(meta->GetBaseMeta(), nullptr);
}

}  // namespace

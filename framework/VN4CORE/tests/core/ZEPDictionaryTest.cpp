#include <gtest/gtest.h>

#include "TestComponent.h"
#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"

namespace {

using namespace zeptest;

TEST(ZEPDictionary, ListsWhatLoadingRegisteredInOrder) {
  ASSERT_EQ(ZEPDictionaryCount(), kTestRegistrationCount);
  struct Expected {
    ZEPMetaClass* classMeta;
    ZEPTieCreateFunction create;
    int enabled;
  } expected[] = {
      {TestComponentExt::MetaObject(), &CreateInstanceTie::Create, 1},
      {TestComponent::MetaObject(), &OwnProbeTie::Create, 1},
      {TestBase::MetaObject(), &BaseProbeTie::Create, 1},
      {TestComponentExt::MetaObject(), &ExtensionProbeTie::Create, 1},
  };
  for (long i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ZEPDictionaryEntry entry{};
    ASSERT_EQ(ZEPDictionaryGetEntry(i, &entry), S_OK);
    EXPECT_EQ(entry.classMeta, expected[i].classMeta);
    EXPECT_EQ(entry.create, expected[i].create);
    EXPECT_EQ(entry.enabled, expected[i].enabled);
  }
  ZEPDictionaryEntry first{};
  ASSERT_EQ(ZEPDictionaryGetEntry(0, &first), S_OK);
  EXPECT_EQ(first.interfaceMeta, ZEPICreateInstance::MetaObject());

  ZEPDictionaryEntry entry{};
  EXPECT_EQ(ZEPDictionaryGetEntry(-1, &entry), E_INVALIDARG);
  EXPECT_EQ(ZEPDictionaryGetEntry(kTestRegistrationCount, &entry), E_INVALIDARG);
  EXPECT_EQ(ZEPDictionaryGetEntry(0, nullptr), E_INVALIDARG);
}

TEST(ZEPDictionary, FindsOwnThenBasesThenExtensions) {
  struct Case {
    const char* name;
    ZEPMetaClass* classMeta;
    const IID& iid;
    ZEPTieCreateFunction expected;
  } cases[] = {
      {"own class", TestComponent::MetaObject(), IID_TestOwnProbe, &OwnProbeTie::Create},
      {"base class", TestComponent::MetaObject(), IID_TestBaseProbe, &BaseProbeTie::Create},
      {"extension", TestComponent::MetaObject(), IID_TestExtensionProbe,
       &ExtensionProbeTie::Create},
      {"extension answers instance creation", TestComponent::MetaObject(), IID_ZEPICreateInstance,
       &CreateInstanceTie::Create},
      {"own before base", TestComponent::MetaObject(), IID_TestShadowed, &CreateOnOwnClass},
      {"base alone sees its own", TestBase::MetaObject(), IID_TestShadowed, &CreateOnBase},
      {"base before extension", TestComponent::MetaObject(), IID_TestBaseBeforeExtension,
       &CreateOnBase},
      {"disabled own skipped", TestComponent::MetaObject(), IID_TestDisabledOwn, &CreateOnBase},
      {"only disabled", TestComponent::MetaObject(), IID_TestOnlyDisabled, nullptr},
      {"extension of a base", TestComponent::MetaObject(), IID_TestBaseExtension,
       &CreateOnBaseExtension},
      {"first registration wins", TestComponent::MetaObject(), IID_TestTwice, &CreateOnOwnClass},
      {"unregistered", TestComponent::MetaObject(), IID_TestUnregistered, nullptr},
      {"no derived lookups", TestBase::MetaObject(), IID_TestOwnProbe, nullptr},
      {"extension's own class", TestComponentExt::MetaObject(), IID_ZEPICreateInstance,
       &CreateInstanceTie::Create},
      {"no class", nullptr, IID_TestOwnProbe, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZEPDictionaryFind(c.classMeta, c.iid), c.expected);
  }
}

TEST(ZEPDictionary, RegistrationsWithMissingRecordsAreListedButNeverAnswer) {
  ZEPFillDictionary incomplete(TestComponent::MetaObject(), nullptr, &CreateOnOwnClass, nullptr, 1);
  ZEPFillDictionary noFunction(TestComponent::MetaObject(), OwnProbeTie::Meta(), nullptr, nullptr,
                               1);
  EXPECT_EQ(ZEPDictionaryCount(), kTestRegistrationCount + 2);
  EXPECT_EQ(ZEPDictionaryFind(TestComponent::MetaObject(), IID_TestOwnProbe), &OwnProbeTie::Create);
  EXPECT_EQ(ZEPDictionaryFind(TestComponent::MetaObject(), IID_TestUnregistered), nullptr);
}

class ZEPCreateComponentInterfaceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nothing made on the way stays alive.
    EXPECT_EQ(liveComponents.load(), 0);
    EXPECT_EQ(liveExtensions.load(), 0);
    EXPECT_EQ(liveAdaptors.load(), 0);
    EXPECT_EQ(ZEPTieLiveAdaptorCount(), 0);
  }
};

TEST_F(ZEPCreateComponentInterfaceTest, ReachesAClassByName) {
  void* pointer = nullptr;
  ASSERT_EQ(ZEPCreateComponentInterface("TestComponent", IID_TestOwnProbe, &pointer), S_OK);
  ASSERT_NE(pointer, nullptr);
  // The extension and its adaptor are gone; the instance lives on through
  // the interface handed out.
  EXPECT_EQ(liveExtensions.load(), 0);
  EXPECT_EQ(liveComponents.load(), 1);
  EXPECT_EQ(liveAdaptors.load(), 1);

  TestIProbe* probe = static_cast<TestIProbe*>(static_cast<IUnknown*>(pointer));
  ZEPBaseUnknown* target = nullptr;
  EXPECT_EQ(probe->Probe(&target), S_OK);
  EXPECT_NE(target, nullptr);
  EXPECT_STREQ(target->IsA(), "TestComponent");
  EXPECT_EQ(probe->Release(), 0u);
}

TEST_F(ZEPCreateComponentInterfaceTest, AnswersTheInstanceItselfForIUnknown) {
  void* pointer = nullptr;
  ASSERT_EQ(ZEPCreateComponentInterface("TestComponent", IID_IUnknown, &pointer), S_OK);
  ZEPBaseUnknown* component = static_cast<ZEPBaseUnknown*>(static_cast<IUnknown*>(pointer));
  EXPECT_STREQ(component->IsA(), "TestComponent");
  EXPECT_EQ(liveAdaptors.load(), 0);
  EXPECT_EQ(component->Release(), 0u);
}

TEST_F(ZEPCreateComponentInterfaceTest, Failures) {
  struct Case {
    const char* name;
    const char* className;
    const IID& iid;
    HRESULT expected;
  } cases[] = {
      {"unknown class", "NoSuchClass", IID_TestOwnProbe, E_NOINTERFACE},
      {"class without instance creation", "TestBase", IID_TestOwnProbe, E_NOINTERFACE},
      {"interface not answered", "TestComponent", IID_TestUnregistered, E_NOINTERFACE},
      {"null class name", nullptr, IID_TestOwnProbe, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* pointer = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(ZEPCreateComponentInterface(c.className, c.iid, &pointer), c.expected);
    EXPECT_EQ(pointer, nullptr);
  }
  EXPECT_EQ(ZEPCreateComponentInterface("TestComponent", IID_TestOwnProbe, nullptr), E_POINTER);
}

TEST_F(ZEPCreateComponentInterfaceTest, PassesOnTheFailureOfCreateInstance) {
  createInstanceResult = E_ACCESSDENIED;
  void* pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ZEPCreateComponentInterface("TestComponent", IID_TestOwnProbe, &pointer),
            E_ACCESSDENIED);
  EXPECT_EQ(pointer, nullptr);
  createInstanceResult = S_OK;
}

TEST_F(ZEPCreateComponentInterfaceTest, NeverForwardsToAMissingExtension) {
  extensionFactoryFails = true;
  void* pointer = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ZEPCreateComponentInterface("TestComponent", IID_TestOwnProbe, &pointer),
            E_OUTOFMEMORY);
  EXPECT_EQ(pointer, nullptr);
  extensionFactoryFails = false;
}

}  // namespace

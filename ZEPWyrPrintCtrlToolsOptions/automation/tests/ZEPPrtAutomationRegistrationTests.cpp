// Loading the library registers the adaptor; the controller answers the
// automation interface through it.
#include <gtest/gtest.h>

#include "ZEPDictionary.h"
#include "ZEPPrtAutomationTestSupport.h"
#include "ZEPPrtPrintersSettingAutomation.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTie.h"

namespace zepprtautomation {
namespace {

// Walks the whole dictionary instead of relying on a lookup alone: a lookup hands out one creation
// function, so a second entry for the same interface would go unnoticed there, while here it
// raises the count to 2.
TEST(AutomationRegistration, OneEntryAnswersTheAutomationInterfaceForTheController) {
  ZEPMetaClass* controllerMeta = ZEPPrtPrintersSettingCtrl::MetaObject();
  int entries = 0;
  for (long i = 0; i < ZEPDictionaryCount(); ++i) {
    ZEPDictionaryEntry entry{};
    ASSERT_EQ(ZEPDictionaryGetEntry(i, &entry), S_OK);
    // The null test must come first, since the class identifier is read through interfaceMeta.
    if (entry.interfaceMeta == nullptr ||
        entry.interfaceMeta->GetClassId() != IID_ZEPOLPrintersSettingAtt) {
      continue;
    }
    ++entries;
    EXPECT_EQ(entry.classMeta, controllerMeta);
    EXPECT_EQ(entry.create, &CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl);
    EXPECT_EQ(entry.enabled, 1);
    EXPECT_STREQ(entry.interfaceMeta->GetClassName(), "ZEPOLPrintersSettingAtt");
    EXPECT_EQ(entry.interfaceMeta->GetTypeOfClass(), ZEPTypeOfClassTieOnImplementation);
    EXPECT_EQ(entry.interfaceMeta->GetImplementationMeta(), controllerMeta);
    EXPECT_EQ(entry.interfaceMeta->GetInterfaceMeta(), nullptr);
  }
  EXPECT_EQ(entries, 1);
  // The lookup by class and interface must lead to the same creation function as the entry found
  // by walking.
  EXPECT_EQ(ZEPDictionaryFind(controllerMeta, IID_ZEPOLPrintersSettingAtt),
            &CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl);
}

// Creation succeeds even with a null controller, so the failure shows up in the operations, as
// E_FAIL, and not in the pointer returned.
TEST(AutomationAdaptorCreation, OnNoControllerAnswersAnAdaptorWhoseOperationsFail) {
  IUnknown* created = CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(nullptr, nullptr);
  ASSERT_NE(created, nullptr);
  auto* automation = static_cast<ZEPOLPrintersSettingAtt*>(created);
  BSTR directory = nullptr;
  EXPECT_EQ(automation->get_NewPrinterDirectory(&directory), E_FAIL);
  EXPECT_EQ(directory, nullptr);
  EXPECT_EQ(automation->Rollback(), E_FAIL);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  // A result of 0 shows that creation handed out exactly one reference; the pointer must not be
  // used after this.
  EXPECT_EQ(automation->Release(), 0u);
}

using AutomationAdaptorTest = AutomationTest;

TEST_F(AutomationAdaptorTest, IsSharedWhileHeldAndGoneAfterTheLastRelease) {
  ZEPBaseUnknown* again = nullptr;
  ASSERT_EQ(ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &again), 0);
  EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(Automation()));
  // Taken while two references are held, so giving one back must leave the number of live adaptors
  // unchanged.
  const long live = ZEPTieLiveAdaptorCount();
  static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(again))->Release();
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), live);

  // The fixture's own reference is the last one.
  Automation()->AddRef();
  // The count goes from 1 to 2 and back to 1, which proves nobody else holds the adaptor. The
  // remaining reference is left for TearDown to release.
  EXPECT_EQ(Automation()->Release(), 1u);
}

TEST_F(AutomationAdaptorTest, AnswersItselfAndPassesOtherIdentifiersToTheController) {
  void* answered = nullptr;
  ASSERT_EQ(Automation()->QueryInterface(IID_ZEPOLPrintersSettingAtt, &answered), S_OK);
  EXPECT_EQ(answered, static_cast<void*>(Automation()));
  // A successful QueryInterface adds a reference, so each answer is released before the variable
  // is used again.
  static_cast<IUnknown*>(answered)->Release();

  answered = nullptr;
  ASSERT_EQ(Automation()->QueryInterface(IID_ZEPIPrtPrintersSettingAtt, &answered), S_OK);
  // The same address as the fixture's native pointer shows that the request reached the controller
  // that the fixture holds.
  EXPECT_EQ(answered, static_cast<void*>(Native()));
  static_cast<IUnknown*>(answered)->Release();

  // Starts as a non-null marker, so the null found afterwards must have been written by the
  // failing call.
  answered = reinterpret_cast<void*>(1);
  const IID unknown = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(Automation()->QueryInterface(unknown, &answered), E_NOINTERFACE);
  EXPECT_EQ(answered, nullptr);
}

TEST_F(AutomationAdaptorTest, RunsEveryOperationInTheCallContextOfTheController) {
  // Outside a call nothing is current, and the call restores that.
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  String directory(kEmoji);
  EXPECT_EQ(Automation()->put_NewPrinterDirectory(directory.Get()), S_OK);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  // A failing operation restores it too.
  EXPECT_EQ(Automation()->GetPrinterDirectoryAt(0, nullptr), E_POINTER);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
}

TEST_F(AutomationAdaptorTest, HasNoTypeInformation) {
  // Starts at 7 so that the 0 expected below can only come from the call.
  unsigned int count = 7;
  EXPECT_EQ(Automation()->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Automation()->GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace zepprtautomation

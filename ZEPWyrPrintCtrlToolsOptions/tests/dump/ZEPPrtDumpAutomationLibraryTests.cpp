// Dump against the real automation library, loaded by name in the test's own
// process the way the framework loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPPrtDumpTestEnvironment.h"
#include "ZEPSettingRepository.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPTie.h"

namespace zepprtdump {
namespace {

constexpr char kAutomationLibrary[] = "libZEPPrtPrintersSettingAutomation.so";

TEST(DumpWithAutomationLibrary, AnswersNoInterfaceBeforeLoadingAndWalksAfter) {
  ZEPPrtPrintersSettingCtrl* controller = MakeControllerWithStoredSettings(RepositoryKind::Real);
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(dlopen(kAutomationLibrary, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the automation library must not be loaded yet";

  EXPECT_EQ(QueryAutomationResult(), static_cast<long>(E_NOINTERFACE));
  EXPECT_EQ(controller->Dump(nullptr, 0), static_cast<long>(E_NOINTERFACE));

  // Loaded for the rest of the process: its registration is never undone.
  void* library = dlopen(kAutomationLibrary, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();

  const long adaptorsBefore = ZEPTieLiveAdaptorCount();
  // Every setting is the user's own, so the groups' information code is 0.
  EXPECT_EQ(controller->Dump(nullptr, 0), 0);
  char argument[] = "ignored";
  char* arguments[] = {argument};
  EXPECT_EQ(controller->Dump(arguments, 1), 0);
  // The walk gave its interface back: its adaptor is gone again.
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), adaptorsBefore);
}

// A walk reads each list once, however long it is: the query for each item
// finds it in the list the walk read instead of reading the list again.
TEST(DumpWithAutomationLibrary, ReadsEachListOncePerWalkWhateverItsLength) {
  ZEPPrtPrintersSettingCtrl* controller =
      MakeControllerWithStoredSettings(RepositoryKind::Scripted);
  ASSERT_NE(controller, nullptr);
  auto repository = std::static_pointer_cast<zeptesting::ScriptedRepository>(
      ZEPAcquireSettingRepository("Printers"));
  ASSERT_NE(dlopen(kAutomationLibrary, RTLD_NOW), nullptr) << dlerror();

  for (const int entries : {2, 3, 50}) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    ZEPListValZEPUnicodeString directories, states, names, printers;
    for (int i = 0; i < entries; ++i) {
      const std::string n = std::to_string(i);
      directories.Append(ZEPUnicodeString(("/srv/printers/" + n).c_str()));
      states.Append(ZEPUnicodeString(i % 2 ? "Protect" : "Free"));
      names.Append(ZEPUnicodeString(("group " + n).c_str()));
      printers.Append(ZEPUnicodeString(("p" + n + ", q" + n).c_str()));
    }
    ASSERT_EQ(controller->SetPrinterDirectories(directories, states), 0);
    ASSERT_EQ(controller->SetPrinterGroups(names, printers), 0);
    repository->ClearCalls();
    EXPECT_EQ(controller->Dump(nullptr, 0), 0);
    long directoryReads = 0;
    long groupReads = 0;
    for (const auto& call : repository->Calls(zeptesting::RepositoryOperation::ReadStrings)) {
      if (call.key == "PrintersDirs") ++directoryReads;
      if (call.key == "PrintersGroupsNames") ++groupReads;
    }
    EXPECT_EQ(1, directoryReads);
    EXPECT_EQ(1, groupReads);
  }
}

}  // namespace
}  // namespace zepprtdump

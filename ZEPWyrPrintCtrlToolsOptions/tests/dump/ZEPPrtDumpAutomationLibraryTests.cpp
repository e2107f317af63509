// Dump against the real automation library, loaded by name in the test's own
// process the way the framework loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ZEPPrtDumpTestEnvironment.h"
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

}  // namespace
}  // namespace zepprtdump

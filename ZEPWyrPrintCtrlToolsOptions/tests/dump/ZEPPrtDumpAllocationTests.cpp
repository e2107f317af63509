// Dump when allocations fail: the Nth nothrow allocation of a walk fails, for
// N = 1, 2, ... until a walk runs without a failure. Every walk either
// succeeds or returns 0x80004005, and frees everything either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEPPrtAutomationFreeLog.h"
#include "ZEPPrtDumpTestEnvironment.h"
#include "ZEPPrtRecordingAutomation.h"
#include "ZEPTestingAllocationFailure.h"

namespace zepprtdump {
namespace {

TEST(DumpAllocationFailure, EveryFailedAllocationEndsTheWalkWithEverythingFreed) {
  ZEPPrtPrintersSettingCtrl* controller =
      MakeControllerWithStoredSettings(RepositoryKind::Scripted);
  ASSERT_NE(controller, nullptr);
  RecordingAutomation::Register();
  RecordingAutomation& automation = RecordingAutomation::Instance();

  int failedWalks = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    automation.Reset();
    automation.ScriptResult(kGroupsInfo, 0, ZEP_S_ADMIN_VALUE);
    AutomationFreeLog::Instance().Clear();
    const int handedOutBefore = automation.HandedOut();

    zeptesting::FailNthNothrowAllocation(n);
    const long result = controller->Dump(nullptr, 0);
    zeptesting::StopFailingNothrowAllocations();
    const bool failed = zeptesting::NothrowAllocationFailed();

    EXPECT_EQ(AutomationFreeLog::Instance().Faults(), std::vector<std::string>());
    EXPECT_EQ(automation.References(), 0);
    EXPECT_EQ(automation.HandedOut(), handedOutBefore + 1);
    if (!failed) {
      EXPECT_EQ(result, ZEP_S_ADMIN_VALUE);
      break;
    }
    EXPECT_EQ(result, static_cast<long>(E_FAIL));
    ++failedWalks;
    ASSERT_LT(n, 1000) << "the walk never ran without a failure";
  }
  // The two string arrays, the query strings and the object's own values.
  EXPECT_GE(failedWalks, 6);
}

}  // namespace
}  // namespace zepprtdump

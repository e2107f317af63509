// No exception crosses an adaptor. When the throwing operator new fails in
// the middle of a forwarded call (in the controller or in the framework
// services it calls), the adaptor answers a failure code, E_OUTOFMEMORY for
// the exhausted memory, and leaves the call context as it found it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ZEPICreateInstance.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTestingAllocationFailure.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

// The three adaptors on the controller.
struct Adaptors {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPISysSettingController* system = nullptr;
  ZEPICreateInstance* creator = nullptr;
};

// The controller over a real repository in a fresh settings directory, with
// its three adaptors in hand.
class PrtExceptionBarrier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first request initialises the controller, which fails on an empty
    // repository; the controller answers from then on.
    auto** out = reinterpret_cast<ZEPBaseUnknown**>(&adaptors.settings);
    if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, out) != 0) {
      ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, out));
    }
    ASSERT_EQ(S_OK, adaptors.settings->QueryInterface(IID_ZEPISysSettingController,
                                                      reinterpret_cast<void**>(&adaptors.system)));
    adaptors.creator = static_cast<ZEPICreateInstance*>(
        CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr));
    ASSERT_NE(nullptr, adaptors.creator);
  }

  void TearDown() override {
    if (adaptors.creator) adaptors.creator->Release();
    if (adaptors.system) adaptors.system->Release();
    if (adaptors.settings) adaptors.settings->Release();
  }

  Adaptors adaptors;

 private:
  zeptesting::TemporaryDirectory _directory{"prtbarrier"};
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Path()};
};

TEST_F(PrtExceptionBarrier, SetNewPrinterDirectoryAnswersOutOfMemoryInsteadOfThrowing) {
  const ZEPUnicodeString directory("/srv/printers/new");
  HRESULT result = S_OK;
  {
    zeptesting::ScopedThrowingAllocationFailure exhausted(0);
    result = adaptors.settings->SetNewPrinterDirectory(directory);
    ASSERT_TRUE(exhausted.Failed());
  }
  EXPECT_EQ(E_OUTOFMEMORY, result);
  EXPECT_EQ(nullptr, ZEPTieCurrentTarget());

  // The adaptor answers as before once memory is there again.
  EXPECT_EQ(S_OK, adaptors.settings->SetNewPrinterDirectory(directory));
  ZEPUnicodeString read;
  EXPECT_EQ(S_OK, adaptors.settings->GetNewPrinterDirectory(read));
  EXPECT_STREQ("/srv/printers/new", read.ConvertToChar());
}

// Every operation of the three adaptors, with its arguments made beforehand:
// nothing of the test itself allocates while allocations throw.
struct BarrierCase {
  const char* name;
  std::function<HRESULT(const Adaptors&)> call;
};

void PrintTo(const BarrierCase& row, std::ostream* os) { *os << row.name; }

ZEPListValZEPUnicodeString MakeList(std::initializer_list<const char*> items) {
  ZEPListValZEPUnicodeString list;
  for (const char* item : items) list.Append(ZEPUnicodeString(item));
  return list;
}

struct Arguments {
  ZEPListValZEPUnicodeString first, second;
  ZEPListValZEPUnicodeString directories = MakeList({"/srv/a", "/srv/b"});
  ZEPListValZEPUnicodeString states = MakeList({"Protect", "Free"});
  ZEPListValZEPUnicodeString groups = MakeList({"Office", "Lab"});
  ZEPListValZEPUnicodeString printers = MakeList({"P1 P2", "P3"});
  ZEPUnicodeString text;
  const ZEPUnicodeString path = ZEPUnicodeString("/srv/printers");
  ZEPSettingInfo info;
  char setting[sizeof("PrinterGroups")] = "PrinterGroups";
  char* names[1] = {setting};
};

Arguments& Given() {
  static Arguments* const arguments = new Arguments;
  return *arguments;
}

using T = const Adaptors;
const BarrierCase kCases[] = {
    {"GetPrinterDirectories",
     [](T& t) { return t.settings->GetPrinterDirectories(Given().first, Given().second); }},
    {"SetPrinterDirectories",
     [](T& t) { return t.settings->SetPrinterDirectories(Given().directories, Given().states); }},
    {"SetPrinterDirectoriesLock", [](T& t) { return t.settings->SetPrinterDirectoriesLock(1); }},
    {"GetPrinterDirectoriesInfo",
     [](T& t) { return t.settings->GetPrinterDirectoriesInfo(&Given().info); }},
    {"GetNewPrinterDirectory",
     [](T& t) { return t.settings->GetNewPrinterDirectory(Given().text); }},
    {"SetNewPrinterDirectory",
     [](T& t) { return t.settings->SetNewPrinterDirectory(Given().path); }},
    {"SetNewPrinterDirectoryLock", [](T& t) { return t.settings->SetNewPrinterDirectoryLock(1); }},
    {"GetNewPrinterDirectoryInfo",
     [](T& t) { return t.settings->GetNewPrinterDirectoryInfo(&Given().info); }},
    {"GetDriverConfigurationPath",
     [](T& t) { return t.settings->GetDriverConfigurationPath(Given().text); }},
    {"SetDriverConfigurationPath",
     [](T& t) { return t.settings->SetDriverConfigurationPath(Given().path); }},
    {"SetDriverConfigurationPathLock",
     [](T& t) { return t.settings->SetDriverConfigurationPathLock(1); }},
    {"GetDriverConfigurationPathInfo",
     [](T& t) { return t.settings->GetDriverConfigurationPathInfo(&Given().info); }},
    {"GetPrinterGroups",
     [](T& t) { return t.settings->GetPrinterGroups(Given().first, Given().second); }},
    {"SetPrinterGroups",
     [](T& t) { return t.settings->SetPrinterGroups(Given().groups, Given().printers); }},
    {"SetPrinterGroupsLock", [](T& t) { return t.settings->SetPrinterGroupsLock(1); }},
    {"GetPrinterGroupsInfo", [](T& t) { return t.settings->GetPrinterGroupsInfo(&Given().info); }},
    {"Commit", [](T& t) { return t.system->Commit(1); }},
    {"ResetToAdminValues", [](T& t) { return t.system->ResetToAdminValues(Given().names, 1); }},
    {"Rollback", [](T& t) { return t.system->Rollback(); }},
    {"SaveRepository", [](T& t) { return t.system->SaveRepository(nullptr); }},
    {"CreateInstance",
     [](T& t) {
       void* instance = nullptr;
       const HRESULT result = t.creator->CreateInstance(&instance);
       if (instance) static_cast<IUnknown*>(instance)->Release();
       return result;
     }},
};

class PrtExceptionBarrierSweep : public PrtExceptionBarrier,
                                 public ::testing::WithParamInterface<BarrierCase> {};

// For N = 0, 1, ... the throwing allocations of the call fail from the Nth
// on, until the call runs through without a failure. A call that met one
// answers a failure; the last run answers what the call answers undisturbed.
TEST_P(PrtExceptionBarrierSweep, AnswersAFailureWheneverAnAllocationThrows) {
  const BarrierCase& row = GetParam();
  const HRESULT undisturbed = row.call(adaptors);
  long failedRuns = 0;
  for (long allowed = 0;; ++allowed) {
    ASSERT_LT(allowed, 10000) << "the call never ran through";
    SCOPED_TRACE("allowed allocations: " + std::to_string(allowed));
    HRESULT result = S_OK;
    bool thrown = false;
    {
      zeptesting::ScopedThrowingAllocationFailure exhausted(allowed);
      result = row.call(adaptors);
      thrown = exhausted.Failed();
    }
    EXPECT_EQ(nullptr, ZEPTieCurrentTarget());
    if (!thrown) {
      EXPECT_EQ(undisturbed, result);
      break;
    }
    ++failedRuns;
    EXPECT_LT(result, 0);
  }
  RecordProperty("failedRuns", std::to_string(failedRuns));
}

INSTANTIATE_TEST_SUITE_P(Adaptors, PrtExceptionBarrierSweep, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prttest

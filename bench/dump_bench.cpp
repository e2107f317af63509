// Dump through the automation library: ZEPPrtPrintersSettingCtrl::Dump with
// libZEPPrtPrintersSettingAutomation loaded (by name, as the framework loads
// it) and N = 10, 1,000 and 4,000 printer directories in the working set
// (Dump/directories:N): the walk gets every setting through
// ZEPOLPrintersSettingAtt and queries every directory's state.
//
// The floor is the walk's linear part, one read of the list: one
// GetPrinterDirectories through ZEPIPrtPrintersSettingAtt at that N (fresh
// out-lists) and a look at every directory and state it returned
// (ListReadOnce/directories:N). A walk that reads the list a fixed number of
// times grows with N as the floor does; a walk that reads the list once per
// directory grows with N squared. bench/run-all compares the growth of the
// cost per directory from 1,000 to 4,000 on both sides. The working set is
// given its N directories before each block, untimed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

constexpr char kAutomationLibrary[] = "libZEPPrtPrintersSettingAutomation.so";

bool Dump(ZEPPrtPrintersSettingCtrl& controller, long iterations, std::string& error) {
  for (long i = 0; i < iterations; ++i) {
    const long result = controller.Dump(nullptr, 0);
    benchmark::DoNotOptimize(result);
    // Every setting is the user's own: the groups' information code is 0.
    if (result != 0) {
      error = "Dump answered " + std::to_string(result);
      return false;
    }
  }
  return true;
}

bool ListReadOnce(long count, long iterations, std::string& error) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  for (long i = 0; i < iterations; ++i) {
    ZEPListValZEPUnicodeString directories, states;
    if (settings.GetPrinterDirectories(directories, states) != 0 || directories.Size() != count ||
        states.Size() != count) {
      error = "not the stored list";
      return false;
    }
    long bytes = 0;
    for (int item = 1; item <= directories.Size(); ++item) {
      bytes += directories[item].GetLengthInByte() + states[item].GetLengthInByte();
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-dump");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  // Loaded for the rest of the process: its registration is never undone.
  if (dlopen(kAutomationLibrary, RTLD_NOW) == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", kAutomationLibrary, dlerror());
    return 1;
  }
  ZEPPrtPrintersSettingCtrl& controller = zepbench::Controller();
  std::vector<zepbench::Case> cases;
  for (const long count : {10L, 1000L, 4000L}) {
    const std::string suffix = "/directories:" + std::to_string(count);
    const auto hold = [count](std::string& error) {
      if (zepbench::HoldDirectories(count)) return true;
      error = "cannot set the directories";
      return false;
    };
    cases.push_back(
        {"Dump" + suffix,
         [&controller](long n, std::string& error) { return Dump(controller, n, error); }, hold});
    cases.push_back({"ListReadOnce" + suffix,
                     [count](long n, std::string& error) { return ListReadOnce(count, n, error); },
                     hold});
  }
  return zepbench::RunPaired(argc, argv, cases);
}

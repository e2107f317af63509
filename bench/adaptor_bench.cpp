// The forwarding adaptor: the same operations called through
// ZEPIPrtPrintersSettingAtt (the adaptor, which forwards to the controller)
// and directly on the controller, ZEPPrtPrintersSettingCtrl's public
// virtual operations (the floor):
// - GetNewPrinterDirectory, one string;
// - GetPrinterDirectories, 10 directories.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

// `Target` is the adaptor's interface or the controller: the same calls on either.
template <typename Target>
bool GetNewPrinterDirectory(Target& target, long iterations) {
  ZEPUnicodeString directory;
  for (long i = 0; i < iterations; ++i) {
    benchmark::DoNotOptimize(target.GetNewPrinterDirectory(directory));
    benchmark::ClobberMemory();
  }
  return true;
}

template <typename Target>
bool GetPrinterDirectories(Target& target, long iterations) {
  for (long i = 0; i < iterations; ++i) {
    ZEPListValZEPUnicodeString directories, states;
    benchmark::DoNotOptimize(target.GetPrinterDirectories(directories, states));
    benchmark::ClobberMemory();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-adaptor");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  // Both sides must reach the same object.
  ZEPIPrtPrintersSettingAtt& adaptor = zepbench::Settings();
  ZEPPrtPrintersSettingCtrl& controller = zepbench::Controller();
  ZEPUnicodeString viaAdaptor, direct;
  if (adaptor.GetNewPrinterDirectory(viaAdaptor) != 0 ||
      controller.GetNewPrinterDirectory(direct) != 0 || viaAdaptor != direct) {
    std::fprintf(stderr, "the adaptor and the controller disagree\n");
    return 1;
  }
  return zepbench::RunPaired(
      argc, argv,
      {{"ThroughAdaptor_GetNewPrinterDirectory",
        [&](long n, std::string&) { return GetNewPrinterDirectory(adaptor, n); },
        {}},
       {"DirectOnController_GetNewPrinterDirectory",
        [&](long n, std::string&) { return GetNewPrinterDirectory(controller, n); },
        {}},
       {"ThroughAdaptor_GetPrinterDirectories",
        [&](long n, std::string&) { return GetPrinterDirectories(adaptor, n); },
        {}},
       {"DirectOnController_GetPrinterDirectories",
        [&](long n, std::string&) { return GetPrinterDirectories(controller, n); },
        {}}});
}

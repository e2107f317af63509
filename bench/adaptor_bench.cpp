// The forwarding adaptor: the same operations called through
// ZEPIPrtPrintersSettingAtt (the adaptor, which forwards to the controller)
// and directly on the controller, ZEPPrtPrintersSettingCtrl's public
// virtual operations (the floor):
// - GetNewPrinterDirectory, one string;
// - GetPrinterDirectories, 10 directories.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchSupport.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

void BM_ThroughAdaptor_GetNewPrinterDirectory(benchmark::State& state) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  // Declared outside the loop, so the same string is refilled each round and its construction is
  // not timed.
  ZEPUnicodeString directory;
  for (auto _ : state) {
    // DoNotOptimize keeps the result alive and ClobberMemory makes the writes to memory count as
    // observed, so the compiler cannot drop the work.
    benchmark::DoNotOptimize(settings.GetNewPrinterDirectory(directory));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThroughAdaptor_GetNewPrinterDirectory);

// Matches the adaptor loop above except for the object called, so the difference between the two
// times is the cost of forwarding.
void BM_DirectOnController_GetNewPrinterDirectory(benchmark::State& state) {
  ZEPPrtPrintersSettingCtrl& controller = zepbench::Controller();
  ZEPUnicodeString directory;
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller.GetNewPrinterDirectory(directory));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectOnController_GetNewPrinterDirectory);

void BM_ThroughAdaptor_GetPrinterDirectories(benchmark::State& state) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  for (auto _ : state) {
    // Fresh lists each round put their construction, filling and destruction inside the timing.
    // The direct variant does the same, which keeps the pair comparable.
    ZEPListValZEPUnicodeString directories, states;
    benchmark::DoNotOptimize(settings.GetPrinterDirectories(directories, states));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThroughAdaptor_GetPrinterDirectories);

void BM_DirectOnController_GetPrinterDirectories(benchmark::State& state) {
  ZEPPrtPrintersSettingCtrl& controller = zepbench::Controller();
  for (auto _ : state) {
    ZEPListValZEPUnicodeString directories, states;
    benchmark::DoNotOptimize(controller.GetPrinterDirectories(directories, states));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectOnController_GetPrinterDirectories);

}  // namespace

int main(int argc, char** argv) {
  // The order matters: the directory must exist before the environment names it, and
  // StoreAllSettings makes the first controller request, so the environment must be ready by then.
  // Destruction runs in reverse, so the directory outlives the environment object.
  const zeptesting::TemporaryDirectory scratch("zep-bench-adaptor");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  // Both sides must reach the same object.
  ZEPUnicodeString viaAdaptor, direct;
  // Reads the string just stored by both routes. A failed read or differing values ends the
  // program before any timing, since the two sides would then not be measuring the same work.
  if (zepbench::Settings().GetNewPrinterDirectory(viaAdaptor) != 0 ||
      zepbench::Controller().GetNewPrinterDirectory(direct) != 0 || viaAdaptor != direct) {
    std::fprintf(stderr, "the adaptor and the controller disagree\n");
    return 1;
  }
  return zepbench::RunBenchmarks(argc, argv);
}

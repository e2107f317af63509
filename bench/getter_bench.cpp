// The single-value getter: GetNewPrinterDirectory through
// ZEPIPrtPrintersSettingAtt (BM_GetNewPrinterDirectory), against the floor
// of a virtual call that copies one std::string of the same length into an
// out argument (BM_VirtualStringCopy). Both reuse one out string for every
// call, as a caller asking repeatedly would. The settings are stored in a
// scratch directory and loaded as any process loads them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

void BM_GetNewPrinterDirectory(benchmark::State& state) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  ZEPUnicodeString directory;
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings.GetNewPrinterDirectory(directory));
    benchmark::ClobberMemory();
  }
  if (directory.ConvertToChar() != zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory))
    state.SkipWithError("not the stored value");
}
BENCHMARK(BM_GetNewPrinterDirectory);

void BM_VirtualStringCopy(benchmark::State& state) {
  const std::unique_ptr<zepbench::StringSource> source =
      zepbench::MakeStringSource(zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory));
  const zepbench::StringSource* call = source.get();
  std::string directory;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call->Get(directory));
    benchmark::ClobberMemory();
  }
  if (directory != zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory))
    state.SkipWithError("not the stored value");
}
BENCHMARK(BM_VirtualStringCopy);

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-getter");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  return zepbench::RunBenchmarks(argc, argv);
}

// The list getter: GetPrinterDirectories through ZEPIPrtPrintersSettingAtt
// with N = 10, 1,000 and 100,000 directories in the working set
// (BM_GetPrinterDirectories), against the floor of copying the same strings
// (the N directories and the N states) into std::vector<std::string>
// (BM_CopyStringVectors). Each call fills fresh out-lists, destroyed after
// it, on both sides. Items per second count the directories returned.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

// Puts `count` directories into the working set unless it holds them.
bool HoldDirectories(long count) {
  static long held = -1;
  if (held == count) return true;
  ZEPListValZEPUnicodeString directories, states;
  zepbench::MakeDirectoryLists(count, directories, states);
  if (zepbench::Settings().SetPrinterDirectories(directories, states) != 0) return false;
  held = count;
  return true;
}

void BM_GetPrinterDirectories(benchmark::State& state) {
  const long count = state.range(0);
  if (!HoldDirectories(count)) return state.SkipWithError("cannot set the directories");
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  for (auto _ : state) {
    ZEPListValZEPUnicodeString directories, states;
    benchmark::DoNotOptimize(settings.GetPrinterDirectories(directories, states));
    if (directories.Size() != count) return state.SkipWithError("not the stored list");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_CopyStringVectors(benchmark::State& state) {
  const long count = state.range(0);
  std::vector<std::string> storedDirectories, storedStates;
  for (long i = 0; i < count; ++i) {
    storedDirectories.push_back(zepbench::DirectoryName(i));
    storedStates.emplace_back(zepbench::DirectoryState(i));
  }
  for (auto _ : state) {
    std::vector<std::string> directories(storedDirectories);
    std::vector<std::string> states(storedStates);
    benchmark::DoNotOptimize(directories.data());
    benchmark::DoNotOptimize(states.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("directories")->Arg(10)->Arg(1000)->Arg(100000);
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GetPrinterDirectories)->Apply(Sizes);
BENCHMARK(BM_CopyStringVectors)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-directories-getter");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  return zepbench::RunBenchmarks(argc, argv);
}

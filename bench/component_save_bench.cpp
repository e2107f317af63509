// Saving one changed setting through the component, against the floor of a
// raw SQLite transaction on a file of the same schema holding the same rows.
//
// The controller is a process-wide singleton over one repository, so each
// process measures one size: N printer directories, taken from the
// environment variable ZEP_BENCH_DIRECTORIES (default 10). The repository
// file holds those N directories with their states, the new printer
// directory, the driver configuration path and two printer groups. Each
// round sets the new printer directory through ZEPIPrtPrintersSettingAtt and
// saves it with ZEPISysSettingController::Commit(1)
// (BM_ComponentSaveNewDirectory). The floors work on byte copies of the
// component's file made after its first save: one transaction changing the
// new printer directory's value row, with the repository's sync settings
// (journal_mode=DELETE, synchronous=FULL), on a connection opened per save
// (BM_RawSaveOneKeyOpenPerSave, the floor) or kept open
// (BM_RawSaveOneKeyKeptOpen, for information).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "PrinterSettingsSupport.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

constexpr char kNewDirectoryKey[] = "AddPrintersDir";

struct Files {
  std::string openPerSaveFile;
  std::string keptOpenFile;
};

void BM_ComponentSaveNewDirectory(benchmark::State& state) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  ZEPISysSettingController& controller = zepbench::SettingController();
  // Kept across repetitions, so that every round writes a value the key does not hold.
  static long round = 0;
  for (auto _ : state) {
    const ZEPUnicodeString value(zepbench::RoundValue("/srv/printers/new", ++round).c_str());
    if (settings.SetNewPrinterDirectory(value) != 0 || controller.Commit(1) != S_OK)
      return state.SkipWithError("set or save failed");
  }
}

void BM_RawSaveOneKeyOpenPerSave(benchmark::State& state, const Files* files) {
  static long round = 0;
  zepbench::RunRawSaveOpenPerSave(state, files->openPerSaveFile, kNewDirectoryKey,
                                  "/srv/printers/new", &round);
}

void BM_RawSaveOneKeyKeptOpen(benchmark::State& state, const Files* files) {
  static long round = 0;
  zepbench::RunRawSaveKeptOpen(state, files->keptOpenFile, kNewDirectoryKey, "/srv/printers/new",
                               &round);
}

}  // namespace

int main(int argc, char** argv) {
  const long directories = zepbench::EnvironmentNumber("ZEP_BENCH_DIRECTORIES", 10);
  const zeptesting::TemporaryDirectory scratch("zep-bench-component-save");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(directories)) return 1;
  const std::string file = ZEPSQLiteSettingFilePath(scratch.Path(), "Printers");
  Files files{scratch.Path() + "/floor-open-per-save.db", scratch.Path() + "/floor-kept-open.db"};
  if (!zepbench::CopyFile(file, files.openPerSaveFile) ||
      !zepbench::CopyFile(file, files.keptOpenFile)) {
    std::fprintf(stderr, "cannot copy %s\n", file.c_str());
    return 1;
  }

  const std::string suffix = "/directories:" + std::to_string(directories);
  for (auto* benchmark : {
           benchmark::RegisterBenchmark(("BM_ComponentSaveNewDirectory" + suffix).c_str(),
                                        BM_ComponentSaveNewDirectory),
           benchmark::RegisterBenchmark(("BM_RawSaveOneKeyOpenPerSave" + suffix).c_str(),
                                        BM_RawSaveOneKeyOpenPerSave, &files),
           benchmark::RegisterBenchmark(("BM_RawSaveOneKeyKeptOpen" + suffix).c_str(),
                                        BM_RawSaveOneKeyKeptOpen, &files),
       }) {
    benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  return zepbench::RunBenchmarks(argc, argv);
}

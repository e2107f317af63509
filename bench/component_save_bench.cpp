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
// (ComponentSaveNewDirectory). The floors work on byte copies of the
// component's file made after its first save: one transaction changing the
// new printer directory's value row, with the repository's sync settings
// (journal_mode=DELETE, synchronous=FULL), on a connection opened per save
// (RawSaveOneKeyOpenPerSave, the floor) or kept open
// (RawSaveOneKeyKeptOpen, for information).
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "PrinterSettingsSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

constexpr char kNewDirectoryKey[] = "AddPrintersDir";
constexpr char kStem[] = "/srv/printers/new";

// Kept across blocks, so that every save writes a value the key does not hold.
long oursRound = 0, openPerSaveRound = 0, keptOpenRound = 0;

bool ComponentSaves(long iterations, std::string& error) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  ZEPISysSettingController& controller = zepbench::SettingController();
  for (long i = 0; i < iterations; ++i) {
    const ZEPUnicodeString value(zepbench::RoundValue(kStem, ++oursRound).c_str());
    if (settings.SetNewPrinterDirectory(value) != 0 || controller.Commit(1) != S_OK) {
      error = "set or save failed";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long directories = zepbench::EnvironmentNumber("ZEP_BENCH_DIRECTORIES", 10);
  const zeptesting::TemporaryDirectory scratch("zep-bench-component-save");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(directories)) return 1;
  const std::string file = ZEPSQLiteSettingFilePath(scratch.Path(), "Printers");
  const std::string openPerSaveFile = scratch.Path() + "/floor-open-per-save.db";
  const std::string keptOpenFile = scratch.Path() + "/floor-kept-open.db";
  if (!zepbench::CopyFile(file, openPerSaveFile) || !zepbench::CopyFile(file, keptOpenFile)) {
    std::fprintf(stderr, "cannot copy %s\n", file.c_str());
    return 1;
  }
  zepbench::KeptOpenConnection keptOpen(keptOpenFile);
  if (!keptOpen.ok()) {
    std::fprintf(stderr, "cannot open %s\n", keptOpenFile.c_str());
    return 1;
  }

  const std::string suffix = "/directories:" + std::to_string(directories);
  const std::vector<zepbench::Case> cases = {
      {"ComponentSaveNewDirectory" + suffix, ComponentSaves, {}},
      {"RawSaveOneKeyOpenPerSave" + suffix,
       [&](long n, std::string& error) {
         return zepbench::RawSavesOpenPerSave(n, openPerSaveFile, kNewDirectoryKey, kStem,
                                              &openPerSaveRound, error);
       },
       {}},
      {"RawSaveOneKeyKeptOpen" + suffix,
       [&](long n, std::string& error) {
         return keptOpen.RawSaves(n, kNewDirectoryKey, kStem, &keptOpenRound, error);
       },
       {}},
  };
  return zepbench::RunPaired(argc, argv, cases);
}

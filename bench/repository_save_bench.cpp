// Saving one changed key at the repository level, against the floor of a raw
// SQLite transaction on a file of the same schema holding the same rows.
//
// For N = 10, 1,000 and 100,000 stored keys (one string each): a layered
// repository over the SQLite storage in a scratch directory writes one key
// and saves (BM_RepositorySaveOneKey). The floor files are byte copies of
// the repository's file after it was first saved, so schema, rows and page
// layout are the same; the floor changes that key's value row in one
// transaction with the same sync settings (journal_mode=DELETE,
// synchronous=FULL), on a connection opened per save as the repository
// opens one (BM_RawSaveOneKeyOpenPerSave, the floor), and on a connection
// kept open with its statement prepared (BM_RawSaveOneKeyKeptOpen, for
// information). Wall time is what is compared: a save waits for the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPUnicodeString.h"

namespace {

constexpr char kRepositoryName[] = "Bench";

std::string KeyName(long index) {
  char name[32];
  std::snprintf(name, sizeof name, "Key%06ld", index);
  return name;
}

// One scratch directory per N: the repository's file with N keys, and a
// copy of it for each floor.
struct Files {
  explicit Files(long keys)
      : scratch("zep-bench-save"), settings(scratch.Path()), changedKey(KeyName(keys / 2)) {
    repository = ZEPMakeLayeredSettingRepository(kRepositoryName, ZEPMakeSQLiteSettingStorage());
    for (long i = 0; i < keys; ++i) {
      ZEPUnicodeString value(("/srv/printers/value-" + std::to_string(i)).c_str());
      ZEPUnicodeString* values[] = {&value};
      repository->WriteStrings(nullptr, KeyName(i).c_str(), values, 1);
    }
    ok = repository->SaveRepository(nullptr, nullptr) == S_OK;
    const std::string file = ZEPSQLiteSettingFilePath(scratch.Path(), kRepositoryName);
    openPerSaveFile = scratch.Path() + "/floor-open-per-save.db";
    keptOpenFile = scratch.Path() + "/floor-kept-open.db";
    ok = ok && zepbench::CopyFile(file, openPerSaveFile) && zepbench::CopyFile(file, keptOpenFile);
  }

  zeptesting::TemporaryDirectory scratch;
  zeptesting::ScopedSettingsEnvironment settings;
  std::string changedKey;
  std::shared_ptr<ZEPSettingRepository> repository;
  std::string openPerSaveFile;
  std::string keptOpenFile;
  bool ok = false;
};

// Made once per N and kept for the whole run, so that repetitions reuse it.
Files& FilesFor(long keys) {
  static std::map<long, std::unique_ptr<Files>> files;
  auto& entry = files[keys];
  if (!entry) entry = std::make_unique<Files>(keys);
  return *entry;
}

void BM_RepositorySaveOneKey(benchmark::State& state) {
  Files& files = FilesFor(state.range(0));
  if (!files.ok) return state.SkipWithError("cannot make the repository");
  // Kept across repetitions, so that every round writes a value the key does not hold.
  static long round = 0;
  for (auto _ : state) {
    ZEPUnicodeString value(zepbench::RoundValue("/srv/printers/changed", ++round).c_str());
    ZEPUnicodeString* values[] = {&value};
    files.repository->WriteStrings(nullptr, files.changedKey.c_str(), values, 1);
    if (files.repository->SaveRepository(nullptr, nullptr) != S_OK)
      return state.SkipWithError("save failed");
  }
}

void BM_RawSaveOneKeyOpenPerSave(benchmark::State& state) {
  Files& files = FilesFor(state.range(0));
  if (!files.ok) return state.SkipWithError("cannot make the floor file");
  static long round = 0;
  zepbench::RunRawSaveOpenPerSave(state, files.openPerSaveFile, files.changedKey.c_str(),
                                  "/srv/printers/changed", &round);
}

void BM_RawSaveOneKeyKeptOpen(benchmark::State& state) {
  Files& files = FilesFor(state.range(0));
  if (!files.ok) return state.SkipWithError("cannot open the floor file");
  static long round = 0;
  zepbench::RunRawSaveKeptOpen(state, files.keptOpenFile, files.changedKey.c_str(),
                               "/srv/printers/changed", &round);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("keys")->Arg(10)->Arg(1000)->Arg(100000);
  benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_RepositorySaveOneKey)->Apply(Sizes);
BENCHMARK(BM_RawSaveOneKeyOpenPerSave)->Apply(Sizes);
BENCHMARK(BM_RawSaveOneKeyKeptOpen)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

// Cost of saving the settings repository, next to a raw SQLite transaction
// that writes the same rows into a file of the same schema (the baseline):
// - one changed key in a repository of 100 keys;
// - one key holding a list of 10,000 strings, changed whole.
// The raw baseline is given twice: on a connection kept open, and on a
// connection opened per transaction as the repository does.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPUnicodeString.h"

namespace {

// A scratch settings directory for one benchmark, named by the environment.
class Scratch {
 public:
  const std::string& Path() const { return _directory.Path(); }

 private:
  zeptesting::TemporaryDirectory _directory{"zep-save-bench"};
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Path()};
};

const char kSchema[] =
    "CREATE TABLE setting(key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL,"
    "  locked INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
    "CREATE TABLE setting_value(key TEXT NOT NULL, position INTEGER NOT NULL, value ANY NOT NULL,"
    "  PRIMARY KEY (key, position)) STRICT, WITHOUT ROWID;";

class RawFile {
 public:
  explicit RawFile(const std::string& path) {
    sqlite3_open(path.c_str(), &_db);
    sqlite3_exec(_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  ~RawFile() { sqlite3_close(_db); }
  sqlite3* Db() const { return _db; }

 private:
  sqlite3* _db = nullptr;
};

// One transaction replacing a key's rows, as a save of that key writes them.
void RawReplaceKey(sqlite3* db, const char* key, int kind, const std::vector<std::string>* strings,
                   int integer) {
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM setting_value WHERE key = ?1", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO setting VALUES (?1, ?2, 0)", -1, &statement,
                     nullptr);
  sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_int(statement, 2, kind);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "INSERT INTO setting_value VALUES (?1, ?2, ?3)", -1, &statement, nullptr);
  const std::size_t rows = strings != nullptr ? strings->size() : 1;
  for (std::size_t i = 0; i < rows; ++i) {
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(i));
    if (strings != nullptr) {
      sqlite3_bind_text(statement, 3, (*strings)[i].c_str(), -1, SQLITE_STATIC);
    } else {
      sqlite3_bind_int(statement, 3, integer);
    }
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

std::shared_ptr<ZEPSettingRepository> RepositoryWithKeys(const char* name, int keys) {
  auto repository = ZEPMakeLayeredSettingRepository(name, ZEPMakeSQLiteSettingStorage());
  for (int i = 0; i < keys; ++i) {
    int value = i;
    repository->WriteIntegers(nullptr, ("Key" + std::to_string(i)).c_str(), &value, 1);
  }
  repository->SaveRepository(nullptr, nullptr);
  return repository;
}

std::string RawFileWithKeys(const Scratch& scratch, int keys) {
  const std::string path = scratch.Path() + "/raw.db";
  RawFile file(path);
  sqlite3_exec(file.Db(), kSchema, nullptr, nullptr, nullptr);
  for (int i = 0; i < keys; ++i) {
    RawReplaceKey(file.Db(), ("Key" + std::to_string(i)).c_str(), 1, nullptr, i);
  }
  return path;
}

std::vector<std::string> ListOf(int round) {
  std::vector<std::string> list;
  for (int i = 0; i < 10000; ++i) {
    list.push_back("/printers/directory " + std::to_string(i) + " round " + std::to_string(round));
  }
  return list;
}

void BM_SaveOneChangedKey(benchmark::State& state) {
  Scratch scratch;
  auto repository = RepositoryWithKeys("OneKey", 100);
  int round = 0;
  for (auto _ : state) {
    ++round;
    repository->WriteIntegers(nullptr, "Key50", &round, 1);
    if (repository->SaveRepository(nullptr, nullptr) != S_OK) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveOneChangedKey)->Unit(benchmark::kMicrosecond);

void BM_RawTransactionOneKey(benchmark::State& state) {
  Scratch scratch;
  RawFile file(RawFileWithKeys(scratch, 100));
  int round = 0;
  for (auto _ : state) {
    RawReplaceKey(file.Db(), "Key50", 1, nullptr, ++round);
  }
}
BENCHMARK(BM_RawTransactionOneKey)->Unit(benchmark::kMicrosecond);

void BM_RawTransactionOneKeyOpenPerSave(benchmark::State& state) {
  Scratch scratch;
  const std::string path = RawFileWithKeys(scratch, 100);
  int round = 0;
  for (auto _ : state) {
    RawFile file(path);
    RawReplaceKey(file.Db(), "Key50", 1, nullptr, ++round);
  }
}
BENCHMARK(BM_RawTransactionOneKeyOpenPerSave)->Unit(benchmark::kMicrosecond);

void BM_Save10000ListEntries(benchmark::State& state) {
  Scratch scratch;
  auto repository = RepositoryWithKeys("List", 10);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> list = ListOf(++round);
    std::vector<ZEPUnicodeString> strings;
    strings.reserve(list.size());
    for (const std::string& text : list) strings.emplace_back(text.c_str());
    std::vector<ZEPUnicodeString*> pointers;
    for (auto& string : strings) pointers.push_back(&string);
    state.ResumeTiming();
    repository->WriteStrings(nullptr, "List", pointers.data(), static_cast<long>(pointers.size()));
    if (repository->SaveRepository(nullptr, nullptr) != S_OK) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Save10000ListEntries)->Unit(benchmark::kMillisecond);

void BM_RawTransaction10000ListEntries(benchmark::State& state) {
  Scratch scratch;
  RawFile file(RawFileWithKeys(scratch, 10));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> list = ListOf(++round);
    state.ResumeTiming();
    RawReplaceKey(file.Db(), "List", 2, &list, 0);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RawTransaction10000ListEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Saving one changed key at the repository level, against the floor of a raw
// SQLite transaction on a file of the same schema holding the same rows.
//
// For N = 10, 1,000 and 100,000 stored keys (one string each): a layered
// repository over the SQLite storage in a scratch directory writes one key
// and saves (RepositorySaveOneKey). The floor files are byte copies of
// the repository's file after it was first saved, so schema, rows and page
// layout are the same; the floor changes that key's value row in one
// transaction with the same sync settings (journal_mode=DELETE,
// synchronous=FULL), on a connection opened per save as the repository
// opens one (RawSaveOneKeyOpenPerSave, the floor), and on a connection
// kept open with its statement prepared (RawSaveOneKeyKeptOpen, for
// information). Wall time is what is compared: a save waits for the disk.
//
// The save after the save that made the file (RepositorySaveAfterCreatingSave,
// N = 10 and 1,000): before each block, fresh repositories of N keys each
// make their file with a first save; each iteration changes one key of one
// of them and saves again. It is compared with RepositorySaveOneKey at the
// same N, a save long after the file was made: the same cost when the first
// save left a stamp that spares the second from reading the whole file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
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
    repository = ZEPMakeLayeredSettingRepository(kRepositoryName, ZEPMakeSettingStorage());
    for (long i = 0; i < keys; ++i) {
      ZEPUnicodeString value(("/srv/printers/value-" + std::to_string(i)).c_str());
      ZEPUnicodeString* values[] = {&value};
      repository->WriteStrings(nullptr, KeyName(i).c_str(), values, 1);
    }
    ok = repository->SaveRepository(nullptr, nullptr) == S_OK;
    const std::string file = ZEPSQLiteSettingFilePath(scratch.Path(), kRepositoryName);
    openPerSaveFile = scratch.Path() + "/floor-open-per-save.db";
    const std::string keptOpenFile = scratch.Path() + "/floor-kept-open.db";
    ok = ok && zepbench::CopyFile(file, openPerSaveFile) && zepbench::CopyFile(file, keptOpenFile);
    if (ok) keptOpen = std::make_unique<zepbench::KeptOpenConnection>(keptOpenFile);
    ok = ok && keptOpen->ok();
  }

  zeptesting::TemporaryDirectory scratch;
  zeptesting::ScopedSettingsEnvironment settings;
  std::string changedKey;
  std::shared_ptr<ZEPSettingRepository> repository;
  std::string openPerSaveFile;
  std::unique_ptr<zepbench::KeptOpenConnection> keptOpen;
  bool ok = false;
  // Kept across blocks, so that every save writes a value the key does not hold.
  long oursRound = 0, openPerSaveRound = 0, keptOpenRound = 0;
};

constexpr char kStem[] = "/srv/printers/changed";

// Repositories whose file was just made by their first save, one per
// iteration of a block.
struct JustCreated {
  static constexpr long kPerBlock = 4;
  explicit JustCreated(long keys) : keys(keys), changedKey(KeyName(keys / 2)) {}
  long keys;
  std::string changedKey;
  struct One {
    std::unique_ptr<zeptesting::TemporaryDirectory> scratch;
    std::shared_ptr<ZEPSettingRepository> repository;
  };
  std::vector<One> made;
  long round = 0;

  bool Prepare(std::string& error) {
    made.clear();
    for (long r = 0; r < kPerBlock; ++r) {
      One one;
      one.scratch = std::make_unique<zeptesting::TemporaryDirectory>("zep-bench-created");
      const zeptesting::ScopedSettingsEnvironment settings(one.scratch->Path());
      one.repository = ZEPMakeLayeredSettingRepository(kRepositoryName, ZEPMakeSettingStorage());
      for (long i = 0; i < keys; ++i) {
        ZEPUnicodeString value(("/srv/printers/value-" + std::to_string(i)).c_str());
        ZEPUnicodeString* values[] = {&value};
        one.repository->WriteStrings(nullptr, KeyName(i).c_str(), values, 1);
      }
      if (one.repository->SaveRepository(nullptr, nullptr) != S_OK) {
        error = "the save that makes the file failed";
        return false;
      }
      made.push_back(std::move(one));
    }
    return true;
  }

  bool Run(long iterations, std::string& error) {
    for (long i = 0; i < iterations; ++i) {
      ZEPUnicodeString value(zepbench::RoundValue(kStem, ++round).c_str());
      ZEPUnicodeString* values[] = {&value};
      ZEPSettingRepository& repository = *made[static_cast<std::size_t>(i)].repository;
      repository.WriteStrings(nullptr, changedKey.c_str(), values, 1);
      if (repository.SaveRepository(nullptr, nullptr) != S_OK) {
        error = "save failed";
        return false;
      }
    }
    return true;
  }
};

bool RepositorySaves(Files& files, long iterations, std::string& error) {
  for (long i = 0; i < iterations; ++i) {
    ZEPUnicodeString value(zepbench::RoundValue(kStem, ++files.oursRound).c_str());
    ZEPUnicodeString* values[] = {&value};
    files.repository->WriteStrings(nullptr, files.changedKey.c_str(), values, 1);
    if (files.repository->SaveRepository(nullptr, nullptr) != S_OK) {
      error = "save failed";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Made once per N before any block, each in its own scratch directory.
  std::vector<std::unique_ptr<Files>> files;
  std::vector<std::unique_ptr<JustCreated>> created;
  std::vector<zepbench::Case> cases;
  for (const long keys : {10L, 1000L, 100000L}) {
    files.push_back(std::make_unique<Files>(keys));
    Files& f = *files.back();
    if (!f.ok) {
      std::fprintf(stderr, "cannot make the repository and floor files of %ld keys\n", keys);
      return 1;
    }
    const std::string suffix = "/keys:" + std::to_string(keys);
    cases.push_back({"RepositorySaveOneKey" + suffix,
                     [&f](long n, std::string& error) { return RepositorySaves(f, n, error); },
                     {}});
    cases.push_back({"RawSaveOneKeyOpenPerSave" + suffix,
                     [&f](long n, std::string& error) {
                       return zepbench::RawSavesOpenPerSave(n, f.openPerSaveFile,
                                                            f.changedKey.c_str(), kStem,
                                                            &f.openPerSaveRound, error);
                     },
                     {}});
    cases.push_back({"RawSaveOneKeyKeptOpen" + suffix,
                     [&f](long n, std::string& error) {
                       return f.keptOpen->RawSaves(n, f.changedKey.c_str(), kStem, &f.keptOpenRound,
                                                   error);
                     },
                     {}});
    if (keys > 1000) continue;
    created.push_back(std::make_unique<JustCreated>(keys));
    JustCreated& c = *created.back();
    cases.push_back({"RepositorySaveAfterCreatingSave" + suffix,
                     [&c](long n, std::string& error) { return c.Run(n, error); },
                     [&c](std::string& error) { return c.Prepare(error); },
                     JustCreated::kPerBlock});
  }
  return zepbench::RunPaired(argc, argv, cases);
}

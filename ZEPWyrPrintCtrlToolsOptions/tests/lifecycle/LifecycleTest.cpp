// The single controller: first creation, initialisation and later requests.
// Every test runs in a fresh process, so each one sees the first creation.
#include <algorithm>
#include <atomic>
#include <thread>

#include "PrtTestSupport.h"
#include "ZEPISysSettingController.h"
#include "ZEPSysParamMap.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// Reaches the protected Initialize of the single controller.
struct InitializeAccess : ZEPPrtPrintersSettingCtrl {
  using ZEPPrtPrintersSettingCtrl::Initialize;
};

// Naming Initialize through InitializeAccess passes the access check, yet the using-declaration
// leaves the member's type as a pointer to a member of ZEPPrtPrintersSettingCtrl. It can therefore
// be called on the real controller, which is not an InitializeAccess. The argument must point to a
// ZEPPrtPrintersSettingCtrl, since the static_cast does not check.
long RunInitialize(ZEPBaseUnknown* controller) {
  long (ZEPPrtPrintersSettingCtrl::*initialize)() = &InitializeAccess::Initialize;
  return (static_cast<ZEPPrtPrintersSettingCtrl*>(controller)->*initialize)();
}

// The pointer handed out is the interface asked for, which need not derive
// from ZEPBaseUnknown; it is held as an IUnknown.
long Ask(const IID& iid, IUnknown** out) {
  // Only the type of the slot's address is changed, so a null slot stays null and reaches
  // GetTheController as such.
  return ZEPPrtPrintersSettingCtrl::GetTheController(iid, reinterpret_cast<ZEPBaseUnknown**>(out));
}

class PrtLifecycleTest : public ::testing::Test {
 protected:
  // The repository must be in place before a test makes its first request, because that request
  // creates the controller and reads the settings at once.
  void SetUp() override {
    SetEnvironment("ZEPPrintersPath", nullptr);
    SetEnvironment("ZEPUserSettingPath", nullptr);
    repository = InstallScriptedRepository();
  }
  // Counts the integer reads of the key "Version". An initialisation makes four of them, one for
  // each getter, so 4 means it ran once and 8 would mean it ran twice.
  size_t VersionReads() const {
    size_t reads = 0;
    for (const auto& call : repository->Calls(RepositoryOperation::ReadIntegers))
      if (call.key == "Version") ++reads;
    return reads;
  }
  std::shared_ptr<ScriptedRepository> repository;
};

// A failed initialisation is reported once and not repeated. The instance is kept, so the next
// request succeeds although the repository is still empty.
TEST_F(PrtLifecycleTest, FirstRequestOnEmptyRepositoryFailsSecondSucceedsWithoutReading) {
  IUnknown* first = nullptr;
  EXPECT_EQ(kFail, Ask(IID_ZEPIPrtPrintersSettingAtt, &first));
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(4u, VersionReads());  // the four getters, once
  EXPECT_TRUE(repository->Calls(RepositoryOperation::Commit).empty());

  // Forgets the reads of the first request, so that the empty call list below speaks for the
  // second and third requests alone.
  repository->ClearCalls();
  IUnknown* second = nullptr;
  ASSERT_EQ(0, Ask(IID_ZEPIPrtPrintersSettingAtt, &second));
  ASSERT_NE(nullptr, second);
  EXPECT_TRUE(repository->Calls().empty());  // no reading, no Commit
  IUnknown* third = nullptr;
  ASSERT_EQ(0, Ask(IID_ZEPISysSettingController, &third));
  // The two requests return different interfaces, so it is the implementations behind them that
  // are compared, not the pointers.
  EXPECT_EQ(ImplementationOf(second), ImplementationOf(third));
  EXPECT_TRUE(repository->Calls().empty());
  second->Release();
  third->Release();
}

// The null check has to come before the creation. If it came after, this request would use up the
// one initialisation and the caller would have nothing to show for it.
TEST_F(PrtLifecycleTest, NullOutPointerCreatesNothing) {
  EXPECT_EQ(kFail, Ask(IID_ZEPIPrtPrintersSettingAtt, nullptr));
  EXPECT_TRUE(repository->Calls().empty());
  EXPECT_EQ(0, ZEPTieLiveAdaptorCount());
  // Nothing was made, so the next request makes and initialises the instance.
  StoreValidSettings(*repository);
  IUnknown* settings = nullptr;
  ASSERT_EQ(0, Ask(IID_ZEPIPrtPrintersSettingAtt, &settings));
  // Four reads now show that the refused request had not initialised the instance.
  EXPECT_EQ(4u, VersionReads());
  // Null is refused in the same way once the instance exists.
  EXPECT_EQ(kFail, Ask(IID_ZEPIPrtPrintersSettingAtt, nullptr));
  settings->Release();
}

TEST_F(PrtLifecycleTest, TwoIdentifiersOneInstanceOneInitializeOneCommit) {
  StoreValidSettings(*repository);
  IUnknown* settings = nullptr;
  IUnknown* system = nullptr;
  ASSERT_EQ(0, Ask(IID_ZEPIPrtPrintersSettingAtt, &settings));
  ASSERT_EQ(0, Ask(IID_ZEPISysSettingController, &system));
  ASSERT_NE(nullptr, settings);
  ASSERT_NE(nullptr, system);
  // Each identifier is answered by an adaptor of its own, so the addresses differ while the
  // implementation is shared.
  EXPECT_NE(static_cast<void*>(settings), static_cast<void*>(system));
  EXPECT_EQ(ImplementationOf(settings), ImplementationOf(system));
  EXPECT_STREQ("ZEPPrtPrintersSettingCtrl", ImplementationOf(system)->IsA());
  EXPECT_EQ(4u, VersionReads());
  const auto commits = repository->Calls(RepositoryOperation::Commit);
  ASSERT_EQ(1u, commits.size());
  EXPECT_EQ(0, commits[0].count);
  // The commit comes after every read of the initialisation.
  EXPECT_EQ(RepositoryOperation::Commit, repository->Calls().back().operation);
  settings->Release();
  system->Release();
}

// Creation and query are separate steps: the instance is made, initialised and committed first,
// and only then does the query for the interface fail. The caller gets the query's code, not the
// general failure code.
TEST_F(PrtLifecycleTest, UnansweredInterfaceGivesTheQueryResult) {
  StoreValidSettings(*repository);
  const IID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Starts from a value that is neither null nor a real object, so the null check below proves
  // that the call itself cleared the slot.
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(static_cast<long>(E_NOINTERFACE), Ask(unknown, &out));
  EXPECT_EQ(nullptr, out);
  // The instance was made and initialised all the same.
  EXPECT_EQ(1u, repository->Calls(RepositoryOperation::Commit).size());
}

TEST_F(PrtLifecycleTest, InitializeReadsEverySettingInOrderAndReportsFailures) {
  StoreValidSettings(*repository);
  IUnknown* settings = nullptr;
  ASSERT_EQ(0, Ask(IID_ZEPIPrtPrintersSettingAtt, &settings));
  ZEPBaseUnknown* controller = ImplementationOf(settings);
  // Taken while the test holds its own adaptor. Initialize borrows a further one, and the count
  // must be back at this figure after each run.
  const long adaptors = ZEPTieLiveAdaptorCount();

  struct Row {
    const char* what;
    Strings erased;
    long result;
  } rows[] = {
      {"all readable", {}, 0},
      {"directories only", {"PrintersDirsCount"}, kFail},
      {"groups only", {"PrintersGroupsCount"}, kFail},
      // Every getter fails with 0x80004005, so this row shows that a failure
      // among several is reported, not whose code wins.
      {"several",
       {"PrintersDirsCount", "AddPrintersDir", "DriverCfgPath", "PrintersGroupsCount"},
       kFail},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Puts back the keys that the previous row erased, so each row lacks only its own.
    StoreValidSettings(*repository);
    for (const auto& key : row.erased) repository->Erase(key);
    repository->ClearCalls();
    EXPECT_EQ(row.result, RunInitialize(controller));
    // Each getter once, in order: its first key shows where it starts.
    const Strings firstKeys = {"PrintersDirsCount", "AddPrintersDir", "DriverCfgPath",
                               "PrintersGroupsCount"};
    Strings started;
    // Picks out the key with which each getter starts and ignores the other reads, "Version" among
    // them. The comparison is of the whole sequence, so a getter skipped, repeated or moved fails.
    // In the row "directories only" the first getter fails and the other three must still start.
    for (const auto& call : repository->Calls())
      if (std::find(firstKeys.begin(), firstKeys.end(), call.key) != firstKeys.end())
        started.push_back(call.key);
    EXPECT_EQ(firstKeys, started);
    // The interface it asked for is given back.
    EXPECT_EQ(adaptors, ZEPTieLiveAdaptorCount());
  }
  settings->Release();
}

// An empty repository is enough here: reads that fail are still recorded, together with the
// parameter map list they were given.
TEST_F(PrtLifecycleTest, ParameterMapsAreHandedOverBeforeTheFirstRead) {
  IUnknown* settings = nullptr;
  EXPECT_EQ(kFail, Ask(IID_ZEPIPrtPrintersSettingAtt, &settings));
  const auto calls = repository->Calls();
  ASSERT_FALSE(calls.empty());
  const ZEPSysParamMap* maps = calls.front().paramMapList;
  ASSERT_NE(nullptr, maps);
  struct Expected {
    const char* name;
    Strings keys;
  } expected[] = {
      {"PrinterDirectories", {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
      {"NewPrinterDirectory", {"AddPrintersDir"}},
      {"DriverConfigurationPath", {"DriverCfgPath"}},
      {"PrinterGroups", {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}},
  };
  // Walks the linked list in step with the table. The null checked after the loop shows that there
  // is no fifth map.
  const ZEPSysParamMap* map = maps;
  for (const Expected& e : expected) {
    ASSERT_NE(nullptr, map) << e.name;
    EXPECT_STREQ(e.name, map->GetSettingName());
    Strings keys;
    // The key array has no length; a null pointer ends it.
    for (char** key = map->GetKeys(); *key; ++key) keys.emplace_back(*key);
    EXPECT_EQ(e.keys, keys);
    map = map->GetNext();
  }
  EXPECT_EQ(nullptr, map);
  for (const auto& call : calls) {
    // A commit is left out of the comparison; every other call must carry the same list head.
    if (call.operation != RepositoryOperation::Commit) {
      EXPECT_EQ(maps, call.paramMapList);
    }
  }
}

// With `stored` the shared initialisation succeeds, without it the initialisation fails, so the
// race is run over both outcomes.
struct RaceRow {
  const char* name;
  bool stored;
};

class PrtLifecycleRace : public PrtLifecycleTest, public ::testing::WithParamInterface<RaceRow> {};

TEST_P(PrtLifecycleRace, ManyThreadsMakeOneInstanceInitialisedOnce) {
  if (GetParam().stored) StoreValidSettings(*repository);
  constexpr int kThreads = 16;
  // Works as a starting gate: each thread adds one and then waits for all 16. Without it an early
  // thread could finish its request before the last one was started, and nothing would race.
  std::atomic<int> ready{0};
  std::vector<long> results(kThreads);
  std::vector<IUnknown*> interfaces(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own elements of vectors that are already full size, so no lock is needed, and join makes
    // the results visible to the checks.
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      results[i] =
          Ask(i % 2 ? IID_ZEPIPrtPrintersSettingAtt : IID_ZEPISysSettingController, &interfaces[i]);
    });
  }
  for (auto& thread : threads) thread.join();

  // Four reads for 16 requests; 64 would mean that each thread had initialised.
  EXPECT_EQ(4u, VersionReads());
  EXPECT_EQ(GetParam().stored ? 1u : 0u, repository->Calls(RepositoryOperation::Commit).size());
  int failures = 0;
  ZEPBaseUnknown* instance = nullptr;
  for (int i = 0; i < kThreads; ++i) {
    // With an empty repository exactly one thread comes here. The other 15 get the kept instance,
    // as later requests do in the single-threaded test.
    if (results[i] != 0) {
      EXPECT_EQ(kFail, results[i]);
      EXPECT_EQ(nullptr, interfaces[i]);
      ++failures;
      continue;
    }
    ASSERT_NE(nullptr, interfaces[i]);
    // The first successful answer sets the instance that the others must share.
    if (!instance) instance = ImplementationOf(interfaces[i]);
    EXPECT_EQ(instance, ImplementationOf(interfaces[i]));
    interfaces[i]->Release();
  }
  // Only the request that ran the failed initialisation reports it.
  EXPECT_EQ(GetParam().stored ? 0 : 1, failures);
}

INSTANTIATE_TEST_SUITE_P(PrtRepository, PrtLifecycleRace,
                         ::testing::Values(RaceRow{"stored", true}, RaceRow{"empty", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The class can only be had through GetTheController; the generic creation entry answers null and
// leaves the repository alone.
TEST_F(PrtLifecycleTest, CreateItselfMakesNothing) {
  EXPECT_EQ(nullptr, ZEPPrtPrintersSettingCtrl::CreateItself());
  EXPECT_TRUE(repository->Calls().empty());
}

}  // namespace
}  // namespace prttest

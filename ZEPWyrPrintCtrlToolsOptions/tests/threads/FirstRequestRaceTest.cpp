// Many threads making the first request for the controller at once, by every
// path a client has (GetTheController, ZEPICreateInstance::CreateInstance,
// the dictionary's ZEPCreateComponentInterface), over the scripted repository
// (the real layered repository in memory, recording every call it answers):
// one instance, initialised once, every caller served, every reference given
// back.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "PrtGenerationValues.h"
#include "PrtTestSupport.h"
#include "ThreadsTestSupport.h"
#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prtthreads {
namespace {

using zeptesting::RepositoryOperation;

constexpr int kThreads = 64;
constexpr char kClassName[] = "ZEPPrtPrintersSettingCtrl";

enum class Path { Controller, CreateInstance, Dictionary, Every };

struct RaceRow {
  const char* name;
  Path path;
  bool stored;  // the repository holds every setting; otherwise nothing
};

void PrintTo(const RaceRow& row, std::ostream* out) { *out << row.name; }

// The path thread `index` takes.
Path PathOf(const RaceRow& row, int index) {
  if (row.path != Path::Every) return row.path;
  static constexpr Path kPaths[] = {Path::Controller, Path::CreateInstance, Path::Dictionary};
  return kPaths[index % 3];
}

// A ZEPICreateInstance adaptor on the controller's extension, as the
// dictionary hands it to a client: made without making the controller.
ZEPICreateInstance* MakeFactory() {
  ZEPTieCreateFunction create =
      ZEPDictionaryFind(ZEPFindMetaClass(kClassName), IID_ZEPICreateInstance);
  return create != nullptr ? static_cast<ZEPICreateInstance*>(create(nullptr, nullptr)) : nullptr;
}

long FirstRequest(Path path, int index, ZEPICreateInstance* factory, IUnknown** out) {
  // Half the threads ask for each of the controller's two interfaces.
  const IID& iid = index % 2 ? IID_ZEPIPrtPrintersSettingAtt : IID_ZEPISysSettingController;
  switch (path) {
    case Path::Controller:
      return ZEPPrtPrintersSettingCtrl::GetTheController(iid,
                                                         reinterpret_cast<ZEPBaseUnknown**>(out));
    case Path::CreateInstance:
      return factory->CreateInstance(reinterpret_cast<void**>(out));
    case Path::Dictionary:
      return ZEPCreateComponentInterface(kClassName, iid, reinterpret_cast<void**>(out));
    case Path::Every:
      break;
  }
  return E_NOTIMPL;
}

class PrtFirstRequestRace : public ::testing::TestWithParam<RaceRow> {
 protected:
  zeptesting::TemporaryDirectory _directory{"prtthreads"};
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Sub("user")};
};

TEST_P(PrtFirstRequestRace, MakesOneInstanceInitialisedOnceAndServesEveryCaller) {
  const RaceRow& row = GetParam();
  const prtgen::Tag stored{7, 1};
  auto repository = prttest::InstallScriptedRepository();
  if (row.stored) {
    ASSERT_EQ(S_OK, WriteSettings(*repository, stored, prtgen::Shape{}));
  }
  repository->ClearCalls();
  // The calls of one operation on one key ("" for the operations without
  // one).
  auto count = [&repository](RepositoryOperation operation, const std::string& key = "") {
    long calls = 0;
    for (const zeptesting::RepositoryCall& call : repository->Calls(operation))
      if (call.key == key) ++calls;
    return calls;
  };

  std::vector<ZEPICreateInstance*> factories(kThreads, nullptr);
  for (int i = 0; i < kThreads; ++i) {
    if (PathOf(row, i) != Path::CreateInstance) continue;
    factories[i] = MakeFactory();
    ASSERT_NE(nullptr, factories[i]);
  }
  for (const RepositoryOperation read :
       {RepositoryOperation::ReadIntegers, RepositoryOperation::ReadStrings,
        RepositoryOperation::ReadString})
    ASSERT_EQ(0u, repository->Calls(read).size()) << "a factory read settings";

  std::vector<long> results(kThreads, E_NOTIMPL);
  std::vector<IUnknown*> answered(kThreads, nullptr);
  {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        results[i] = FirstRequest(PathOf(row, i), i, factories[i], &answered[i]);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  // One initialisation: each of the four getters read the version mark once,
  // and the working set was committed once, after it (not at all when the
  // initialisation failed, as it does over a repository holding nothing).
  EXPECT_EQ(4, count(RepositoryOperation::ReadIntegers, "Version"));
  EXPECT_EQ(row.stored ? 1 : 0, count(RepositoryOperation::Commit));

  // Every caller got the one instance, except, over an empty repository, the
  // one request that ran the failed initialisation.
  ZEPBaseUnknown* instance = nullptr;
  int failures = 0;
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    if (results[i] != S_OK) {
      EXPECT_EQ(E_FAIL, results[i]);
      EXPECT_EQ(nullptr, answered[i]);
      ++failures;
      ASSERT_EQ(S_OK, FirstRequest(PathOf(row, i), i, factories[i], &answered[i]));
    }
    ASSERT_NE(nullptr, answered[i]);
    ZEPBaseUnknown* own = prttest::ImplementationOf(answered[i]);
    if (instance == nullptr) instance = own;
    EXPECT_EQ(instance, own);
  }
  EXPECT_EQ(row.stored ? 0 : 1, failures);
  ASSERT_NE(nullptr, instance);
  EXPECT_STREQ(kClassName, instance->IsA());

  // Every pointer works, each from a thread of its own, all at once.
  const std::string expected =
      row.stored ? prtgen::PathText(ZEPPrtSetting(ZEPPrtSettingId::NewPrinterDirectory), stored)
                 : std::string("${ZEPUserSettingPath}");
  std::vector<long> reads(kThreads, E_NOTIMPL);
  std::vector<std::string> directories(kThreads);
  {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        ZEPIPrtPrintersSettingAtt* settings = nullptr;
        if (answered[i]->QueryInterface(IID_ZEPIPrtPrintersSettingAtt,
                                        reinterpret_cast<void**>(&settings)) != S_OK) {
          return;
        }
        ZEPUnicodeString directory;
        reads[i] = settings->GetNewPrinterDirectory(directory);
        directories[i] = directory.ConvertToChar();
        settings->Release();
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    // Over an empty repository the getter fails and hands out the default.
    EXPECT_EQ(row.stored ? S_OK : E_FAIL, reads[i]);
    EXPECT_EQ(expected, directories[i]);
  }

  // Every reference given back: no adaptor lives on, and the controller holds
  // only its own reference.
  for (int i = 0; i < kThreads; ++i) {
    answered[i]->Release();
    if (factories[i] != nullptr) factories[i]->Release();
  }
  EXPECT_EQ(0, ZEPTieLiveAdaptorCount());
  EXPECT_EQ(2u, instance->AddRef());
  EXPECT_EQ(1u, instance->Release());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PrtFirstRequestRace,
    ::testing::Values(RaceRow{"GetTheController_stored", Path::Controller, true},
                      RaceRow{"GetTheController_empty", Path::Controller, false},
                      RaceRow{"CreateInstance_stored", Path::CreateInstance, true},
                      RaceRow{"CreateInstance_empty", Path::CreateInstance, false},
                      RaceRow{"Dictionary_stored", Path::Dictionary, true},
                      RaceRow{"Dictionary_empty", Path::Dictionary, false},
                      RaceRow{"EveryPath_stored", Path::Every, true},
                      RaceRow{"EveryPath_empty", Path::Every, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prtthreads

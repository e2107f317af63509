// Cost of reading a setting from a repository that has a file behind it,
// next to the same lookup in a plain std::map of the same keys (the
// baseline): reads are answered by the working set in memory and never touch
// the file, so they should cost a lookup plus the copy of the values.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "ZEPSysSettingController.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPUnicodeString.h"

namespace {

// Reaches the base class's protected reads and writes.
class BenchController : public ZEPSysSettingController {
 public:
  explicit BenchController(const char* name) : ZEPSysSettingController(name) {}
  using ZEPSysSettingController::ReadAttr;
  using ZEPSysSettingController::WriteAttr;
};

constexpr int kKeys = 100;
constexpr int kListLength = 16;

std::string KeyName(int i) { return "Key" + std::to_string(i); }

// A repository of kKeys integer keys and one list of kListLength strings,
// saved to a file in a scratch settings directory.
BenchController& Repository() {
  static BenchController* controller = [] {
    // The scratch directory goes when the run ends.
    static const zeptesting::TemporaryDirectory directory("zep-read-bench");
    static const zeptesting::ScopedSettingsEnvironment environment(directory.Path());
    auto* made = new BenchController("ReadBench");
    for (int i = 0; i < kKeys; ++i) {
      int value = i;
      made->WriteAttr(KeyName(i).c_str(), &value, 1);
    }
    std::vector<ZEPUnicodeString> strings(kListLength, ZEPUnicodeString("/srv/printers/Büro"));
    std::vector<ZEPUnicodeString*> pointers;
    for (auto& s : strings) pointers.push_back(&s);
    made->WriteAttr("List", pointers.data(), kListLength);
    made->Commit(1);
    return made;
  }();
  return *controller;
}

void BM_ReadAttrInteger(benchmark::State& state) {
  BenchController& controller = Repository();
  int i = 0;
  for (auto _ : state) {
    int value = 0;
    benchmark::DoNotOptimize(controller.ReadAttr(KeyName(i).c_str(), &value, 1));
    benchmark::DoNotOptimize(value);
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_ReadAttrInteger);

void BM_MapLookupInteger(benchmark::State& state) {
  std::map<std::string, std::vector<int>> values;
  for (int i = 0; i < kKeys; ++i) values[KeyName(i)] = {i};
  int i = 0;
  for (auto _ : state) {
    auto it = values.find(KeyName(i));
    int value = it != values.end() ? it->second.front() : 0;
    benchmark::DoNotOptimize(value);
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_MapLookupInteger);

void BM_ReadAttrList(benchmark::State& state) {
  BenchController& controller = Repository();
  std::vector<ZEPUnicodeString> strings(kListLength);
  std::vector<ZEPUnicodeString*> pointers;
  for (auto& s : strings) pointers.push_back(&s);
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller.ReadAttr("List", pointers.data(), kListLength));
  }
  state.SetItemsProcessed(state.iterations() * kListLength);
}
BENCHMARK(BM_ReadAttrList);

void BM_MapLookupList(benchmark::State& state) {
  std::map<std::string, std::vector<std::string>> values;
  values["List"] = std::vector<std::string>(kListLength, "/srv/printers/Büro");
  std::vector<ZEPUnicodeString> strings(kListLength);
  for (auto _ : state) {
    const auto& list = values.find("List")->second;
    for (int i = 0; i < kListLength; ++i) strings[i] = list[i].c_str();
    benchmark::DoNotOptimize(strings.data());
  }
  state.SetItemsProcessed(state.iterations() * kListLength);
}
BENCHMARK(BM_MapLookupList);

}  // namespace

BENCHMARK_MAIN();

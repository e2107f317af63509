// The list getter: GetPrinterDirectories through ZEPIPrtPrintersSettingAtt
// with N = 10, 1,000 and 100,000 directories in the working set
// (GetPrinterDirectories/directories:N), against the floor of copying the
// same strings (the N directories and the N states) into
// std::vector<std::string> (CopyStringVectors/directories:N). Each call fills
// fresh out-lists, destroyed after it, on both sides. The working set is
// given its N directories before each block of the getter, untimed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

bool GetPrinterDirectories(long count, long iterations, std::string& error) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  for (long i = 0; i < iterations; ++i) {
    ZEPListValZEPUnicodeString directories, states;
    benchmark::DoNotOptimize(settings.GetPrinterDirectories(directories, states));
    if (directories.Size() != count) {
      error = "not the stored list";
      return false;
    }
    benchmark::ClobberMemory();
  }
  return true;
}

struct StoredStrings {
  explicit StoredStrings(long count) {
    for (long i = 0; i < count; ++i) {
      directories.push_back(zepbench::DirectoryName(i));
      states.emplace_back(zepbench::DirectoryState(i));
    }
  }
  std::vector<std::string> directories, states;
};

bool CopyStringVectors(const StoredStrings& stored, long iterations) {
  for (long i = 0; i < iterations; ++i) {
    std::vector<std::string> directories(stored.directories);
    std::vector<std::string> states(stored.states);
    benchmark::DoNotOptimize(directories.data());
    benchmark::DoNotOptimize(states.data());
    benchmark::ClobberMemory();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-directories-getter");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  std::vector<zepbench::Case> cases;
  std::vector<std::unique_ptr<StoredStrings>> stored;
  for (const long count : {10L, 1000L, 100000L}) {
    const std::string suffix = "/directories:" + std::to_string(count);
    cases.push_back(
        {"GetPrinterDirectories" + suffix,
         [count](long n, std::string& error) { return GetPrinterDirectories(count, n, error); },
         [count](std::string& error) {
           if (zepbench::HoldDirectories(count)) return true;
           error = "cannot set the directories";
           return false;
         }});
    stored.push_back(std::make_unique<StoredStrings>(count));
    const StoredStrings& strings = *stored.back();
    cases.push_back({"CopyStringVectors" + suffix,
                     [&strings](long n, std::string&) { return CopyStringVectors(strings, n); },
                     {}});
  }
  return zepbench::RunPaired(argc, argv, cases);
}

// The single-value getter: GetNewPrinterDirectory through
// ZEPIPrtPrintersSettingAtt (GetNewPrinterDirectory), against the floor of a
// virtual call that copies one std::string of the same length into an out
// argument (VirtualStringCopy). Both reuse one out string for every call, as
// a caller asking repeatedly would. The settings are stored in a scratch
// directory and loaded as any process loads them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PairedRun.h"
#include "PrinterSettingsSupport.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

bool GetNewPrinterDirectory(long iterations, std::string& error) {
  ZEPIPrtPrintersSettingAtt& settings = zepbench::Settings();
  ZEPUnicodeString directory;
  for (long i = 0; i < iterations; ++i) {
    benchmark::DoNotOptimize(settings.GetNewPrinterDirectory(directory));
    benchmark::ClobberMemory();
  }
  if (directory.ConvertToChar() == zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory))
    return true;
  error = "not the stored value";
  return false;
}

bool VirtualStringCopy(long iterations, std::string& error) {
  static const std::unique_ptr<zepbench::StringSource> source =
      zepbench::MakeStringSource(zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory));
  const zepbench::StringSource* call = source.get();
  std::string directory;
  for (long i = 0; i < iterations; ++i) {
    benchmark::DoNotOptimize(call->Get(directory));
    benchmark::ClobberMemory();
  }
  if (directory == zepbench::StoredPath(ZEPPrtSettingId::NewPrinterDirectory)) return true;
  error = "not the stored value";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const zeptesting::TemporaryDirectory scratch("zep-bench-getter");
  const zeptesting::ScopedSettingsEnvironment settings(scratch.Path());
  if (!zepbench::StoreAllSettings(10)) return 1;
  return zepbench::RunPaired(argc, argv,
                             {{"GetNewPrinterDirectory", GetNewPrinterDirectory, {}},
                              {"VirtualStringCopy", VirtualStringCopy, {}}});
}

// Stores the printer settings the process benchmarks read, through the
// component: `printer_settings_seed DIRECTORY N` makes DIRECTORY the
// settings directory and saves N printer directories (with their states),
// the new printer directory, the driver configuration path and two printer
// groups. Prints the path of the repository file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "PrinterSettingsSupport.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: printer_settings_seed DIRECTORY N\n");
    return 2;
  }
  const std::string directory = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const zeptesting::ScopedSettingsEnvironment settings(directory);
  if (!zepbench::WriteAllSettings(count) || zepbench::SettingController().Commit(1) != S_OK) {
    std::fprintf(stderr, "cannot store the printer settings in %s\n", directory.c_str());
    return 1;
  }
  std::printf("%s\n", ZEPSQLiteSettingFilePath(directory, "Printers").c_str());
  return 0;
}

// Default values: references to environment variables, never expanded here.
// The environment only decides whether a default applies.
#include <cstring>
#include <memory>
#include <new>

#include "ZEPEnvironment.h"
#include "ZEPPrtPrintersSettingCtrl.h"

namespace {

// Set and not empty.
bool HasValue(const char* variable) {
  const char* value = ZEPGetEnv(variable);
  return value && value[0] != '\0';
}

const char kUserSettingPathReference[] = "${ZEPUserSettingPath}";

}  // namespace

void ZEPPrtPrintersSettingCtrl::GetDefaultReferenceSettingPath(ZEPUnicodeString& path) {
  path = "${ZEPReferenceSettingPath}";
}

void ZEPPrtPrintersSettingCtrl::GetDefaultUserSettingPath(ZEPUnicodeString& path) {
  path = kUserSettingPathReference;
}

void ZEPPrtPrintersSettingCtrl::GetDefaultPrintersPath(ZEPUnicodeString& path) {
  if (HasValue("ZEPPrintersPath")) path = "${ZEPPrintersPath}";
}

void ZEPPrtPrintersSettingCtrl::GetDefaultDriverCfgPath(ZEPUnicodeString& path) {
  if (!HasValue("ZEPUserSettingPath")) return;

  // Room for the two constants joined; the text never depends on the value.
  // Both buffers are owned, so an assignment that runs out of memory frees
  // them on its way out.
  const std::unique_ptr<char[]> printersDirectory(new (std::nothrow) char[40]);
  if (!printersDirectory) return;
  printersDirectory[0] = '\0';
  ZEPMakePath(kUserSettingPathReference, "Printers", printersDirectory.get());

  const std::size_t length = std::strlen(printersDirectory.get()) + std::strlen("Drivers.cfg") + 16;
  const std::unique_ptr<char[]> driverConfiguration(new (std::nothrow) char[length]);
  if (!driverConfiguration) return;
  driverConfiguration[0] = '\0';
  ZEPMakePath(printersDirectory.get(), "Drivers.cfg", driverConfiguration.get());
  path = driverConfiguration.get();
}

#include "SettingNames.h"

namespace zepprtadmin {
namespace {

struct SettingNameEntry {
  SettingId setting;
  const char* name;
  const char* alias;
};

constexpr SettingNameEntry kSettingNames[] = {
    {SettingId::PrinterDirectories, "PrinterDirectories", "directories"},
    {SettingId::NewPrinterDirectory, "NewPrinterDirectory", "new-directory"},
    {SettingId::DriverConfigurationPath, "DriverConfigurationPath", "driver-config"},
    {SettingId::PrinterGroups, "PrinterGroups", "groups"},
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const char* SettingName(SettingId setting) {
  for (const auto& entry : kSettingNames) {
    if (entry.setting == setting) return entry.name;
  }
  return "";
}

std::optional<SettingId> FindSetting(std::string_view name) {
  for (const auto& entry : kSettingNames) {
    if (EqualIgnoringAsciiCase(name, entry.name) || EqualIgnoringAsciiCase(name, entry.alias)) {
      return entry.setting;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> CanonicalDirectoryState(std::string_view state) {
  for (std::string_view word : {std::string_view("Protect"), std::string_view("Free")}) {
    if (EqualIgnoringAsciiCase(state, word)) return word;
  }
  return std::nullopt;
}

}  // namespace zepprtadmin

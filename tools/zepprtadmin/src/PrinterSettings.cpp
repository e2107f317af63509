#include "PrinterSettings.h"

#include <utility>

namespace zepprtadmin {

namespace {

// The entries of a SettingValue, for an access that has no lists of its own
// to lend.
class CopiedListEntries final : public ListEntriesView {
 public:
  explicit CopiedListEntries(std::vector<ListEntry> entries) : _entries(std::move(entries)) {}
  std::size_t Count() const override { return _entries.size(); }
  std::string_view First(std::size_t index) const override { return _entries[index].first; }
  std::string_view Second(std::size_t index) const override { return _entries[index].second; }

 private:
  std::vector<ListEntry> _entries;
};

}  // namespace

HRESULT PrinterSettingsAccess::GetList(SettingId setting,
                                       std::shared_ptr<const ListEntriesView>& entries) {
  SettingValue value;
  const HRESULT result = Get(setting, value);
  entries = std::make_shared<CopiedListEntries>(std::move(value.entries));
  return result;
}

}  // namespace zepprtadmin

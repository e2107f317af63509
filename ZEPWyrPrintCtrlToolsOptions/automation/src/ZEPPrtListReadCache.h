// ZEPPrtListReadCache: what each list setting's native getter last answered
// through one adaptor, kept while nothing could have changed it.
//
// A walk of a list (the list read once, then a query for each of its items,
// as the controller's Dump makes) would otherwise read the whole list again
// for every item. A read is kept with the repository's change count taken
// before it (ZEPSysSettingController::GetChangeCount): while the count stays
// the same, the native getter would answer the same, so a query takes the
// kept read, and finds an item by its text through an index, in constant
// time. A list the getter builds from the environment (the default entries
// of an empty list, ZEPPrtPrintersSettingTable.h) is never kept: the
// environment has no count.
//
// One cache per adaptor, safe from any thread; a read handed out stays
// valid (and unchanged) for as long as its holder keeps it.
#ifndef ZEPPrtListReadCache_h
#define ZEPPrtListReadCache_h

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPPrtPrintersSettingTable.h"

// One answer of a list getter: its result and its two lists, which never
// change once it is made, and, built on the first search, the position
// (from 1) of each text of the first list, its first occurrence.
struct ZEPPrtListRead {
  HRESULT result = E_FAIL;
  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;

  // The position of `text` in the first list, 0 when it is not there.
  int PositionOf(const ZEPUnicodeString& text) const;

 private:
  // Views into the first list's strings.
  mutable std::once_flag _indexed;
  mutable std::unordered_map<std::string_view, int> _positions;
};

class ZEPPrtListReadCache {
 public:
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*ListGetter)(ZEPListValZEPUnicodeString&,
                                                           ZEPListValZEPUnicodeString&);

  // The read of `getter` kept at `changeCount`, or null.
  std::shared_ptr<const ZEPPrtListRead> Find(ListGetter getter,
                                             unsigned long long changeCount) const;
  // Keeps `read`, made at `changeCount`, in place of the getter's last.
  void Keep(ListGetter getter, unsigned long long changeCount,
            std::shared_ptr<const ZEPPrtListRead> read);

 private:
  struct Kept {
    ListGetter getter = nullptr;
    unsigned long long changeCount = 0;
    std::shared_ptr<const ZEPPrtListRead> read;
  };
  // One slot per list setting of the component's table.
  static constexpr std::size_t kListSettings = [] {
    std::size_t lists = 0;
    for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
      lists += std::holds_alternative<ZEPPrtListKind>(row.kind) ? 1 : 0;
    return lists;
  }();
  mutable std::mutex _mutex;
  Kept _kept[kListSettings];
};

#endif

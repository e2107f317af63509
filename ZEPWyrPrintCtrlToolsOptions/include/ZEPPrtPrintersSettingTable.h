// ZEPPrtPrintersSettingTable: how each printer setting behaves, one row per
// setting, so that a client handles every setting from the row alone.
//
// A row, in the controller's order (directories, new printer directory,
// driver configuration path, groups), holds the setting's names (the one
// the framework's administration services know it by, a short one for
// command lines, a readable one for messages), its repository keys in order
// (a list's count first, then its two arrays), its lock and information
// operations on ZEPIPrtPrintersSettingAtt, and its kind, with what belongs
// to the kind:
// - ZEPPrtPathKind: one text naming a directory or a file; its getter and
//   setter, and the default the getter hands out when nothing, or an empty
//   text, is stored.
// - ZEPPrtListKind: an ordered list of pairs; its getter and setter (both
//   over two parallel lists), the word for one entry, its two columns (their
//   names, the placeholder an empty list stores under each array key, and
//   what their texts name when they are paths), the words the second column
//   is written with when it takes only those, and the entries the getter
//   hands out for a stored empty list.
// A client handles a row by its kind with ZEPPrtVisitKind, giving one
// function per kind and none for "any other": a kind that some client does
// not handle is a compile-time error there, never a silent fallback.
//
//   for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
//     ZEPPrtVisitKind(
//         row,
//         [&](const ZEPPrtPathKind& path) {
//           ZEPUnicodeString text;
//           (settings->*path.get)(text);  // fails, with the default, when unset
//         },
//         [&](const ZEPPrtListKind& list) {
//           ZEPListValZEPUnicodeString first, second;
//           (settings->*list.get)(first, second);  // fails, both empty, when unset
//         });
//   }
//
// The defaults and placeholders say what the controller does (a test holds
// the two together); they are data for clients, which never store them.
// Everything here is constant data and inline functions; nothing is
// exported.
#ifndef ZEPPrtPrintersSettingTable_h
#define ZEPPrtPrintersSettingTable_h

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "ZEPEnvironment.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPSettingInfo.h"
#include "ZEPUnicodeString.h"

enum class ZEPPrtSettingId {
  PrinterDirectories,
  NewPrinterDirectory,
  DriverConfigurationPath,
  PrinterGroups
};

// A default text, handed out only while the environment variable
// `onlyWith` is set and not empty (null: always).
struct ZEPPrtDefaultText {
  const char* text;  // null: no default
  const char* onlyWith;
};

// True when a default that needs `onlyWith` applies now.
inline bool ZEPPrtDefaultApplies(const char* onlyWith) {
  if (onlyWith == nullptr) return true;
  const char* value = ZEPGetEnv(onlyWith);
  return value != nullptr && *value != '\0';
}

// What a path setting names, for those that offer to choose one.
enum class ZEPPrtPathTarget { Directory, File };

// A setting holding one path. The getter keeps what its out string held
// when nothing is read, and gives an empty one the default.
struct ZEPPrtPathKind {
  HRESULT (ZEPIPrtPrintersSettingAtt::*get)(ZEPUnicodeString&);
  HRESULT (ZEPIPrtPrintersSettingAtt::*set)(const ZEPUnicodeString&);
  ZEPPrtPathTarget target;
  ZEPPrtDefaultText defaultValue;

  // The default the getter hands out now, or null when there is none.
  const char* DefaultNow() const {
    return defaultValue.text != nullptr && ZEPPrtDefaultApplies(defaultValue.onlyWith)
               ? defaultValue.text
               : nullptr;
  }
};

// One column of a list setting.
struct ZEPPrtListColumn {
  const char* name;         // "path": its field in documents, in capitals on command lines
  const char* placeholder;  // what an empty list stores under the column's array key
  // What the column's texts name, for those that offer to choose one; none:
  // any text.
  std::optional<ZEPPrtPathTarget> target;
};

// An entry of a list's default, taken only while `onlyWith` is set and not
// empty (null: always).
struct ZEPPrtDefaultEntry {
  const char* first;
  const char* second;
  const char* onlyWith;
};

typedef HRESULT (ZEPIPrtPrintersSettingAtt::*ZEPPrtListGetter)(ZEPListValZEPUnicodeString&,
                                                               ZEPListValZEPUnicodeString&);
typedef HRESULT (*ZEPPrtListSetter)(ZEPIPrtPrintersSettingAtt&, const ZEPListValZEPUnicodeString&,
                                    const ZEPListValZEPUnicodeString&);

// A setting holding an ordered list of pairs, as two parallel lists of
// equal length (entry i of one belongs to entry i of the other). The
// getter empties both lists on failure.
struct ZEPPrtListKind {
  ZEPPrtListGetter get;
  // The setter, all lists taken as constant (ZEPPrtSetListOf adapts the
  // interface's own where it differs).
  ZEPPrtListSetter set;
  const char* entryWord;  // "directory": one entry, in words and in documents
  ZEPPrtListColumn first;
  ZEPPrtListColumn second;
  // The words the setter takes in the second column, matched without
  // regard to the case of ASCII letters and stored as written here; empty:
  // any text, stored as it is.
  std::span<const char* const> stateWords;
  // What the getter hands out for a stored empty list: these entries (those
  // that apply now, ZEPPrtDefaultApplies), or, with none, an empty list.
  std::span<const ZEPPrtDefaultEntry> defaults;
};

// The kinds of setting: every client handles each of them.
using ZEPPrtSettingKind = std::variant<ZEPPrtPathKind, ZEPPrtListKind>;

struct ZEPPrtSettingRow {
  ZEPPrtSettingId id;
  const char* name;          // "PrinterDirectories"
  const char* keys[3];       // repository keys, in order
  std::size_t keyCount;      // 3 for a list setting, 1 for a path
  const char* shortName;     // "directories"
  const char* readableName;  // "printer directories"
  HRESULT (ZEPIPrtPrintersSettingAtt::*setLock)(unsigned char);
  HRESULT (ZEPIPrtPrintersSettingAtt::*getInfo)(ZEPSettingInfo*);
  ZEPPrtSettingKind kind;
};

// Calls the one of `handlers` that takes the row's kind, and returns what
// it returns (every handler returns the same type). Give one handler per
// kind: a kind without one does not compile. (The table's kinds are
// constants, never without a value, so the call throws nothing.)
template <class... Handlers>
struct ZEPPrtKindHandlers : Handlers... {
  using Handlers::operator()...;
};
template <std::size_t Kind, class Visitor>
decltype(auto) ZEPPrtVisitKindFrom(const ZEPPrtSettingKind& kind, Visitor& visitor) {
  if constexpr (Kind + 1 == std::variant_size_v<ZEPPrtSettingKind>) {
    return visitor(*std::get_if<Kind>(&kind));
  } else {
    if (const auto* alternative = std::get_if<Kind>(&kind)) return visitor(*alternative);
    return ZEPPrtVisitKindFrom<Kind + 1>(kind, visitor);
  }
}
template <class... Handlers>
decltype(auto) ZEPPrtVisitKind(const ZEPPrtSettingRow& row, Handlers&&... handlers) {
  ZEPPrtKindHandlers<std::decay_t<Handlers>...> visitor{std::forward<Handlers>(handlers)...};
  return ZEPPrtVisitKindFrom<0>(row.kind, visitor);
}

// The setter of a list whose interface operation takes both lists as
// constant.
template <HRESULT (ZEPIPrtPrintersSettingAtt::*kSet)(const ZEPListValZEPUnicodeString&,
                                                     const ZEPListValZEPUnicodeString&)>
HRESULT ZEPPrtSetListOf(ZEPIPrtPrintersSettingAtt& settings,
                        const ZEPListValZEPUnicodeString& first,
                        const ZEPListValZEPUnicodeString& second) {
  return (settings.*kSet)(first, second);
}
// ... and of one whose operation takes the second list non-constant (it
// leaves it unchanged): it is handed a copy, so the caller's list stays out
// of its reach.
template <HRESULT (ZEPIPrtPrintersSettingAtt::*kSet)(const ZEPListValZEPUnicodeString&,
                                                     ZEPListValZEPUnicodeString&)>
HRESULT ZEPPrtSetListOf(ZEPIPrtPrintersSettingAtt& settings,
                        const ZEPListValZEPUnicodeString& first,
                        const ZEPListValZEPUnicodeString& second) {
  ZEPListValZEPUnicodeString copy(second);
  return (settings.*kSet)(first, copy);
}

// The protection states a printer directory is written with.
inline constexpr char ZEPPrtStateWordProtect[] = "Protect";
inline constexpr char ZEPPrtStateWordFree[] = "Free";

inline constexpr const char* ZEPPrtDirectoryStateWords[] = {ZEPPrtStateWordProtect,
                                                            ZEPPrtStateWordFree};

// What a stored empty list of printer directories reads as: the reference
// and user settings paths, then the printers path while it is set, all
// free. The controller never expands the references.
inline constexpr ZEPPrtDefaultEntry ZEPPrtDefaultPrinterDirectories[] = {
    {"${ZEPReferenceSettingPath}", ZEPPrtStateWordFree, nullptr},
    {"${ZEPUserSettingPath}", ZEPPrtStateWordFree, nullptr},
    {"${ZEPPrintersPath}", ZEPPrtStateWordFree, "ZEPPrintersPath"},
};

inline constexpr ZEPPrtSettingRow ZEPPrtSettingTable[] = {
    {ZEPPrtSettingId::PrinterDirectories,
     "PrinterDirectories",
     {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"},
     3,
     "directories",
     "printer directories",
     &ZEPIPrtPrintersSettingAtt::SetPrinterDirectoriesLock,
     &ZEPIPrtPrintersSettingAtt::GetPrinterDirectoriesInfo,
     ZEPPrtListKind{&ZEPIPrtPrintersSettingAtt::GetPrinterDirectories,
                    &ZEPPrtSetListOf<&ZEPIPrtPrintersSettingAtt::SetPrinterDirectories>,
                    "directory",
                    {"path", "$ZEPUserSettingPath", ZEPPrtPathTarget::Directory},
                    {"state", "Unlock", std::nullopt},
                    ZEPPrtDirectoryStateWords,
                    ZEPPrtDefaultPrinterDirectories}},
    {ZEPPrtSettingId::NewPrinterDirectory,
     "NewPrinterDirectory",
     {"AddPrintersDir", nullptr, nullptr},
     1,
     "new-directory",
     "new printer directory",
     &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectoryLock,
     &ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectoryInfo,
     ZEPPrtPathKind{&ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory,
                    &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectory,
                    ZEPPrtPathTarget::Directory,
                    {"${ZEPUserSettingPath}", nullptr}}},
    {ZEPPrtSettingId::DriverConfigurationPath,
     "DriverConfigurationPath",
     {"DriverCfgPath", nullptr, nullptr},
     1,
     "driver-config",
     "driver configuration path",
     &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPathLock,
     &ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPathInfo,
     ZEPPrtPathKind{&ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath,
                    &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPath,
                    ZEPPrtPathTarget::File,
                    {"${ZEPUserSettingPath}/Printers/Drivers.cfg", "ZEPUserSettingPath"}}},
    {ZEPPrtSettingId::PrinterGroups,
     "PrinterGroups",
     {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"},
     3,
     "groups",
     "printer groups",
     &ZEPIPrtPrintersSettingAtt::SetPrinterGroupsLock,
     &ZEPIPrtPrintersSettingAtt::GetPrinterGroupsInfo,
     ZEPPrtListKind{&ZEPIPrtPrintersSettingAtt::GetPrinterGroups,
                    &ZEPPrtSetListOf<&ZEPIPrtPrintersSettingAtt::SetPrinterGroups>,
                    "group",
                    {"name", "", std::nullopt},
                    {"printers", "", std::nullopt},
                    {},
                    {}}},
};

inline constexpr std::size_t ZEPPrtSettingCount =
    sizeof ZEPPrtSettingTable / sizeof ZEPPrtSettingTable[0];

// The row of a setting.
constexpr const ZEPPrtSettingRow& ZEPPrtSetting(ZEPPrtSettingId id) {
  return ZEPPrtSettingTable[static_cast<std::size_t>(id)];
}

// The rows stand in the order of their identifiers, so ZEPPrtSetting finds
// each by its position.
static_assert([] {
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i)
    if (static_cast<std::size_t>(ZEPPrtSettingTable[i].id) != i) return false;
  return true;
}());

// The version mark, outside every setting: no row names it.
inline constexpr char ZEPPrtVersionKeyName[] = "Version";

#endif

// What the tool says of where values come from: layers, origins, locks,
// and the warnings about levels that could not be read.
#ifndef ZEPPRTADMIN_SETTING_INFO_TEXT_H
#define ZEPPRTADMIN_SETTING_INFO_TEXT_H

#include <string>
#include <vector>

#include "PrinterSettings.h"

namespace zepprtadmin {

// The layer of `level` among `layers` (null when there is none).
const ZEPSettingLayerStatus* FindLayer(const std::vector<ZEPSettingLayerStatus>& layers, int level);

// "administration level 0 (/srv/zep/site)", "the user's own settings
// (/home/me/.config/zep)".
std::string DescribeLayer(const ZEPSettingLayerStatus& layer);
// How a level is named when nothing more is known of it.
std::string DescribeLevel(int level);

// Where a value of `layer` was read: "/srv/zep/site/Printers.zepsettings,
// version 3", or, from a copy, "a copy of ... kept in ...: version 3, copied
// 2026-12-24T10:00:00Z".
std::string DescribeSource(const ZEPSettingLayerStatus& layer);

// One line per level that could not be read: what and why, and whether its
// last copy serves or its settings are left out.
std::vector<std::string> LayerWarnings(const std::vector<ZEPSettingLayerStatus>& layers);

// One line per layer named by a relative directory: which directory it is
// from here (another working directory reads another one).
std::vector<std::string> RelativeLayerNotes(const std::vector<ZEPSettingLayerStatus>& layers);

// The block `info` prints for one setting:
//   PrinterGroups:
//     origin: administration level 0 (/srv/zep/site/Printers.zepsettings, version 3)
//     locked: yes, by administration level 0 (/srv/zep/site), reason: "ask the help desk"
//     changed by the user: no
// (the reason only when the lock has one). In administration mode
// (`administration`), the last line says whether the value is set at the
// administrator's own level instead. When the
// component answered without a level that could not be read, a line
// "  left out: LEVEL, which could not be read ..." says so.
std::string DescribeSettingState(const char* settingName, const SettingState& state,
                                 const std::vector<ZEPSettingLayerStatus>& layers,
                                 bool administration);

// The one line that says why a change was refused because a more
// authoritative level locks the setting, with the reason the lock was given
// when it has one:
//   NewPrinterDirectory is locked by administration level 0 (/srv/zep/site):
//   only the administrator of that directory can change it; their reason:
//   "ask the help desk, queue PRN"
std::string DescribeLockRefusal(const char* settingName, int lockLevel,
                                const std::vector<ZEPSettingLayerStatus>& layers,
                                const std::string& reason = std::string());

}  // namespace zepprtadmin

#endif

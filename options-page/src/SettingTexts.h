// The page's words for a setting's state: its title, where its value comes
// from, why it is locked, and that its stored value changed while the user
// was editing it. The lock's reason is the tool's line, translatable.
#ifndef ZEPPRTOPTIONS_SETTING_TEXTS_H
#define ZEPPRTOPTIONS_SETTING_TEXTS_H

#include <QString>
#include <vector>

#include "PageSettings.h"

namespace zepprtoptions {

// The words of each setting are the page's own, translated: every setting
// of the component's table has them here (a setting without them does not
// compile).

// "Printer directories", "New printer directory", ...
QString SettingTitle(SettingId setting);

// A list setting's number of entries: "3 directories", "1 group".
QString EntryCountText(SettingId setting, int count);

// "administration level 0 (/srv/zep/site)", "your own settings".
QString LayerName(int level, const std::vector<ZEPSettingLayerStatus>& layers);

// "From: administration level 0 (/srv/zep/site/Printers.zepsettings,
// version 3)", "From: your own settings (...)", "From: the default (nothing
// is stored)"; and, for a value the component cannot read, what to do.
QString OriginText(const SettingSnapshot& snapshot,
                   const std::vector<ZEPSettingLayerStatus>& layers, bool administration);

// "Locked by administration level 0 (/srv/zep/site): only the administrator
// of that directory can change it".
QString LockReasonText(int lockLevel, const std::vector<ZEPSettingLayerStatus>& layers);

// The value in a few words: a path quoted, a list by its number of entries.
QString SummarizeValue(const SettingSnapshot& snapshot);

// What the page says of an edited setting whose stored value changed.
QString ChangedMeanwhileText(const SettingSnapshot& now,
                             const std::vector<ZEPSettingLayerStatus>& layers, bool administration);
// ... and of an edited setting that a level locked meanwhile.
QString LockedMeanwhileText();

}  // namespace zepprtoptions

#endif

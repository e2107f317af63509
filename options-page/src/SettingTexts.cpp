/*
 * Puts the state of a setting into translated sentences for the page: its title, its origin, the
 * reason for a lock and the notes about changes made meanwhile. The functions keep no state; they
 * work from a snapshot and the list of layers given to them. They build on each other:
 * LockReasonText uses LayerName, and ChangedMeanwhileText combines SummarizeValue with the first
 * line of OriginText, so a change to that text's layout affects both.
 */
#include "SettingTexts.h"

#include <QCoreApplication>

#include "SettingInfoText.h"
#include "SettingNames.h"
#include "SettingValues.h"

namespace zepprtoptions {
namespace {

// The context of the texts here, by which lupdate finds them.
class SettingTexts {
  Q_DECLARE_TR_FUNCTIONS(zepprtoptions::SettingTexts)
};

}  // namespace

QString SettingTitle(SettingId setting) {
  switch (setting) {
    case SettingId::PrinterDirectories:
      return SettingTexts::tr("Printer directories");
    case SettingId::NewPrinterDirectory:
      return SettingTexts::tr("New printer directory");
    case SettingId::DriverConfigurationPath:
      return SettingTexts::tr("Driver configuration path");
    case SettingId::PrinterGroups:
      return SettingTexts::tr("Printer groups");
  }
  return {};
}

// `%n` is replaced by `count`, and the loaded translation picks the plural form by it. Path
// settings have no entries of their own and fall through to the neutral wording.
QString EntryCountText(SettingId setting, int count) {
  switch (setting) {
    case SettingId::PrinterDirectories:
      return SettingTexts::tr("%n directories", nullptr, count);
    case SettingId::PrinterGroups:
      return SettingTexts::tr("%n groups", nullptr, count);
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      break;
  }
  return SettingTexts::tr("%n entries", nullptr, count);
}

// Levels from 0 up are administration levels; the user's level is tested only after them. A layer
// that is not found, or has no directory, gives the name without the brackets.
QString LayerName(int level, const std::vector<ZEPSettingLayerStatus>& layers) {
  const ZEPSettingLayerStatus* layer = zepprtadmin::FindLayer(layers, level);
  const QString directory = layer != nullptr ? QString::fromStdString(layer->directory) : QString();
  if (level >= 0) {
    return directory.isEmpty()
               ? SettingTexts::tr("administration level %1").arg(level)
               : SettingTexts::tr("administration level %1 (%2)").arg(level).arg(directory);
  }
  if (level == ZEPSettingLevelUser) return SettingTexts::tr("your own settings");
  return SettingTexts::tr("no level");
}

// Gives one line on the origin and, for an unreadable value, a second part after a line break.
// `administration` changes only how level 0 is named.
QString OriginText(const SettingSnapshot& snapshot,
                   const std::vector<ZEPSettingLayerStatus>& layers, bool administration) {
  QString text;
  if (!snapshot.stateKnown) {
    text = SettingTexts::tr("Where this value comes from cannot be told.");
  } else {
    const SettingState& state = snapshot.state;
    const ZEPSettingLayerStatus* layer = zepprtadmin::FindLayer(layers, state.originLevel);
    const QString source =
        layer != nullptr ? QString::fromStdString(zepprtadmin::DescribeSource(*layer)) : QString();
    switch (state.origin) {
      case ZEPSettingOriginDefault:
        // What the component hands out: a path's default, and nothing of a
        // list (what setting an empty one would give is said).
        if (snapshot.hasValue) {
          text = SettingTexts::tr("From: the default (nothing is stored)");
        } else if (zepprtadmin::ListHasDefaultEntries(snapshot.setting)) {
          // Tested before the general list case, which would match this list as well and lose the
          // hint about its default entries.
          text = SettingTexts::tr(
              "Not set: nothing is stored (an empty list would read as the default entries)");
        } else if (zepprtadmin::ListKindOf(snapshot.setting) != nullptr) {
          text = SettingTexts::tr("Not set: nothing is stored");
        } else {
          // Only a path without a value is left at this point.
          text = SettingTexts::tr("Not set: nothing is stored, and there is no default");
        }
        break;
      case ZEPSettingOriginUser:
        text = source.isEmpty() ? SettingTexts::tr("From: your own settings")
                                : SettingTexts::tr("From: your own settings (%1)").arg(source);
        break;
      case ZEPSettingOriginAdmin:
        // In administration mode level 0 is the one being edited, so it is called "this level";
        // users see the same level by its number.
        if (administration && state.originLevel == 0) {
          text =
              source.isEmpty()
                  ? SettingTexts::tr("From: this level, administration level 0")
                  : SettingTexts::tr("From: this level, administration level 0 (%1)").arg(source);
        } else {
          text = source.isEmpty()
                     ? SettingTexts::tr("From: administration level %1").arg(state.originLevel)
                     : SettingTexts::tr("From: administration level %1 (%2)")
                           .arg(state.originLevel)
                           .arg(source);
        }
        break;
      default:
        // An origin outside the known ones is shown by its number, so it can still be reported.
        text = SettingTexts::tr("From: an unknown source (%1)").arg(static_cast<int>(state.origin));
    }
  }
  if (snapshot.unreadable) {
    // The line break matters: ChangedMeanwhileText cuts the text there to leave this advice out.
    text += QLatin1Char('\n') +
            SettingTexts::tr(
                "The stored value cannot be read (it is incomplete or damaged): enter a new value "
                "and press Apply to replace it.");
  }
  return text;
}

QString LockReasonText(int lockLevel, const std::vector<ZEPSettingLayerStatus>& layers) {
  return SettingTexts::tr("Locked by %1: only the administrator of that directory can change it")
      .arg(LayerName(lockLevel, layers));
}

QString SummarizeValue(const SettingSnapshot& snapshot) {
  // The visitor runs the function for the setting's kind: a path is quoted, so an empty one shows
  // as "", and a list is given by its entry count.
  return ZEPPrtVisitKind(
      ZEPPrtSetting(snapshot.setting),
      [&](const ZEPPrtPathKind&) {
        return SettingTexts::tr("\"%1\"").arg(QString::fromStdString(snapshot.value.path));
      },
      [&](const ZEPPrtListKind&) {
        return EntryCountText(snapshot.setting, static_cast<int>(snapshot.value.entries.size()));
      });
}

QString ChangedMeanwhileText(const SettingSnapshot& now,
                             const std::vector<ZEPSettingLayerStatus>& layers,
                             bool administration) {
  // Keeps the origin line alone, without the advice on an unreadable value.
  QString origin = OriginText(now, layers, administration).section(QLatin1Char('\n'), 0, 0);
  // Takes off the lead-in, in the same translation OriginText used, because the sentence below
  // brings its own "from": "From: your own settings" becomes "your own settings".
  if (origin.startsWith(SettingTexts::tr("From: ")))
    origin = origin.mid(SettingTexts::tr("From: ").size());
  // Both texts are filled in by one arg call, so a path containing "%2" is not replaced by the
  // origin.
  return SettingTexts::tr(
             "The stored value changed meanwhile: it is now %1, from %2. Your change is kept: OK "
             "or Apply saves it over that value, Cancel drops it.")
      .arg(SummarizeValue(now), origin);
}

QString LockedMeanwhileText() {
  return SettingTexts::tr(
      "This setting was locked meanwhile, so your change to it cannot be saved and was "
      "dropped; the locked value is shown.");
}

}  // namespace zepprtoptions

#include "SettingTexts.h"

#include <QCoreApplication>

#include "SettingInfoText.h"

namespace zepprtoptions {
namespace {

constexpr const char* kContext = "zepprtoptions::SettingTexts";

QString Tr(const char* text, int n = -1) {
  return QCoreApplication::translate(kContext, text, nullptr, n);
}

}  // namespace

QString SettingTitle(SettingId setting) {
  switch (setting) {
    case SettingId::PrinterDirectories:
      return Tr("Printer directories");
    case SettingId::NewPrinterDirectory:
      return Tr("New printer directory");
    case SettingId::DriverConfigurationPath:
      return Tr("Driver configuration path");
    case SettingId::PrinterGroups:
      return Tr("Printer groups");
  }
  return {};
}

QString LayerName(int level, const std::vector<ZEPSettingLayerStatus>& layers) {
  const ZEPSettingLayerStatus* layer = zepprtadmin::FindLayer(layers, level);
  const QString directory = layer != nullptr ? QString::fromStdString(layer->directory) : QString();
  if (level >= 0) {
    return directory.isEmpty() ? Tr("administration level %1").arg(level)
                               : Tr("administration level %1 (%2)").arg(level).arg(directory);
  }
  if (level == ZEPSettingLevelUser) return Tr("your own settings");
  return Tr("no level");
}

QString OriginText(const SettingSnapshot& snapshot,
                   const std::vector<ZEPSettingLayerStatus>& layers, bool administration) {
  QString text;
  if (!snapshot.stateKnown) {
    text = Tr("Where this value comes from cannot be told.");
  } else {
    const SettingState& state = snapshot.state;
    const ZEPSettingLayerStatus* layer = zepprtadmin::FindLayer(layers, state.originLevel);
    const QString source =
        layer != nullptr ? QString::fromStdString(zepprtadmin::DescribeSource(*layer)) : QString();
    switch (state.origin) {
      case ZEPSettingOriginDefault:
        text = Tr("From: the default (nothing is stored)");
        break;
      case ZEPSettingOriginUser:
        text = source.isEmpty() ? Tr("From: your own settings")
                                : Tr("From: your own settings (%1)").arg(source);
        break;
      case ZEPSettingOriginAdmin:
        if (administration && state.originLevel == 0) {
          text = source.isEmpty() ? Tr("From: this level, administration level 0")
                                  : Tr("From: this level, administration level 0 (%1)").arg(source);
        } else {
          text = source.isEmpty()
                     ? Tr("From: administration level %1").arg(state.originLevel)
                     : Tr("From: administration level %1 (%2)").arg(state.originLevel).arg(source);
        }
        break;
      default:
        text = Tr("From: an unknown source (%1)").arg(static_cast<int>(state.origin));
    }
  }
  if (snapshot.unreadable) {
    text += QLatin1Char('\n') +
            Tr("The stored value cannot be read (it is incomplete or damaged): enter a new value "
               "and press Apply to replace it.");
  }
  return text;
}

QString LockReasonText(int lockLevel, const std::vector<ZEPSettingLayerStatus>& layers) {
  return Tr("Locked by %1: only the administrator of that directory can change it")
      .arg(LayerName(lockLevel, layers));
}

QString SummarizeValue(const SettingSnapshot& snapshot) {
  switch (snapshot.setting) {
    case SettingId::PrinterDirectories:
      return Tr("%n directories", static_cast<int>(snapshot.value.directories.size()));
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      return Tr("\"%1\"").arg(QString::fromStdString(snapshot.value.path));
    case SettingId::PrinterGroups:
      return Tr("%n groups", static_cast<int>(snapshot.value.groups.size()));
  }
  return {};
}

QString ChangedMeanwhileText(const SettingSnapshot& now,
                             const std::vector<ZEPSettingLayerStatus>& layers,
                             bool administration) {
  QString origin = OriginText(now, layers, administration).section(QLatin1Char('\n'), 0, 0);
  if (origin.startsWith(Tr("From: "))) origin = origin.mid(Tr("From: ").size());
  return Tr("The stored value changed meanwhile: it is now %1, from %2. Your change is kept: OK "
            "or Apply saves it over that value, Cancel drops it.")
      .arg(SummarizeValue(now), origin);
}

QString LockedMeanwhileText() {
  return Tr(
      "This setting was locked meanwhile, so your change to it cannot be saved and was "
      "dropped; the locked value is shown.");
}

}  // namespace zepprtoptions

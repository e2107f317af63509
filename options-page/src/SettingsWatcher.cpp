#include "SettingsWatcher.h"

namespace zepprtoptions {

SettingsWatcher::SettingsWatcher(QObject* parent) : QObject(parent) {}

SettingsWatcher::~SettingsWatcher() = default;

bool SettingsWatcher::start(QString& reason) {
  reason = tr("this framework tells of no change to the settings");
  return false;
}

}  // namespace zepprtoptions

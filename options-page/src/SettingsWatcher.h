// Tells the page when a stored setting changed: saved by another process,
// published by an administration level, or locked there.
//
// The page reads the setting again through the component when told; the
// repository has then taken up what changed on disk, and keeps what this
// process has not saved. The watcher is the page's one place that knows how
// the framework delivers such changes.
#ifndef ZEPPRTOPTIONS_SETTINGS_WATCHER_H
#define ZEPPRTOPTIONS_SETTINGS_WATCHER_H

#include <QObject>
#include <QString>

#include "PageSettings.h"

namespace zepprtoptions {

class SettingsWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SettingsWatcher(QObject* parent = nullptr);
  ~SettingsWatcher() override;

  // Starts watching the loaded component's settings. False, with the reason
  // in words, when the framework tells of no change.
  bool start(QString& reason);

 signals:
  // One signal per changed setting; changes in quick succession come as one.
  void settingChanged(zepprtoptions::SettingId setting);
};

}  // namespace zepprtoptions

#endif

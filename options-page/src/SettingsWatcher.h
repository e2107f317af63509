// Tells the page when a stored setting changed: saved by another process or
// by this one, published by an administration level (one that appeared, went
// away or came back among them), or locked there.
//
// The framework's change notification (ZEPSettingChangeNotification.h)
// delivers on the thread that dispatches: the watcher dispatches from the
// widgets' main loop, when the notification's descriptor is readable (one
// QSocketNotifier for the process, shared by every watcher), so the signals
// come on the widgets' thread. When told, the repository has taken up what
// changed on disk, keeping what this process has not saved, and the getters
// answer the new values. The watcher is the page's one place that knows how
// the framework delivers such changes.
#ifndef ZEPPRTOPTIONS_SETTINGS_WATCHER_H
#define ZEPPRTOPTIONS_SETTINGS_WATCHER_H

#include <QObject>
#include <QString>

#include "PageSettings.h"

class ZEPBaseUnknown;

namespace zepprtoptions {

class SettingsWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SettingsWatcher(QObject* parent = nullptr);
  ~SettingsWatcher() override;

  // Starts watching the settings that `publisher` (the component's
  // controller) publishes. False, with the reason in words, when the
  // framework cannot tell of changes here.
  bool start(ZEPBaseUnknown* publisher, QString& reason);

 signals:
  // One signal per changed setting; changes in quick succession come as one.
  void settingChanged(zepprtoptions::SettingId setting);

 private:
  class Listener;
  Listener* _listener = nullptr;
};

}  // namespace zepprtoptions

#endif

/*
 * Carries setting changes from the framework to a Qt signal: a readable descriptor makes the
 * process's one notifier dispatch, the dispatch calls a listener's OnChange, and that emits
 * settingChanged on the watcher owning it. start() sets up the descriptor before the callback, and
 * a failure at either leaves _listener null, so a later start() tries again.
 */
#include "SettingsWatcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include "SettingNames.h"
#include "ZEPEventSubscriber.h"
#include "ZEPSettingChangeNotification.h"

namespace zepprtoptions {
namespace {

// The process's one notifier on the notification's descriptor: it
// dispatches, and the callbacks of every watcher run in that call.
bool WatchDescriptor(QString& reason) {
  // QPointer turns null when the application deletes its child notifier, so a later call makes a
  // new one instead of taking a dangling pointer for a live one.
  static QPointer<QSocketNotifier> notifier;
  if (notifier != nullptr) return true;
  int descriptor = -1;
  if (ZEPSettingChangeDescriptor(&descriptor) != S_OK || descriptor < 0) {
    reason = SettingsWatcher::tr(
        "the system gives no descriptor to watch the settings with (too many open files or "
        "inotify instances?): changes made elsewhere show when the page is opened again");
    return false;
  }
  notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [] { ZEPDispatchSettingChanges(); });
  return true;
}

}  // namespace

// The framework's subscriber: turns each changed setting into the signal.
class SettingsWatcher::Listener : public ZEPEventSubscriber {
 public:
  explicit Listener(SettingsWatcher* owner) : _owner(owner) {}

  void OnChange(ZEPBaseUnknown*, void* data) {
    const auto* event = static_cast<const ZEPSettingChangeEvent*>(data);
    if (event == nullptr || event->setting == nullptr) return;
    // An event whose name FindSetting does not know emits nothing.
    if (const auto setting = zepprtadmin::FindSetting(event->setting)) {
      emit _owner->settingChanged(*setting);
    }
  }

 private:
  SettingsWatcher* _owner;
};

SettingsWatcher::SettingsWatcher(QObject* parent) : QObject(parent) {}

SettingsWatcher::~SettingsWatcher() {
  if (_listener != nullptr) {
    // Not called again once removed; then the framework's reference goes.
    _listener->RemoveSubscriberCallbacks();
    _listener->Release();
  }
}

bool SettingsWatcher::start(ZEPBaseUnknown* publisher, QString& reason) {
  // A watcher keeps its first publisher: a further call returns true and ignores its argument.
  if (_listener != nullptr) return true;
  if (publisher == nullptr) {
    reason = tr("the component publishes no change of its settings");
    return false;
  }
  if (!WatchDescriptor(reason)) return false;
  auto* listener = new Listener(this);
  if (ZEP_FAILED(listener->AddCallback(publisher, ZEPSettingChangedEvent,
                                       static_cast<ZEPEventCallback>(&Listener::OnChange),
                                       nullptr))) {
    // _listener is not set yet, so the destructor would not release this one: its reference is
    // dropped here.
    listener->Release();
    reason = tr("the component's controller takes no callback for its changes");
    return false;
  }
  _listener = listener;
  return true;
}

}  // namespace zepprtoptions

#include "Watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SettingInfoText.h"
#include "SettingReport.h"
#include "ZEPEventSubscriber.h"
#include "ZEPSettingChangeNotification.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {
namespace {

constexpr const char* kPrefix = "zepprtadmin: ";

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : _fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  int Get() const { return _fd; }

 private:
  int _fd;
};

// Told of every change of a setting of the component's controller: it only
// notes that the state is to be read again, which the loop does once per
// dispatch, however many settings changed.
class ChangeListener : public ZEPEventSubscriber {
 public:
  void OnChange(ZEPBaseUnknown*, void*) { changed = true; }
  bool changed = false;
};

// A setting's JSON (as show --json writes it) back as a report, to describe it.
SettingReport ReportFromJson(SettingId setting, const Json& json) {
  SettingReport report;
  report.setting = setting;
  if (json.contains("error")) {
    report.failed = true;
    report.result =
        static_cast<HRESULT>(std::stoul(json["error"]["code"].get<std::string>(), nullptr, 16));
    return report;
  }
  report.stored = !json.value("stored", false)       ? SettingReport::Stored::None
                  : json.value("storedEmpty", false) ? SettingReport::Stored::Empty
                                                     : SettingReport::Stored::Value;
  report.isDefault = json.value("isDefault", false);
  const Json& value = json["value"];
  report.hasValue = !value.is_null();
  if (value.is_string()) report.value.path = value.get<std::string>();
  if (const ZEPPrtListKind* list = ListKindOf(setting); list != nullptr && value.is_array()) {
    for (const Json& entry : value) {
      report.value.entries.push_back({entry[list->first.name].get<std::string>(),
                                      entry[list->second.name].get<std::string>()});
    }
  }
  return report;
}

// "administration level 0 (/srv/site/Printers.zepsettings, version 3)".
std::string OriginFromJson(const Json& json) {
  if (!json.contains("origin")) return "unknown";
  const Json& origin = json["origin"];
  const std::string kind = origin.value("kind", "");
  if (kind == "default") return "default";
  std::string text = kind == "user" ? DescribeLevel(ZEPSettingLevelUser)
                                    : DescribeLevel(origin["level"].get<int>());
  // Collects the parts that are present, with separators only between them. A copy with no file
  // name and version 3 gives "(a copy, version 3)", and with no part at all the brackets are left
  // out too.
  std::string source;
  if (origin["fromCopy"].get<bool>()) source = "a copy";
  if (origin["file"].is_string())
    source += (source.empty() ? "" : " ") + origin["file"].get<std::string>();
  if (origin["version"].is_number()) {
    source += (source.empty() ? "" : ", ") + std::string("version ") +
              std::to_string(origin["version"].get<long long>());
  }
  return source.empty() ? text : text + " (" + source + ")";
}

// "locked by administration level 0", "unlocked"; empty when the report
// has no lock (it could not be read).
std::string LockStateFromJson(const Json& json) {
  if (!json.contains("lock")) return "";
  const Json& lock = json["lock"];
  if (!lock["locked"].get<bool>()) return "unlocked";
  return "locked by " + (lock["kind"] == "user" ? DescribeLevel(ZEPSettingLevelUser)
                                                : DescribeLevel(lock["level"].get<int>()));
}

// The parts of a report that differ between two states, as the JSON line
// names them: "value" (what it reads as, stored or default, or an error),
// "origin" (the layer it comes from), "lock" (whether and by which layer).
Json ChangedParts(const Json& before, const Json& after) {
  const Json old = ReportChangeKey(before);
  const Json now = ReportChangeKey(after);
  auto part = [](const Json& key, const char* name) {
    // An absent field reads as null, so a field missing on one side and null on the other is no
    // change.
    return key.contains(name) ? key[name] : Json();
  };
  Json changed = Json::array();
  bool value = false;
  for (const char* field : {"error", "value", "stored", "storedEmpty", "isDefault"})
    value = value || part(old, field) != part(now, field);
  if (value) changed.push_back("value");
  if (part(old, "origin") != part(now, "origin")) changed.push_back("origin");
  if (part(old, "lock") != part(now, "lock")) changed.push_back("lock");
  return changed;
}

class WatchLoop {
 public:
  WatchLoop(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams)
      : _request(request), _settings(settings), _streams(streams) {}

  // Reads the state now, as show --json would, and prints what changed
  // since the last one read.
  void Refresh() {
    std::ostringstream problems;
    int status = kExitSuccess;
    std::vector<SettingReport> reports;
    for (const SettingId setting : kAllSettings) {
      SettingReport report = ReadReport(_settings, setting);
      if (report.failed) {
        ReportUnreadableSetting(problems, report);
        status = kExitFailure;
      }
      reports.push_back(std::move(report));
    }
    const std::vector<ZEPSettingLayerStatus> layers = _settings.Layers();
    if (status != kExitSuccess) {
      // Said once for each new failure, and the last good state kept.
      std::string message = problems.str();
      while (!message.empty() && message.back() == '\n') message.pop_back();
      if (message != _lastFailure) {
        _streams.err << kPrefix << "cannot read the settings now:\n" << message << '\n';
        _streams.err.flush();
      }
      _lastFailure = message;
      return;
    }
    _lastFailure.clear();
    const Json document = SettingsDocumentJson(reports, layers);
    std::set<std::string> warnings;
    for (const Json& warning : document["warnings"]) warnings.insert(warning.get<std::string>());
    for (const std::string& warning : warnings) {
      if (_warnings.count(warning) == 0) _streams.err << kPrefix << "warning: " << warning << '\n';
    }
    _warnings = std::move(warnings);
    _streams.err.flush();
    if (_state.is_object()) Compare(document["settings"]);
    _state = document["settings"];
  }

 private:
  bool Wanted(SettingId setting) const {
    return _request.settings.empty() ||
           std::find(_request.settings.begin(), _request.settings.end(), setting) !=
               _request.settings.end();
  }

  void Compare(const Json& settings) {
    for (const SettingId setting : kAllSettings) {
      if (!Wanted(setting)) continue;
      const char* name = SettingName(setting);
      const Json before = _state.contains(name) ? _state[name] : Json();
      const Json after = settings.contains(name) ? settings[name] : Json();
      // The keys decide, not the whole reports: a difference that ReportChangeKey leaves out
      // prints nothing, though the JSON line carries both reports in full.
      if (ReportChangeKey(before) == ReportChangeKey(after)) continue;
      if (_request.json) {
        Json line;
        line["setting"] = name;
        line["changed"] = ChangedParts(before, after);
        line["old"] = before;
        line["new"] = after;
        _streams.out << DumpJson(line, -1) << '\n';
        continue;
      }
      // The value's change, or the value once when only its origin or its
      // lock changed; then where it comes from; then the lock, its change
      // when it changed.
      const std::string oldValue = DescribeReportValueInline(ReportFromJson(setting, before));
      const std::string newValue = DescribeReportValueInline(ReportFromJson(setting, after));
      _streams.out << name << ": "
                   << (oldValue == newValue ? newValue + " (unchanged)"
                                            : oldValue + " -> " + newValue)
                   << ", from " << OriginFromJson(after);
      const std::string oldLock = LockStateFromJson(before);
      const std::string newLock = LockStateFromJson(after);
      // A lock that changed shows both sides, as in "lock: unlocked -> locked by administration
      // level 0". An unchanged lock shows only its present state, an unlocked setting shows
      // nothing, and when the old lock is unknown no change is claimed.
      if (!oldLock.empty() && oldLock != newLock && !newLock.empty())
        _streams.out << ", lock: " << oldLock << " -> " << newLock;
      else if (newLock != "unlocked" && !newLock.empty())
        _streams.out << ", " << newLock;
      _streams.out << '\n';
    }
    // Flushed after each comparison, so that a program reading through a pipe gets the lines as
    // they happen.
    _streams.out.flush();
  }

  const Request& _request;
  PrinterSettingsAccess& _settings;
  CommandStreams _streams;
  Json _state;
  std::set<std::string> _warnings;
  std::string _lastFailure;
};

// The same set serves for blocking and for the descriptor. They must agree: a signal that is not
// blocked takes its normal effect instead of waiting to be read.
sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  return ending;
}

}  // namespace

bool BlockEndingSignals() {
  const sigset_t ending = EndingSignals();
  return ::sigprocmask(SIG_BLOCK, &ending, nullptr) == 0;
}

int RunWatch(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  // The directories of every layer: the user's (in user mode) and each
  // level's, as the repository watches them.
  std::string watched;
  for (const ZEPSettingLayerStatus& layer : settings.Layers()) {
    if (layer.directory.empty()) continue;
    watched += (watched.empty() ? "" : ", ") + layer.directory;
  }
  ZEPBaseUnknown* publisher = settings.ChangePublisher();
  if (watched.empty() || publisher == nullptr) {
    streams.err << kPrefix << "there is no settings directory to watch: give --settings-dir DIR "
                << "or set ZEPUserSettingPath\n";
    return kExitFailure;
  }

  // SIGINT and SIGTERM arrive through a descriptor, read with the changes.
  const sigset_t ending = EndingSignals();
  sigset_t previous;
  if (::sigprocmask(SIG_BLOCK, &ending, &previous) != 0) {
    streams.err << kPrefix << "cannot block SIGINT and SIGTERM: " << std::strerror(errno) << '\n';
    return kExitFailure;
  }
  struct Unblock {
    sigset_t* mask;
    ~Unblock() { ::sigprocmask(SIG_SETMASK, mask, nullptr); }
  } unblock{&previous};
  Descriptor signals(::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
  if (signals.Get() < 0) {
    streams.err << kPrefix << "cannot take SIGINT and SIGTERM: " << std::strerror(errno) << '\n';
    return kExitFailure;
  }

  // The settings' change notification: armed first, then read, so that a
  // change after this is seen.
  int changes = -1;
  if (ZEPSettingChangeDescriptor(&changes) != S_OK) {
    streams.err << kPrefix << "cannot watch the settings: " << std::strerror(errno) << '\n';
    return kExitFailure;
  }
  ChangeListener* listener = new ChangeListener;
  struct Release {
    ChangeListener* listener;
    ~Release() { listener->Release(); }
  } release{listener};
  if (ZEP_FAILED(listener->AddCallback(publisher, ZEPSettingChangedEvent,
                                       static_cast<ZEPEventCallback>(&ChangeListener::OnChange),
                                       nullptr))) {
    streams.err << kPrefix << "cannot watch the settings: the controller takes no callback\n";
    return kExitFailure;
  }
  WatchLoop loop(request, settings, streams);
  loop.Refresh();
  streams.err << kPrefix << "watching " << watched << " (SIGINT or SIGTERM ends)\n";
  streams.err.flush();

  while (true) {
    pollfd fds[2] = {{changes, POLLIN, 0}, {signals.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) {
      streams.err << kPrefix << "cannot wait for changes: " << std::strerror(errno) << '\n';
      return kExitFailure;
    }
    if (fds[1].revents & POLLIN) return kExitSuccess;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      listener->changed = false;
      ZEPDispatchSettingChanges();
      if (listener->changed) loop.Refresh();
    }
  }
}

}  // namespace zepprtadmin

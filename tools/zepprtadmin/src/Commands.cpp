#include "Commands.h"

#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "ResultCodeText.h"
#include "SettingInfoText.h"
#include "SettingsTextFormat.h"
#include "TextFiles.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {
namespace {

constexpr const char* kPrefix = "zepprtadmin: ";

// One setting as read from the component.
struct SettingValue {
  enum class Status { Stored, NotSet, Failed } status = Status::Failed;
  HRESULT result = S_OK;  // the getter's result
  std::vector<PrinterDirectory> directories;
  std::string path;  // for NotSet: the default the component handed out, maybe empty
  std::vector<PrinterGroup> groups;
};

// The getters fail by design when nothing is stored (and the path getters
// then hand out their default). That is "not set", not an error: the
// information record tells it apart from a stored value that cannot be read.
SettingValue ReadSetting(PrinterSettingsAccess& settings, SettingId setting) {
  SettingValue value;
  switch (setting) {
    case SettingId::PrinterDirectories:
      value.result = settings.GetDirectories(value.directories);
      break;
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      value.result = settings.GetPath(setting, value.path);
      break;
    case SettingId::PrinterGroups:
      value.result = settings.GetGroups(value.groups);
      break;
  }
  if (ZEP_SUCCEEDED(value.result)) {
    value.status = SettingValue::Status::Stored;
    return value;
  }
  SettingState state;
  const HRESULT info = settings.GetInfo(setting, state);
  if (ZEP_SUCCEEDED(info) && state.origin == ZEPSettingOriginDefault) {
    value.status = SettingValue::Status::NotSet;
  }
  return value;
}

void ReportFailure(std::ostream& err, const std::string& what, HRESULT code) {
  err << kPrefix << what << ": " << DescribeResultCode(code) << '\n';
}

// In administration mode the own layer is level 0.
bool IsAdministrationMode(const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers)
    if (layer.own) return layer.level >= 0;
  return false;
}

// The level above the own layer that locks the setting, if any: a lock the
// own layer itself holds refuses nothing to it.
std::optional<int> LockingLevelAbove(PrinterSettingsAccess& settings, SettingId setting,
                                     const std::vector<ZEPSettingLayerStatus>& layers) {
  SettingState state;
  if (ZEP_FAILED(settings.GetInfo(setting, state)) || !state.locked || state.lockLevel < 0)
    return std::nullopt;
  for (const auto& layer : layers) {
    if (layer.own && layer.level >= 0 && state.lockLevel >= layer.level) return std::nullopt;
  }
  return state.lockLevel;
}

// The level above the own layer that could not be read and has no copy.
const ZEPSettingLayerStatus* UnavailableLevelAbove(
    const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers) {
    if (layer.own) return nullptr;
    if (layer.source == ZEPSettingLevelSource::Unavailable) return &layer;
  }
  return nullptr;
}

void ReportUnavailableLevel(const ZEPSettingLayerStatus& layer, std::ostream& err,
                            const std::string& lead = "") {
  err << kPrefix << lead << DescribeLayer(layer) << " could not be read (" << layer.problemFile
      << ") and no copy of it is kept, so its locks cannot be checked; nothing was saved\n";
}

void ReportSaveFailure(PrinterSettingsAccess& settings, HRESULT saved, std::ostream& err) {
  const ZEPSettingSaveProblem problem = settings.LastSaveProblem();
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  if (saved == ZEP_E_LEVEL_LOCKED) {
    const ZEPSettingLayerStatus* own = nullptr;
    for (const auto& layer : layers)
      if (layer.own) own = &layer;
    err << kPrefix << "cannot publish " << (own != nullptr ? DescribeLayer(*own) : "the level")
        << ": its lock file " << problem.file << " is held by " << problem.detail << '\n'
        << kPrefix << "another publish of this level is running, or one was stopped before it "
        << "ended; if none is running, remove " << problem.file
        << " and publish again; nothing was saved\n";
    return;
  }
  if (saved == ZEP_E_LEVEL_UNAVAILABLE) {
    if (const ZEPSettingLayerStatus* level = UnavailableLevelAbove(layers)) {
      ReportUnavailableLevel(*level, err);
      return;
    }
  }
  ReportFailure(err,
                "cannot save the printer settings" +
                    (problem.file.empty() ? std::string() : " to " + problem.file),
                saved);
}

struct Change {
  std::string what;                  // "set PrinterGroups"
  std::optional<SettingId> setting;  // for the lock note on failure
  std::function<HRESULT()> apply;
};

int ApplyAndSave(PrinterSettingsAccess& settings, const std::vector<Change>& changes,
                 std::ostream& err) {
  for (const auto& change : changes) {
    const HRESULT result = change.apply();
    if (ZEP_FAILED(result)) {
      const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
      const std::optional<int> lockLevel =
          change.setting ? LockingLevelAbove(settings, *change.setting, layers) : std::nullopt;
      const ZEPSettingLayerStatus* unavailable = UnavailableLevelAbove(layers);
      const HRESULT undone = settings.Rollback();
      if (lockLevel) {
        // Refused by a lock: one line says all.
        err << kPrefix << DescribeLockRefusal(SettingName(*change.setting), *lockLevel, layers)
            << '\n';
      } else if (unavailable != nullptr) {
        ReportUnavailableLevel(*unavailable, err, "cannot " + change.what + ": ");
      } else {
        ReportFailure(err, "cannot " + change.what, result);
        err << kPrefix << "nothing was saved\n";
      }
      if (ZEP_FAILED(undone)) ReportFailure(err, "cannot roll the working set back", undone);
      return kExitFailure;
    }
  }
  const HRESULT saved = settings.Save();
  if (ZEP_FAILED(saved)) {
    ReportSaveFailure(settings, saved, err);
    return kExitFailure;
  }
  return kExitSuccess;
}

Change SetDirectoriesChange(PrinterSettingsAccess& settings,
                            const std::vector<PrinterDirectory>& directories) {
  return {"set PrinterDirectories", SettingId::PrinterDirectories,
          [&settings, &directories] { return settings.SetDirectories(directories); }};
}

Change SetPathChange(PrinterSettingsAccess& settings, SettingId setting, const std::string& value) {
  return {std::string("set ") + SettingName(setting), setting,
          [&settings, setting, &value] { return settings.SetPath(setting, value); }};
}

Change SetGroupsChange(PrinterSettingsAccess& settings, const std::vector<PrinterGroup>& groups) {
  return {"set PrinterGroups", SettingId::PrinterGroups,
          [&settings, &groups] { return settings.SetGroups(groups); }};
}

std::vector<SettingId> SettingsOrAll(const std::vector<SettingId>& settings) {
  if (!settings.empty()) return settings;
  return {kAllSettings.begin(), kAllSettings.end()};
}

int Show(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  int status = kExitSuccess;
  for (const auto setting : SettingsOrAll(request.settings)) {
    const SettingValue value = ReadSetting(settings, setting);
    const char* name = SettingName(setting);
    if (value.status == SettingValue::Status::Failed) {
      ReportFailure(streams.err, std::string("cannot read ") + name, value.result);
      status = kExitFailure;
      continue;
    }
    std::ostream& out = streams.out;
    out << name << ':';
    const bool isList =
        setting == SettingId::PrinterDirectories || setting == SettingId::PrinterGroups;
    if (value.status == SettingValue::Status::NotSet) {
      out << " not set";
      if (!isList) {
        if (value.path.empty()) {
          out << " (no default)";
        } else {
          out << " (default " << QuoteText(value.path) << ')';
        }
      }
      out << '\n';
      continue;
    }
    if (!isList) {
      out << ' ' << QuoteText(value.path) << '\n';
      continue;
    }
    const bool empty =
        setting == SettingId::PrinterDirectories ? value.directories.empty() : value.groups.empty();
    out << (empty ? " empty\n" : "\n");
    for (const auto& directory : value.directories) {
      out << "  " << QuoteText(directory.path) << ' ' << directory.state << '\n';
    }
    for (const auto& group : value.groups) {
      out << "  " << QuoteText(group.name) << " = " << QuoteText(group.printers) << '\n';
    }
  }
  return status;
}

int Info(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  int status = kExitSuccess;
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  const bool administration = IsAdministrationMode(layers);
  for (const auto setting : SettingsOrAll(request.settings)) {
    SettingState state;
    const HRESULT result = settings.GetInfo(setting, state);
    if (ZEP_FAILED(result)) {
      ReportFailure(streams.err, std::string("cannot describe ") + SettingName(setting), result);
      status = kExitFailure;
      continue;
    }
    streams.out << DescribeSettingState(SettingName(setting), state, layers, administration);
  }
  return status;
}

int Export(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  SettingsDocument document;
  bool failed = false;
  for (const auto setting : kAllSettings) {
    SettingValue value = ReadSetting(settings, setting);
    if (value.status == SettingValue::Status::Failed) {
      ReportFailure(streams.err, std::string("cannot read ") + SettingName(setting), value.result);
      failed = true;
    }
    // A setting that is not set is left out: importing the file leaves it alone.
    if (value.status != SettingValue::Status::Stored) continue;
    switch (setting) {
      case SettingId::PrinterDirectories:
        document.directories = std::move(value.directories);
        break;
      case SettingId::NewPrinterDirectory:
        document.newPrinterDirectory = std::move(value.path);
        break;
      case SettingId::DriverConfigurationPath:
        document.driverConfigurationPath = std::move(value.path);
        break;
      case SettingId::PrinterGroups:
        document.groups = std::move(value.groups);
        break;
    }
  }
  if (failed) {
    streams.err << kPrefix << "nothing was exported\n";
    return kExitFailure;
  }
  const std::string text = WriteSettingsDocument(document);
  if (request.file.empty() || request.file == "-") {
    streams.out << text;
    streams.out.flush();
    if (!streams.out) {
      streams.err << kPrefix << "cannot write the export to standard output\n";
      return kExitFailure;
    }
    return kExitSuccess;
  }
  std::string error;
  if (!ReplaceFileContent(request.file, text, error)) {
    streams.err << kPrefix << error << '\n';
    return kExitFailure;
  }
  return kExitSuccess;
}

int Import(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  std::string content;
  std::string source = request.file;
  if (request.file == "-") {
    source = "<stdin>";
    content.assign(std::istreambuf_iterator<char>(streams.in), std::istreambuf_iterator<char>());
    if (streams.in.bad()) {
      streams.err << kPrefix << "cannot read standard input\n";
      return kExitFailure;
    }
  } else {
    std::string error;
    if (!ReadWholeFile(request.file, content, error)) {
      streams.err << kPrefix << error << '\n';
      return kExitFailure;
    }
  }
  SettingsDocument document;
  std::vector<FormatError> errors;
  if (!ParseSettingsDocument(content, document, errors)) {
    for (const auto& error : errors) {
      streams.err << source << ':' << error.line << ": " << error.message << '\n';
    }
    streams.err << kPrefix << "nothing was imported\n";
    return kExitFailure;
  }
  if (document.Empty()) return kExitSuccess;
  std::vector<Change> changes;
  if (document.directories)
    changes.push_back(SetDirectoriesChange(settings, *document.directories));
  if (document.newPrinterDirectory) {
    changes.push_back(
        SetPathChange(settings, SettingId::NewPrinterDirectory, *document.newPrinterDirectory));
  }
  if (document.driverConfigurationPath) {
    changes.push_back(SetPathChange(settings, SettingId::DriverConfigurationPath,
                                    *document.driverConfigurationPath));
  }
  if (document.groups) changes.push_back(SetGroupsChange(settings, *document.groups));
  return ApplyAndSave(settings, changes, streams.err);
}

// How many records `history` shows of each layer.
constexpr std::size_t kHistoryLimit = 10;

int History(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  std::vector<const ZEPSettingLayerStatus*> shown;
  if (request.levels.empty()) {
    for (const auto& layer : layers) shown.push_back(&layer);
  } else {
    for (int level : request.levels) {
      const ZEPSettingLayerStatus* layer = FindLayer(layers, level);
      if (layer == nullptr) {
        streams.err << kPrefix << "there is no " << DescribeLevel(level)
                    << " (see ZEPReferenceSettingPath)\n";
        return kExitUsage;
      }
      shown.push_back(layer);
    }
  }
  int status = kExitSuccess;
  for (const ZEPSettingLayerStatus* layer : shown) {
    std::vector<ZEPSettingFileRecord> records;
    const HRESULT result = settings.History(layer->level, kHistoryLimit, records);
    streams.out << DescribeLayer(*layer) << ":\n";
    if (ZEP_FAILED(result)) {
      ReportFailure(streams.err, "cannot read the history of " + DescribeLayer(*layer), result);
      status = kExitFailure;
      continue;
    }
    if (records.empty()) {
      streams.out << (result == S_FALSE ? "  nothing saved yet\n" : "  no save recorded\n");
      continue;
    }
    for (const ZEPSettingFileRecord& record : records) {
      streams.out << "  version " << record.version << ", " << record.time << ", by "
                  << record.user << " on " << record.host << ": ";
      if (record.keyCount == 0) {
        streams.out << "no key changed";
      } else {
        for (std::size_t i = 0; i < record.keys.size(); ++i)
          streams.out << (i > 0 ? ", " : "") << record.keys[i];
        const long long more = record.keyCount - static_cast<long long>(record.keys.size());
        if (more > 0) streams.out << " and " << more << " more";
      }
      streams.out << '\n';
    }
  }
  return status;
}

int Lock(const Request& request, PrinterSettingsAccess& settings, bool lock, std::ostream& err) {
  std::vector<Change> changes;
  for (const auto setting : request.settings) {
    changes.push_back({std::string(lock ? "lock " : "unlock ") + SettingName(setting), setting,
                       [&settings, setting, lock] { return settings.SetLock(setting, lock); }});
  }
  return ApplyAndSave(settings, changes, err);
}

int Reset(const Request& request, PrinterSettingsAccess& settings, std::ostream& err) {
  std::string what = "reset";
  for (const auto setting : request.settings) what += std::string(" ") + SettingName(setting);
  if (request.settings.empty()) what += " every printer setting";
  std::optional<SettingId> single;
  if (request.settings.size() == 1) single = request.settings[0];
  return ApplyAndSave(
      settings,
      {{what, single,
        [&settings, &request] { return settings.ResetToAdminValues(request.settings); }}},
      err);
}

}  // namespace

int RunCommand(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  if (request.command != CommandKind::Help) {
    // Levels that could not be read are said first: every answer below may
    // depend on them.
    for (const std::string& warning : LayerWarnings(settings.Layers()))
      streams.err << kPrefix << "warning: " << warning << '\n';
  }
  switch (request.command) {
    case CommandKind::Help:
      streams.out << UsageText();
      return kExitSuccess;
    case CommandKind::Show:
      return Show(request, settings, streams);
    case CommandKind::Info:
      return Info(request, settings, streams);
    case CommandKind::SetDirectories:
      return ApplyAndSave(settings, {SetDirectoriesChange(settings, request.directories)},
                          streams.err);
    case CommandKind::SetNewDirectory:
      return ApplyAndSave(settings,
                          {SetPathChange(settings, SettingId::NewPrinterDirectory, request.value)},
                          streams.err);
    case CommandKind::SetDriverConfig:
      return ApplyAndSave(
          settings, {SetPathChange(settings, SettingId::DriverConfigurationPath, request.value)},
          streams.err);
    case CommandKind::SetGroups:
      return ApplyAndSave(settings, {SetGroupsChange(settings, request.groups)}, streams.err);
    case CommandKind::Lock:
      return Lock(request, settings, true, streams.err);
    case CommandKind::Unlock:
      return Lock(request, settings, false, streams.err);
    case CommandKind::Reset:
      return Reset(request, settings, streams.err);
    case CommandKind::Export:
      return Export(request, settings, streams);
    case CommandKind::Import:
      return Import(request, settings, streams);
    case CommandKind::History:
      return History(request, settings, streams);
  }
  return kExitFailure;
}

}  // namespace zepprtadmin

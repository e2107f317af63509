#include "SettingReport.h"

#include "ResultCodeText.h"
#include "SettingInfoText.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {

bool IsAdministrationMode(const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers)
    if (layer.own) return layer.level >= 0;
  return false;
}

SettingReport ReadReport(PrinterSettingsAccess& settings, SettingId setting) {
  SettingReport report;
  report.setting = setting;
  const HRESULT info = settings.GetInfo(setting, report.state);
  switch (setting) {
    case SettingId::PrinterDirectories:
      report.result = settings.GetDirectories(report.directories);
      break;
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      report.result = settings.GetPath(setting, report.path);
      break;
    case SettingId::PrinterGroups:
      report.result = settings.GetGroups(report.groups);
      break;
  }
  if (ZEP_FAILED(info)) {
    report.failed = true;
    if (ZEP_SUCCEEDED(report.result)) report.result = info;
    return report;
  }
  if (ZEP_SUCCEEDED(report.result)) {
    report.hasValue = true;
    if (settings.StoresEmptyValue(setting)) {
      report.stored = SettingReport::Stored::Empty;
      // Groups read an empty list as it is; the others as their default,
      // when there is one.
      report.isDefault = setting != SettingId::PrinterGroups &&
                         !(report.IsList() ? report.directories.empty() : report.path.empty());
    } else {
      report.stored = SettingReport::Stored::Value;
    }
    return report;
  }
  // The getters fail by design when nothing is stored (and the path getters
  // then hand their default out). That is "not set", not an error: the
  // information record tells it apart from a stored value that cannot be
  // read.
  if (report.state.origin != ZEPSettingOriginDefault) {
    report.failed = true;
    report.storedValueUnreadable = true;
    return report;
  }
  report.result = S_OK;
  report.stored = SettingReport::Stored::None;
  // What the getter handed out, and nothing else: the path getters give
  // their default (when there is one), the list getters no entry.
  switch (setting) {
    case SettingId::PrinterDirectories:
      report.directories.clear();
      break;
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      report.hasValue = !report.path.empty();
      break;
    case SettingId::PrinterGroups:
      report.groups.clear();
      break;
  }
  report.isDefault = report.hasValue;
  return report;
}

namespace {

std::string EntryText(const PrinterDirectory& directory) {
  return QuoteText(directory.path) + " " + directory.state;
}

std::string EntryText(const PrinterGroup& group) {
  return QuoteText(group.name) + " = " + QuoteText(group.printers);
}

// The word before a list's entries or a path's text.
std::string Lead(const SettingReport& report) {
  switch (report.stored) {
    case SettingReport::Stored::None:
      // Nothing stored: a list has no entry handed out, a path its default.
      if (!report.hasValue || report.IsList()) return "not set";
      return "not set (default ";
    case SettingReport::Stored::Empty:
      if (!report.isDefault) return report.IsList() ? "empty" : "";
      return report.IsList() ? "empty, read as the default entries"
                             : "empty, read as the default (";
    case SettingReport::Stored::Value:
      break;
  }
  return "";
}

}  // namespace

std::string DescribeReportValue(const SettingReport& report) {
  std::string lead = Lead(report);
  // What setting no list at all means for the directories, said apart from
  // what the component hands out now (nothing).
  if (report.setting == SettingId::PrinterDirectories &&
      report.stored == SettingReport::Stored::None && !report.hasValue)
    lead += " (an empty list would read as the default entries)";
  if (!report.IsList()) {
    if (!report.hasValue)
      return " " + lead + (report.stored == SettingReport::Stored::None ? " (no default)" : "");
    if (lead.empty()) return " " + QuoteText(report.path);
    return " " + lead + QuoteText(report.path) + ")";
  }
  std::string text;
  if (!lead.empty()) text = " " + lead;
  const bool empty = report.directories.empty() && report.groups.empty();
  if (lead.empty() && empty) text = " empty";
  text += '\n';
  for (const auto& directory : report.directories) text += "  " + EntryText(directory) + '\n';
  for (const auto& group : report.groups) text += "  " + EntryText(group) + '\n';
  text.pop_back();  // the caller ends the line
  return text;
}

std::string DescribeReportValueInline(const SettingReport& report) {
  if (report.failed) return "unreadable (" + DescribeResultCode(report.result) + ")";
  std::string lead = Lead(report);
  if (!report.IsList()) {
    if (!report.hasValue) return lead;
    if (lead.empty()) return QuoteText(report.path);
    return lead + QuoteText(report.path) + ")";
  }
  if (!report.hasValue) return lead;
  std::string entries = "[";
  for (const auto& directory : report.directories)
    entries += (entries.size() > 1 ? ", " : "") + EntryText(directory);
  for (const auto& group : report.groups)
    entries += (entries.size() > 1 ? ", " : "") + EntryText(group);
  entries += "]";
  return lead.empty() ? entries : lead + " " + entries;
}

std::string DescribeReportOrigin(const SettingReport& report,
                                 const std::vector<ZEPSettingLayerStatus>& layers) {
  if (report.state.origin == ZEPSettingOriginDefault) return "default";
  std::string text = DescribeLevel(report.state.originLevel);
  if (const ZEPSettingLayerStatus* layer = FindLayer(layers, report.state.originLevel))
    text += " (" + DescribeSource(*layer) + ")";
  return text;
}

Json ResultCodeJson(HRESULT code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  const char* symbol = ZEPResultCodeName(code);
  return Json{{"code", hex},
              {"symbol", symbol != nullptr ? Json(symbol) : Json(nullptr)},
              {"message", ZEPResultCodeMessage(code)}};
}

namespace {

Json OrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

const char* SourceWord(ZEPSettingLevelSource source) {
  switch (source) {
    case ZEPSettingLevelSource::File:
      return "file";
    case ZEPSettingLevelSource::Absent:
      return "absent";
    case ZEPSettingLevelSource::Copy:
      return "copy";
    case ZEPSettingLevelSource::Unavailable:
      return "unavailable";
  }
  return "unknown";
}

Json LevelJson(int level) { return level >= 0 ? Json(level) : Json(nullptr); }

const char* LevelKind(int level) {
  if (level >= 0) return "administration";
  return level == ZEPSettingLevelUser ? "user" : "default";
}

Json ValueJson(const SettingReport& report) {
  if (!report.hasValue) return nullptr;
  switch (report.setting) {
    case SettingId::PrinterDirectories: {
      Json list = Json::array();
      for (const auto& directory : report.directories)
        list.push_back({{"path", directory.path}, {"state", directory.state}});
      return list;
    }
    case SettingId::PrinterGroups: {
      Json list = Json::array();
      for (const auto& group : report.groups)
        list.push_back({{"name", group.name}, {"printers", group.printers}});
      return list;
    }
    case SettingId::NewPrinterDirectory:
    case SettingId::DriverConfigurationPath:
      break;
  }
  return report.path;
}

}  // namespace

Json LayerJson(const ZEPSettingLayerStatus& layer) {
  Json json;
  json["kind"] = LevelKind(layer.level);
  json["level"] = LevelJson(layer.level);
  json["own"] = layer.own;
  json["directory"] = OrNull(layer.directory);
  json["source"] = SourceWord(layer.source);
  json["file"] = OrNull(layer.file);
  json["version"] = layer.record.version > 0 ? Json(layer.record.version) : Json(nullptr);
  json["copiedAt"] = OrNull(layer.copiedAt);
  if (layer.source == ZEPSettingLevelSource::Copy ||
      layer.source == ZEPSettingLevelSource::Unavailable) {
    Json problem = ResultCodeJson(layer.problem);
    problem["file"] = OrNull(layer.problemFile);
    json["problem"] = problem;
  } else {
    json["problem"] = nullptr;
  }
  return json;
}

Json ReportJson(const SettingReport& report, const std::vector<ZEPSettingLayerStatus>& layers,
                bool administration) {
  Json json;
  json["shortName"] = ZEPPrtSetting(report.setting).shortName;
  if (report.failed) {
    json["error"] = ResultCodeJson(report.result);
    json["value"] = nullptr;
    return json;
  }
  json["value"] = ValueJson(report);
  json["stored"] = report.stored != SettingReport::Stored::None;
  json["storedEmpty"] = report.stored == SettingReport::Stored::Empty;
  json["isDefault"] = report.isDefault;

  const SettingState& state = report.state;
  Json origin;
  origin["kind"] =
      LevelKind(state.origin == ZEPSettingOriginDefault ? ZEPSettingLevelNone : state.originLevel);
  origin["level"] = LevelJson(state.originLevel);
  const ZEPSettingLayerStatus* source =
      state.origin == ZEPSettingOriginDefault ? nullptr : FindLayer(layers, state.originLevel);
  origin["directory"] = source != nullptr ? OrNull(source->directory) : Json(nullptr);
  origin["file"] = source != nullptr ? OrNull(source->file) : Json(nullptr);
  origin["version"] = source != nullptr && source->record.version > 0 ? Json(source->record.version)
                                                                      : Json(nullptr);
  origin["fromCopy"] = source != nullptr && source->source == ZEPSettingLevelSource::Copy;
  origin["copiedAt"] = source != nullptr ? OrNull(source->copiedAt) : Json(nullptr);
  json["origin"] = origin;

  Json lock;
  lock["locked"] = state.locked;
  lock["kind"] = state.locked ? Json(LevelKind(state.lockLevel)) : Json(nullptr);
  lock["level"] = state.locked ? LevelJson(state.lockLevel) : Json(nullptr);
  const ZEPSettingLayerStatus* locker = state.locked ? FindLayer(layers, state.lockLevel) : nullptr;
  lock["directory"] = locker != nullptr ? OrNull(locker->directory) : Json(nullptr);
  json["lock"] = lock;
  json["changedByUser"] = state.userModified;
  json["setAtThisLevel"] =
      administration && state.origin == ZEPSettingOriginAdmin && state.originLevel == 0;
  return json;
}

Json ReportChangeKey(const Json& reportJson) {
  Json key;
  for (const char* field : {"error", "value", "stored", "storedEmpty", "isDefault"}) {
    if (reportJson.contains(field)) key[field] = reportJson[field];
  }
  if (reportJson.contains("origin")) {
    key["origin"] = {{"kind", reportJson["origin"]["kind"]},
                     {"level", reportJson["origin"]["level"]}};
  }
  if (reportJson.contains("lock")) {
    key["lock"] = {{"locked", reportJson["lock"]["locked"]},
                   {"level", reportJson["lock"]["level"]}};
  }
  return key;
}

Json SettingsDocumentJson(const std::vector<SettingReport>& reports,
                          const std::vector<ZEPSettingLayerStatus>& layers) {
  const bool administration = IsAdministrationMode(layers);
  Json document;
  document["mode"] = administration ? "administration" : "user";
  document["layers"] = Json::array();
  for (const auto& layer : layers) document["layers"].push_back(LayerJson(layer));
  document["warnings"] = Json::array();
  for (const std::string& warning : LayerWarnings(layers)) document["warnings"].push_back(warning);
  document["settings"] = Json::object();
  for (const auto& report : reports)
    document["settings"][SettingName(report.setting)] = ReportJson(report, layers, administration);
  return document;
}

std::string DumpJson(const Json& json, int indent) {
  return json.dump(indent, ' ', true, Json::error_handler_t::replace);
}

}  // namespace zepprtadmin

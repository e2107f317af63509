/*
 * Reads one setting together with its state, and turns the outcome into text or JSON. ReadReport
 * does the asking and settles what the answers mean: failed, not set, stored empty or stored with
 * a value. The writers below it take those flags from the SettingReport and ask the component
 * nothing about the value again. A list's entries lie either in value.entries or behind
 * listInPlace, so the code reaches them through ForEachEntry and EntryCount. The layers passed to
 * the origin and JSON functions add the file and directory behind a level number.
 */
#include "SettingReport.h"

#include "ResultCodeText.h"
#include "SettingInfoText.h"
#include "SettingValues.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {

// The first layer marked own decides: a level of 0 or more is administration mode, a negative one
// is user mode. With no own layer, as with an empty vector, the answer is user mode.
bool IsAdministrationMode(const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers)
    if (layer.own) return layer.level >= 0;
  return false;
}

namespace {

bool IsList(SettingId setting) {
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting), [](const ZEPPrtPathKind&) { return false; },
      [](const ZEPPrtListKind&) { return true; });
}

// Calls visit(first, second) for each entry of the report's list, wherever
// it is held.
template <typename Visit>
void ForEachEntry(const SettingReport& report, Visit&& visit) {
  // listInPlace wins when it is set, because value.entries is then empty. The callback gets views,
  // so a visitor that keeps a text beyond the report must copy it.
  if (const ListEntriesView* entries = report.listInPlace.get()) {
    for (std::size_t i = 0; i < entries->Count(); ++i) visit(entries->First(i), entries->Second(i));
    return;
  }
  for (const ListEntry& entry : report.value.entries)
    visit(std::string_view(entry.first), std::string_view(entry.second));
}

std::size_t EntryCount(const SettingReport& report) {
  return report.listInPlace ? report.listInPlace->Count() : report.value.entries.size();
}

bool IsEmptyReportValue(const SettingReport& report) {
  return report.listInPlace ? report.listInPlace->Count() == 0
                            : IsEmptyValue(report.setting, report.value);
}

bool ReportValueIs(const SettingReport& report, const SettingValue& value) {
  if (!report.listInPlace) return report.value == value;
  // The sizes are compared before the walk because the visitor indexes value.entries with its own
  // counter. Without this check a longer list in place would read past the end of value.entries.
  if (!report.value.path.empty() || EntryCount(report) != value.entries.size()) return false;
  std::size_t i = 0;
  bool same = true;
  ForEachEntry(report, [&](std::string_view first, std::string_view second) {
    // ForEachEntry cannot be stopped early, so after the first difference the remaining entries
    // are still visited, but same being false skips their comparison.
    same = same && first == value.entries[i].first && second == value.entries[i].second;
    ++i;
  });
  return same;
}

}  // namespace

// Combines two answers, the state from GetInfo and the value from the getter. A failed GetInfo
// fails the report whatever the getter said, since a getter's failure can only be told from "not
// set" by the state's origin. ListRead::InPlace matters for lists only; a path is read into value
// either way.
SettingReport ReadReport(PrinterSettingsAccess& settings, SettingId setting, ListRead listRead) {
  SettingReport report;
  report.setting = setting;
  const HRESULT info = settings.GetInfo(setting, report.state);
  report.result = listRead == ListRead::InPlace && IsList(setting)
                      ? settings.GetList(setting, report.listInPlace)
                      : settings.Get(setting, report.value);
  if (ZEP_FAILED(info)) {
    report.failed = true;
    // The getter's own error code is kept when there is one. The code of GetInfo is reported only
    // when the getter succeeded, so a failed report does not carry a success code.
    if (ZEP_SUCCEEDED(report.result)) report.result = info;
    return report;
  }
  if (ZEP_SUCCEEDED(report.result)) {
    report.hasValue = true;
    // A stored empty value reads back as the setting's default, or as an
    // empty value when it has none. What the getter hands out tells it from
    // a stored value, but for a value stored equal to the default: only then
    // is the repository asked.
    const bool empty = IsEmptyReportValue(report);
    // Say the default is "/a". If the getter gives "/b", a value is stored. If it gives "/a",
    // either "/a" or an empty value may be stored, and StoresEmptyValue decides. If there is no
    // default and the getter gives an empty text, the stored value is empty.
    const std::optional<SettingValue> defaultValue = DefaultValueNow(setting);
    const bool storedEmpty = defaultValue && ReportValueIs(report, *defaultValue)
                                 ? settings.StoresEmptyValue(setting)
                                 : empty;
    report.stored = storedEmpty ? SettingReport::Stored::Empty : SettingReport::Stored::Value;
    // An empty value that reads back empty is not a default: isDefault needs both an empty store
    // and something handed out in its place.
    report.isDefault = storedEmpty && !empty;
    return report;
  }
  // The getters fail by design when nothing is stored (and the path getters
  // then hand their default out). That is "not set", not an error: the
  // information record tells it apart from a stored value that cannot be
  // read.
  if (report.state.origin != ZEPSettingOriginDefault) {
    // The result still holds the getter's code here, which is what the error output shows. It is
    // overwritten with S_OK only below, where nothing is stored.
    report.failed = true;
    report.storedValueUnreadable = true;
    return report;
  }
  report.result = S_OK;
  report.stored = SettingReport::Stored::None;
  // What the getter handed out, and nothing else: a path getter gives its
  // default (when it has one), a list getter no entry.
  ZEPPrtVisitKind(
      ZEPPrtSetting(setting),
      [&](const ZEPPrtPathKind&) { report.hasValue = !report.value.path.empty(); },
      [&](const ZEPPrtListKind&) {
        // Both holders are cleared, so that EntryCount gives 0 and ForEachEntry visits nothing,
        // whatever the failed getter left behind.
        report.value.entries.clear();
        report.listInPlace.reset();
      });
  report.isDefault = report.hasValue;
  return report;
}

namespace {

// An entry in words: a state word bare after the quoted text
// (`"/srv/a" Protect`), free text quoted after " = " (`"office" = "lp1"`).
std::string EntryText(const ZEPPrtListKind& list, std::string_view first, std::string_view second) {
  if (TakesStateWords(list)) return QuoteText(first) + " " + std::string(second);
  return QuoteText(first) + " = " + QuoteText(second);
}

// The word before a list's entries or a path's text.
std::string Lead(const SettingReport& report) {
  // The wordings for a path that reads as its default end in an open parenthesis, and the callers
  // add the quoted text and close it. The list wordings are complete in themselves. An empty
  // result means that the value is to be shown with no word before it.
  const bool list = IsList(report.setting);
  switch (report.stored) {
    case SettingReport::Stored::None:
      // Nothing stored: a list has no entry handed out, a path its default.
      if (!report.hasValue || list) return "not set";
      return "not set (default ";
    case SettingReport::Stored::Empty:
      // A path stored empty without a default gets no word, as its text is shown as "" and says
      // enough.
      if (!report.isDefault) return list ? "empty" : "";
      return list ? "empty, read as the default entries" : "empty, read as the default (";
    case SettingReport::Stored::Value:
      break;
  }
  return "";
}

}  // namespace

// Does not look at report.failed, so callers check it first: a failed report has no value and
// Stored::None, and would be written as "not set".
void WriteReportValue(std::ostream& out, const SettingReport& report) {
  std::string lead = Lead(report);
  ZEPPrtVisitKind(
      ZEPPrtSetting(report.setting),
      [&](const ZEPPrtPathKind&) {
        if (!report.hasValue)
          out << ' ' << lead
              << (report.stored == SettingReport::Stored::None ? " (no default)" : "");
        else if (lead.empty())
          out << ' ' << QuoteText(report.value.path);
        else
          out << ' ' << lead << QuoteText(report.value.path) << ')';
      },
      [&](const ZEPPrtListKind& list) {
        // What setting no list at all means for a list with default entries,
        // said apart from what the component hands out now (nothing).
        if (!list.defaults.empty() && report.stored == SettingReport::Stored::None &&
            !report.hasValue)
          lead += " (an empty list would read as the default entries)";
        if (!lead.empty())
          out << ' ' << lead;
        else if (EntryCount(report) == 0)
          out << " empty";
        // Each entry goes to the stream as it is visited, with the line break before it. That is
        // why a long list needs no big buffer and the output ends without a line break.
        ForEachEntry(report, [&](std::string_view first, std::string_view second) {
          out << "\n  " << EntryText(list, first, second);
        });
      });
}

// Unlike WriteReportValue this handles a failed report itself, as "unreadable" with the result
// code. A path that is not set and has no default gives plain "not set".
std::string DescribeReportValueInline(const SettingReport& report) {
  if (report.failed) return "unreadable (" + DescribeResultCode(report.result) + ")";
  const std::string lead = Lead(report);
  return ZEPPrtVisitKind(
      ZEPPrtSetting(report.setting),
      [&](const ZEPPrtPathKind&) -> std::string {
        if (!report.hasValue) return lead;
        if (lead.empty()) return QuoteText(report.value.path);
        return lead + QuoteText(report.value.path) + ")";
      },
      [&](const ZEPPrtListKind& list) -> std::string {
        if (!report.hasValue) return lead;
        std::string entries = "[";
        ForEachEntry(report, [&](std::string_view first, std::string_view second) {
          // The text starts as "[", one character long, so a size above 1 means an entry is
          // already there and a comma is needed.
          entries += (entries.size() > 1 ? ", " : "") + EntryText(list, first, second);
        });
        entries += "]";
        // A list stored empty without defaults comes out as "empty []". One that reads as its
        // defaults gets the word and then those entries in brackets.
        return lead.empty() ? entries : lead + " " + entries;
      });
}

std::string DescribeReportOrigin(const SettingReport& report,
                                 const std::vector<ZEPSettingLayerStatus>& layers) {
  // The origin is tested before the level is used, as a default comes from no layer. When
  // FindLayer knows no layer for the level, the level stands alone without its source.
  if (report.state.origin == ZEPSettingOriginDefault) return "default";
  std::string text = DescribeLevel(report.state.originLevel);
  if (const ZEPSettingLayerStatus* layer = FindLayer(layers, report.state.originLevel))
    text += " (" + DescribeSource(*layer) + ")";
  return text;
}

Json ResultCodeJson(HRESULT code) {
  char hex[16];
  // The text takes 10 characters and a terminator, which fit in 16. The cast makes a negative
  // HRESULT print as its unsigned bits, such as 0x80004005.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  // A code without a name gives a null pointer, which must become JSON null explicitly: a string
  // cannot be built from it.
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

// Negative levels mark the user and default cases and are not positions among the administration
// levels, so they are written as null. LevelKind tells them apart.
Json LevelJson(int level) { return level >= 0 ? Json(level) : Json(nullptr); }

const char* LevelKind(int level) {
  if (level >= 0) return "administration";
  return level == ZEPSettingLevelUser ? "user" : "default";
}

Json ValueJson(const SettingReport& report) {
  // Null means that no value is handed out, while an empty stored list gives []. Readers of the
  // JSON can tell the two apart by this alone.
  if (!report.hasValue) return nullptr;
  return ZEPPrtVisitKind(
      ZEPPrtSetting(report.setting), [&](const ZEPPrtPathKind&) { return Json(report.value.path); },
      [&](const ZEPPrtListKind& list) {
        Json entries = Json::array();
        entries.get_ref<Json::array_t&>().reserve(EntryCount(report));
        ForEachEntry(report, [&](std::string_view first, std::string_view second) {
          // Each entry becomes an object whose two keys are the column names in the setting's
          // table row, so renaming a column there changes the JSON.
          entries.push_back({{list.first.name, first}, {list.second.name, second}});
        });
        return entries;
      });
}

}  // namespace

// Every key is written for each layer, with null where nothing is known, so the shape stays the
// same. Json keeps insertion order, so the order of these assignments is the order in the output.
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
  // Only a layer read from a copy, or not available at all, has a problem to tell. For the other
  // sources the problem fields are not looked at.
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
  // A failed report ends here with shortName, error and a null value. Code that reads this JSON,
  // as ReportChangeKey does, must test for the other keys first.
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
  // A default is passed on as ZEPSettingLevelNone, so the kind does not depend on what originLevel
  // holds in that case.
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
  // The own layer of administration mode is level 0, so a value from a higher level number gives
  // false, and so does user mode.
  json["setAtThisLevel"] =
      administration && state.origin == ZEPSettingOriginAdmin && state.originLevel == 0;
  return json;
}

// Works on the output of ReportJson and copies only what is present, as a failed report lacks most
// keys. File names, versions and copy times are left out: a file saved again with the same value
// gives an equal key.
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
  // The arrays and the object are created before they are filled, so that an empty one is written
  // as [] or {} and not as null.
  document["layers"] = Json::array();
  for (const auto& layer : layers) document["layers"].push_back(LayerJson(layer));
  document["warnings"] = Json::array();
  for (const std::string& warning : LayerWarnings(layers)) document["warnings"].push_back(warning);
  document["settings"] = Json::object();
  for (const auto& report : reports)
    document["settings"][SettingName(report.setting)] = ReportJson(report, layers, administration);
  return document;
}

// The third argument asks for ASCII output. The error handler is named because the library's
// default one throws on invalid UTF-8.
std::string DumpJson(const Json& json, int indent) {
  return json.dump(indent, ' ', true, Json::error_handler_t::replace);
}

}  // namespace zepprtadmin

// One setting as the commands report it: what it reads as, whether that is
// stored or a default, where it comes from and who locks it; and how the
// report is put into words (show, watch) and into JSON (--json).
//
//   const SettingReport report = ReadReport(settings, SettingId::PrinterGroups);
//   if (report.failed) ...;  // report.result says why
#ifndef ZEPPRTADMIN_SETTING_REPORT_H
#define ZEPPRTADMIN_SETTING_REPORT_H

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "PrinterSettings.h"

namespace zepprtadmin {

using Json = nlohmann::ordered_json;

struct SettingReport {
  SettingId setting = SettingId::PrinterDirectories;
  // What the repository holds for it: nothing, a value, or an empty value
  // (an empty list, an empty path), which may read back as the default.
  enum class Stored { None, Value, Empty } stored = Stored::None;
  // The read failed although something is stored (or its state could not
  // be had): `result` is the getter's code, nothing else is known.
  bool failed = false;
  // Failed with its state known: the layer of state.originLevel holds a
  // value the component cannot read (incomplete or inconsistent).
  bool storedValueUnreadable = false;
  HRESULT result = S_OK;
  SettingState state;
  // hasValue: the component hands a value out (false for a list nothing
  // stores, or a path without a default); isDefault: that value is the
  // component's default, not what is stored. Only what the component hands
  // out is reported: no default is made up beside it.
  bool hasValue = false;
  bool isDefault = false;
  // What the getter handed out (nothing of a list that is not set).
  SettingValue value;
  // A list read in place (ListRead::InPlace): its entries are here, as the
  // component handed them out, and value.entries stays empty. Null
  // otherwise.
  std::shared_ptr<const ListEntriesView> listInPlace;
};

// How ReadReport keeps a list's entries: copied into value.entries, for
// commands that work on them, or in place (listInPlace), for those that only
// print them.
enum class ListRead { Copied, InPlace };

// Reads the setting and its state through the component's interfaces.
// Never changes what is saved.
SettingReport ReadReport(PrinterSettingsAccess& settings, SettingId setting,
                         ListRead listRead = ListRead::Copied);

// Writes the value alone as `show` writes it after "Name:", every text
// quoted and escaped (QuoteText): ` "/srv/new"`, ` not set (default
// "${X}")`, or, for a list, the word and then one indented line per entry
// (no line end after the last). A long list is written entry by entry, never
// made into one text.
void WriteReportValue(std::ostream& out, const SettingReport& report);
// The value on one line, for watch: `"/srv/new"`, `["/a" Protect, "/b" Free]`,
// `not set (default "${X}")`.
std::string DescribeReportValueInline(const SettingReport& report);
// Where the value comes from, in words: "administration level 0
// (/srv/site/Printers.zepsettings, version 3)", "default".
std::string DescribeReportOrigin(const SettingReport& report,
                                 const std::vector<ZEPSettingLayerStatus>& layers);

// The JSON of one setting (see the README for its shape). File and
// directory names that are not UTF-8 are written with U+FFFD in place of
// their bad bytes when the document is dumped (DumpJson).
Json ReportJson(const SettingReport& report, const std::vector<ZEPSettingLayerStatus>& layers,
                bool administration);
// The parts of a report that a change of it is about (value, stored or
// default, origin's level, lock): two reports with equal keys are the same
// to watch.
Json ReportChangeKey(const Json& reportJson);
// The JSON of a layer, and the document of a list of reports: mode, layers,
// warnings and the settings by name.
Json LayerJson(const ZEPSettingLayerStatus& layer);
Json SettingsDocumentJson(const std::vector<SettingReport>& reports,
                          const std::vector<ZEPSettingLayerStatus>& layers);
// A result code: {"code": "0x80004005", "symbol": "E_FAIL", "message": ...}.
Json ResultCodeJson(HRESULT code);
// One line (indent < 0) or indented, in ASCII (every other character as
// \uXXXX); bad UTF-8 replaced, never thrown on.
std::string DumpJson(const Json& json, int indent = 2);

// In administration mode the own layer is level 0.
bool IsAdministrationMode(const std::vector<ZEPSettingLayerStatus>& layers);

}  // namespace zepprtadmin

#endif

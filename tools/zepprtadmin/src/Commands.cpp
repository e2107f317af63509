#include "Commands.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "LayerSettings.h"
#include "ResultCodeText.h"
#include "SettingInfoText.h"
#include "SettingReport.h"
#include "SettingValues.h"
#include "SettingsTextFormat.h"
#include "StorageMessages.h"
#include "TextFiles.h"
#include "Watch.h"
#include "ZEPSettingInfo.h"
#include "ZEPSettingLimits.h"

namespace zepprtadmin {
namespace {

// Starts the lines written to the error stream, except the format errors of import, which begin
// with the source's name and line.
constexpr const char* kPrefix = "zepprtadmin: ";
// The last line of import --dry-run.
constexpr const char* kDryRunEnd = "Nothing was saved: this was a dry run.\n";

void ReportFailure(std::ostream& err, const std::string& what, HRESULT code) {
  err << kPrefix << what << ": " << DescribeResultCode(code) << '\n';
}

// The level of the caller's own layer: level 0 in administration mode, the
// user's file otherwise.
int OwnLevel(const std::vector<ZEPSettingLayerStatus>& layers) {
  // With no layer marked as own, the user's level is the answer, so callers need not handle a
  // missing own layer.
  for (const auto& layer : layers)
    if (layer.own) return layer.level;
  return ZEPSettingLevelUser;
}

// The setting's state when a level above the own layer locks it (its
// lockLevel and lockReason say which, and why): a lock the own layer itself
// holds refuses nothing to it.
std::optional<SettingState> LockAbove(PrinterSettingsAccess& settings, SettingId setting,
                                      const std::vector<ZEPSettingLayerStatus>& layers) {
  SettingState state;
  if (ZEP_FAILED(settings.GetInfo(setting, state)) || !state.locked || state.lockLevel < 0)
    return std::nullopt;
  for (const auto& layer : layers) {
    if (layer.own && layer.level >= 0 && state.lockLevel >= layer.level) return std::nullopt;
  }
  return state;
}

// The level above the own layer that could not be read and has no copy.
const ZEPSettingLayerStatus* UnavailableLevelAbove(
    const std::vector<ZEPSettingLayerStatus>& layers) {
  // Counts on Layers() listing the higher levels before the own one: the walk stops at the own
  // layer, so what follows it is ignored. The pointer returned points into the caller's vector and
  // is valid only as long as that vector.
  for (const auto& layer : layers) {
    if (layer.own) return nullptr;
    if (layer.source == ZEPSettingLevelSource::Unavailable) return &layer;
  }
  return nullptr;
}

void ReportUnavailableLevel(const ZEPSettingLayerStatus& layer, std::ostream& err,
                            const std::string& lead = "") {
  err << kPrefix << lead << DescribeLayer(layer) << " could not be read (" << layer.problemFile
      << ") and no copy of it is kept, so its locks cannot be checked; nothing was saved\n"
      << kPrefix << "try again once the level can be read; a site whose users may change what "
      << "no level they have read locks while a level is away sets ZEPLevelUnavailable=open "
      << "on its machines\n";
}

// The levels above the own layer that could not be read, have no copy and
// fail open (ZEPLevelUnavailable): a save went through without their locks.
void ReportSavedWithoutLevels(const std::vector<ZEPSettingLayerStatus>& layers, std::ostream& err) {
  for (const auto& layer : layers) {
    if (layer.own) return;
    if (layer.source != ZEPSettingLevelSource::Unavailable || !layer.failsOpen) continue;
    err << kPrefix << "warning: saved without " << DescribeLayer(layer)
        << ", which could not be read: its locks were not checked (ZEPLevelUnavailable=open); "
        << "once it can be read again, its locks hold over what was saved\n";
  }
}

// `text` as one word of a POSIX shell: between single quotes.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int ReportSaveFailure(PrinterSettingsAccess& settings, HRESULT saved, std::ostream& err) {
  const ZEPSettingSaveProblem problem = settings.LastSaveProblem();
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  const ZEPSettingLayerStatus* own = nullptr;
  for (const auto& layer : layers)
    if (layer.own) own = &layer;
  const std::string ownLevel = own != nullptr ? DescribeLayer(*own) : "the level";
  if (saved == ZEP_E_LEVEL_LOCKED) {
    const std::string lockFile = DisplayText(problem.file);
    err << kPrefix << "cannot publish " << ownLevel << ": its lock file " << lockFile
        << " is held by " << DisplayText(problem.detail) << '\n'
        << kPrefix << "another publish of this level is running (publish again with --wait to "
        << "wait for it), or one was stopped before it ended; if none is running, remove "
        << lockFile << " and publish again; nothing was saved\n";
    return kExitBusy;
  }
  if (saved == ZEP_E_LEVEL_LOCK_STALE) {
    // Its holder, a process of this host, ended without removing it. It is
    // not removed here: the lock file is on a share other hosts publish
    // to, and removing it is the administrator's call once they know why
    // that publish ended.
    err << kPrefix << "cannot publish " << ownLevel << ": its lock file "
        << DisplayText(problem.file) << " is stale: it was left by " << DisplayText(problem.detail)
        << ", which no longer runs" << '\n'
        << kPrefix << "remove it with: rm -- " << ShellQuoted(problem.file)
        << "; then publish again; nothing was saved\n";
    return kExitBusy;
  }
  if (saved == ZEP_E_LEVEL_UNAVAILABLE) {
    if (const ZEPSettingLayerStatus* level = UnavailableLevelAbove(layers)) {
      ReportUnavailableLevel(*level, err);
      return kExitUnreadable;
    }
  }
  std::string file = problem.file;
  if (file.empty()) {
    for (const auto& layer : layers)
      if (layer.own) file = layer.file;
  }
  const bool level = own != nullptr && own->level >= 0;
  const StorageMessage message = DescribeStorageFailure(saved, file, true, level, problem.detail);
  err << kPrefix << "cannot save the printer settings"
      << (file.empty() ? "" : " to " + DisplayText(file)) << ": " << message.reason << '\n'
      << kPrefix << message.advice << "; nothing was saved\n";
  if (!problem.lockLeft.empty()) {
    // Left by this very publish: it blocks every publish until removed.
    const std::string lockFile = DisplayText(problem.lockLeft);
    err << kPrefix << "this publish could not remove its lock file " << lockFile
        << " (its share stopped answering?), which stays in place and refuses every publish: "
        << "once the share answers again and no publish is running, remove " << lockFile << '\n';
  }
  return message.unreadable ? kExitUnreadable : kExitFailure;
}

// One step of a write command, built first and run later by ApplyChanges. Building it changes
// nothing: the bounds are checked while it is built and the result is kept in refusal, while the
// call to the component waits in apply.
struct Change {
  std::string what;                  // "set PrinterGroups"
  // Left empty when the change covers several settings, since a lock note can name only one.
  std::optional<SettingId> setting;  // for the lock note on failure
  // The callbacks made here hold references to the settings access and to the values to store, so
  // both must stay alive and unchanged until ApplyChanges has run.
  std::function<HRESULT()> apply;
  // Why the change cannot be made, found before the component is asked
  // (a value larger than the repository holds); empty when none.
  std::string refusal;
};

// Applies the changes; on the first failure rolls everything back and says
// why. kExitSuccess when all applied.
int ApplyChanges(PrinterSettingsAccess& settings, const std::vector<Change>& changes,
                 std::ostream& err) {
  for (const auto& change : changes) {
    if (!change.refusal.empty()) {
      err << kPrefix << "cannot " << change.what << ": " << change.refusal << '\n'
          << kPrefix << "nothing was saved\n";
      return kExitFailure;
    }
  }
  for (const auto& change : changes) {
    const HRESULT result = change.apply();
    if (ZEP_SUCCEEDED(result)) continue;
    const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
    const std::optional<SettingState> lock =
        change.setting ? LockAbove(settings, *change.setting, layers) : std::nullopt;
    const ZEPSettingLayerStatus* unavailable = UnavailableLevelAbove(layers);
    const HRESULT undone = settings.Rollback();
    int status = kExitFailure;
    if (lock) {
      // Refused by a lock: one line says all, the locking level's reason too.
      err << kPrefix
          << DescribeLockRefusal(SettingName(*change.setting), lock->lockLevel, layers,
                                 lock->lockReason)
          << '\n';
      status = kExitLocked;
    } else if (unavailable != nullptr) {
      ReportUnavailableLevel(*unavailable, err, "cannot " + change.what + ": ");
      status = kExitUnreadable;
    } else {
      ReportFailure(err, "cannot " + change.what, result);
      err << kPrefix << "nothing was saved\n";
    }
    if (ZEP_FAILED(undone)) ReportFailure(err, "cannot roll the working set back", undone);
    return status;
  }
  return kExitSuccess;
}

int ApplyAndSave(PrinterSettingsAccess& settings, const std::vector<Change>& changes,
                 std::ostream& err) {
  const int applied = ApplyChanges(settings, changes, err);
  if (applied != kExitSuccess) return applied;
  const HRESULT saved = settings.Save();
  if (ZEP_FAILED(saved)) return ReportSaveFailure(settings, saved, err);
  ReportSavedWithoutLevels(settings.Layers(), err);
  const ZEPSettingSaveProblem problem = settings.LastSaveProblem();
  if (!problem.warning.empty()) {
    const std::string directory = DisplayText(problem.file);
    err << kPrefix << "warning: published into " << directory << ", which is "
        << DisplayText(problem.warning)
        << ": on this file system (a network or FUSE one) the modes shown may not be the "
           "server's; make sure on the file server that only the administrators can write "
        << directory << '\n';
  }
  return kExitSuccess;
}

// Why texts cannot be stored, or empty: too many for a key, or one longer
// than a value holds.
std::string BoundsRefusal(std::size_t count, const std::vector<std::size_t>& sizes) {
  // The count is of entries, not of texts, and a count equal to the limit is still accepted.
  if (count > static_cast<std::size_t>(ZEPSettingMaxValuesPerKey)) {
    return std::to_string(count) + " entries, more than a key holds (" +
           std::to_string(ZEPSettingMaxValuesPerKey) + ", ZEPSettingMaxValuesPerKey)";
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Sizes are in bytes, so text with characters outside ASCII reaches the limit with fewer
    // characters. The first text that is too long ends the check, and it is named by its position
    // counted from 1.
    if (!ZEPIsStorableSettingText(sizes[i])) {
      return "text " + std::to_string(i + 1) + " is " + std::to_string(sizes[i]) +
             " bytes, more than a value holds (" + std::to_string(ZEPSettingMaxValueBytes) +
             " bytes, ZEPSettingMaxValueBytes)";
    }
  }
  return {};
}

// Stores `value` as the setting; refused before the component is asked
// when it holds more entries or longer texts than the repository holds.
Change SetChange(PrinterSettingsAccess& settings, SettingId setting, const SettingValue& value) {
  std::size_t count = 1;
  std::vector<std::size_t> sizes;
  ZEPPrtVisitKind(
      ZEPPrtSetting(setting), [&](const ZEPPrtPathKind&) { sizes.push_back(value.path.size()); },
      [&](const ZEPPrtListKind& list) {
        count = value.entries.size();
        // A state word is always short: only free text is counted.
        for (const ListEntry& entry : value.entries) {
          sizes.push_back(entry.first.size());
          if (!TakesStateWords(list)) sizes.push_back(entry.second.size());
        }
      });
  return {std::string("set ") + SettingName(setting), setting,
          [&settings, setting, &value] { return settings.Set(setting, value); },
          BoundsRefusal(count, sizes)};
}

// An empty list in a request means that no setting was named, which show, info and watch take as
// all of them.
std::vector<SettingId> SettingsOrAll(const std::vector<SettingId>& settings) {
  if (!settings.empty()) return settings;
  return {kAllSettings.begin(), kAllSettings.end()};
}

// Writes the result code first, then a second line with a remedy when the stored value itself is
// damaged.
void ReportUnreadable(std::ostream& err, const SettingReport& report) {
  const char* name = SettingName(report.setting);
  ReportFailure(err, std::string("cannot read ") + name, report.result);
  if (!report.storedValueUnreadable) return;
  // The file reads, but what it holds for the setting does not make a value
  // (a count without its entries, a damaged entry): say where, and how to
  // mend it.
  const int level = report.state.originLevel;
  err << kPrefix << name << " as stored in " << DescribeLevel(level)
      << " is incomplete or inconsistent: ";
  // A value in the user's own file can be replaced or reset by the user; one in a numbered level
  // has to be set again there, in administration mode.
  if (level == ZEPSettingLevelUser) {
    err << "set it again, or drop it with \"zepprtadmin reset " << name << "\"\n";
  } else {
    err << "set it again in that level (with --admin)\n";
  }
}

std::vector<SettingReport> ReadReports(const Request& request, PrinterSettingsAccess& settings,
                                       std::ostream& err, int& status,
                                       ListRead listRead = ListRead::Copied) {
  std::vector<SettingReport> reports;
  for (const auto setting : SettingsOrAll(request.settings)) {
    SettingReport report = ReadReport(settings, setting, listRead);
    if (report.failed) {
      ReportUnreadable(err, report);
      status = kExitFailure;
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

// The result says nothing about failed reports: callers keep the status they worked out
// themselves.
int PrintJson(const std::vector<SettingReport>& reports, PrinterSettingsAccess& settings,
              std::ostream& out) {
  out << DumpJson(SettingsDocumentJson(reports, settings.Layers())) << '\n';
  return kExitSuccess;
}

int Show(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  int status = kExitSuccess;
  // Show only prints the lists: they stay as the component handed them out.
  std::vector<SettingReport> reports =
      ReadReports(request, settings, streams.err, status, ListRead::InPlace);
  if (request.json) {
    PrintJson(reports, settings, streams.out);
    return status;
  }
  for (SettingReport& report : reports) {
    if (report.failed) continue;
    streams.out << SettingName(report.setting) << ':';
    WriteReportValue(streams.out, report);
    streams.out << '\n';
    // Printed: its entries are not needed while the rest is written.
    report.listInPlace.reset();
  }
  return status;
}

// A field as `get` writes it: raw (-z), or with '\', line feed, carriage
// return, tab and the other control characters escaped, so that a line is
// an entry and a tab separates its fields.
std::string GetField(std::string_view text, bool raw) {
  // With -z a NUL ends each field, so line feeds and tabs in the text cannot be mistaken for
  // separators.
  if (raw) return std::string(text);
  std::string field;
  for (const char c : text) {
    switch (c) {
      // The backslash is escaped too, so that the result can be turned back without doubt: a line
      // feed becomes \n, while a backslash followed by the letter n becomes \\n.
      case '\\':
        field += "\\\\";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\t':
        field += "\\t";
        break;
      default:
        // The cast matters where char is signed: the bytes of UTF-8 characters would be negative
        // there, compare below 0x20 and be escaped. With it they pass unchanged, and byte 0x1B
        // becomes \x1B.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
          field += escape;
        } else {
          field += c;
        }
    }
  }
  return field;
}

int Get(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const SettingReport report = ReadReport(settings, request.settings.at(0));
  if (report.failed) {
    ReportUnreadable(streams.err, report);
    // The document of show, the setting with its error in it.
    if (request.json) PrintJson({report}, settings, streams.out);
    return kExitFailure;
  }
  const bool notSet = report.stored == SettingReport::Stored::None;
  const int status = notSet && !request.withDefault ? kExitNotSet : kExitSuccess;
  if (request.json) {
    PrintJson({report}, settings, streams.out);
    return status;
  }
  if (status == kExitNotSet) return status;
  // Without --default a stored empty value is printed as stored, not as the
  // default it reads back as.
  const bool asStored = !request.withDefault && report.stored == SettingReport::Stored::Empty;
  const bool raw = request.nulSeparated;
  const std::string end = raw ? std::string(1, '\0') : "\n";
  const std::string separator = raw ? std::string(1, '\0') : "\t";
  std::ostream& out = streams.out;
  const SettingValue& value = report.value;
  ZEPPrtVisitKind(
      ZEPPrtSetting(report.setting),
      [&](const ZEPPrtPathKind&) {
        if (report.hasValue || !notSet) out << GetField(asStored ? "" : value.path, raw) << end;
      },
      [&](const ZEPPrtListKind&) {
        if (asStored) return;
        for (const ListEntry& entry : value.entries)
          out << GetField(entry.first, raw) << separator << GetField(entry.second, raw) << end;
      });
  return status;
}

int Info(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  int status = kExitSuccess;
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  if (request.json) {
    const std::vector<SettingReport> reports = ReadReports(request, settings, streams.err, status);
    PrintJson(reports, settings, streams.out);
    return status;
  }
  const bool administration = IsAdministrationMode(layers);
  for (const std::string& note : RelativeLayerNotes(layers))
    streams.out << "note: " << note << '\n';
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

// What export writes of a report: its stored value, an empty value as
// empty (not the default it reads back as).
void AddToDocument(const SettingReport& report, SettingsDocument& document) {
  document[report.setting] =
      report.stored == SettingReport::Stored::Empty ? SettingValue{} : report.value;
}

int Export(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const int own = OwnLevel(settings.Layers());
  SettingsDocument document;
  bool failed = false;
  for (const auto setting : kAllSettings) {
    const SettingReport report = ReadReport(settings, setting);
    if (report.failed) {
      ReportUnreadable(streams.err, report);
      failed = true;
      continue;
    }
    // The own layer's lock is written with it (a lock line), also of a
    // setting it gives no value.
    document.LockOf(setting) = settings.OwnLock(setting);
    // A setting that is not set is left out: importing the file leaves it
    // alone. So is, unless asked for, a value of another layer: imported,
    // it would become the user's own.
    if (report.stored == SettingReport::Stored::None) continue;
    if (!request.effective && report.state.originLevel != own) continue;
    AddToDocument(report, document);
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
  if (!WriteExportFile(request.file, text, error)) {
    streams.err << kPrefix << error << "; nothing was exported\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

// The document's value of a setting as a report, to describe it.
SettingReport DocumentReport(const SettingsDocument& document, SettingId setting) {
  SettingReport report;
  report.setting = setting;
  report.value = *document[setting];
  report.stored = SettingReport::Stored::Value;
  report.hasValue = true;
  if (IsEmptyValue(setting, report.value)) {
    report.stored = SettingReport::Stored::Empty;
    // What the component would hand out for it is not known here; an empty
    // list without default entries reads as what it is.
    report.hasValue = ZEPPrtVisitKind(
        ZEPPrtSetting(setting), [](const ZEPPrtPathKind&) { return false; },
        [&](const ZEPPrtListKind& list) { return list.defaults.empty(); });
  }
  return report;
}

// True when importing `incoming` leaves `current` as it is: the own layer
// already stores that value.
bool SameValue(const SettingReport& current, const SettingReport& incoming, int own) {
  if (current.stored == SettingReport::Stored::None || current.state.originLevel != own)
    return false;
  const bool currentEmpty = current.stored == SettingReport::Stored::Empty;
  const bool incomingEmpty = incoming.stored == SettingReport::Stored::Empty;
  if (currentEmpty || incomingEmpty) return currentEmpty == incomingEmpty;
  return current.value == incoming.value;
}

// A lock as a dry run shows it: "unlocked", "locked", or "locked (REASON)".
std::string DescribeLock(const std::optional<std::string>& lock) {
  if (!lock) return "unlocked";
  if (lock->empty()) return "locked";
  return "locked (" + QuoteText(*lock) + ")";
}

int Import(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  ChunkSource source;
  std::string source_name = request.file;
  std::string error;
  if (request.file == "-") {
    source_name = "<stdin>";
    source = StreamSource(streams.in);
  } else if (!OpenSettingsFile(request.file, source, error)) {
    streams.err << kPrefix << error << "; nothing was imported\n";
    return kExitFailure;
  }
  SettingsDocumentReader reader;
  if (!ReadSettingsLines(source, reader, error)) {
    streams.err << kPrefix << "cannot read " << source_name << " (line " << reader.LineNumber() + 1
                << "): " << error << "; nothing was imported\n";
    return kExitFailure;
  }
  source = nullptr;  // closes the file
  SettingsDocument document;
  std::vector<FormatError> errors;
  if (!reader.Finish(document, errors)) {
    for (const auto& bad : errors)
      streams.err << source_name << ':' << bad.line << ": " << bad.message << '\n';
    streams.err << kPrefix << "nothing was imported\n";
    return kExitFailure;
  }
  // What the import makes of each setting: its value as the document says
  // (with --replace, none when it says none), and its lock when the
  // document says locks (or, with --replace, always). All of it lands in
  // one save; what the own layer already holds is not changed again, so
  // the same file imported twice saves nothing the second time.
  const int own = OwnLevel(settings.Layers());
  std::vector<Change> changes;
  std::vector<std::string> dryRunLines;
  bool reasonGiven = false;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const SettingId setting = row.id;
    const char* name = row.name;
    const SettingReport current = ReadReport(settings, setting);
    const bool ownValue = !current.failed && current.stored != SettingReport::Stored::None &&
                          current.state.originLevel == own;
    if (document[setting]) {
      const SettingReport incoming = DocumentReport(document, setting);
      if (!current.failed && SameValue(current, incoming, own)) {
        dryRunLines.push_back(std::string(name) + ": unchanged");
      } else {
        changes.push_back(SetChange(settings, setting, *document[setting]));
        dryRunLines.push_back(std::string(name) + ": " + DescribeReportValueInline(current) +
                              " -> " + DescribeReportValueInline(incoming));
      }
    } else if (request.replace && (ownValue || current.failed)) {
      changes.push_back({std::string("withdraw the value of ") + name,
                         setting,
                         [&settings, setting] { return settings.ResetToAdminValues({setting}); },
                         {}});
      dryRunLines.push_back(std::string(name) + ": " + DescribeReportValueInline(current) +
                            " -> not set here");
    }
    if (!document.saysLocks && !request.replace) continue;
    if (!request.replace && !document.Names(setting)) continue;
    const std::optional<std::string> now = settings.OwnLock(setting);
    const std::optional<std::string>& wanted = document.LockOf(setting);
    if (now == wanted) {
      if (wanted) dryRunLines.push_back(std::string(name) + " lock: unchanged");
      continue;
    }
    dryRunLines.push_back(std::string(name) + " lock: " + DescribeLock(now) + " -> " +
                          DescribeLock(wanted));
    if (!wanted) {
      changes.push_back({std::string("unlock ") + name,
                         setting,
                         [&settings, setting] { return settings.SetLock(setting, false); },
                         {}});
      continue;
    }
    const std::string reason = *wanted;
    reasonGiven = reasonGiven || !reason.empty();
    changes.push_back({std::string("lock ") + name,
                       setting,
                       [&settings, setting, reason] {
                         const HRESULT given = settings.SetLockReason(reason);
                         if (ZEP_FAILED(given)) return given;
                         return settings.SetLock(setting, true);
                       },
                       {}});
  }
  if (!request.dryRun) {
    if (changes.empty()) return kExitSuccess;
    const int status = ApplyAndSave(settings, changes, streams.err);
    // Later locks of this process carry no reason again.
    if (reasonGiven) settings.SetLockReason("");
    return status;
  }

  // A dry run says what each setting would become, then makes the changes
  // in the working set only (so that locks and bounds are checked as the
  // import would) and rolls them back: nothing is saved.
  for (const std::string& line : dryRunLines) streams.out << line << '\n';
  int status = ApplyChanges(settings, changes, streams.err);
  if (status == kExitSuccess) {
    const HRESULT undone = settings.Rollback();
    if (ZEP_FAILED(undone)) {
      ReportFailure(streams.err, "cannot roll the dry run back", undone);
      status = kExitFailure;
    }
  }
  // Whatever the checks found, a dry run never saves.
  streams.out << kDryRunEnd;
  return status;
}

// How many records `history` shows of each layer unless told.
constexpr std::size_t kHistoryLimit = 10;

// The settings whose keys a save changed, in the table's order.
std::vector<std::string> RecordSettings(const ZEPSettingFileRecord& record) {
  std::vector<std::string> names;
  for (const SettingId setting : kAllSettings) {
    for (const std::string& key : record.keys) {
      if (SettingOfKey(key) == setting) {
        names.emplace_back(SettingName(setting));
        // One matching key is enough: a list setting may have many keys in the record, but its
        // name is to appear once.
        break;
      }
    }
  }
  return names;
}

// What a save changed, in words: the settings by name, then any key that
// belongs to no setting by its own name. The version mark, which the
// component stores with its first write, tells the user nothing: it is
// said only when it is all there is.
std::string DescribeRecordChanges(const ZEPSettingFileRecord& record) {
  // Works from two numbers: keyCount is the full count, while keys may hold fewer of them, and the
  // difference is given as a number at the end.
  if (record.keyCount == 0) return "no key changed";
  std::vector<std::string> names = RecordSettings(record);
  bool versionMark = false;
  for (const std::string& key : record.keys) {
    if (key == ZEPPrtVersionKeyName)
      versionMark = true;
    else if (!SettingOfKey(key))
      names.push_back(key);
  }
  if (names.empty() && versionMark)
    names.push_back(std::string("the version mark (") + ZEPPrtVersionKeyName + ")");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
  // The signed subtraction gives a negative number, not a huge one, should the list be longer than
  // the count.
  const long long more = record.keyCount - static_cast<long long>(record.keys.size());
  if (more > 0) {
    // With keyCount 12 and ten listed keys, all of PrinterGroups, the text is "PrinterGroups and 2
    // more keys". With keyCount 3 and no listed keys it is "3 keys".
    text += (text.empty() ? "" : " and ") + std::to_string(more) + (text.empty() ? "" : " more") +
            (more == 1 ? " key" : " keys");
  }
  return text;
}

// A setting's value as history shows it: "not set", or the value quoted
// (an empty path "", an empty list []).
std::string DescribeHistoryValue(SettingId setting, const std::optional<SettingValue>& value) {
  if (!value) return "not set";
  SettingReport report;
  report.setting = setting;
  report.stored = SettingReport::Stored::Value;
  report.hasValue = true;
  report.value = *value;
  return DescribeReportValueInline(report);
}

Json HistoryValueJson(SettingId setting, const std::optional<SettingValue>& value) {
  if (!value) return nullptr;
  return ZEPPrtVisitKind(
      ZEPPrtSetting(setting), [&](const ZEPPrtPathKind&) { return Json(value->path); },
      [&](const ZEPPrtListKind& list) {
        Json entries = Json::array();
        for (const ListEntry& entry : value->entries)
          entries.push_back({{list.first.name, entry.first}, {list.second.name, entry.second}});
        return entries;
      });
}

Json HistoryLockJson(const std::optional<std::string>& lock) {
  Json json;
  json["locked"] = lock.has_value();
  json["reason"] = lock && !lock->empty() ? Json(*lock) : Json(nullptr);
  return json;
}

// One setting a save changed: its value, its lock, or both, before and
// after.
struct SettingChange {
  SettingId setting;
  LayerSetting before;
  LayerSetting after;
};

// The settings a save changed, told from the layer after it and the keys
// it changed (the layer before it is the one after, each changed key put
// back as it was).
std::vector<SettingChange> ChangesOfRecord(const std::vector<ZEPSettingKeyHistory>& keys,
                                           const ZEPSettingLayerContent& after) {
  ZEPSettingLayerContent before = after;
  for (const ZEPSettingKeyHistory& key : keys) {
    if (key.before)
      before[key.key] = *key.before;
    else
      before.erase(key.key);
  }
  std::vector<SettingChange> changes;
  for (const SettingId setting : kAllSettings) {
    SettingChange change{setting, LayerSettingOf(before, setting), LayerSettingOf(after, setting)};
    if (change.before != change.after) changes.push_back(std::move(change));
  }
  return changes;
}

void PrintRecordChanges(const std::vector<SettingChange>& changes, std::ostream& out,
                        const char* indent = "    ") {
  for (const SettingChange& change : changes) {
    const char* name = SettingName(change.setting);
    if (change.before.value != change.after.value) {
      out << indent << name << ": " << DescribeHistoryValue(change.setting, change.before.value)
          << " -> " << DescribeHistoryValue(change.setting, change.after.value) << '\n';
    }
    if (change.before.lock != change.after.lock) {
      out << indent << name << " lock: " << DescribeLock(change.before.lock) << " -> "
          << DescribeLock(change.after.lock) << '\n';
    }
  }
}

Json RecordJson(const ZEPSettingFileRecord& record, const std::vector<SettingChange>* changes) {
  Json json{{"version", record.version},
            {"time", record.time},
            {"user", record.user},
            {"host", record.host},
            {"keyCount", record.keyCount},
            {"keys", record.keys},
            {"settings", RecordSettings(record)},
            {"valuesKept", changes != nullptr}};
  json["changes"] = Json::array();
  for (const SettingChange& change : changes != nullptr ? *changes : std::vector<SettingChange>{}) {
    Json entry;
    entry["setting"] = SettingName(change.setting);
    entry["value"] = nullptr;
    entry["lock"] = nullptr;
    if (change.before.value != change.after.value) {
      entry["value"] = {{"old", HistoryValueJson(change.setting, change.before.value)},
                        {"new", HistoryValueJson(change.setting, change.after.value)}};
    }
    if (change.before.lock != change.after.lock) {
      entry["lock"] = {{"old", HistoryLockJson(change.before.lock)},
                       {"new", HistoryLockJson(change.after.lock)}};
    }
    json["changes"].push_back(entry);
  }
  return json;
}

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
                    << " (see ZEPReferenceSettingPath and --reference-dir)\n";
        return kExitUsage;
      }
      shown.push_back(layer);
    }
  }
  const std::size_t limit = request.all ? std::numeric_limits<std::size_t>::max()
                                        : request.maxCount.value_or(kHistoryLimit);
  int status = kExitSuccess;
  Json document;
  document["layers"] = Json::array();
  for (const ZEPSettingLayerStatus* layer : shown) {
    // Each record with what it changed, when the file still tells it.
    struct Shown {
      ZEPSettingFileRecord record;
      std::optional<std::vector<SettingChange>> changes;
    };
    std::vector<Shown> records;
    const HRESULT result =
        settings.WalkHistory(layer->level, limit,
                             [&records](const ZEPSettingFileRecord& record,
                                        const std::vector<ZEPSettingKeyHistory>* keys,
                                        const ZEPSettingLayerContent* after) {
                               Shown entry{record, std::nullopt};
                               if (keys != nullptr && after != nullptr)
                                 entry.changes = ChangesOfRecord(*keys, *after);
                               records.push_back(std::move(entry));
                               return true;
                             });
    if (request.json) {
      Json entry = LayerJson(*layer);
      entry["exists"] = result != S_FALSE;
      entry["records"] = Json::array();
      if (ZEP_FAILED(result)) {
        entry["error"] = ResultCodeJson(result);
        ReportFailure(streams.err, "cannot read the history of " + DescribeLayer(*layer), result);
        status = kExitFailure;
      }
      for (const Shown& shownRecord : records) {
        entry["records"].push_back(
            RecordJson(shownRecord.record, shownRecord.changes ? &*shownRecord.changes : nullptr));
      }
      document["layers"].push_back(entry);
      continue;
    }
    streams.out << DescribeLayer(*layer) << ":\n";
    if (ZEP_FAILED(result)) {
      ReportFailure(streams.err,
                    "cannot read the history of " + DescribeLayer(*layer) +
                        (layer->file.empty() ? "" : " from " + layer->file),
                    result);
      status = kExitFailure;
      continue;
    }
    if (records.empty()) {
      streams.out << (result == S_FALSE ? "  nothing saved yet\n" : "  no save recorded\n");
      continue;
    }
    for (const Shown& shownRecord : records) {
      const ZEPSettingFileRecord& record = shownRecord.record;
      // The user and host are what some process wrote: shown so that they
      // cannot forge a line.
      streams.out << "  version " << record.version << ", " << DisplayText(record.time) << ", by "
                  << DisplayText(record.user) << " on " << DisplayText(record.host) << ": "
                  << DescribeRecordChanges(record) << '\n';
      if (shownRecord.changes)
        PrintRecordChanges(*shownRecord.changes, streams.out);
      else if (record.keyCount > 0)
        streams.out << "    (the values of this save are no longer kept)\n";
    }
  }
  if (request.json) streams.out << DumpJson(document) << '\n';
  return status;
}

// One layer's part in a setting, as explain tells it.
struct LayerPart {
  const ZEPSettingLayerStatus* layer;
  LayerSetting stored;
  bool readable;  // false: the level could not be read and has no copy
  bool inEffect;  // its value is the one the component hands out
  // A more authoritative level's lock keeps its value out (or would).
  bool hiddenByLock;
};

// True when `layer` is less authoritative than the administration level
// `lockLevel`: the user's own settings, or a level of a greater number.
bool BelowLock(const ZEPSettingLayerStatus& layer, int lockLevel) {
  if (lockLevel < 0) return false;  // no lock, or the user's own: refuses nothing
  return layer.level == ZEPSettingLevelUser || layer.level > lockLevel;
}

std::vector<LayerPart> LayerParts(const std::vector<ZEPSettingLayerStatus>& layers,
                                  const std::vector<ZEPSettingLayerContent>& contents,
                                  SettingId setting, const SettingState& state) {
  std::vector<LayerPart> parts;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const ZEPSettingLayerStatus& layer = layers[i];
    LayerPart part{&layer, {}, layer.source != ZEPSettingLevelSource::Unavailable, false, false};
    if (i < contents.size()) part.stored = LayerSettingOf(contents[i], setting);
    part.inEffect = part.stored.value && state.origin != ZEPSettingOriginDefault &&
                    state.originLevel == layer.level;
    part.hiddenByLock =
        part.stored.value && !part.inEffect && state.locked && BelowLock(layer, state.lockLevel);
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string DescribeLayerPart(SettingId setting, const LayerPart& part,
                              const std::vector<ZEPSettingLayerStatus>& layers,
                              const SettingState& state) {
  const ZEPSettingLayerStatus& layer = *part.layer;
  std::string line = "  " + DescribeLayer(layer);
  if (layer.source == ZEPSettingLevelSource::Copy) line += " (from its copy)";
  line += ": ";
  if (!part.readable) return line + "could not be read and no copy is kept: left out";
  line += DescribeHistoryValue(setting, part.stored.value);
  if (part.stored.lock) {
    line += ", " + DescribeLock(part.stored.lock);
    if (layer.level == ZEPSettingLevelUser) line += " (a user's lock refuses nothing)";
  }
  if (part.inEffect) {
    line += " (in effect)";
  } else if (part.hiddenByLock) {
    const ZEPSettingLayerStatus* locker = FindLayer(layers, state.lockLevel);
    line += " (hidden under the lock of " +
            (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(state.lockLevel)) + ")";
  } else if (part.stored.value) {
    line += " (not in effect)";
  }
  return line;
}

Json LayerPartJson(SettingId setting, const LayerPart& part) {
  Json json = LayerJson(*part.layer);
  json["readable"] = part.readable;
  json["value"] = HistoryValueJson(setting, part.stored.value);
  json["lock"] = HistoryLockJson(part.stored.lock);
  json["inEffect"] = part.inEffect;
  json["hiddenByLock"] = part.hiddenByLock;
  return json;
}

// explain: every layer's value and lock of each setting, which one is in
// effect, who locks it and why, and what a lock hides.
int Explain(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  int status = kExitSuccess;
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  const std::vector<ZEPSettingLayerContent> contents = settings.LayerContents();
  const std::vector<SettingReport> reports = ReadReports(request, settings, streams.err, status);
  Json document = SettingsDocumentJson(reports, layers);
  for (const std::string& note : RelativeLayerNotes(layers))
    if (!request.json) streams.out << "note: " << note << '\n';
  for (const SettingReport& report : reports) {
    const SettingId setting = report.setting;
    const char* name = SettingName(setting);
    const std::vector<LayerPart> parts = LayerParts(layers, contents, setting, report.state);
    if (request.json) {
      Json& entry = document["settings"][name];
      entry["layers"] = Json::array();
      for (const LayerPart& part : parts) entry["layers"].push_back(LayerPartJson(setting, part));
      continue;
    }
    if (report.failed) continue;
    streams.out << name << ":\n";
    for (const LayerPart& part : parts)
      streams.out << DescribeLayerPart(setting, part, layers, report.state) << '\n';
    streams.out << "  in effect: " << DescribeReportValueInline(report)
                << (report.state.origin == ZEPSettingOriginDefault
                        ? std::string(" (no layer stores it)")
                        : ", from " + DescribeReportOrigin(report, layers))
                << '\n';
    const SettingState& state = report.state;
    if (state.locked && state.lockLevel >= 0) {
      const ZEPSettingLayerStatus* locker = FindLayer(layers, state.lockLevel);
      streams.out << "  locked by "
                  << (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(state.lockLevel))
                  << (state.lockReason.empty() ? std::string()
                                               : ", reason: " + QuoteText(state.lockReason))
                  << '\n';
    } else {
      streams.out << "  locked by no administration level\n";
    }
  }
  if (request.json) streams.out << DumpJson(document) << '\n';
  return status;
}

// The own layer's description, for messages.
std::string OwnLayerText(const std::vector<ZEPSettingLayerStatus>& layers) {
  for (const auto& layer : layers)
    if (layer.own) return DescribeLayer(layer);
  return "the own settings";
}

// diff's own exit statuses, those of diff(1).
constexpr int kDiffSame = 0;
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

// Each setting's value and lock as one side of diff holds it.
using SideSettings = std::vector<LayerSetting>;  // in the order of kAllSettings

// The settings as the layers resolve them, the most authoritative first, as
// the repository does: a lock of a level above the own layer makes that
// level's value hold; else the own layer's value; else the most
// authoritative value. The lock is the most authoritative level's (a user's
// own lock refuses nothing and is left out).
SideSettings Resolve(const std::vector<ZEPSettingLayerStatus>& layers,
                     const std::vector<ZEPSettingLayerContent>& contents, bool withUser) {
  SideSettings resolved;
  for (const SettingId setting : kAllSettings) {
    std::optional<std::size_t> lockIndex;
    std::optional<std::size_t> ownIndex;
    std::vector<LayerSetting> parts;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const bool user = layers[i].level == ZEPSettingLevelUser;
      LayerSetting part;
      if ((withUser || !user) && i < contents.size()) part = LayerSettingOf(contents[i], setting);
      if (layers[i].own && (withUser || !user)) ownIndex = i;
      if (!user && part.lock && !lockIndex) lockIndex = i;
      parts.push_back(std::move(part));
    }
    LayerSetting result;
    if (lockIndex) result.lock = parts[*lockIndex].lock;
    const bool lockedAboveOwn = lockIndex && (!ownIndex || *lockIndex < *ownIndex);
    const std::optional<std::size_t> first = lockedAboveOwn ? lockIndex : ownIndex;
    if (first && parts[*first].value) {
      result.value = parts[*first].value;
    } else {
      for (const LayerSetting& part : parts) {
        if (part.value) {
          result.value = part.value;
          break;
        }
      }
    }
    resolved.push_back(std::move(result));
  }
  return resolved;
}

SideSettings SettingsOfContent(const ZEPSettingLayerContent& content) {
  SideSettings side;
  for (const SettingId setting : kAllSettings) side.push_back(LayerSettingOf(content, setting));
  return side;
}

// One side of diff, or nothing with the reason said on `err`.
std::optional<SideSettings> ReadDiffSide(const DiffSide& side, PrinterSettingsAccess& settings,
                                         const std::vector<ZEPSettingLayerStatus>& layers,
                                         const std::vector<ZEPSettingLayerContent>& contents,
                                         std::ostream& err) {
  using Kind = DiffSide::Kind;
  auto layerAt = [&](auto matches, const std::string& missing) -> std::optional<SideSettings> {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (!matches(layers[i])) continue;
      if (layers[i].source == ZEPSettingLevelSource::Unavailable) {
        err << kPrefix << "cannot compare " << DescribeLayer(layers[i])
            << ": it could not be read and no copy of it is kept\n";
        return std::nullopt;
      }
      return SettingsOfContent(i < contents.size() ? contents[i] : ZEPSettingLayerContent{});
    }
    err << kPrefix << missing << '\n';
    return std::nullopt;
  };
  switch (side.kind) {
    case Kind::Now:
      return layerAt([](const ZEPSettingLayerStatus& layer) { return layer.own; },
                     "there is no own layer to compare");
    case Kind::User:
      return layerAt(
          [](const ZEPSettingLayerStatus& layer) { return layer.level == ZEPSettingLevelUser; },
          "the user's own settings are not read in administration mode: compare them without "
          "--admin");
    case Kind::Level: {
      const auto named =
          std::count_if(layers.begin(), layers.end(),
                        [](const ZEPSettingLayerStatus& layer) { return layer.level >= 0; });
      return layerAt(
          [&side](const ZEPSettingLayerStatus& layer) { return layer.level == side.number; },
          "there is no administration level " + std::to_string(side.number) + ": " +
              (named == 1 ? std::string("1 administration directory is named")
                          : std::to_string(named) + " administration directories are named") +
              " (--reference-dir, ZEPReferenceSettingPath), level 0 the first");
    }
    case Kind::Seen:
      return Resolve(layers, contents, true);
    case Kind::Published:
      return Resolve(layers, contents, false);
    case Kind::Version: {
      const int own = OwnLevel(layers);
      std::optional<SideSettings> found;
      bool recorded = false;
      std::int64_t oldest = 0;
      const HRESULT walked = settings.WalkHistory(
          own, std::numeric_limits<std::size_t>::max(),
          [&](const ZEPSettingFileRecord& record, const std::vector<ZEPSettingKeyHistory>*,
              const ZEPSettingLayerContent* after) {
            if (after != nullptr) oldest = record.version;
            if (record.version != side.number) return true;
            recorded = true;
            if (after != nullptr) found = SettingsOfContent(*after);
            return false;
          });
      if (ZEP_FAILED(walked)) {
        ReportFailure(err, "cannot read the history of " + OwnLayerText(layers), walked);
        return std::nullopt;
      }
      if (!found) {
        err << kPrefix << "cannot compare version " << side.number << " of " << OwnLayerText(layers)
            << ": "
            << (recorded ? std::string("its history no longer keeps that version's values")
                         : std::string("its history has no version ") + std::to_string(side.number))
            << (oldest > 0 ? " (the oldest it tells is version " + std::to_string(oldest) +
                                 "; see history --all)"
                           : std::string(" (see history --all)"))
            << '\n';
      }
      return found;
    }
  }
  return std::nullopt;
}

// diff [A [B]]: what differs between two sides, as rollback --dry-run says
// it; the exit status says whether anything does.
int Diff(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  const std::vector<ZEPSettingLayerContent> contents = settings.LayerContents();
  const std::optional<SideSettings> before =
      ReadDiffSide(request.diffSides.at(0), settings, layers, contents, streams.err);
  const std::optional<SideSettings> after =
      before ? ReadDiffSide(request.diffSides.at(1), settings, layers, contents, streams.err)
             : std::nullopt;
  if (!before || !after) return kDiffTrouble;
  bool different = false;
  for (std::size_t i = 0; i < kAllSettings.size(); ++i) {
    if ((*before)[i] == (*after)[i]) continue;
    different = true;
    PrintRecordChanges({{kAllSettings[i], (*before)[i], (*after)[i]}}, streams.out, "");
  }
  return different ? kDiffDifferent : kDiffSame;
}

int Rollback(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const std::vector<ZEPSettingLayerStatus> layers = settings.Layers();
  const std::string version = std::to_string(request.version);
  for (const auto& layer : layers) {
    if (layer.own && request.version > layer.record.version) {
      streams.err << kPrefix << "cannot roll " << DescribeLayer(layer) << " back to version "
                  << version << ": "
                  << (layer.record.version > 0
                          ? "its newest version is " + std::to_string(layer.record.version)
                          : std::string("nothing was saved to it yet"))
                  << " (see history); nothing was saved\n";
      return kExitFailure;
    }
  }
  const ZEPSettingLayerContent before = settings.OwnContent();
  std::int64_t oldest = 0;
  std::string refusedKey;
  const HRESULT restored = settings.RestoreVersion(request.version, oldest, refusedKey);
  if (restored == ZEP_E_HISTORY_NOT_KEPT) {
    streams.err << kPrefix << "cannot roll " << OwnLayerText(layers) << " back to version "
                << version << ": its history "
                << (oldest > 0 ? "tells its values back to version " + std::to_string(oldest) +
                                     " only (see history --all); roll back to that or a later one"
                               : "keeps no values of that version (see history --all)")
                << "; nothing was saved\n";
    return kExitFailure;
  }
  if (restored == E_ACCESSDENIED) {
    const std::optional<SettingId> setting = SettingOfKey(refusedKey);
    std::optional<SettingState> lock;
    if (setting) lock = LockAbove(settings, *setting, layers);
    if (lock) {
      streams.err << kPrefix
                  << DescribeLockRefusal(SettingName(*setting), lock->lockLevel, layers,
                                         lock->lockReason)
                  << '\n';
    } else {
      streams.err << kPrefix << "cannot roll back: " << DisplayText(refusedKey)
                  << " is locked by a more authoritative level\n";
    }
    streams.err << kPrefix << "nothing was saved\n";
    return kExitLocked;
  }
  if (restored == ZEP_E_LEVEL_UNAVAILABLE) {
    if (const ZEPSettingLayerStatus* level = UnavailableLevelAbove(layers)) {
      ReportUnavailableLevel(*level, streams.err, "cannot roll back: ");
      return kExitUnreadable;
    }
  }
  if (ZEP_FAILED(restored)) {
    ReportFailure(streams.err, "cannot roll back to version " + version, restored);
    streams.err << kPrefix << "nothing was saved\n";
    return kExitFailure;
  }
  const ZEPSettingLayerContent after = settings.OwnContent();
  bool changed = false;
  for (const SettingId setting : kAllSettings) {
    const LayerSetting was = LayerSettingOf(before, setting);
    const LayerSetting is = LayerSettingOf(after, setting);
    if (was == is) continue;
    changed = true;
    if (!request.dryRun) continue;
    PrintRecordChanges({{setting, was, is}}, streams.out, "");
  }
  if (request.dryRun || !changed) {
    const HRESULT undone = settings.Rollback();
    if (ZEP_FAILED(undone)) {
      ReportFailure(streams.err, "cannot roll the working set back", undone);
      return kExitFailure;
    }
    if (!changed)
      streams.out << OwnLayerText(layers) << " is as it was at version " << version
                  << ": nothing to change\n";
    if (request.dryRun) streams.out << kDryRunEnd;
    return kExitSuccess;
  }
  const HRESULT saved = settings.Save();
  if (ZEP_FAILED(saved)) return ReportSaveFailure(settings, saved, streams.err);
  return kExitSuccess;
}

// An entry of a list in words: the directory "/srv/a" (Protect), the
// group "lab" ("lp1,lp2").
std::string DescribeEntry(const ZEPPrtListKind& list, const ListEntry& entry) {
  std::string text = std::string("the ") + list.entryWord + " " + QuoteText(entry.first);
  if (TakesStateWords(list)) return text + " (" + entry.second + ")";
  return text + " (" + QuoteText(entry.second) + ")";
}

// add-directory, remove-group, ...: one entry added to or removed from a
// list, the rest of it kept, in one save. The list edited is the own
// layer's; when the own layer stores none, the entries in effect (another
// layer's stored value, not a default), so that a user's list is what the
// user saw with the one change.
int EditList(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  const SettingId setting = request.settings.at(0);
  const char* name = SettingName(setting);
  const ZEPPrtListKind& list = *ListKindOf(setting);
  const bool add = request.command == CommandKind::AddEntry;
  const ListEntry& given = request.value.entries.at(0);
  const std::string what =
      std::string(add ? "add " : "remove ") +
      (add ? DescribeEntry(list, given)
           : std::string("the ") + list.entryWord + " " + QuoteText(given.first)) +
      (add ? " to " : " from ") + name;
  const SettingReport report = ReadReport(settings, setting);
  if (report.failed) {
    ReportUnreadable(streams.err, report);
    streams.err << kPrefix << "cannot " << what << "; nothing was saved\n";
    return kExitFailure;
  }
  const LayerSetting own = LayerSettingOf(settings.OwnContent(), setting);
  std::vector<ListEntry> entries;
  if (own.value)
    entries = own.value->entries;
  else if (report.stored == SettingReport::Stored::Value)
    entries = report.value.entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const ListEntry& entry) {
    return entry.first == given.first;
  });
  const std::string count = std::to_string(entries.size());
  if (add) {
    if (found != entries.end()) {
      const std::string position = std::to_string(found - entries.begin() + 1);
      if (found->second == given.second) {
        streams.out << name << " holds " << DescribeEntry(list, given) << " already (entry "
                    << position << "): nothing to change\n";
        return kExitSuccess;
      }
      streams.err << kPrefix << "cannot " << what << ": it holds " << DescribeEntry(list, *found)
                  << " already (entry " << position << "); remove it first (zepprtadmin remove-"
                  << list.entryWord << " " << ShellQuoted(given.first) << "); nothing was saved\n";
      return kExitFailure;
    }
    const std::size_t at = request.position.value_or(entries.size() + 1);
    if (at > entries.size() + 1) {
      streams.err << kPrefix << "cannot " << what << " as entry " << at << ": the list has "
                  << count << (entries.size() == 1 ? " entry" : " entries")
                  << ", so --at takes 1 to " << entries.size() + 1 << "; nothing was saved\n";
      return kExitFailure;
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at - 1), given);
  } else {
    if (found == entries.end()) {
      streams.err << kPrefix << "cannot " << what << ": it is not in the list ("
                  << (entries.empty() ? std::string("no entry")
                                      : count + (entries.size() == 1 ? " entry" : " entries"))
                  << ": see zepprtadmin get " << ZEPPrtSetting(setting).shortName
                  << "); nothing was saved\n";
      return kExitNotSet;
    }
    entries.erase(found);
  }
  SettingValue value;
  value.entries = std::move(entries);
  const int status = ApplyAndSave(settings, {SetChange(settings, setting, value)}, streams.err);
  if (status == kExitSuccess && value.entries.empty() && !list.defaults.empty()) {
    streams.err << kPrefix << "note: " << name
                << " is now an empty list, which reads back as the default entries\n";
  }
  return status;
}

int Lock(const Request& request, PrinterSettingsAccess& settings, bool lock, std::ostream& err) {
  if (lock && request.lockReason) {
    const HRESULT given = settings.SetLockReason(*request.lockReason);
    if (ZEP_FAILED(given)) {
      ReportFailure(err, "cannot give the locks the reason " + QuoteText(*request.lockReason),
                    given);
      return kExitUsage;
    }
  }
  if (lock && !IsAdministrationMode(settings.Layers())) {
    // Said before the save, as it holds whether or not the save lands.
    err << kPrefix << "note: a lock in the user's own file refuses nothing, not even to this "
        << "user; only an administration level's lock (--admin) keeps users from changing a "
        << "setting\n";
  }
  std::vector<Change> changes;
  for (const auto setting : request.settings) {
    changes.push_back({std::string(lock ? "lock " : "unlock ") + SettingName(setting),
                       setting,
                       [&settings, setting, lock] { return settings.SetLock(setting, lock); },
                       {}});
  }
  return ApplyAndSave(settings, changes, err);
}

// A single Change covers the whole request, since ResetToAdminValues takes the full list and an
// empty list stands for all keys.
int Reset(const Request& request, PrinterSettingsAccess& settings, std::ostream& err) {
  std::string what = "reset";
  for (const auto setting : request.settings) what += std::string(" ") + SettingName(setting);
  if (request.settings.empty()) what += " every printer setting";
  std::optional<SettingId> single;
  // Only a reset of exactly one setting can be explained by a lock that names it; otherwise a
  // failure is described by an unavailable level or the result code.
  if (request.settings.size() == 1) single = request.settings[0];
  return ApplyAndSave(
      settings,
      {{what,
        single,
        [&settings, &request] { return settings.ResetToAdminValues(request.settings); },
        {}}},
      err);
}

}  // namespace

void ReportUnreadableSetting(std::ostream& err, const SettingReport& report) {
  ReportUnreadable(err, report);
}

int RunCommand(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams) {
  // Levels that could not be read are said first: every answer below may
  // depend on them.
  for (const std::string& warning : LayerWarnings(settings.Layers()))
    streams.err << kPrefix << "warning: " << warning << '\n';
  switch (request.command) {
    case CommandKind::Help:
    case CommandKind::Version:
    case CommandKind::ListNames:
      // Answered before any settings are had (TextWithoutSettings).
      streams.err << kPrefix << "internal error: " << CommandName(request.command)
                  << " is not a command on the settings\n";
      return kExitFailure;
    case CommandKind::Show:
      return Show(request, settings, streams);
    case CommandKind::Get:
      return Get(request, settings, streams);
    case CommandKind::Info:
      return Info(request, settings, streams);
    case CommandKind::Explain:
      return Explain(request, settings, streams);
    case CommandKind::Set:
      return ApplyAndSave(settings, {SetChange(settings, request.settings.at(0), request.value)},
                          streams.err);
    case CommandKind::AddEntry:
    case CommandKind::RemoveEntry:
      return EditList(request, settings, streams);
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
    case CommandKind::Rollback:
      return Rollback(request, settings, streams);
    case CommandKind::Diff:
      return Diff(request, settings, streams);
    case CommandKind::Watch:
      return RunWatch(request, settings, streams);
  }
  return kExitFailure;
}

}  // namespace zepprtadmin

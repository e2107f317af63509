/*
 * Turns layer statuses and setting states into the English text the tool prints. The small
 * functions name a level, a layer or the source of a value, and the larger ones build warnings,
 * notes, the block for one setting and the lock refusal from them. A state carries only level
 * numbers, so FindLayer matches these to the layers passed in; where no layer matches, the text
 * falls back to the bare level name. Nothing is printed or kept here: the callers get strings.
 */
#include "SettingInfoText.h"

#include <unistd.h>

#include <filesystem>

#include "ResultCodeText.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {

const ZEPSettingLayerStatus* FindLayer(const std::vector<ZEPSettingLayerStatus>& layers,
                                       int level) {
  // The first match wins. The pointer goes into `layers`, so it is good only while that vector
  // lives unchanged.
  for (const auto& layer : layers) {
    if (layer.level == level) return &layer;
  }
  return nullptr;
}

std::string DescribeLevel(int level) {
  // Levels from 0 up are administration levels, 0 included; the user's level is a constant tested
  // only after them, and whatever is left has no name of its own.
  if (level >= 0) return "administration level " + std::to_string(level);
  if (level == ZEPSettingLevelUser) return "the user's own settings";
  return "no level";
}

std::string DescribeLayer(const ZEPSettingLayerStatus& layer) {
  std::string text = DescribeLevel(layer.level);
  if (!layer.directory.empty()) text += " (" + DisplayText(layer.directory) + ")";
  return text;
}

namespace {

// Versions count from 1 here: 3 gives "version 3", while 0 or less means that the record carries
// none.
std::string Version(const ZEPSettingFileRecord& record) {
  return record.version > 0 ? "version " + std::to_string(record.version)
                            : std::string("no version recorded");
}

// Why a layer's own file was not read, in words.
std::string Problem(const ZEPSettingLayerStatus& layer) {
  const std::string file = DisplayText(layer.problemFile);
  // S_FALSE is a success code in COM, used here to say that the file was not there, so it is
  // answered without printing a result code.
  if (layer.problem == S_FALSE) return file + " is missing";
  // When the problem is with the directory itself, no file in it was reached. This is tested
  // before the particular codes, whose texts all speak of a file.
  if (layer.problemFile == layer.directory) {
    return "its directory " + file + " cannot be reached (" + DescribeResultCode(layer.problem) +
           ")";
  }
  if (layer.problem == ZEP_E_LEVEL_NOT_WHOLE) {
    return "cannot read " + file + " whole: also when read again, it was not the file its " +
           "publish record names (publishes landing while it was read, or a file put in place " +
           "without its record, which its administrator mends by removing the stale record and " +
           "publishing again) (" + DescribeResultCode(layer.problem) + ")";
  }
  if (layer.problem == ZEP_E_LEVEL_OLDER_THAN_COPY) {
    // For this problem `layer.file` is the kept copy and `problemFile` the level's own file, so
    // the path named for removal is the copy's, not the administrator's.
    return file + " is version " + std::to_string(layer.refusedVersion) +
           ", older than the copy this machine read before (a file put back in its place?), and "
           "a level's versions only grow: its administrator publishes it again to go on (a "
           "publish takes a version above every one the level had); to take the older file "
           "here, remove the copy " +
           DisplayText(layer.file) + " (" + DescribeResultCode(layer.problem) + ")";
  }
  if (layer.problem == ZEP_E_LEVEL_NOT_ANSWERING) {
    return "cannot read " + file + ": its file system did not answer within the time a level is " +
           "waited for (ZEPLevelReadTimeout seconds, 10 unless set) (" +
           DescribeResultCode(layer.problem) + ")";
  }
  if (layer.problem == ZEP_E_REPOSITORY_CORRUPT) {
    // Said after several reads, and never as advice to move the level away:
    // a file server may serve a level being replaced as damaged.
    return "cannot read " + file + ", also when read again (" + DescribeResultCode(layer.problem) +
           "); if it stays so, its administrator should publish it again";
  }
  // Any code without a text of its own ends here, so a new one still gets a usable message with
  // its number.
  return "cannot read " + file + " (" + DescribeResultCode(layer.problem) + ")";
}

}  // namespace

std::string DescribeSource(const ZEPSettingLayerStatus& layer) {
  // For a copy, `directory` says where the level really lives and `file` where the copy lies;
  // otherwise `file` is the level's own file and the directory need not be told apart.
  if (layer.source == ZEPSettingLevelSource::Copy) {
    return "a copy of " + DisplayText(layer.directory) + " kept in " + DisplayText(layer.file) +
           ": " + Version(layer.record) + ", copied " + layer.copiedAt;
  }
  return DisplayText(layer.file) + ", " + Version(layer.record);
}

std::vector<std::string> LayerWarnings(const std::vector<ZEPSettingLayerStatus>& layers) {
  std::vector<std::string> warnings;
  for (const auto& layer : layers) {
    if (layer.own) continue;  // the own file's trouble stops the tool instead
    if (layer.source == ZEPSettingLevelSource::Copy) {
      // The sentence has three parts: which layer, what went wrong, and what the tool does about
      // it. The version and time are the copy's, so a reader can judge how old the settings in use
      // are.
      warnings.push_back(DescribeLayer(layer) + ": " + Problem(layer) + "; using its last copy (" +
                         Version(layer.record) + ", copied " + layer.copiedAt + ")");
    } else if (layer.source == ZEPSettingLevelSource::Unavailable && layer.failsOpen) {
      warnings.push_back(DescribeLayer(layer) + ": " + Problem(layer) +
                         "; no copy of it is kept, so its settings are left out and its locks "
                         "are not known: changes are saved all the same, as ZEPLevelUnavailable "
                         "says for this level");
    } else if (layer.source == ZEPSettingLevelSource::Unavailable) {
      warnings.push_back(DescribeLayer(layer) + ": " + Problem(layer) +
                         "; no copy of it is kept, so its settings are left out and no change "
                         "can be saved");
    }
    // Not an else branch: trouble with the directory for copies is separate from trouble with the
    // level, so one layer can add two warnings.
    if (!layer.copiesProblem.empty()) {
      warnings.push_back(DescribeLayer(layer) + ": no copy of it is read or kept, since " +
                         DisplayText(layer.copiesProblem) +
                         " (another user could put a level of their own there): make the "
                         "directory yours alone (owner you, mode 0700), or set XDG_CACHE_HOME "
                         "to a directory of your own");
    }
  }
  return warnings;
}

std::vector<std::string> RelativeLayerNotes(const std::vector<ZEPSettingLayerStatus>& layers) {
  std::vector<std::string> notes;
  std::error_code error;
  // The overload with an error code does not throw. When the working directory cannot be told, the
  // notes are still made, only without the full path.
  const std::filesystem::path here = std::filesystem::current_path(error);
  for (const auto& layer : layers) {
    if (layer.directory.empty() || layer.directory[0] == '/') continue;
    std::string note = DescribeLayer(layer) + " is named by a relative path";
    if (!error) {
      // The path is worked out as text, without asking the file system: from /srv/work, "../site"
      // becomes /srv/site. Symbolic links are therefore not followed.
      note += ": it is " + DisplayText((here / layer.directory).lexically_normal().string()) +
              " from this working directory, and another directory from another one";
    }
    notes.push_back(note);
  }
  return notes;
}

std::string DescribeSettingState(const char* settingName, const SettingState& state,
                                 const std::vector<ZEPSettingLayerStatus>& layers,
                                 bool administration) {
  std::string text = std::string(settingName) + ":\n  origin: ";
  // Null when the value comes from no layer in the list, as a default does; the cases below then
  // print no source.
  const ZEPSettingLayerStatus* origin = FindLayer(layers, state.originLevel);
  switch (state.origin) {
    case ZEPSettingOriginDefault:
      text += "default (nothing stored)";
      break;
    case ZEPSettingOriginAdmin:
    case ZEPSettingOriginUser:
      text += DescribeLevel(state.originLevel);
      if (origin != nullptr) text += " (" + DescribeSource(*origin) + ")";
      break;
    default:
      // An origin this switch does not know is shown by its number instead of being passed off as
      // a default.
      text += "unknown (" + std::to_string(state.origin) + ")";
  }
  text += "\n  locked: ";
  if (state.locked) {
    const ZEPSettingLayerStatus* locker = FindLayer(layers, state.lockLevel);
    text +=
        "yes, by " + (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(state.lockLevel));
    if (!state.lockReason.empty()) text += ", reason: " + QuoteText(state.lockReason);
  } else {
    text += "no";
  }
  // Printed only when a level was left out, since the origin and lock above were then worked out
  // without it and may not be the whole answer.
  if (state.levelLeftOut != ZEPSettingLevelNone) {
    const ZEPSettingLayerStatus* left = FindLayer(layers, state.levelLeftOut);
    text += "\n  left out: " +
            (left != nullptr ? DescribeLayer(*left) : DescribeLevel(state.levelLeftOut)) +
            ", which could not be read and of which no copy is kept: its value and its lock are "
            "not known";
  }
  if (administration) {
    // The administrator's own writes are the own level's, not a user's
    // change.
    int own = 0;
    for (const auto& layer : layers)
      if (layer.own) own = layer.level;
    text += "\n  set at this level: ";
    // Both conditions count: with an own level of 1, a value inherited from level 0 has an
    // administration origin too, yet prints "no".
    text += state.origin == ZEPSettingOriginAdmin && state.originLevel == own ? "yes" : "no";
  } else {
    text += "\n  changed by the user: ";
    text += state.userModified ? "yes" : "no";
  }
  text += '\n';
  return text;
}

std::string DescribeLockRefusal(const char* settingName, int lockLevel,
                                const std::vector<ZEPSettingLayerStatus>& layers,
                                const std::string& reason) {
  const ZEPSettingLayerStatus* locker = FindLayer(layers, lockLevel);
  // Without a matching layer the directory is missing from the line and only the level is named;
  // the reason is added only when there is one.
  std::string line = std::string(settingName) + " is locked by " +
                     (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(lockLevel)) +
                     ": only the administrator of that directory can change it";
  if (!reason.empty()) line += "; their reason: " + QuoteText(reason);
  return line;
}

}  // namespace zepprtadmin

/*
 * Turns layer status and setting state records into the English phrases the tool prints. FindLayer
 * maps the level number kept in a SettingState back to its layer; DescribeLevel, DescribeLayer and
 * DescribeSource name a layer in different detail, and the longer texts are built from them. Where
 * no layer matches a level, the wording falls back to the level alone.
 */
#include "SettingInfoText.h"

#include "ResultCodeText.h"
#include "ZEPSettingInfo.h"

namespace zepprtadmin {

// The pointer leads into `layers`, so it holds only while that vector is neither changed nor
// destroyed. The first match wins if a level occurs twice.
const ZEPSettingLayerStatus* FindLayer(const std::vector<ZEPSettingLayerStatus>& layers,
                                       int level) {
  for (const auto& layer : layers) {
    if (layer.level == level) return &layer;
  }
  return nullptr;
}

std::string DescribeLevel(int level) {
  if (level >= 0) return "administration level " + std::to_string(level);
  if (level == ZEPSettingLevelUser) return "the user's own settings";
  return "no level";
}

std::string DescribeLayer(const ZEPSettingLayerStatus& layer) {
  std::string text = DescribeLevel(layer.level);
  if (!layer.directory.empty()) text += " (" + layer.directory + ")";
  return text;
}

namespace {

std::string Version(const ZEPSettingFileRecord& record) {
  return record.version > 0 ? "version " + std::to_string(record.version)
                            : std::string("no version recorded");
}

// Why a layer's own file was not read, in words.
std::string Problem(const ZEPSettingLayerStatus& layer) {
  // S_FALSE is a success code, so here it marks a file that is simply not there. It is tested
  // before the texts that quote a result code.
  if (layer.problem == S_FALSE) return layer.problemFile + " is missing";
  // When the problem file is the directory itself, the directory was the obstacle and not a file
  // in it.
  if (layer.problemFile == layer.directory) {
    return "its directory " + layer.directory + " cannot be reached (" +
           DescribeResultCode(layer.problem) + ")";
  }
  return "cannot read " + layer.problemFile + " (" + DescribeResultCode(layer.problem) + ")";
}

}  // namespace

std::string DescribeSource(const ZEPSettingLayerStatus& layer) {
  // For a copy, `file` is where the copy lies and `directory` is the place it was taken from, so
  // both are named.
  if (layer.source == ZEPSettingLevelSource::Copy) {
    return "a copy of " + layer.directory + " kept in " + layer.file + ": " +
           Version(layer.record) + ", copied " + layer.copiedAt;
  }
  return layer.file + ", " + Version(layer.record);
}

std::vector<std::string> LayerWarnings(const std::vector<ZEPSettingLayerStatus>& layers) {
  std::vector<std::string> warnings;
  for (const auto& layer : layers) {
    if (layer.own) continue;  // the own file's trouble stops the tool instead
    // File and Absent layers match neither branch: a file that was read, or that is plainly
    // absent, gives no warning.
    if (layer.source == ZEPSettingLevelSource::Copy) {
      warnings.push_back(DescribeLayer(layer) + ": " + Problem(layer) + "; using its last copy (" +
                         Version(layer.record) + ", copied " + layer.copiedAt + ")");
    } else if (layer.source == ZEPSettingLevelSource::Unavailable) {
      warnings.push_back(DescribeLayer(layer) + ": " + Problem(layer) +
                         "; no copy of it is kept, so its settings are left out and no change "
                         "can be saved");
    }
  }
  return warnings;
}

std::string DescribeSettingState(const char* settingName, const SettingState& state,
                                 const std::vector<ZEPSettingLayerStatus>& layers,
                                 bool administration) {
  std::string text = std::string(settingName) + ":\n  origin: ";
  const ZEPSettingLayerStatus* origin = FindLayer(layers, state.originLevel);
  switch (state.origin) {
    case ZEPSettingOriginDefault:
      text += "default (nothing stored)";
      break;
    case ZEPSettingOriginAdmin:
    case ZEPSettingOriginUser:
      text += DescribeLevel(state.originLevel);
      // Without a matching layer the text stops at the level's name, as there is no file or
      // version to add.
      if (origin != nullptr) text += " (" + DescribeSource(*origin) + ")";
      break;
    default:
      text += "unknown (" + std::to_string(state.origin) + ")";
  }
  text += "\n  locked: ";
  if (state.locked) {
    const ZEPSettingLayerStatus* locker = FindLayer(layers, state.lockLevel);
    // The locker is named by its directory, not by its file and version as the origin is.
    text +=
        "yes, by " + (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(state.lockLevel));
  } else {
    text += "no";
  }
  if (administration) {
    // The administrator's own writes are level 0's, not a user's change.
    text += "\n  set at this level: ";
    text += state.origin == ZEPSettingOriginAdmin && state.originLevel == 0 ? "yes" : "no";
  } else {
    text += "\n  changed by the user: ";
    text += state.userModified ? "yes" : "no";
  }
  text += '\n';
  return text;
}

std::string DescribeLockRefusal(const char* settingName, int lockLevel,
                                const std::vector<ZEPSettingLayerStatus>& layers) {
  const ZEPSettingLayerStatus* locker = FindLayer(layers, lockLevel);
  return std::string(settingName) + " is locked by " +
         (locker != nullptr ? DescribeLayer(*locker) : DescribeLevel(lockLevel)) +
         ": only the administrator of that directory can change it";
}

}  // namespace zepprtadmin

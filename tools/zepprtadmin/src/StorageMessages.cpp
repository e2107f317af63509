/*
 * Turns a failed read or save of a repository file into a reason, a piece of advice and a flag for
 * an unreadable file. A path too long for the storage is looked for first, because it explains a
 * general read, write or damage code better than the code does. One switch then answers the codes
 * whose text is final, and a second takes what the first lets through. Permission causes are found
 * by asking the system again when the message is built, so they describe the state then, not at
 * the moment of the failure.
 */
#include "StorageMessages.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "ResultCodeText.h"
#include "SettingsTextFormat.h"
#include "ZEPSettingLimits.h"

namespace zepprtadmin {
namespace {

// Works on the text alone: "/srv/a.db" gives "/srv", "/a.db" gives "/", and a bare "a.db" gives
// ".", so the result is never empty and can be handed to access.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why `path` cannot be had as `mode` asks, in the system's words; empty
// when it can.
std::string AccessProblem(const std::string& path, int mode) {
  // An empty path counts as no problem, since access would fail on it with a cause that has
  // nothing to do with the file. access judges by the real user and group IDs, not the effective
  // ones.
  if (path.empty() || ::access(path.c_str(), mode) == 0) return {};
  return std::strerror(errno);
}

}  // namespace

// Measures the absolute path, so a short relative name in a deep working directory can still be
// too long. An empty name is never too long.
std::optional<std::string> StoragePathTooLong(const std::string& file) {
  if (file.empty()) return std::nullopt;
  std::string absolute = file;
  if (file[0] != '/') {
    char cwd[PATH_MAX];
    // If getcwd fails, the relative name is measured as it stands, which can only make the length
    // come out too small.
    if (::getcwd(cwd, sizeof cwd) != nullptr) absolute = std::string(cwd) + "/" + file;
  }
  // "-journal" adds 8 bytes, so with a limit of 512 a path of 504 bytes still passes and one of
  // 505 gives 513 and is reported.
  const std::size_t journal = absolute.size() + std::strlen("-journal");
  if (journal <= kMaxStoragePathBytes) return std::nullopt;
  return "the path of " + file + " is too long for the settings storage: its journal's path " +
         "would be " + std::to_string(journal) + " bytes, and the storage opens paths of at most " +
         std::to_string(kMaxStoragePathBytes) + " bytes";
}

StorageMessage DescribeStorageFailure(HRESULT code, const std::string& file, bool saving,
                                      bool level, const std::string& detail) {
  StorageMessage message;
  message.reason = DescribeResultCode(code);
  const std::string named = file.empty() ? std::string("the repository file") : DisplayText(file);
  const std::optional<std::string> tooLong = StoragePathTooLong(file);
  // Only these codes give way to the length message; a full disk, say, keeps its own advice even
  // when the path is too long.
  if (tooLong && (code == ZEP_E_REPOSITORY_READ || code == ZEP_E_REPOSITORY_WRITE ||
                  code == ZEP_E_REPOSITORY_CORRUPT)) {
    message.reason = *tooLong;
    message.advice = "use a shorter settings directory (--settings-dir, ZEPUserSettingPath)";
    // A failed save does not show that the file is unreadable, so the flag is set only for reads.
    message.unreadable = !saving;
    return message;
  }
  switch (code) {
    case ZEP_E_REPOSITORY_CORRUPT:
      // A file that is not a level's leaves this switch and meets the same code in the second one,
      // where moving it away is offered.
      if (!level) break;
      // A level being published may read as damaged through a file server:
      // it was read again before this, and moving it away would leave every
      // user without the site's settings.
      message.advice = named +
                       " did not read as a settings repository, also when read again: if another "
                       "administrator was publishing it, try again; if it stays so, restore the "
                       "level from a backup (publish its last good version again)";
      message.unreadable = true;
      return message;
    case ZEP_E_LEVEL_NOT_WHOLE:
      // The suffixes are added before DisplayText, so that any quotes enclose the whole name.
      message.advice = named + " never read as the file its publish record names (" +
                       DisplayText(file + ".published") +
                       "), also when read again: publishes landing while it was read, or a "
                       "file put in place without its record; try again, and if it stays so "
                       "and the file was put there by hand, remove the stale record and "
                       "publish again (the level's versions go on above its version mark, " +
                       DisplayText(file + ".version-mark") + ")";
      message.unreadable = true;
      return message;
    case ZEP_E_REPOSITORY_TOO_LARGE:
      message.advice = named + " is larger than a settings repository may be (" +
                       std::to_string(ZEPSettingMaxFileBytes / (1024 * 1024)) +
                       " MiB): it was not read; " +
                       (level ? "its administrator should publish the level again"
                              : "move it away, or restore it from a backup");
      message.unreadable = !saving;
      return message;
    case ZEP_E_DISK_FULL: {
      const std::string directory = DisplayText(DirectoryOf(file));
      message.advice = "the disk holding " + directory +
                       " is full (or your quota on it is used up): free some space there and "
                       "try again";
      return message;
    }
    case ZEP_E_LEVEL_DIRECTORY_UNSAFE:
      message.advice = "the level's directory " + DisplayText(DirectoryOf(file)) + " is " +
                       DisplayText(detail) +
                       ", so someone other than its administrator could replace the level that "
                       "every user reads: make it owned by the administrator (or root) and "
                       "writable by no other user (chown, chmod o-w; on sshfs, mount with -o "
                       "idmap=user), then publish again";
      return message;
    default:
      break;
  }
  // Reached by codes without a case above, and by damage to a file that is not a level's.
  switch (code) {
    case ZEP_E_REPOSITORY_NOT_A_FILE:
      message.advice = named +
                       " is a symbolic link or a special file (a directory, a pipe, a device), "
                       "which the settings storage refuses by design and never follows or "
                       "opens: move it away or remove it, and keep the regular file in its place";
      message.unreadable = true;
      break;
    case ZEP_E_REPOSITORY_CORRUPT:
      message.advice = named +
                       " is damaged, or is not a settings repository: restore it from a backup, "
                       "or move it away to start with no settings";
      message.unreadable = true;
      break;
    case ZEP_E_REPOSITORY_SCHEMA:
      message.advice = named +
                       " was written by a newer version of the settings library: use that "
                       "version, or move the file away";
      message.unreadable = true;
      break;
    case ZEP_E_REPOSITORY_READ: {
      std::string why = AccessProblem(file, R_OK);
      // The directory's search permission is asked only when the file gave no cause; if both pass,
      // the advice has no cause in parentheses.
      if (why.empty()) why = AccessProblem(DirectoryOf(file), X_OK);
      message.advice = named + " cannot be opened or read" + (why.empty() ? "" : " (" + why + ")") +
                       ": check the permissions of the file and of its directories";
      message.unreadable = true;
      break;
    }
    case ZEP_E_REPOSITORY_WRITE: {
      const std::string directory = DirectoryOf(file);
      // The directory is tested, not the file, because the journal is created beside it. A
      // directory that does not exist shows up here as well.
      std::string why = AccessProblem(directory, W_OK);
      const std::string shown = DisplayText(directory);
      message.advice = named + " or its directory cannot be written" +
                       (why.empty() ? "" : " (" + shown + ": " + why + ")") + ": check that " +
                       shown + " can be made and written by you";
      break;
    }
    case ZEP_E_REPOSITORY_BUSY:
      message.advice = "another process has held the write lock of " + named +
                       " too long: try again once it is done";
      break;
    case ZEP_E_NO_SETTINGS_DIRECTORY:
      message.advice =
          "no settings directory is named: give --settings-dir DIR, or set ZEPUserSettingPath "
          "(or XDG_CONFIG_HOME, for $XDG_CONFIG_HOME/zep, or HOME, for ~/.config/zep)";
      break;
    default:
      // Keeps the advice from being empty for a code not listed; the reason still describes the
      // code.
      message.advice = "the storage tells no more of it";
      break;
  }
  return message;
}

}  // namespace zepprtadmin

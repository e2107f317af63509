#include "storage/ZEPStructureCheckNote.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/ZEPLevelCopies.h"
#include "storage/ZEPSettingFileSystem.h"

namespace {

constexpr char kFirstLine[] = "zep-structure-check 1\n";
// A note is far smaller: what is larger is not one.
constexpr std::size_t kNoteMaxBytes = 8192;
// How long before the check the file's last change must lie for its status
// to be noted (see the header).
constexpr std::int64_t kSettledNanoseconds = 1000000000;

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Whether the notes directory may be used: it and the one above it
// (".../zep") the user's alone, the cache's root the user's or root's and
// written by nobody else unless sticky. One that does not exist yet is made
// owner-only.
bool UsableDirectory(const std::string& notes) {
  // The rule the copies of levels are kept under, for the same three
  // directories of the user's cache.
  return ZEPLevelCopiesProblem(notes).empty();
}

// One note per file, named after a hash of its path (FNV-1a, 64 bits) and
// its name; the note names the path itself, so two paths of one hash never
// take each other's note.
std::string NoteFileOf(const std::string& notes, const std::string& path) {
  const std::string hex = ZEPPathHashName(path);
  const std::size_t slash = path.rfind('/');
  return notes + "/" + hex + "-" + (slash == std::string::npos ? path : path.substr(slash + 1)) +
         ".checked";
}

// The note's text for the file at `path` as `status` and `changes` show it.
std::string NoteText(const std::string& path, const struct stat& status, std::uint32_t changes) {
  std::string text = kFirstLine;
  text += "file " + path + "\n";
  text += "status " + std::to_string(static_cast<std::uint64_t>(status.st_dev)) + " " +
          std::to_string(static_cast<std::uint64_t>(status.st_ino)) + " " +
          std::to_string(static_cast<long long>(status.st_size)) + " " +
          std::to_string(static_cast<long long>(status.st_mtim.tv_sec)) + " " +
          std::to_string(static_cast<long long>(status.st_mtim.tv_nsec)) + " " +
          std::to_string(static_cast<long long>(status.st_ctim.tv_sec)) + " " +
          std::to_string(static_cast<long long>(status.st_ctim.tv_nsec)) + " " +
          std::to_string(changes) + "\n";
  return text;
}

// Writes `text` as the note at `noteFile`: into a file of this process's
// own beside it, renamed over the note, so that a reader finds the old note
// or the new one. Not synced: a note lost in a crash costs a check. A note
// that cannot be written is no failure of the read.
void WriteNote(const std::string& notes, const std::string& noteFile, const std::string& text) {
  if (ZEPEnsureSettingDirectory(notes, 0700) != S_OK) return;
  // Made meanwhile by someone else: not used.
  if (!UsableDirectory(notes)) return;
  // Named for this process and this write: two threads (or processes) that
  // note at once each write a file of their own.
  static std::atomic<unsigned long> writes{0};
  const std::string temporary = noteFile + "." + std::to_string(getpid()) + "." +
                                std::to_string(writes.fetch_add(1)) + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by an earlier process of the same id, stopped while it wrote.
    unlink(temporary.c_str());
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool whole = close(fd) == 0 && written == text.size();
  if (!whole || rename(temporary.c_str(), noteFile.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

std::string ZEPStructureCheckNoteDirectory() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/zep/checked";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache/zep/checked";
  return std::string();
}

int ZEPCheckStructureUnlessNoted(ZEPSQLiteConnection& connection) {
  // SQLite's name for the file: its absolute path, every link resolved.
  const char* opened = sqlite3_db_filename(connection.Handle(), "main");
  if (opened == nullptr || opened[0] != '/') return connection.CheckStructure();
  const std::string path = opened;
  // Taken under the reader's lock, which keeps SQLite's writers away while
  // the file is checked and read.
  unsigned char header[28];
  sqlite3_int64 size = 0;
  struct stat status;
  struct timespec now;
  if (connection.ReadFileStart(header, sizeof header, &size) != SQLITE_OK ||
      stat(path.c_str(), &status) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0 ||
      Nanoseconds(status.st_ctim) + kSettledNanoseconds >= Nanoseconds(now)) {
    return connection.CheckStructure();
  }
  const std::string notes = ZEPStructureCheckNoteDirectory();
  if (notes.empty() || !UsableDirectory(notes)) return connection.CheckStructure();
  const std::uint32_t changes = (std::uint32_t{header[24]} << 24) |
                                (std::uint32_t{header[25]} << 16) |
                                (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
  const std::string expected = NoteText(path, status, changes);
  const std::string noteFile = NoteFileOf(notes, path);
  std::string noted;
  if (ZEPReadWholeFile(noteFile, &noted, kNoteMaxBytes) == S_OK && noted == expected) {
    return SQLITE_OK;
  }
  const int rc = connection.CheckStructure();
  if (rc == SQLITE_OK) WriteNote(notes, noteFile, expected);
  return rc;
}

/*
 * Tells how a file looks (size, modification and change times) and turns such looks into the text
 * of a copy's source file and back. The looks come either from lstat, which may answer from cached
 * attributes, or from an opened file whose attributes are asked for afresh. The text carries a
 * digest of its own lines, and parsing accepts it only when formatting the parsed values gives the
 * same text again.
 */
#include "storage/ZEPLevelCopySource.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "storage/ZEPSha256.h"

namespace {

// The parser wants this line exactly, so a changed number makes it refuse the source files already
// written.
constexpr char kFirstLine[] = "zep-level-copy-source 1\n";

std::string FormatLook(const char* name, const ZEPFileLook& look) {
  return std::string(name) + " " + std::to_string(look.size) + " " +
         std::to_string(look.modifiedSeconds) + " " + std::to_string(look.modifiedNanoseconds) +
         " " + std::to_string(look.changedSeconds) + " " + std::to_string(look.changedNanoseconds) +
         "\n";
}

// Reads "NAME <size> <s> <ns> <s> <ns>\n" at *at, moving past it.
bool ParseLook(const std::string& text, std::size_t* at, const char* name, ZEPFileLook* look) {
  // *at and *look change only when the whole line is good, so a failed call leaves both as they
  // were.
  const std::size_t end = text.find('\n', *at);
  if (end == std::string::npos) return false;
  const std::string line = text.substr(*at, end - *at);
  unsigned long long size = 0;
  long long times[4] = {};
  char word[16] = {};
  int used = 0;
  // %n stores how many characters were used and is not counted in the six results. Comparing it
  // with the line's length refuses anything left over after the last number.
  if (std::sscanf(line.c_str(), "%15s %llu %lld %lld %lld %lld%n", word, &size, &times[0],
                  &times[1], &times[2], &times[3], &used) != 6 ||
      static_cast<std::size_t>(used) != line.size() || std::string(word) != name) {
    return false;
  }
  look->size = size;
  look->modifiedSeconds = times[0];
  look->modifiedNanoseconds = times[1];
  look->changedSeconds = times[2];
  look->changedNanoseconds = times[3];
  *at = end + 1;
  return true;
}

}  // namespace

namespace {

ZEPFileLook LookOf(const struct stat& status) {
  ZEPFileLook look;
  look.size = static_cast<std::uint64_t>(status.st_size);
  look.modifiedSeconds = status.st_mtim.tv_sec;
  look.modifiedNanoseconds = status.st_mtim.tv_nsec;
  look.changedSeconds = status.st_ctim.tv_sec;
  look.changedNanoseconds = status.st_ctim.tv_nsec;
  return look;
}

// Declared ahead because both functions that open files use it before its definition below.
bool LookAtOpenFile(int fd, ZEPFileLook* look);

}  // namespace

bool ZEPLookAtFile(const std::string& path, ZEPFileLook* look) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *look = LookOf(status);
  return true;
}

bool ZEPLookAtFileAsItIs(const std::string& path, ZEPFileLook* look) {
  // O_NONBLOCK lets the open of a pipe return at once, and the regular-file test in LookAtOpenFile
  // then turns it down. O_NOFOLLOW makes the open fail on a link.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool told = LookAtOpenFile(fd, look);
  close(fd);
  return told;
}

bool ZEPReadFileAsItIs(const std::string& path, ZEPFileLook* look, std::string* bytes,
                       std::size_t maxBytes) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A file already too large is refused before a buffer is sized or a byte is read.
  bool told = LookAtOpenFile(fd, look) && look->size <= maxBytes;
  if (told) {
    // Pages cached of the file that stood here before are dropped first: a
    // FUSE client that names files by path (sshfs, smbnetfs) may otherwise
    // serve them for the new file. One read: a short one is the file's end
    // (a record that came short for another reason fails its own check
    // line).
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // One byte more than allowed, to notice a file that grew after the look: with a limit of 4096,
    // a read that returns 4097 is refused.
    bytes->resize(maxBytes + 1);
    ssize_t n;
    do {
      n = read(fd, bytes->data(), bytes->size());
    } while (n < 0 && errno == EINTR);
    told = n >= 0 && static_cast<std::size_t>(n) <= maxBytes;
    bytes->resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  close(fd);
  // A failed call hands out no bytes, though *look may already be filled.
  if (!told) bytes->clear();
  return told;
}

namespace {

bool LookAtOpenFile(int fd, ZEPFileLook* look) {
  struct statx status;
  // AT_STATX_FORCE_SYNC asks for the attributes as the server has them now. The mask says which
  // fields were really supplied, and all four are needed for a look that can be compared.
  bool told = statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &status) == 0 &&
              (status.stx_mask & (STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME)) ==
                  (STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME);
  if (told) {
    told = S_ISREG(status.stx_mode);
    look->size = status.stx_size;
    look->modifiedSeconds = status.stx_mtime.tv_sec;
    look->modifiedNanoseconds = status.stx_mtime.tv_nsec;
    look->changedSeconds = status.stx_ctime.tv_sec;
    look->changedNanoseconds = status.stx_ctime.tv_nsec;
  } else {
    // Reached when statx fails or leaves out a field. fstat cannot ask for a fresh answer, so this
    // look may be a cached one.
    struct stat plain;
    told = fstat(fd, &plain) == 0 && S_ISREG(plain.st_mode);
    if (told) *look = LookOf(plain);
  }
  return told;
}

}  // namespace

std::string ZEPLevelCopySourcePath(const std::string& copyFile) { return copyFile + ".source"; }

std::string ZEPFormatLevelCopySource(const ZEPLevelCopySource& source) {
  std::string text = kFirstLine;
  text += "bytes " + std::to_string(source.size) + " " + source.digest + "\n";
  text += FormatLook("record", source.record);
  text += FormatLook("level", source.level);
  // The digest is computed before the line is appended, so it covers the lines above and not
  // itself.
  text += "check " + ZEPSha256Hex(text) + "\n";
  return text;
}

bool ZEPParseLevelCopySource(const std::string& text, ZEPLevelCopySource* source) {
  *source = ZEPLevelCopySource();
  const std::string first = kFirstLine;
  if (text.size() > kZEPLevelCopySourceMaxBytes || text.compare(0, first.size(), first) != 0) {
    return false;
  }
  std::size_t at = first.size();
  const std::size_t bytesEnd = text.find('\n', at);
  if (bytesEnd == std::string::npos) return false;
  unsigned long long size = 0;
  // Room for 64 hexadecimal digits and the terminating null.
  char digest[65] = {};
  int used = 0;
  const std::string bytesLine = text.substr(at, bytesEnd - at);
  // A digest of more than 64 characters leaves a rest, so `used` falls short of the line. sscanf
  // does tolerate extra blanks or a plus sign; the comparison with the formatted text at the end
  // refuses those.
  if (std::sscanf(bytesLine.c_str(), "bytes %llu %64s%n", &size, digest, &used) != 2 ||
      static_cast<std::size_t>(used) != bytesLine.size()) {
    return false;
  }
  source->size = size;
  source->digest = digest;
  at = bytesEnd + 1;
  // The order is fixed: each call moves `at` to the start of the next line.
  if (!ParseLook(text, &at, "record", &source->record) ||
      !ParseLook(text, &at, "level", &source->level)) {
    *source = ZEPLevelCopySource();
    return false;
  }
  // Whole and as this format writes it: the last line checks the others,
  // and nothing stands after it.
  if (text != ZEPFormatLevelCopySource(*source)) {
    *source = ZEPLevelCopySource();
    return false;
  }
  return true;
}

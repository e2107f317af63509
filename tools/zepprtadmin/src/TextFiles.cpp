#include "TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <vector>

#include "SettingsTextFormat.h"

namespace zepprtadmin {
namespace {

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + DisplayText(path) + ": " + std::strerror(error);
}

// write may take only part of the data: if 4 of 10 bytes go out, the next call sends the remaining
// 6 from offset 4. An interrupted call is repeated. On failure errno is left for the caller to
// report.
bool WriteAll(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(put);
  }
  return true;
}

// The descriptor a path names by its number ("/dev/stdout", "/dev/fd/3",
// "/proc/self/fd/3"), or -1.
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(prefix);
    if (path.compare(0, length, prefix) != 0) continue;
    const std::string number = path.substr(length);
    // At most six digits keeps atoi well within int. "/dev/fd/3" gives 3, while "/dev/fd/3x" gives
    // -1 and is then handled as an ordinary path.
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    return std::atoi(number.c_str());
  }
  return -1;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Where a chain of links ending in nothing points: the last name it names.
// Empty when a link cannot be read or the chain is too long.
std::string DanglingTarget(std::string path) {
  // The hop limit ends the walk even if the links form a loop.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return path;
    if (!S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
    if (length < 0) return {};
    std::string next(target.data(), static_cast<std::size_t>(length));
    // A relative link counts from the directory holding the link: "/a/link" pointing to "b/c"
    // leads to "/a/b/c".
    path = next.starts_with('/') ? next : DirectoryOf(path) + "/" + next;
  }
  return {};
}

// The first link on the way to `path` (in any of its components, through
// links to links) that lies in a sticky directory every user may write and
// belongs neither to this process's user nor to the directory's owner:
// another user's link, which protected_symlinks would not follow. Empty
// when there is none (or the way ends in nothing, which is made there).
std::string ForeignLinkOnTheWay(const std::string& path) {
  std::vector<std::string> rest;  // components still to walk, last first
  auto push = [&rest](const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t slash = text.find('/', start);
      const std::string part =
          text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
  };
  std::string walked = path.starts_with('/') ? "" : ".";
  push(path);
  for (int links = 0; !rest.empty();) {
    const std::string part = rest.back();
    rest.pop_back();
    if (part == "..") {
      // `walked` holds no link (each is replaced by what it names), so its
      // parent is its text's.
      walked += "/..";
      continue;
    }
    const std::string next = walked + "/" + part;
    struct stat status {};
    if (::lstat(next.c_str(), &status) != 0) return {};
    if (!S_ISLNK(status.st_mode)) {
      walked = next;
      continue;
    }
    struct stat directory {};
    const std::string holder = walked.empty() ? "/" : walked;
    if (::stat(holder.c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX) != 0 &&
        (directory.st_mode & S_IWOTH) != 0 && status.st_uid != ::geteuid() &&
        status.st_uid != directory.st_uid) {
      return next;
    }
    if (++links > 40) return {};
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(next.c_str(), target.data(), PATH_MAX);
    if (length < 0) return {};
    const std::string text(target.data(), static_cast<std::size_t>(length));
    if (text.starts_with('/')) walked.clear();
    push(text);
  }
  return {};
}

bool SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // EINVAL is how a file system says it cannot sync directories, so it is not treated as a
  // failure.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

// Writes `content` to a new file beside `target` and renames it over
// `target`. `existing`: the file's status, for its mode and owner.
bool ReplaceRegularFile(const std::string& path, const std::string& target,
                        const struct stat* existing, std::string_view content, std::string& error) {
  // The temporary file sits in the target's directory because rename cannot cross file systems.
  std::string pattern = target + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot create a temporary file beside", target, errno) +
            (target != path ? " (" + path + " names it)" : "");
    return false;
  }
  // The error code is a parameter so that it is taken before close and unlink can change errno.
  auto fail = [&](const char* what, int code) {
    ::close(fd);
    ::unlink(temporary.data());
    error = Reason(what, target, code);
    return false;
  };
  if (!WriteAll(fd, content)) return fail("cannot write", errno);
  mode_t mode = 0;
  if (existing != nullptr) {
    // Keeps the permission, set-id and sticky bits and drops the file type bits.
    mode = existing->st_mode & 07777;
    // Kept where the process may; a user cannot give a file away.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 && errno != EPERM)
      return fail("cannot keep the owner of", errno);
  } else {
    // The umask can only be read by setting it, so it is put back at once. With a umask of 022 the
    // new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The mode is set after the owner, since changing the owner can clear the set-id bits. Until
  // this point the file has the owner-only mode mkostemp gave it.
  if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of", errno);
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  // This failure does not go through the helper above, which would close the descriptor a second
  // time.
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.data());
    error = Reason("cannot write", target, saved);
    return false;
  }
  if (::rename(temporary.data(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.data());
    error = Reason("cannot replace", target, saved);
    return false;
  }
  // The rename is an entry in the directory, so it needs its own sync to survive a crash.
  if (!SyncDirectory(DirectoryOf(target))) {
    error = Reason("cannot sync the directory of", target, errno);
    return false;
  }
  return true;
}

}  // namespace

bool ReadSettingsLines(const ChunkSource& source, SettingsDocumentReader& reader,
                       std::string& error) {
  std::vector<char> buffer(std::size_t{1} << 16);
  std::string line;
  bool skipping = false;  // inside a line too long to keep
  std::size_t total = 0;
  while (true) {
    const long got = source(buffer.data(), buffer.size());
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    while (!chunk.empty()) {
      const std::size_t end = chunk.find('\n');
      const std::string_view part = chunk.substr(0, end);
      if (!skipping) {
        // Checked before appending, so the buffer never holds more than the limit; a line of
        // exactly that length is still accepted.
        if (line.size() + part.size() > kMaxImportLineBytes) {
          reader.BadLine("a line longer than " + std::to_string(kMaxImportLineBytes) +
                         " bytes, the longest line read");
          line.clear();
          line.shrink_to_fit();
          skipping = true;
        } else {
          line.append(part);
        }
      }
      // With no line feed in the rest of the chunk, the partial line waits for the next one:
      // "ab\ncd" followed by "e\n" gives "ab" and "cde".
      if (end == std::string_view::npos) break;
      if (!skipping) reader.Line(line);
      line.clear();
      skipping = false;
      chunk.remove_prefix(end + 1);
    }
    if (total > kMaxImportFileBytes) {
      // About the line it stopped in: the one too long already named, or
      // the next.
      reader.BadLine("the file goes on past " + std::to_string(kMaxImportFileBytes) +
                         " bytes, the largest file read; the rest was not read",
                     skipping);
      // Passing the size limit is a bad line rather than a read failure, so the caller learns of
      // it from the reader.
      return true;
    }
  }
  // A last line without a line feed still counts, while a file ending in one yields no extra empty
  // line.
  if (!line.empty() && !skipping) reader.Line(line);
  return true;
}

bool OpenSettingsFile(const std::string& path, ChunkSource& source, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open", path, errno);
    return false;
  }
  struct stat status {};
  // Opening a directory for reading succeeds, so it has to be refused here.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    error = Reason("cannot read", path, EISDIR);
    return false;
  }
  // ChunkSource is a std::function and so must be copyable; copies share the descriptor, and the
  // last one to go closes it.
  auto owned = std::shared_ptr<int>(new int(fd), [](int* descriptor) {
    ::close(*descriptor);
    delete descriptor;
  });
  source = [owned](char* buffer, std::size_t size) -> long {
    while (true) {
      const ssize_t got = ::read(*owned, buffer, size);
      if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
  };
  return true;
}

ChunkSource StreamSource(std::istream& in) {
  // The stream is held by reference and must outlive the source. A short read at the end returns
  // its count, and the call after it returns 0.
  return [&in](char* buffer, std::size_t size) -> long {
    in.read(buffer, static_cast<std::streamsize>(size));
    if (in.bad()) {
      // Streams need not set errno, yet the reading loop builds its message from it.
      errno = EIO;
      return -1;
    }
    return static_cast<long>(in.gcount());
  };
}

bool WriteExportFile(const std::string& path, std::string_view content, std::string& error) {
  const std::string foreign = ForeignLinkOnTheWay(path);
  if (!foreign.empty()) {
    struct stat link {};
    ::lstat(foreign.c_str(), &link);
    error = "refusing to follow " + DisplayText(foreign) + ", a link of user " +
            std::to_string(link.st_uid) +
            " in a directory every user may write: it may lead anywhere; export to a path of "
            "your own";
    return false;
  }
  const int named = NamedDescriptor(path);
  if (named >= 0) {
    if (!WriteAll(named, content)) {
      error = Reason("cannot write to", path, errno);
      return false;
    }
    return true;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      error = Reason("cannot write to", path, EISDIR);
      return false;
    }
    if (S_ISBLK(status.st_mode)) {
      error = "refusing to write into " + DisplayText(path) +
              ", a block device: it would write over the start of a disk; export to a file";
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      // A pipe, a character device, a socket: written into, never replaced.
      const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        error = Reason("cannot open", path, errno);
        return false;
      }
      const bool written = WriteAll(fd, content);
      const int saved = errno;
      if (::close(fd) != 0 && written) {
        error = Reason("cannot write to", path, errno);
        return false;
      }
      if (!written) error = Reason("cannot write to", path, saved);
      return written;
    }
    // A regular file, perhaps through links: the file itself is replaced.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
      error = Reason("cannot resolve", path, errno);
      return false;
    }
    return ReplaceRegularFile(path, real.get(), &status, content, error);
  }
  if (errno != ENOENT) {
    error = Reason("cannot write to", path, errno);
    return false;
  }
  // Nothing there, or a link naming nothing: made where the link points.
  const std::string target = DanglingTarget(path);
  if (target.empty()) {
    error = Reason("cannot follow the link", path, ELOOP);
    return false;
  }
  return ReplaceRegularFile(path, target, nullptr, content, error);
}

}  // namespace zepprtadmin

#include "TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zepprtadmin {
namespace {

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open", path, errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    error = Reason("cannot read", path, EISDIR);
    return false;
  }
  std::string data;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      error = Reason("cannot read", path, saved);
      return false;
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  content = std::move(data);
  return true;
}

bool ReplaceFileContent(const std::string& path, std::string_view content, std::string& error) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = Reason("cannot create a file beside", path, errno);
    return false;
  }
  auto fail = [&](const char* what, int code) {
    ::close(fd);
    ::unlink(temporary.data());
    error = Reason(what, path, code);
    return false;
  };
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    written += static_cast<std::size_t>(put);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) return fail("cannot set the mode of", errno);
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.data());
    error = Reason("cannot write", path, saved);
    return false;
  }
  if (::rename(temporary.data(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.data());
    error = Reason("cannot replace", path, saved);
    return false;
  }
  return true;
}

}  // namespace zepprtadmin

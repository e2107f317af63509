#include "storage/ZEPSaveIdentity.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

std::string FormatUtc(std::time_t when) {
  std::tm broken{};
  if (gmtime_r(&when, &broken) == nullptr) return std::string();
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &broken);
  return std::string(text, length);
}

}  // namespace

std::string ZEPCurrentTimeUtc() { return FormatUtc(std::time(nullptr)); }

std::string ZEPFileTimeUtc(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::string();
  return FormatUtc(status.st_mtime);
}

namespace {

std::string LookUpUserName(uid_t uid) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace

std::string ZEPCurrentUserName() {
  // Every save records its user: the user database is read once per
  // effective user, not on every save. A process that changes its effective
  // user (seteuid) is looked up again under the new one. Never destroyed: a
  // save may still run from another library's static destructor.
  struct Known {
    std::mutex mutex;
    bool known = false;
    uid_t uid = 0;
    std::string name;
  };
  static Known* const cache = new Known;
  const uid_t uid = geteuid();
  {
    std::lock_guard<std::mutex> lock(cache->mutex);
    if (cache->known && cache->uid == uid) return cache->name;
  }
  std::string name = LookUpUserName(uid);
  std::lock_guard<std::mutex> lock(cache->mutex);
  cache->known = true;
  cache->uid = uid;
  cache->name = name;
  return name;
}

std::string ZEPCurrentHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

std::string ZEPDescribeCurrentProcess() {
  return "process " + std::to_string(getpid()) + " on host " + ZEPCurrentHostName() + ", user " +
         ZEPCurrentUserName() + ", since " + ZEPCurrentTimeUtc();
}

bool ZEPHolderHasEnded(const std::string& holder) {
  static const std::string kProcess = "process ";
  static const std::string kHost = " on host ";
  if (holder.compare(0, kProcess.size(), kProcess) != 0) return false;
  std::size_t at = kProcess.size();
  long pid = 0;
  const std::size_t digits = at;
  while (at < holder.size() && at - digits < 9 && holder[at] >= '0' && holder[at] <= '9') {
    pid = pid * 10 + (holder[at++] - '0');
  }
  if (at == digits || pid <= 0 || holder.compare(at, kHost.size(), kHost) != 0) return false;
  at += kHost.size();
  const std::size_t comma = holder.find(',', at);
  if (comma == std::string::npos || holder.substr(at, comma - at) != ZEPCurrentHostName()) {
    return false;
  }
  // Asked of the kernel without a signal: ESRCH is a process that no longer
  // runs (EPERM is one of another user that does).
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

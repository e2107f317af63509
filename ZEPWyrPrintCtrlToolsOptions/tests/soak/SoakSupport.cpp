/*
 * Supplies the plumbing a soak run stands on: command-line options, tallies, forked children,
 * scratch paths, and tagged settings written and read back. A parent forks a child with
 * StartChild, the child reports through Send, and the parent collects with Receive until the pipe
 * ends, then reaps it with FinishChild. What the parent learns goes into Figures and Violations,
 * which are printed as two aligned tables. The settings helpers walk ZEPPrtSettingTable by index,
 * so position s means the same setting when writing, locking and reading.
 */
#include "SoakSupport.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ZEPLayeredSettingRepository.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPResultCodes.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"

namespace prtsoak {

// Whatever follows a name is taken as its value, even another option: "--seed --rounds 5" stores
// seed as "--rounds" and leaves "5" malformed. A name given twice keeps the last value.
Options::Options(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    const std::string name = argv[i];
    if (name.rfind("--", 0) != 0 || name.size() < 3 || i + 1 >= argc) {
      _malformed.push_back(name);
      continue;
    }
    _values[name.substr(2)] = argv[++i];
  }
}

std::string Options::Text(const std::string& name, const std::string& fallback) const {
  auto found = _values.find(name);
  return found != _values.end() ? found->second : fallback;
}

// The fallback is for an absent option; text that isn't wholly a number in range gives -1. "12x"
// stops at the x, an empty value consumes nothing, and an overflow shows in errno, which is
// cleared first because strtol leaves it alone on success.
long Options::Number(const std::string& name, long fallback) const {
  auto found = _values.find(name);
  if (found == _values.end()) return fallback;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(found->second.c_str(), &end, 10);
  return end != found->second.c_str() && *end == '\0' && errno == 0 ? value : -1;
}

std::vector<std::string> Options::Problems(const std::vector<std::string>& known,
                                           const std::vector<std::string>& numbers) const {
  std::vector<std::string> problems;
  for (const std::string& each : _malformed) problems.push_back(Join({"malformed: ", each}));
  for (const auto& [name, value] : _values) {
    bool isKnown = false;
    for (const std::string& each : known) isKnown = isKnown || each == name;
    if (!isKnown) problems.push_back(Join({"unknown option --", name}));
  }
  for (const std::string& name : numbers) {
    // Has comes first so that an option left out is no problem. The bound catches a plain 0 as
    // well as the -1 that Number gives for unreadable text.
    if (Has(name) && Number(name, 0) <= 0)
      problems.push_back(
          Join({"--", name, " takes a whole number above 0, not '", Text(name, ""), "'"}));
  }
  return problems;
}

// A linear search over a vector keeps the rows in first-counted order, which a map would lose.
// Adding 0 still creates the row.
void Figures::Add(const std::string& name, long count) {
  for (auto& [each, value] : _counters) {
    if (each == name) {
      value += count;
      return;
    }
  }
  _counters.emplace_back(name, count);
}

long Figures::Get(const std::string& name) const {
  for (const auto& [each, value] : _counters)
    if (each == name) return value;
  return 0;
}

void Figures::Print(std::FILE* out) const {
  for (const auto& [name, value] : _counters)
    std::fprintf(out, "  %-60s %ld\n", name.c_str(), value);
}

// Counts go on after the examples stop: seven of one kind print as 7 with the first five details.
void Violations::Add(const std::string& kind, const std::string& detail) {
  ++_count;
  auto& entry = _kinds[kind];
  ++entry.first;
  if (entry.second.size() < 5) entry.second.push_back(detail);
}

void Violations::Declare(const std::vector<std::string>& kinds) {
  for (const std::string& kind : kinds) _declared.push_back(kind);
}

void Violations::Print(std::FILE* out) const {
  std::fprintf(out, "  %-60s %ld\n", "violations (must be 0)", _count);
  auto print = [&](const std::string& kind) {
    auto found = _kinds.find(kind);
    std::fprintf(out, "    %-58s %ld\n", kind.c_str(),
                 found != _kinds.end() ? found->second.first : 0);
    if (found == _kinds.end()) return;
    for (const std::string& detail : found->second.second)
      std::fprintf(out, "      e.g. %s\n", detail.c_str());
  };
  for (const std::string& kind : _declared) print(kind);
  // Kinds that were never declared follow in the map's alphabetical order; the search keeps
  // declared ones from printing twice.
  for (const auto& [kind, entry] : _kinds)
    if (std::find(_declared.begin(), _declared.end(), kind) == _declared.end()) print(kind);
}

void Send(int fd, char kind, long long a, long long b) {
  Message message;
  message.kind = kind;
  message.a = a;
  message.b = b;
  // Smaller than PIPE_BUF: written whole or not at all.
  while (write(fd, &message, sizeof message) < 0 && errno == EINTR) {
  }
}

// An interrupted poll starts over with the full timeout, so signals can stretch the wait. A closed
// write end also wakes poll, and records still in the pipe are delivered before the read of 0
// bytes turns into -1.
int Receive(int fd, Message* message, int timeoutMs) {
  pollfd ready{fd, POLLIN, 0};
  for (;;) {
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return 0;
    break;
  }
  for (;;) {
    const ssize_t got = read(fd, message, sizeof *message);
    if (got < 0 && errno == EINTR) continue;
    return got == static_cast<ssize_t>(sizeof *message) ? 1 : -1;
  }
}

Child StartChild(const std::function<int(int fd)>& body) {
  int ends[2];
  Child child;
  if (pipe(ends) != 0) return child;
  // Buffered output would otherwise be copied into the child by fork and printed twice.
  std::fflush(nullptr);
  child.pid = fork();
  if (child.pid == 0) {
    close(ends[0]);
    const int result = body(ends[1]);
    // _exit skips the stdio flush as well as exit handlers and static destructors inherited from
    // the parent, so the child's output has to be flushed by hand.
    std::fflush(nullptr);
    _exit(result);
  }
  // While the parent held this write end, Receive could never see the end of the pipe.
  close(ends[1]);
  if (child.pid < 0) {
    close(ends[0]);
    return child;
  }
  child.messages = ends[0];
  return child;
}

// The read end stays open until the child is gone, so a late Send doesn't raise SIGPIPE. A child
// blocked on a full pipe never ends, so it must be drained or killed beforehand. The status is
// also 0 when no child was started.
int FinishChild(Child& child) {
  int status = 0;
  if (child.pid > 0) {
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (child.messages >= 0) close(child.messages);
  child.messages = -1;
  return status;
}

SoakDirectories::SoakDirectories() {
  mkdir(User().c_str(), 0700);
  mkdir(Level().c_str(), 0755);
  mkdir(Copies().c_str(), 0700);
}

// Sets all five variables in either mode, so values inherited through fork or left by an earlier
// call are replaced.
void SoakDirectories::SetEnvironment(bool administrator) const {
  zeptesting::SetEnvironment("ZEPUserSettingPath", User().c_str());
  zeptesting::SetEnvironment("ZEPReferenceSettingPath", Level().c_str());
  zeptesting::SetEnvironment("ZEPSettingAdministrationMode", administrator ? "1" : nullptr);
  zeptesting::SetEnvironment("XDG_CACHE_HOME", Copies().c_str());
  zeptesting::SetEnvironment("ZEPPrintersPath", nullptr);
}

long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, std::size_t index, const Tag& tag,
                  const prtgen::Shape& shape) {
  return prtgen::WriteSetting(settings, ZEPPrtSettingTable[index], tag, shape);
}

long LockSetting(ZEPIPrtPrintersSettingAtt& settings, std::size_t index, bool lock) {
  return (settings.*ZEPPrtSettingTable[index].setLock)(lock ? 1 : 0);
}

// Stops at the first failure without undoing anything: if index 2 fails, settings 0 and 1 already
// carry the new tag and 3 keeps its old value.
long WriteAllSettings(ZEPIPrtPrintersSettingAtt& settings, const Tag& tag,
                      const prtgen::Shape& shape) {
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const long written = WriteSetting(settings, s, tag, shape);
    if (written != S_OK) return written;
  }
  return S_OK;
}

prtgen::FoundSettings ReadAllSettings(ZEPIPrtPrintersSettingAtt& settings,
                                      const prtgen::Shape& shape) {
  prtgen::FoundSettings found;
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[s];
    prtgen::FoundSetting& setting = found.settings[s];
    setting = prtgen::ReadSetting(settings, row, shape);
    // What the getter answered, in words, for a person reading the report.
    if (setting.found == prtgen::Found::Broken) {
      setting.why = Join({row.name, ": read ", CodeText(setting.read), ", ", setting.why});
    }
  }
  return found;
}

long long OwnSaveVersion() {
  for (const ZEPSettingLayerStatus& layer : ZEPSettingRepositoryLayers("Printers"))
    if (layer.own) return layer.record.version;
  return 0;
}

long ReadSettingsFile(bool level, const std::string& directory, ZEPSettingLayerContent* content,
                      long long* version) {
  auto storage = ZEPMakeSettingStorage();
  *version = 0;
  if (level) {
    ZEPSettingLevelRead read;
    const HRESULT hr = storage->ReadLevel(directory, "Printers", "", content, &read);
    if (hr != S_OK) return hr;
    *version = read.record.version;
    // A missing level is a successful read with an Absent source, so it is turned into S_FALSE to
    // match the answer for a missing user file.
    return read.source == ZEPSettingLevelSource::Absent ? S_FALSE : S_OK;
  }
  ZEPSettingFileRecord last;
  const HRESULT hr = storage->Read(directory, "Printers", content, &last);
  *version = last.version;
  return hr;
}

// lstat doesn't follow links, so a dangling symbolic link counts as existing.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// Gives -1 for a missing file, which keeps it distinct from an empty one at 0.
long long FileSize(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A directory that can't be opened gives the same empty list as one without matches. Names come in
// readdir's order, which is unspecified.
std::vector<std::string> Matching(const std::string& directory, const std::string& prefix,
                                  const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test keeps prefix and suffix from overlapping ("ab" and "bc" don't match "abc")
    // and the subtraction below from wrapping around.
    if (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string CodeText(long long code) {
  const HRESULT hr = static_cast<HRESULT>(code);
  const char* name = ZEPResultCodeName(hr);
  char hex[16];
  // The unsigned cast prints a negative code as its 32-bit pattern: -2147467259 becomes
  // 0x80004005.
  std::snprintf(hex, sizeof hex, "0x%08" PRIX32, static_cast<std::uint32_t>(hr));
  return name != nullptr ? Join({name, " (", hex, ")"}) : std::string(hex);
}

}  // namespace prtsoak

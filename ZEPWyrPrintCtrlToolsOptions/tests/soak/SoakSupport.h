// What the two soaks share: options, figures and violations, child
// processes that talk to their parent over a pipe, the scratch directories
// and environment, the component's interfaces in a process, and the printer
// settings written and read by tag (PrtGenerationValues.h).
#ifndef SoakSupport_h
#define SoakSupport_h

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PrtComponentSession.h"
#include "PrtGenerationValues.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace prtsoak {

using prtgen::Join;
using prtgen::Tag;

// "--name value" pairs after the command.
class Options {
 public:
  Options(int argc, char** argv, int first);
  bool Has(const std::string& name) const { return _values.count(name) != 0; }
  std::string Text(const std::string& name, const std::string& fallback) const;
  long Number(const std::string& name, long fallback) const;
  // What was given that no one asked for, or was malformed; `numbers` are
  // the options that take a whole number above 0.
  std::vector<std::string> Problems(const std::vector<std::string>& known,
                                    const std::vector<std::string>& numbers) const;

 private:
  std::map<std::string, std::string> _values;
  std::vector<std::string> _malformed;
};

// Named counters, printed in the order they were first counted.
class Figures {
 public:
  void Add(const std::string& name, long count = 1);
  long Get(const std::string& name) const;
  void Print(std::FILE* out) const;

 private:
  std::vector<std::pair<std::string, long>> _counters;
};

// Violations by kind, with the first examples of each.
class Violations {
 public:
  // Kinds printed whether or not they happened (with their count, 0 when
  // none), so that a run shows what it looked for.
  void Declare(const std::vector<std::string>& kinds);
  void Add(const std::string& kind, const std::string& detail);
  long Count() const { return _count; }
  void Print(std::FILE* out) const;

 private:
  long _count = 0;
  std::vector<std::string> _declared;
  std::map<std::string, std::pair<long, std::vector<std::string>>> _kinds;
};

// One record from a child to its parent, written whole in one write.
struct Message {
  char kind = 0;
  long long a = 0;
  long long b = 0;
};
void Send(int fd, char kind, long long a, long long b = 0);
// 1: a message; 0: none came within `timeoutMs` (-1: wait without end);
// -1: the child closed its end (it ended).
int Receive(int fd, Message* message, int timeoutMs);

// A child process running `body(fd)` with the write end of a message pipe;
// its exit status is what `body` answers. The parent keeps the read end.
struct Child {
  pid_t pid = -1;
  int messages = -1;
};
Child StartChild(const std::function<int(int fd)>& body);
// Waits for the child and closes its pipe; the wait status.
int FinishChild(Child& child);

// The scratch directory of a soak: the user's directory, one administration
// level (its directory made, empty), the users' copies of levels, and room
// for results.
class SoakDirectories {
 public:
  SoakDirectories();
  std::string User() const { return _root.Sub("user"); }
  std::string Level() const { return _root.Sub("level"); }
  std::string Copies() const { return _root.Sub("cache"); }
  std::string Sub(const std::string& name) const { return _root.Sub(name); }
  // The settings' variables for a process of the soak, user or administrator.
  void SetEnvironment(bool administrator) const;

 private:
  zeptesting::TemporaryDirectory _root{"prtsoak"};
};

// The component's two interfaces in this process.
using Session = prttest::ComponentSession;

// Setting `index` (the order of ZEPPrtSettingTable) of write `tag`; the
// setter's result.
long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, std::size_t index, const Tag& tag,
                  const prtgen::Shape& shape);
long LockSetting(ZEPIPrtPrintersSettingAtt& settings, std::size_t index, bool lock);
// All four of write `tag`: the first failure, or S_OK.
long WriteAllSettings(ZEPIPrtPrintersSettingAtt& settings, const Tag& tag,
                      const prtgen::Shape& shape);
// The four settings as the getters hand them out: a getter that fails with
// nothing stored (empty lists, the default path) counts as Absent.
prtgen::FoundSettings ReadAllSettings(ZEPIPrtPrintersSettingAtt& settings,
                                      const prtgen::Shape& shape);

// The record version of the last save of this process's own layer (as
// loaded, or as its last save made it); 0 when none.
long long OwnSaveVersion();

// The file of the printer settings as the storage reads it: the user's own
// file (changed in place; a journal a killed save left is rolled back), or
// an administration level (a snapshot, no copy standing in). S_OK, S_FALSE
// when there is no file, or the failure; *version receives its newest
// record's version.
long ReadSettingsFile(bool level, const std::string& directory, ZEPSettingLayerContent* content,
                      long long* version);

// Whether a file exists (anything at the path) and, for a journal, holds bytes.
bool Exists(const std::string& path);
long long FileSize(const std::string& path);
std::string ReadText(const std::string& path);
// The names in `directory` that start with `prefix` and end with `suffix`.
std::vector<std::string> Matching(const std::string& directory, const std::string& prefix,
                                  const std::string& suffix);

// Seconds since an arbitrary start, steady.
double Now();

// A result code as text: its symbol and value.
std::string CodeText(long long code);

}  // namespace prtsoak

#endif

// The armed scopes of ZEPTestingFileFaults.h: what each thread counts, and
// the decision the replaced file functions
// (ZEPTestingFileFaultFunctions.cpp) ask for before each call.
#include "ZEPTestingFileFaults.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ZEPTestingFileFaultHooks.h"

namespace zeptesting {

namespace {

// Plain data only: the replaced functions may run before any constructor of
// this program and after every destructor.
struct ThreadFaults {
  bool armed;
  bool inside;  // in our own bookkeeping, which must count nothing
  std::size_t calls;
  std::size_t failAt;
  int error;
  unsigned kinds;
  bool endProcess;
  bool failOnward;
  int endReport;
  bool injected;
  char injectedCall[512];
  std::vector<FileCallRecord>* records;
};

thread_local ThreadFaults t_faults;

}  // namespace

namespace filefaulthooks {

bool ShouldFail(unsigned kind, const char* function, Describe describe, const void* context) {
  ThreadFaults& faults = t_faults;
  if (!faults.armed || faults.inside || (faults.kinds & kind) == 0) {
    return false;
  }
  faults.inside = true;
  ++faults.calls;
  const bool first = faults.calls == faults.failAt;
  const bool fail =
      first || (faults.failOnward && faults.failAt != 0 && faults.calls > faults.failAt);
  if (fail || faults.records != nullptr) {
    char detail[400];
    describe(context, detail, sizeof detail);
    if (first) {
      faults.injected = true;
      std::snprintf(faults.injectedCall, sizeof faults.injectedCall, "%s(%s)", function, detail);
    }
    if (faults.records != nullptr) {
      try {
        faults.records->push_back({function, detail});
      } catch (...) {
        // A record lost to a failed allocation only makes a message shorter.
      }
    }
  }
  faults.inside = false;
  if (fail && faults.endProcess) {
    if (faults.endReport >= 0) {
      // Through the replaced write, which forwards while `inside`.
      faults.inside = true;
      char line[sizeof faults.injectedCall + 1];
      const std::size_t length = strnlen(faults.injectedCall, sizeof faults.injectedCall);
      std::memcpy(line, faults.injectedCall, length);
      line[length] = '\n';
      if (write(faults.endReport, line, length + 1) < 0) {
        // The parent then knows no call to name.
      }
    }
    _exit(kFileFaultEndStatus);
  }
  if (fail) {
    errno = faults.error;
  }
  return fail;
}

int InjectedError() { return t_faults.error; }

}  // namespace filefaulthooks

FileFaultScope::FileFaultScope(FileFaultPlan plan, bool recordCalls) {
  ThreadFaults& faults = t_faults;
  faults.inside = true;
  faults.calls = 0;
  faults.failAt = plan.failAt;
  faults.error = plan.error;
  faults.kinds = plan.calls;
  faults.endProcess = plan.action == FileFaultAction::EndProcess;
  faults.failOnward = plan.action == FileFaultAction::FailOnward;
  faults.endReport = plan.endReport;
  faults.injected = false;
  faults.injectedCall[0] = '\0';
  faults.records = recordCalls ? new std::vector<FileCallRecord>() : nullptr;
  faults.inside = false;
  faults.armed = true;
}

FileFaultScope::~FileFaultScope() {
  Disarm();
  delete t_faults.records;
  t_faults.records = nullptr;
}

void FileFaultScope::Disarm() { t_faults.armed = false; }

std::size_t FileFaultScope::Calls() const { return t_faults.calls; }

bool FileFaultScope::Injected() const { return t_faults.injected; }

std::string FileFaultScope::InjectedCall() const { return t_faults.injectedCall; }

std::vector<FileCallRecord> FileFaultScope::RecordedCalls() const {
  ThreadFaults& faults = t_faults;
  const bool wasInside = faults.inside;
  faults.inside = true;
  std::vector<FileCallRecord> copy;
  if (faults.records != nullptr) copy = *faults.records;
  faults.inside = wasInside;
  return copy;
}

}  // namespace zeptesting

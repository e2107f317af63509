// Test seam: failing the Nth call a thread makes to the operating system's
// file functions, as a failing disk, a full disk or a lost share would.
//
// For tests only, from the VN4CORETestingFileFaults object library, which
// defines the C library's file functions themselves (open, read, pwrite64,
// fsync, rename, link, unlink, close, fcntl64, mkdir, stat...) in the program
// that links it. The program's own definitions win over the C library's for
// every library it loads (libVN4CORE, libsqlite3) and over the sanitizer
// runtime's interceptors, and each forwards to the next definition
// (dlsym(RTLD_NEXT)). Link it into exactly the programs that ask for it.
//
// Nothing is counted or failed outside an armed scope, and only the calls of
// the thread that armed it are: the test framework's own output, and other
// threads, are never touched.
//
//   for (std::size_t n = 1;; ++n) {
//     zeptesting::FileFaultScope fault({n, EIO});
//     const HRESULT hr = storage->Write(...);
//     if (!fault.Injected()) break;  // the operation has n - 1 fault points
//     ... hr reports the failure; the files hold what they held ...
//   }
//
// A failed call does nothing and returns -1 with the chosen errno (null for
// getcwd and realpath); a failed close closes the descriptor all the same, as
// Linux does, and then reports the error.
#ifndef ZEPTestingFileFaults_h
#define ZEPTestingFileFaults_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeptesting {

// The kinds of call, for choosing which are counted.
enum FileCall : unsigned {
  kFileOpen = 1u << 0,              // open, open64
  kFileRead = 1u << 1,              // read, pread, pread64
  kFileWrite = 1u << 2,             // write, pwrite, pwrite64
  kFileSync = 1u << 3,              // fsync, fdatasync
  kFileRename = 1u << 4,            // rename
  kFileLink = 1u << 5,              // link
  kFileUnlink = 1u << 6,            // unlink
  kFileClose = 1u << 7,             // close
  kFileTruncate = 1u << 8,          // ftruncate, ftruncate64
  kFileLock = 1u << 9,              // fcntl, fcntl64 taking, giving back or testing a lock
  kFileMakeDirectory = 1u << 10,    // mkdir
  kFileRemoveDirectory = 1u << 11,  // rmdir
  kFileStatus = 1u << 12,           // stat, lstat, fstat and their 64 forms, access
  kFileMode = 1u << 13,             // chmod, fchmod, fchown
  kFilePath = 1u << 14,             // realpath, readlink, getcwd
  kEveryFileCall = (1u << 15) - 1,
};

// What the planned call does: fail, or end the process at once (_exit with
// kFileFaultEndStatus, the call not made), as a process killed at that
// moment would; a test runs such an operation in a child process, which
// first writes the call it ends at to the plan's `endReport` descriptor
// (when not -1), one line.
// FailOnward: the planned call and every counted call after it fail, as
// on a share that stopped answering.
enum class FileFaultAction { Fail, EndProcess, FailOnward };
inline constexpr int kFileFaultEndStatus = 86;

// One armed scope: the `failAt`th counted call (from 1; 0 fails none) fails
// with `error`, or ends the process. Only calls of the kinds in `calls` are
// counted.
struct FileFaultPlan {
  std::size_t failAt = 0;
  int error = 0;
  unsigned calls = kEveryFileCall;
  FileFaultAction action = FileFaultAction::Fail;
  int endReport = -1;
};

// One call counted in a scope, for a test's message: the function and what
// it was given ("pwrite64(fd 7 /tmp/x/Printers.zepsettings, 4096 bytes at
// 8192)").
struct FileCallRecord {
  std::string function;
  std::string detail;
};

// Arms the plan on the calling thread for its lifetime. Scopes do not nest.
class FileFaultScope {
 public:
  explicit FileFaultScope(FileFaultPlan plan, bool recordCalls = false);
  ~FileFaultScope();
  FileFaultScope(const FileFaultScope&) = delete;
  FileFaultScope& operator=(const FileFaultScope&) = delete;

  // How many calls were counted so far (the failed one included).
  std::size_t Calls() const;
  // Whether the planned call came and was failed.
  bool Injected() const;
  // The failed call ("unlink(/tmp/x/Printers.zepsettings.lock)"); empty when
  // none was.
  std::string InjectedCall() const;
  // Every counted call in order, when the scope records them.
  std::vector<FileCallRecord> RecordedCalls() const;

  // Ends the scope early: nothing more is counted or failed.
  void Disarm();
};

}  // namespace zeptesting

#endif

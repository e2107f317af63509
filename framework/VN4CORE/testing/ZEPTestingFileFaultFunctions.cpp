// The C library's file functions, replaced in the program that links the
// VN4CORETestingFileFaults object library (ZEPTestingFileFaults.h). Each asks
// whether this call is to fail and otherwise forwards to the next
// definition: the C library's, or the sanitizer runtime's interceptor in a
// sanitizer build. The set is what libVN4CORE and libsqlite3 call on this
// system (nm -D --undefined-only), each under every name the C library
// exports it by.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ZEPTestingFileFaultHooks.h"
#include "ZEPTestingFileFaults.h"

namespace {

using zeptesting::filefaulthooks::ShouldFail;

// RTLD_NEXT searches only the objects after the one that holds this code, so the answer is not our
// own replacement, which would otherwise call itself without end.
template <class Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::abort();  // no definition after ours: nothing to forward to
  }
  return reinterpret_cast<Function>(symbol);
}

// The next definition of `name`, of the type of the function being defined.
#define ZEP_NEXT(name) static const auto next = Next<decltype(&::name)>(#name)

// What a descriptor is open on, for a message.
void DescribeDescriptor(int descriptor, char* out, std::size_t size) {
  // Goes straight to the next readlink: the replacement below would ask ShouldFail again while a
  // call is still being described.
  static const auto readTarget = Next<decltype(&::readlink)>("readlink");
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char target[320];
  const ssize_t length = readTarget(link, target, sizeof target - 1);
  // readlink does not terminate its text, hence the byte kept free above; when it fails with -1
  // the target becomes an empty string.
  target[length > 0 ? length : 0] = '\0';
  std::snprintf(out, size, "fd %d %s", descriptor, target);
}

// Formatting a null pointer with %s is undefined, and a caller may well pass a null path.
const char* Text(const char* path) { return path != nullptr ? path : "(null)"; }

// Asks whether this call fails, describing it with `describe(out, size)`.
template <class Describe>
bool Fails(unsigned kind, const char* function, const Describe& describe) {
  // The lambda captures nothing and finds `describe` through the context pointer. That points into
  // the caller's frame, so it holds only until this call returns. The functions below return their
  // failure value without setting errno themselves: the caller sees the errno that ShouldFail
  // leaves.
  return ShouldFail(
      kind, function,
      [](const void* context, char* out, std::size_t size) {
        (*static_cast<const Describe*>(context))(out, size);
      },
      &describe);
}

bool FailsOnPath(unsigned kind, const char* function, const char* path) {
  return Fails(kind, function,
               [&](char* out, std::size_t size) { std::snprintf(out, size, "%s", Text(path)); });
}

bool FailsOnTwoPaths(unsigned kind, const char* function, const char* from, const char* to) {
  return Fails(kind, function, [&](char* out, std::size_t size) {
    std::snprintf(out, size, "%s, %s", Text(from), Text(to));
  });
}

bool FailsOnDescriptor(unsigned kind, const char* function, int descriptor) {
  return Fails(kind, function,
               [&](char* out, std::size_t size) { DescribeDescriptor(descriptor, out, size); });
}

bool FailsOnTransfer(unsigned kind, const char* function, int descriptor, std::size_t bytes,
                     long long offset) {
  return Fails(kind, function, [&](char* out, std::size_t size) {
    char file[360];
    DescribeDescriptor(descriptor, file, sizeof file);
    // A negative offset stands for a call that works at the descriptor's own position, such as
    // read and write, and is left out of the message.
    if (offset < 0) {
      std::snprintf(out, size, "%s, %zu bytes", file, bytes);
    } else {
      std::snprintf(out, size, "%s, %zu bytes at %lld", file, bytes, offset);
    }
  });
}

bool FailsOnOpen(const char* function, const char* path, int flags) {
  return Fails(zeptesting::kFileOpen, function, [&](char* out, std::size_t size) {
    // The access mode is a field of the flags, not a single bit (O_RDONLY is 0), so it is masked
    // before the comparison, and O_RDWR shows as "write". Opening /tmp/a with O_RDWR, O_CREAT and
    // O_EXCL gives "/tmp/a, write, create new".
    std::snprintf(out, size, "%s, %s%s%s", Text(path),
                  (flags & O_ACCMODE) == O_RDONLY ? "read" : "write",
                  (flags & O_CREAT) != 0 ? ", create" : "", (flags & O_EXCL) != 0 ? " new" : "");
  });
}

// Covers the locks a process owns and those an open file description owns (the OFD forms), each
// with its test, set and waiting set.
bool IsLockCommand(int command) {
  return command == F_GETLK || command == F_SETLK || command == F_SETLKW ||
         command == F_OFD_GETLK || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

bool FailsOnLock(const char* function, int descriptor, int command, void* argument) {
  if (!IsLockCommand(command)) {
    return false;  // descriptor flags and the like: no storage operation
  }
  return Fails(zeptesting::kFileLock, function, [&](char* out, std::size_t size) {
    char file[360];
    DescribeDescriptor(descriptor, file, sizeof file);
    // May be read as a lock only because the command was checked above: for other commands the
    // argument can be a plain number.
    const auto* lock = static_cast<const struct flock*>(argument);
    const char* type = lock == nullptr           ? "?"
                       : lock->l_type == F_RDLCK ? "read lock"
                       : lock->l_type == F_WRLCK ? "write lock"
                       : lock->l_type == F_UNLCK ? "unlock"
                                                 : "?";
    std::snprintf(out, size, "%s, %s %s", file,
                  command == F_GETLK || command == F_OFD_GETLK ? "test" : "set", type);
  });
}

// O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared; a plain test for
// non-zero would take the opening of a directory for the making of a file.
bool CreatesFile(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

using zeptesting::kFileClose;
using zeptesting::kFileLink;
using zeptesting::kFileMakeDirectory;
using zeptesting::kFileMode;
using zeptesting::kFilePath;
using zeptesting::kFileRead;
using zeptesting::kFileRemoveDirectory;
using zeptesting::kFileRename;
using zeptesting::kFileStatus;
using zeptesting::kFileSync;
using zeptesting::kFileTruncate;
using zeptesting::kFileUnlink;
using zeptesting::kFileWrite;

// Exported from the program (the build hides symbols by default), so that
// the shared libraries' calls reach them.
#pragma GCC visibility push(default)
extern "C" {

int open(const char* path, int flags, ...) {
  // Looked up at the first call and kept in a static of this function, so later calls pay for no
  // search.
  ZEP_NEXT(open);
  mode_t mode = 0;
  // Callers pass a mode only with flags that can create a file; without them there is no third
  // argument to read. The 0 handed on in that case is ignored.
  if (CreatesFile(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (FailsOnOpen("open", path, flags)) return -1;
  return next(path, flags, mode);
}

// A symbol of its own, which code built for 64-bit file offsets may call instead of open; it
// forwards to the next open64 and shows under that name in the message.
int open64(const char* path, int flags, ...) {
  ZEP_NEXT(open64);
  mode_t mode = 0;
  if (CreatesFile(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (FailsOnOpen("open64", path, flags)) return -1;
  return next(path, flags, mode);
}

ssize_t read(int descriptor, void* buffer, size_t bytes) {
  ZEP_NEXT(read);
  // A failing call returns before the real read, so the buffer and the file position stay as they
  // were.
  if (FailsOnTransfer(kFileRead, "read", descriptor, bytes, -1)) return -1;
  return next(descriptor, buffer, bytes);
}

ssize_t pread(int descriptor, void* buffer, size_t bytes, off_t offset) {
  ZEP_NEXT(pread);
  // The offset goes into the message too: 100 bytes from the start of the file show as "100 bytes
  // at 0".
  if (FailsOnTransfer(kFileRead, "pread", descriptor, bytes, offset)) return -1;
  return next(descriptor, buffer, bytes, offset);
}

ssize_t pread64(int descriptor, void* buffer, size_t bytes, off64_t offset) {
  ZEP_NEXT(pread64);
  if (FailsOnTransfer(kFileRead, "pread64", descriptor, bytes, offset)) return -1;
  return next(descriptor, buffer, bytes, offset);
}

ssize_t write(int descriptor, const void* buffer, size_t bytes) {
  ZEP_NEXT(write);
  // The fault is all or nothing: a failing call writes no byte, and no short write is made up
  // here. A call let through may still write less than asked.
  if (FailsOnTransfer(kFileWrite, "write", descriptor, bytes, -1)) return -1;
  return next(descriptor, buffer, bytes);
}

ssize_t pwrite(int descriptor, const void* buffer, size_t bytes, off_t offset) {
  ZEP_NEXT(pwrite);
  if (FailsOnTransfer(kFileWrite, "pwrite", descriptor, bytes, offset)) return -1;
  return next(descriptor, buffer, bytes, offset);
}

ssize_t pwrite64(int descriptor, const void* buffer, size_t bytes, off64_t offset) {
  ZEP_NEXT(pwrite64);
  if (FailsOnTransfer(kFileWrite, "pwrite64", descriptor, bytes, offset)) return -1;
  return next(descriptor, buffer, bytes, offset);
}

int fsync(int descriptor) {
  ZEP_NEXT(fsync);
  // What was written before stays written: a failing call only leaves out the sync, and later
  // reads still see the data.
  if (FailsOnDescriptor(kFileSync, "fsync", descriptor)) return -1;
  return next(descriptor);
}

int fdatasync(int descriptor) {
  ZEP_NEXT(fdatasync);
  if (FailsOnDescriptor(kFileSync, "fdatasync", descriptor)) return -1;
  return next(descriptor);
}

int rename(const char* from, const char* to) noexcept {
  ZEP_NEXT(rename);
  // Both names stay as they were, so a caller that renames a temporary file into place still has
  // that file to remove.
  if (FailsOnTwoPaths(kFileRename, "rename", from, to)) return -1;
  return next(from, to);
}

int link(const char* from, const char* to) noexcept {
  ZEP_NEXT(link);
  if (FailsOnTwoPaths(kFileLink, "link", from, to)) return -1;
  return next(from, to);
}

int unlink(const char* path) noexcept {
  ZEP_NEXT(unlink);
  // The file stays in place when this fails, so clean-up that relies on unlink leaves it behind.
  if (FailsOnPath(kFileUnlink, "unlink", path)) return -1;
  return next(path);
}

int close(int descriptor) {
  ZEP_NEXT(close);
  // Asked while the descriptor is still open, as the description reads its link under
  // /proc/self/fd.
  if (FailsOnDescriptor(kFileClose, "close", descriptor)) {
    // Linux closes the descriptor whatever close reports.
    const int error = errno;
    // The real close may change errno, so the error of the fault is saved before it and put back
    // after; its own result is dropped, as the caller gets -1 either way.
    next(descriptor);
    errno = error;
    return -1;
  }
  return next(descriptor);
}

int ftruncate(int descriptor, off_t length) noexcept {
  ZEP_NEXT(ftruncate);
  // The new length takes the place of the offset and the byte count is 0, so a cut to 4096 shows
  // as "0 bytes at 4096".
  if (FailsOnTransfer(kFileTruncate, "ftruncate", descriptor, 0, length)) return -1;
  return next(descriptor, length);
}

int ftruncate64(int descriptor, off64_t length) noexcept {
  ZEP_NEXT(ftruncate64);
  if (FailsOnTransfer(kFileTruncate, "ftruncate64", descriptor, 0, length)) return -1;
  return next(descriptor, length);
}

int fcntl(int descriptor, int command, ...) {
  ZEP_NEXT(fcntl);
  va_list arguments;
  va_start(arguments, command);
  // Taken in pointer width whatever the command and handed on as it came; only FailsOnLock looks
  // behind it, and only for lock commands. Other commands, such as F_SETFD, are forwarded without
  // a question to ShouldFail.
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (FailsOnLock("fcntl", descriptor, command, argument)) return -1;
  return next(descriptor, command, argument);
}

int fcntl64(int descriptor, int command, ...) {
  ZEP_NEXT(fcntl64);
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (FailsOnLock("fcntl64", descriptor, command, argument)) return -1;
  return next(descriptor, command, argument);
}

int mkdir(const char* path, mode_t mode) noexcept {
  ZEP_NEXT(mkdir);
  // Nothing is created on a failure, so the path is as absent, or as present, as before.
  if (FailsOnPath(kFileMakeDirectory, "mkdir", path)) return -1;
  return next(path, mode);
}

int rmdir(const char* path) noexcept {
  ZEP_NEXT(rmdir);
  if (FailsOnPath(kFileRemoveDirectory, "rmdir", path)) return -1;
  return next(path);
}

int stat(const char* path, struct stat* status) noexcept {
  ZEP_NEXT(stat);
  // `status` is left unwritten on a failure, so the caller has nothing to read from it.
  if (FailsOnPath(kFileStatus, "stat", path)) return -1;
  return next(path, status);
}

int lstat(const char* path, struct stat* status) noexcept {
  ZEP_NEXT(lstat);
  if (FailsOnPath(kFileStatus, "lstat", path)) return -1;
  return next(path, status);
}

int fstat(int descriptor, struct stat* status) noexcept {
  ZEP_NEXT(fstat);
  if (FailsOnDescriptor(kFileStatus, "fstat", descriptor)) return -1;
  return next(descriptor, status);
}

int stat64(const char* path, struct stat64* status) noexcept {
  ZEP_NEXT(stat64);
  // Reported under the same kind as stat, lstat, fstat and access; the function name is what tells
  // them apart.
  if (FailsOnPath(kFileStatus, "stat64", path)) return -1;
  return next(path, status);
}

int lstat64(const char* path, struct stat64* status) noexcept {
  ZEP_NEXT(lstat64);
  if (FailsOnPath(kFileStatus, "lstat64", path)) return -1;
  return next(path, status);
}

int fstat64(int descriptor, struct stat64* status) noexcept {
  ZEP_NEXT(fstat64);
  if (FailsOnDescriptor(kFileStatus, "fstat64", descriptor)) return -1;
  return next(descriptor, status);
}

int access(const char* path, int mode) noexcept {
  ZEP_NEXT(access);
  // Counts as a status call, since it too only asks about the path and changes nothing.
  if (FailsOnPath(kFileStatus, "access", path)) return -1;
  return next(path, mode);
}

int chmod(const char* path, mode_t mode) noexcept {
  ZEP_NEXT(chmod);
  if (FailsOnPath(kFileMode, "chmod", path)) return -1;
  return next(path, mode);
}

int fchmod(int descriptor, mode_t mode) noexcept {
  ZEP_NEXT(fchmod);
  if (FailsOnDescriptor(kFileMode, "fchmod", descriptor)) return -1;
  return next(descriptor, mode);
}

int fchown(int descriptor, uid_t owner, gid_t group) noexcept {
  ZEP_NEXT(fchown);
  // A change of owner shares the kind of the permission changes above.
  if (FailsOnDescriptor(kFileMode, "fchown", descriptor)) return -1;
  return next(descriptor, owner, group);
}

char* realpath(const char* path, char* resolved) noexcept {
  ZEP_NEXT(realpath);
  // Null is how realpath reports failure. With a null `resolved` the real function allocates the
  // result for the caller to free; a failing call allocates none.
  if (FailsOnPath(kFilePath, "realpath", path)) return nullptr;
  return next(path, resolved);
}

ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  ZEP_NEXT(readlink);
  if (FailsOnPath(kFilePath, "readlink", path)) return -1;
  return next(path, buffer, size);
}

char* getcwd(char* buffer, size_t size) noexcept {
  ZEP_NEXT(getcwd);
  // getcwd takes no path, so "." stands for the directory in the message.
  if (FailsOnPath(kFilePath, "getcwd", ".")) return nullptr;
  return next(buffer, size);
}

}  // extern "C"
#pragma GCC visibility pop

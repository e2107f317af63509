// Reading import files line by line in bounded memory, and writing export
// files into what stands at their path.
#ifndef ZEPPRTADMIN_TEXT_FILES_H
#define ZEPPRTADMIN_TEXT_FILES_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "SettingsTextFormat.h"

namespace zepprtadmin {

// Reads at most `size` bytes into `buffer`: the count read, 0 at the end,
// -1 on a failure (errno tells it).
using ChunkSource = std::function<long(char* buffer, std::size_t size)>;

// Hands every line of `source` to `reader`, holding one line at a time. A
// line longer than kMaxImportLineBytes is a bad line (the rest of it is
// skipped); past kMaxImportFileBytes reading stops with a bad line. False,
// with the reason in `error`, when the source cannot be read.
bool ReadSettingsLines(const ChunkSource& source, SettingsDocumentReader& reader,
                       std::string& error);

// Opens `path` to read its lines: a source reading it, or false with the
// reason ("cannot open FILE: No such file or directory"; a directory is
// refused) in `error`. The file is closed when the source is destroyed.
bool OpenSettingsFile(const std::string& path, ChunkSource& source, std::string& error);
// A source reading a stream.
ChunkSource StreamSource(std::istream& in);

// Writes `content` into what stands at `path`:
// - "/dev/stdout", "/dev/stderr", "/dev/fd/N", "/proc/self/fd/N": into
//   that open descriptor, as it is (its offset and flags kept);
// - a pipe, a character device or a socket (through links): opened and
//   written into; a block device is refused (it would be a disk's first
//   bytes written over);
// - a regular file (through links: the file they name): replaced safely by
//   a temporary file in its own directory, synced and renamed over it; it
//   keeps its mode (and its owner and group, where the process may set
//   them); the directory is synced;
// - nothing (or a link naming nothing): made new in the same way, with the
//   usual mode (0666 less the umask).
// A link on the way that another user made in a sticky directory anyone may
// write (/tmp), and that is not the directory owner's, is not followed (as
// the kernel's protected_symlinks does): it is how one user makes another's
// export write over a file of their choice.
// On failure returns false with the reason in `error` (naming the file),
// leaves a regular file as it was and no temporary file behind.
bool WriteExportFile(const std::string& path, std::string_view content, std::string& error);

}  // namespace zepprtadmin

#endif

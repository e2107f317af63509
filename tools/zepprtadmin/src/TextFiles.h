// Whole-file reading and writing for export and import.
#ifndef ZEPPRTADMIN_TEXT_FILES_H
#define ZEPPRTADMIN_TEXT_FILES_H

#include <string>
#include <string_view>

namespace zepprtadmin {

// Reads the whole file. On failure returns false with the reason in `error`
// and leaves `content` alone.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error);

// Replaces the file's content: writes a temporary file beside it, flushes it
// to disk and renames it over `path`, so a reader sees the old file or the
// whole new one, never a part. The new file gets the usual mode (0666 less
// the umask). On failure returns false with the reason in `error`; `path`
// is left as it was and no temporary file stays behind.
bool ReplaceFileContent(const std::string& path, std::string_view content, std::string& error);

}  // namespace zepprtadmin

#endif

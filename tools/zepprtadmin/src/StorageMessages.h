// What the tool says when a repository file cannot be read or saved: the
// file, what is wrong with it (a link or special file refused by design, a
// damaged file, a file that cannot be opened, a path too long for the
// storage, ...) and what to do.
#ifndef ZEPPRTADMIN_STORAGE_MESSAGES_H
#define ZEPPRTADMIN_STORAGE_MESSAGES_H

#include <cstddef>
#include <optional>
#include <string>

#include "ZEPResultCodes.h"

namespace zepprtadmin {

// The longest path the SQLite storage opens (SQLite's MAX_PATHNAME): the
// journal beside a repository file ("FILE-journal") must fit in it.
inline constexpr std::size_t kMaxStoragePathBytes = 512;

struct StorageMessage {
  std::string reason;       // the result code, and what it means for this file
  std::string advice;       // what to do
  bool unreadable = false;  // the file cannot be read (exit status 5)
};

// `file` is the repository file the failure is about (maybe empty);
// `saving`: the failure came from a save, not from reading; `level`: the
// file is an administration level's (published whole, read by every user),
// which is never to be moved away or replaced on the strength of a read
// that may have met a publish; `detail`: what the storage said more (what
// lets others replace a level's files).
StorageMessage DescribeStorageFailure(HRESULT code, const std::string& file, bool saving,
                                      bool level = false, const std::string& detail = "");

// When `file`'s journal would have a path longer than the storage takes:
// the message saying so.
std::optional<std::string> StoragePathTooLong(const std::string& file);

}  // namespace zepprtadmin

#endif

// What a level's last good copy was taken from: how the level's file and its
// publish record looked (lstat: size, modification and change times) when
// the level was read whole and its bytes became the copy, and the bytes the
// record named then (the copy's). Kept beside the copy ("<copy>.source"):
//
//   zep-level-copy-source 1
//   bytes 20480 <SHA-256 of the copy, hexadecimal>
//   record <size> <mtime s> <mtime ns> <ctime s> <ctime ns>
//   level <size> <mtime s> <mtime ns> <ctime s> <ctime ns>
//   check <SHA-256 of every line above, newlines included>
//
// A reader whose copy still holds those bytes, and whose level's file and
// record still look as they did, serves the copy as the level without
// reading either: the record is looked at as it is now (opened and asked
// for its attributes, ZEPLookAtFileAsItIs), the level's file as its
// client's attribute cache shows it; no byte of either crosses the network.
// A publish renames its record into place before its file and
// gives the record a modification time in a later second than the record it
// replaces (ZEPReplaceFileWhole's `laterThanSecond`), so that a completed
// publish changes how the record looks even on file systems that keep times
// in whole seconds (SFTP). A file put in the level's place by hand changes
// how the level looks. A source that does not read whole is not believed:
// the level is read.
#ifndef ZEPLevelCopySource_h
#define ZEPLevelCopySource_h

#include <cstddef>
#include <cstdint>
#include <string>

// How a file looks without being opened.
struct ZEPFileLook {
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;

  bool operator==(const ZEPFileLook& other) const = default;
};

// lstat of `path`: true, with *look, when a regular file stands there.
// What a network file system's client answers from its attribute cache.
bool ZEPLookAtFile(const std::string& path, ZEPFileLook* look);

// The same, told by the file system as the file is now: the file is opened
// (never through a link, never blocking on a pipe; nothing is read) and its
// attributes asked for through the open file, the cached ones set aside.
// An open is what network file systems revalidate a file's attributes on
// (close-to-open: NFS, sshfs, SMB); through sshfs it costs three requests
// (open, its attribute lookup, close) and no content.
bool ZEPLookAtFileAsItIs(const std::string& path, ZEPFileLook* look);

// The same, and the file's bytes (at most `maxBytes`; false when it holds
// more), read through the same open, from the file system and not from
// pages cached of the file: through sshfs one request more.
bool ZEPReadFileAsItIs(const std::string& path, ZEPFileLook* look, std::string* bytes,
                       std::size_t maxBytes);

struct ZEPLevelCopySource {
  std::uint64_t size = 0;
  std::string digest;  // SHA-256 of the copy's bytes, hexadecimal
  ZEPFileLook record;  // the level's publish record
  ZEPFileLook level;   // the level's file
};

// The source file of the copy at `copyFile`.
std::string ZEPLevelCopySourcePath(const std::string& copyFile);

// The most bytes a source file holds.
inline constexpr std::size_t kZEPLevelCopySourceMaxBytes = 1024;

std::string ZEPFormatLevelCopySource(const ZEPLevelCopySource& source);

// True, with *source, when `text` is a whole source file of this format.
bool ZEPParseLevelCopySource(const std::string& text, ZEPLevelCopySource* source);

#endif

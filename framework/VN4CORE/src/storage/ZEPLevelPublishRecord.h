// The publish record of an administration level: a small text file that
// every publish writes beside the level's file ("<file>.published"), naming
// by size and SHA-256 the file the publish puts in place and the one it
// replaces:
//
//   zep-level-publish 1
//   version 67
//   size 20480
//   sha256 <64 hexadecimal digits>
//   previous-size 20480                      (absent for a first publish)
//   previous-sha256 <64 hexadecimal digits>  (absent for a first publish)
//   check <SHA-256 of every line above, newlines included>
//
// `version` is the newest save record in the file the publish puts in
// place. The publisher writes the record first, then renames the new level
// over the old one: while it runs, and when it stops between the two, the
// level's file is one of the two files the record names. A reader proves
// that what it read is one publish whole when the SHA-256 of the bytes it
// read is one of the two; bytes of two files mixed (a network file system
// that serves pages of the replaced file with the new one) match neither.
// The last line checks the record itself, which is one page and may be
// served mixed or cut short in the same way.
//
// The record also lets a reader tell cheaply whether the level is still the
// file its last good copy was taken from: the copy holds the published
// bytes, so its SHA-256 is `sha256` until the next publish writes its
// record (which happens before that publish puts its file in place).
//
// A record of a later format ("zep-level-publish 2" or more) is not
// understood, and the level reads as one without a record.
#ifndef ZEPLevelPublishRecord_h
#define ZEPLevelPublishRecord_h

#include <cstdint>
#include <string>

struct ZEPLevelPublishRecord {
  std::int64_t version = 0;
  std::uint64_t size = 0;
  std::string digest;  // SHA-256 of the file put in place, hexadecimal
  bool hasPrevious = false;
  std::uint64_t previousSize = 0;
  std::string previousDigest;

  // Whether `bytes`, whose SHA-256 is `digest`, are one of the two files.
  bool Names(std::uint64_t bytesSize, const std::string& bytesDigest) const;
};

// The record file of the level file at `levelFile`.
std::string ZEPLevelPublishRecordPath(const std::string& levelFile);

// The most bytes a record file holds (one page).
inline constexpr std::size_t kZEPLevelPublishRecordMaxBytes = 4096;

std::string ZEPFormatLevelPublishRecord(const ZEPLevelPublishRecord& record);

enum class ZEPLevelPublishRecordText {
  Valid,    // *record holds it
  Later,    // a record of a later format: not understood
  Invalid,  // not a whole record (cut short, mixed, or not one at all)
};
ZEPLevelPublishRecordText ZEPParseLevelPublishRecord(const std::string& text,
                                                     ZEPLevelPublishRecord* record);

#endif

// The version mark of an administration level: a small text file beside the
// level's file ("<file>.version-mark") that holds the highest version the
// level has had:
//
//   zep-level-version-mark 1
//   highest 67
//   check <SHA-256 of the two lines above, newlines included>
//
// A publish takes the next version above the mark, the level's publish
// record and the file's own newest record, and raises the mark before it
// puts its record and its file in place. So a level's versions only grow,
// whatever is copied into its place: an old file restored by hand, with or
// without its record, never brings an old number back. Nothing else writes
// or removes the mark. A mark that does not read whole (cut short, damaged,
// of a later format) is not counted; the next publish writes it again.
#ifndef ZEPLevelVersionMark_h
#define ZEPLevelVersionMark_h

#include <cstdint>
#include <string>

// The mark file of the level file at `levelFile`.
std::string ZEPLevelVersionMarkPath(const std::string& levelFile);

// The most bytes a mark file holds.
inline constexpr std::size_t kZEPLevelVersionMarkMaxBytes = 512;

std::string ZEPFormatLevelVersionMark(std::int64_t highest);

// The highest version the text names, or 0 when it is not a whole mark of
// this format.
std::int64_t ZEPParseLevelVersionMark(const std::string& text);

#endif

/*
 * Writes and reads the text record that names, by size and SHA-256, the file a publish puts in
 * place and the one it replaces. Formatting ends the text with a digest of the lines before it.
 * Parsing looks at the format number first, then at the line count and that digest, and only then
 * at the fields, so damaged text is refused before any value is taken from it. Unless the result
 * is Valid, the caller's record is left in its default state.
 */
#include "storage/ZEPLevelPublishRecord.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "storage/ZEPSha256.h"

namespace {

constexpr char kFirstLine[] = "zep-level-publish 1";
// The part of the first line that formats share; the number after the blank tells them apart.
constexpr char kFormatWord[] = "zep-level-publish ";

// Digests are compared as strings, so only one spelling is accepted: 64 digits in lower case.
bool IsDigest(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A decimal number of digits alone, no sign and no leading zero.
bool ParseNumber(const std::string& text, std::uint64_t* number) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 unsigned bits, so the sum
  // below cannot overflow. "0" is accepted, "007" is not.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *number = value;
  return true;
}

}  // namespace

// Size and digest must come from the same pair. Without the hasPrevious test, the default values
// of an absent previous file would take part in the comparison.
bool ZEPLevelPublishRecord::Names(std::uint64_t bytesSize, const std::string& bytesDigest) const {
  return (bytesSize == size && bytesDigest == digest) ||
         (hasPrevious && bytesSize == previousSize && bytesDigest == previousDigest);
}

std::string ZEPLevelPublishRecordPath(const std::string& levelFile) {
  return levelFile + ".published";
}

std::string ZEPFormatLevelPublishRecord(const ZEPLevelPublishRecord& record) {
  std::string text = kFirstLine;
  text += "\nversion " + std::to_string(record.version);
  text += "\nsize " + std::to_string(record.size);
  text += "\nsha256 " + record.digest + "\n";
  // The previous pair is written whole or not at all, which gives a record of seven lines or five.
  if (record.hasPrevious) {
    text += "previous-size " + std::to_string(record.previousSize);
    text += "\nprevious-sha256 " + record.previousDigest + "\n";
  }
  text += "check " + ZEPSha256Hex(text) + "\n";
  return text;
}

ZEPLevelPublishRecordText ZEPParseLevelPublishRecord(const std::string& text,
                                                     ZEPLevelPublishRecord* record) {
  *record = ZEPLevelPublishRecord();
  // The closing newline ensures that the loop below finds at least one line, so front() and back()
  // are valid, and that no text after the last newline goes unnoticed.
  if (text.size() > kZEPLevelPublishRecordMaxBytes || text.empty() || text.back() != '\n') {
    return ZEPLevelPublishRecordText::Invalid;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.front() != kFirstLine) {
    // "zep-level-publish N" with N > 1: written by a later version.
    std::uint64_t format = 0;
    const std::string& first = lines.front();
    // sizeof counts the terminating null, hence the minus one. This is decided before the line
    // count and the check line, since a later format may differ in both.
    if (first.compare(0, sizeof kFormatWord - 1, kFormatWord) == 0 &&
        ParseNumber(first.substr(sizeof kFormatWord - 1), &format) && format > 1) {
      return ZEPLevelPublishRecordText::Later;
    }
    return ZEPLevelPublishRecordText::Invalid;
  }
  if (lines.size() != 5 && lines.size() != 7) return ZEPLevelPublishRecordText::Invalid;
  // The last line checks everything before it.
  const std::string& last = lines.back();
  // Leaves out the last line and its newline: with a text of 300 bytes and a check line of 70, the
  // first 229 are hashed, the newline before the check line included.
  const std::size_t checked = text.size() - last.size() - 1;
  if (last.compare(0, 6, "check ") != 0 ||
      last.substr(6) != ZEPSha256Hex(text.substr(0, checked))) {
    return ZEPLevelPublishRecordText::Invalid;
  }
  // Looks for the label on one given line, so the fields must stand in their written order. The
  // value is all that follows the single blank.
  auto field = [&](std::size_t index, const char* name, std::string* value) {
    const std::string prefix = std::string(name) + " ";
    if (lines[index].compare(0, prefix.size(), prefix) != 0) return false;
    *value = lines[index].substr(prefix.size());
    return true;
  };
  std::string version, size, digest, previousSize, previousDigest;
  std::uint64_t number = 0;
  // Nineteen digits can exceed INT64_MAX (9223372036854775807), so the range is tested before the
  // cast. Nothing has been stored in *record yet, and no reset is needed here.
  if (!field(1, "version", &version) || !ParseNumber(version, &number) ||
      number > static_cast<std::uint64_t>(INT64_MAX)) {
    return ZEPLevelPublishRecordText::Invalid;
  }
  record->version = static_cast<std::int64_t>(number);
  if (!field(2, "size", &size) || !ParseNumber(size, &record->size) ||
      !field(3, "sha256", &digest) || !IsDigest(digest)) {
    *record = ZEPLevelPublishRecord();
    return ZEPLevelPublishRecordText::Invalid;
  }
  record->digest = digest;
  if (lines.size() == 7) {
    if (!field(4, "previous-size", &previousSize) ||
        !ParseNumber(previousSize, &record->previousSize) ||
        !field(5, "previous-sha256", &previousDigest) || !IsDigest(previousDigest)) {
      *record = ZEPLevelPublishRecord();
      return ZEPLevelPublishRecordText::Invalid;
    }
    // Set only after both previous fields have passed, so that Names never compares against half a
    // pair.
    record->hasPrevious = true;
    record->previousDigest = previousDigest;
  }
  return ZEPLevelPublishRecordText::Valid;
}

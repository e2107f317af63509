/*
 * Writes a level's highest version as checked text and reads it back; the parser accepts exactly
 * what the formatter writes for versions of 1 to 18 digits, and answers 0 otherwise.
 */
#include "storage/ZEPLevelVersionMark.h"

#include <cstdint>

#include "storage/ZEPSha256.h"

namespace {

constexpr char kFirstLine[] = "zep-level-version-mark 1\n";
constexpr char kHighestWord[] = "highest ";
constexpr char kCheckWord[] = "check ";

}  // namespace

std::string ZEPLevelVersionMarkPath(const std::string& levelFile) {
  return levelFile + ".version-mark";
}

std::string ZEPFormatLevelVersionMark(std::int64_t highest) {
  std::string text = kFirstLine;
  text += kHighestWord + std::to_string(highest) + "\n";
  // The right side is built before the append, so the hash covers just the first two lines.
  text += kCheckWord + ZEPSha256Hex(text) + "\n";
  return text;
}

std::int64_t ZEPParseLevelVersionMark(const std::string& text) {
  const std::string first = kFirstLine;
  if (text.size() > kZEPLevelVersionMarkMaxBytes || text.compare(0, first.size(), first) != 0) {
    return 0;
  }
  const std::size_t numberStart = first.size() + sizeof kHighestWord - 1;
  if (text.compare(first.size(), sizeof kHighestWord - 1, kHighestWord) != 0) return 0;
  const std::size_t numberEnd = text.find('\n', numberStart);
  // Eighteen digits stay below 10^18, so the sum below cannot overflow; refusing a leading zero
  // keeps 0 free to mean no mark.
  if (numberEnd == std::string::npos || numberEnd == numberStart || numberEnd - numberStart > 18 ||
      (text[numberStart] == '0')) {
    return 0;
  }
  std::int64_t highest = 0;
  for (std::size_t i = numberStart; i < numberEnd; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    highest = highest * 10 + (text[i] - '0');
  }
  // The last line checks the two before it: a mark cut short or mixed with
  // another one's bytes is not counted.
  const std::string checked = text.substr(0, numberEnd + 1);
  // Comparing the whole text also refuses bytes after the check line.
  if (text != checked + kCheckWord + ZEPSha256Hex(checked) + "\n") return 0;
  return highest;
}

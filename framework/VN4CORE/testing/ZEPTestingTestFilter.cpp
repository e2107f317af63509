#include "ZEPTestingTestFilter.h"

#include <vector>

namespace zeptesting {

namespace {

std::vector<std::string> Split(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find(delimiter, start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Glob matching in linear time, backtracking only to the last '*'.
bool Matches(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  std::size_t starPattern = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AnyMatches(const std::string& patterns, const std::string& name) {
  for (const std::string& pattern : Split(patterns, ':')) {
    if (Matches(pattern, name)) return true;
  }
  return false;
}

}  // namespace

bool TestFilterMatches(const std::string& filter, const std::string& fullName) {
  const std::string::size_type dash = filter.find('-');
  if (dash == std::string::npos) {
    // Without a negative part an empty filter matches nothing but "".
    return AnyMatches(filter, fullName);
  }
  const std::string positive = filter.substr(0, dash);
  // Everything after the first '-' excludes, further '-' included.
  return AnyMatches(positive.empty() ? "*" : positive, fullName) &&
         !AnyMatches(filter.substr(dash + 1), fullName);
}

bool IsDisabledTest(const std::string& suiteName, const std::string& testName) {
  return AnyMatches("DISABLED_*:*/DISABLED_*", suiteName) ||
         AnyMatches("DISABLED_*:*/DISABLED_*", testName);
}

}  // namespace zeptesting

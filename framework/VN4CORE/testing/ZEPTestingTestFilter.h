// Which tests a test program is asked to run, decided as GoogleTest decides
// it: the --gtest_filter patterns, disabled tests and sharding. The test main
// (ZEPTestingMain.cpp) uses it to choose the tests it runs each in a process
// of its own.
#ifndef ZEPTestingTestFilter_h
#define ZEPTestingTestFilter_h

#include <string>

namespace zeptesting {

// Whether `fullName` ("Suite.Test") matches a --gtest_filter value:
// ':'-separated patterns with the wildcards '*' and '?', optionally followed
// by '-' and patterns that exclude (an empty positive part then means "*").
bool TestFilterMatches(const std::string& filter, const std::string& fullName);

// Whether a test is disabled: its suite or its own name starts with
// "DISABLED_", or holds "/DISABLED_".
bool IsDisabledTest(const std::string& suiteName, const std::string& testName);

// Whether the `runnable`th runnable test (from 0) belongs to shard `index`
// of `total`.
inline bool IsOnShard(int total, int index, int runnable) { return runnable % total == index; }

}  // namespace zeptesting

#endif

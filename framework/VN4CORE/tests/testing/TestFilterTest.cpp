// Which tests are selected, as GoogleTest selects them.
#include <gtest/gtest.h>

#include "ZEPTestingTestFilter.h"

namespace {

TEST(TestFilter, MatchesAsGoogleTestDoes) {
  // A name matches when some ':'-separated pattern before the first '-' fits and none after it
  // does. For "Suite.*-*Other*:*Third", Suite.Third fits the positive part but is dropped by the
  // second negative pattern, while Suite.Test stays. A filter that starts with '-' selects
  // everything else, and '?' needs exactly one character, so "Suite.?" refuses "Suite.".
  const struct {
    const char* filter;
    const char* name;
    bool matches;
  } rows[] = {
      {"*", "Suite.Test", true},
      {"", "Suite.Test", false},  // without a negative part "" matches only ""
      {"Suite.Test", "Suite.Test", true},
      {"Suite.Test", "Suite.Test2", false},
      {"Suite.*", "Suite.Test", true},
      {"Suite.*", "Other.Test", false},
      {"*.Test", "Suite.Test", true},
      {"Suite.?est", "Suite.Test", true},
      {"Suite.?", "Suite.", false},
      {"Other.*:Suite.Test", "Suite.Test", true},
      {"-Suite.Test", "Suite.Test", false},
      {"-Suite.Test", "Suite.Other", true},
      {"Suite.*-*Other*", "Suite.AnOtherOne", false},
      {"Suite.*-*Other*:*Third", "Suite.Third", false},
      {"Suite.*-*Other*:*Third", "Suite.Test", true},
      // After the first '-' the rest is one negative part, '-' and all.
      {"Suite.*-Suite.Test-X", "Suite.Test", true},
      {"Suite.*-Suite.Test-X", "Suite.Test-X", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*Param/1", "Values/Suite.Test/Param/1", true},
      {"Suite.Test/*", "Suite.Test/0", true},
  };
  // Every row fails at the same source line, so the message names the filter and the test.
  for (const auto& row : rows) {
    EXPECT_EQ(row.matches, zeptesting::TestFilterMatches(row.filter, row.name))
        << "filter \"" << row.filter << "\", test " << row.name;
  }
}

TEST(TestFilter, TellsDisabledTestsAndShards) {
  EXPECT_TRUE(zeptesting::IsDisabledTest("DISABLED_Suite", "Test"));
  EXPECT_TRUE(zeptesting::IsDisabledTest("Suite", "DISABLED_Test"));
  // The prefix also counts right after the '/' of an instantiation name, but not in the middle of
  // a word, as in NotDISABLED_Test.
  EXPECT_TRUE(zeptesting::IsDisabledTest("Values/DISABLED_Suite", "Test/0"));
  EXPECT_FALSE(zeptesting::IsDisabledTest("Suite", "NotDISABLED_Test"));
  EXPECT_FALSE(zeptesting::IsDisabledTest("Suite", "Test"));
  // The arguments are the shard count, the shard index and the test's position: 4 % 3 is 1, so
  // shard 1 takes it, while 5 % 3 is 2. A single shard takes every position.
  EXPECT_TRUE(zeptesting::IsOnShard(3, 1, 4));
  EXPECT_FALSE(zeptesting::IsOnShard(3, 1, 5));
  EXPECT_TRUE(zeptesting::IsOnShard(1, 0, 7));
}

}  // namespace

#include <gtest/gtest.h>

#include <climits>

#include "ZEPListValZEPUnicodeString.h"

namespace {

class ZEPListValZEPUnicodeStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.Append("first");
    list.Append("second");
    list.Append("third");
  }
  ZEPListValZEPUnicodeString list;
};

TEST_F(ZEPListValZEPUnicodeStringTest, IndexesFromOne) {
  ASSERT_EQ(list.Size(), 3);
  EXPECT_STREQ(list[1].ConvertToChar(), "first");
  EXPECT_STREQ(list[3].ConvertToChar(), "third");
  list[2] = "changed";
  const ZEPListValZEPUnicodeString& constant = list;
  EXPECT_STREQ(constant[2].ConvertToChar(), "changed");
}

TEST_F(ZEPListValZEPUnicodeStringTest, OutOfRangeTouchesNoEntry) {
  const int indexes[] = {0, -1, 4, 100, INT_MIN, INT_MAX};
  for (int index : indexes) {
    SCOPED_TRACE(index);
    const ZEPListValZEPUnicodeString& constant = list;
    EXPECT_STREQ(constant[index].ConvertToChar(), "");
    ZEPUnicodeString& scratch = list[index];
    EXPECT_STREQ(scratch.ConvertToChar(), "");
    scratch = "written out of range";
    // Every out-of-range access starts empty again.
    EXPECT_STREQ(list[index].ConvertToChar(), "");
    ASSERT_EQ(list.Size(), 3);
    EXPECT_STREQ(list[1].ConvertToChar(), "first");
    EXPECT_STREQ(list[2].ConvertToChar(), "second");
    EXPECT_STREQ(list[3].ConvertToChar(), "third");
  }
}

TEST_F(ZEPListValZEPUnicodeStringTest, AppendCopiesAndRemoveAllEmpties) {
  ZEPUnicodeString value("fourth");
  list.Append(value);
  value = "changed";
  EXPECT_STREQ(list[4].ConvertToChar(), "fourth");

  // Appending one of the list's own entries.
  list.Append(list[1]);
  EXPECT_STREQ(list[5].ConvertToChar(), "first");

  ZEPListValZEPUnicodeString copy(list);
  list.RemoveAll(1);
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(copy.Size(), 5);
  list = copy;
  EXPECT_EQ(list.Size(), 5);
  EXPECT_STREQ(list[4].ConvertToChar(), "fourth");
  list.RemoveAll(0);
  EXPECT_EQ(list.Size(), 0);
}

TEST_F(ZEPListValZEPUnicodeStringTest, ResizeKeepsTheFirstEntriesAndAddsEmptyOnes) {
  list.Resize(5);
  ASSERT_EQ(list.Size(), 5);
  EXPECT_STREQ(list[3].ConvertToChar(), "third");
  EXPECT_STREQ(list[4].ConvertToChar(), "");
  EXPECT_STREQ(list[5].ConvertToChar(), "");
  // New entries are the list's own: written through their index, they stay.
  list[5] = "fifth";
  EXPECT_STREQ(list[5].ConvertToChar(), "fifth");
  list.Resize(2);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_STREQ(list[2].ConvertToChar(), "second");
  EXPECT_STREQ(list[3].ConvertToChar(), "");  // out of range now
  for (int count : {0, -1, INT_MIN}) {
    SCOPED_TRACE(count);
    list.Resize(count);
    EXPECT_EQ(list.Size(), 0);
  }
}

}  // namespace

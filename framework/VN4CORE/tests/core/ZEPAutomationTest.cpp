#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEPAutomationConversions.h"
#include "ZEPAutomationTypes.h"
#include "ZEPTestingAllocationFailure.h"

namespace {

std::string TextOf(BSTR str) {
  ZEPUnicodeString text;
  text.BuildFromBSTR(str);
  return text.ConvertToChar();
}

// An array of the given strings, owned by the caller.
SAFEARRAY* StringArray(const std::vector<const char*>& texts) {
  SAFEARRAY* array = ZEPCreateVariantSafeArray(static_cast<long>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(ZEPSafeArrayPutString(array, static_cast<long>(i), texts[i]), S_OK);
  }
  return array;
}

TEST(ZEPAutomationString, AllocatesWithLengthAndTerminator) {
  const char16_t units[] = {u'a', u'b', u'c'};
  BSTR str = ZEPAllocString(units, 3);
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(ZEPStringLength(str), 3u);
  EXPECT_EQ(str[0], u'a');
  EXPECT_EQ(str[2], u'c');
  EXPECT_EQ(str[3], 0);
  ZEPFreeString(str);

  BSTR empty = ZEPAllocString(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ZEPStringLength(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  ZEPFreeString(empty);

  EXPECT_EQ(ZEPAllocString(nullptr, 5), nullptr);
  EXPECT_EQ(ZEPStringLength(nullptr), 0u);
  ZEPFreeString(nullptr);
}

TEST(ZEPSafeArray, CreatesEmptyVariantsAndRejectsNegativeCounts) {
  SAFEARRAY* array = ZEPCreateVariantSafeArray(3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(GetVariantArraySize(array), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array->pvData[i].vt, VT_EMPTY);
  EXPECT_EQ(FreeVariantSafeArray(array), S_OK);

  SAFEARRAY* none = ZEPCreateVariantSafeArray(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(GetVariantArraySize(none), 0);
  EXPECT_EQ(FreeVariantSafeArray(none), S_OK);

  EXPECT_EQ(ZEPCreateVariantSafeArray(-1), nullptr);
  EXPECT_EQ(GetVariantArraySize(nullptr), 0);
  EXPECT_EQ(FreeVariantSafeArray(nullptr), S_OK);
}

TEST(ZEPSafeArray, PutStringStoresCopiesAndRejectsBadIndexes) {
  SAFEARRAY* array = ZEPCreateVariantSafeArray(2);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(ZEPSafeArrayPutString(array, 0, "first"), S_OK);
  // Replacing frees the old string (the leak checker would tell).
  ASSERT_EQ(ZEPSafeArrayPutString(array, 0,
                                  "r\xC3\xA9"
                                  "plac\xF0\x9F\x98\x80"),
            S_OK);
  ASSERT_EQ(ZEPSafeArrayPutString(array, 1, nullptr), S_OK);
  EXPECT_EQ(array->pvData[0].vt, VT_BSTR);
  EXPECT_EQ(TextOf(array->pvData[0].bstrVal), "r\xC3\xA9plac\xF0\x9F\x98\x80");
  EXPECT_EQ(TextOf(array->pvData[1].bstrVal), "");

  const long badIndexes[] = {-1, 2, 1000};
  for (long index : badIndexes) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ZEPSafeArrayPutString(array, index, "x"), E_INVALIDARG);
  }
  EXPECT_EQ(ZEPSafeArrayPutString(nullptr, 0, "x"), E_INVALIDARG);
  FreeVariantSafeArray(array);
}

TEST(ZEPSafeArray, ConvertFillsAtMostCountAndSize) {
  SAFEARRAY* array = StringArray({"a", "b\xC3\xA9", "c"});
  struct Case {
    const SAFEARRAY* array;
    long count;
    long expected;
  } cases[] = {
      {array, 3, 3}, {array, 2, 2}, {array, 5, 3}, {array, 0, 0}, {array, -1, 0}, {nullptr, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ZEPUnicodeString strings[5];
    EXPECT_EQ(ConvertSafeArrayVariant(c.array, strings, c.count), c.expected);
    const char* expected[] = {"a", "b\xC3\xA9", "c"};
    for (long i = 0; i < 5; ++i) {
      EXPECT_STREQ(strings[i].ConvertToChar(), i < c.expected ? expected[i] : "");
    }
  }
  EXPECT_EQ(ConvertSafeArrayVariant(array, nullptr, 3), 0);
  FreeVariantSafeArray(array);
}

TEST(ZEPSafeArray, ConvertGivesTextOfEveryVariantKind) {
  SAFEARRAY* array = ZEPCreateVariantSafeArray(6);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(ZEPSafeArrayPutString(array, 0, "text"), S_OK);
  array->pvData[1].vt = VT_I4;
  array->pvData[1].lVal = -42;
  array->pvData[2].vt = VT_BOOL;
  array->pvData[2].boolVal = -1;
  array->pvData[3].vt = VT_BOOL;
  array->pvData[3].boolVal = 0;
  // 4 stays empty; 5 has a type without a text form, which ends the run.
  array->pvData[5].vt = 999;

  ZEPUnicodeString strings[6] = {"x", "x", "x", "x", "x", "x"};
  EXPECT_EQ(ConvertSafeArrayVariant(array, strings, 6), 5);
  EXPECT_STREQ(strings[0].ConvertToChar(), "text");
  EXPECT_STREQ(strings[1].ConvertToChar(), "-42");
  EXPECT_STREQ(strings[2].ConvertToChar(), "1");
  EXPECT_STREQ(strings[3].ConvertToChar(), "0");
  EXPECT_STREQ(strings[4].ConvertToChar(), "");
  EXPECT_STREQ(strings[5].ConvertToChar(), "x");

  ZEPListValZEPUnicodeString list;
  EXPECT_EQ(ZEPSafeArrayVariantToList(array, list), 5);
  EXPECT_EQ(list.Size(), 5);
  array->pvData[5].vt = VT_EMPTY;
  FreeVariantSafeArray(array);
}

// Long texts, so that building each one allocates.
const std::vector<const char*> kLongTexts = {"a first text long enough for the heap",
                                             "a second text long enough for the heap",
                                             "a third text long enough for the heap"};

TEST(ZEPSafeArray, ConvertStopsWhereMemoryRunsOutAndThrowsNothing) {
  SAFEARRAY* array = StringArray(kLongTexts);
  bool sawFailure = false;
  long filled = 0;
  // The n-th allocation fails, for each n until the conversion goes through.
  for (long allowed = 0; filled < 3 && allowed < 1000; ++allowed) {
    SCOPED_TRACE(allowed);
    ZEPUnicodeString strings[3] = {"old", "old", "old"};
    {
      zeptesting::ScopedExhaustedMemory failure(allowed);
      filled = ConvertSafeArrayVariant(array, strings, 3);
    }
    ASSERT_GE(filled, 0);
    ASSERT_LE(filled, 3);
    sawFailure = sawFailure || filled < 3;
    for (long i = 0; i < 3; ++i) {
      EXPECT_STREQ(strings[i].ConvertToChar(), i < filled ? kLongTexts[i] : "old") << i;
    }
  }
  EXPECT_TRUE(sawFailure);
  EXPECT_EQ(filled, 3);
  FreeVariantSafeArray(array);
}

TEST(ZEPSafeArray, ToListLeavesAnEmptyListWhereMemoryRunsOut) {
  SAFEARRAY* array = StringArray(kLongTexts);
  bool sawFailure = false;
  long appended = 0;
  for (long allowed = 0; appended < 3 && allowed < 1000; ++allowed) {
    SCOPED_TRACE(allowed);
    ZEPListValZEPUnicodeString list;
    list.Append("stale entry, long enough for the heap");
    {
      zeptesting::ScopedExhaustedMemory failure(allowed);
      appended = ZEPSafeArrayVariantToList(array, list);
    }
    if (appended == 0) {
      sawFailure = true;
      EXPECT_EQ(list.Size(), 0);
      continue;
    }
    ASSERT_EQ(appended, 3);
    ASSERT_EQ(list.Size(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_STREQ(list[i].ConvertToChar(), kLongTexts[i - 1]) << i;
  }
  EXPECT_TRUE(sawFailure);
  EXPECT_EQ(appended, 3);
  FreeVariantSafeArray(array);
}

TEST(ZEPSafeArray, ListRoundTrip) {
  ZEPListValZEPUnicodeString list;
  list.Append("/opt/printers");
  list.Append("");
  list.Append("C:\\Druckerverzeichnis \xC3\xA4\xF0\x9F\x96\xA8");
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(ZEPListToSafeArrayVariant(list, &array), S_OK);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(GetVariantArraySize(array), 3);

  ZEPListValZEPUnicodeString back;
  back.Append("stale");
  EXPECT_EQ(ZEPSafeArrayVariantToList(array, back), 3);
  ASSERT_EQ(back.Size(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(back[i], list[i]) << i;
  FreeVariantSafeArray(array);

  EXPECT_EQ(ZEPSafeArrayVariantToList(nullptr, back), 0);
  EXPECT_EQ(back.Size(), 0);

  ZEPListValZEPUnicodeString empty;
  ASSERT_EQ(ZEPListToSafeArrayVariant(empty, &array), S_OK);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(GetVariantArraySize(array), 0);
  EXPECT_EQ(ZEPSafeArrayVariantToList(array, back), 0);
  FreeVariantSafeArray(array);

  EXPECT_EQ(ZEPListToSafeArrayVariant(list, nullptr), E_POINTER);
}

// Every allocation that can fail is failed in turn: each run either succeeds
// completely or answers E_OUTOFMEMORY with nothing handed out (and, under the
// leak checker, nothing leaked).
TEST(ZEPSafeArray, ListConversionSurvivesEveryAllocationFailure) {
  ZEPListValZEPUnicodeString list;
  for (const char* text : {"one", "two", "three", "four"}) list.Append(text);
  bool completed = false;
  for (long allowed = 0; !completed && allowed < 100; ++allowed) {
    SCOPED_TRACE(allowed);
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(0x1);
    HRESULT result;
    {
      zeptesting::ScopedNothrowAllocationFailure failure(allowed);
      result = ZEPListToSafeArrayVariant(list, &array);
    }
    if (result == S_OK) {
      completed = true;
      EXPECT_EQ(GetVariantArraySize(array), 4);
      FreeVariantSafeArray(array);
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY);
      EXPECT_EQ(array, nullptr);
    }
  }
  EXPECT_TRUE(completed);
}

TEST(ZEPSafeArray, FailedCopiesKeepWhatWasThere) {
  SAFEARRAY* array = StringArray({"kept"});
  {
    zeptesting::ScopedNothrowAllocationFailure failure;
    EXPECT_EQ(ZEPSafeArrayPutString(array, 0, "lost"), E_OUTOFMEMORY);
    EXPECT_EQ(ZEPCreateVariantSafeArray(2), nullptr);
    EXPECT_EQ(ZEPAllocString(u"x", 1), nullptr);
    BSTR str = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(ZEPUnicodeString("text").ConvertToBSTR(&str), E_OUTOFMEMORY);
    EXPECT_EQ(str, nullptr);
  }
  EXPECT_EQ(TextOf(array->pvData[0].bstrVal), "kept");
  FreeVariantSafeArray(array);
}

}  // namespace

/*
 * Feeds ZEPUnicodeString from C strings and BSTRs and reads it back as UTF-8, as lengths and as
 * UTF-16. Malformed input is expected to become U+FFFD on the way in, so the text kept inside is
 * valid and later conversions can rely on it. The tables pair an input with its exact result; null
 * pointers, moved-from strings and a string assigned from its own buffer are checked one by one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZEPUnicodeString.h"

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A copy of `text` in a heap block of exactly its size, so that a read past
// the terminator is caught by the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TEST(ZEPUnicodeString, CompareTellsIdenticalFromCaseOnlyFromDifferent) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"Lock", "Lock", 1},
      {"", "", 1},
      {"Lock", "LOCK", 2},
      {"lOcK", "LoCk", 2},
      {"A1_b", "a1_B", 2},
      {"Lock", "Lack", 0},
      {"Lock", "Locks", 0},
      {"Lock", "", 0},
      {"[", "{", 0},  // differ by the case bit, but are not letters
      {"@", "`", 0},
      {"\xC3\xA9", "\xC3\x89", 0},  // é and É: only ASCII letters fold
      {"stra\xC3\x9F"
       "e",
       "STRASSE", 0},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // Compared in both orders, since the result must not depend on which side is which.
    EXPECT_EQ(ZEPUnicodeString(c.a).Compare(ZEPUnicodeString(c.b)), c.expected);
    EXPECT_EQ(ZEPUnicodeString(c.b).Compare(ZEPUnicodeString(c.a)), c.expected);
    // Only result 1 counts as equal: "Lock" and "LOCK" compare as 2, so == is false and != is true
    // for them.
    EXPECT_EQ(ZEPUnicodeString(c.a) == ZEPUnicodeString(c.b), c.expected == 1);
    EXPECT_EQ(ZEPUnicodeString(c.a) != ZEPUnicodeString(c.b), c.expected != 1);
  }
}

TEST(ZEPUnicodeString, LengthsCountCharactersAndBytes) {
  struct Case {
    const char* text;
    int characters;
    int bytes;
  } cases[] = {
      {"", 0, 0},
      {"Printers", 8, 8},
      {"h\xC3\xA9llo", 5, 6},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3, 9},
      {"\xF0\x9F\x98\x80", 1, 4},
      {"a\xF0\x9F\x98\x80z", 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ZEPUnicodeString text(c.text);
    EXPECT_EQ(text.GetLengthInChar(), c.characters);
    EXPECT_EQ(text.GetLengthInByte(), c.bytes);
    EXPECT_STREQ(text.ConvertToChar(), c.text);
  }
  // Long texts, counted in blocks and a remainder: each repetition is 3
  // characters in 6 bytes.
  for (int repetitions : {5, 16, 37, 200}) {
    SCOPED_TRACE(repetitions);
    std::string long_text;
    for (int i = 0; i < repetitions; ++i) long_text += "a\xC3\xA9\xE6\x97\xA5";
    // The final z makes the byte length odd, so blocks of an even size always leave a remainder.
    // With 37 repetitions the text has 112 characters in 223 bytes.
    long_text += "z";
    const ZEPUnicodeString text(long_text.c_str());
    EXPECT_EQ(text.GetLengthInChar(), 3 * repetitions + 1);
    EXPECT_EQ(text.GetLengthInByte(), 6 * repetitions + 1);
  }
}

TEST(ZEPUnicodeString, InvalidUtf8IsReplacedPerMaximalSubpart) {
  // One replacement stands for the longest run of bytes that could still begin a valid character.
  // E2 82 is such a beginning and gives one; E0 80 is not, because E0 must be followed by A0 to
  // BF, so E0 80 AF gives three.
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"stray continuation", "a\x80z", "a" + kReplacement + "z"},
      {"two stray continuations", "\x80\xBF", Repeat(kReplacement, 2)},
      {"truncated two-byte at end", "ab\xC3", "ab" + kReplacement},
      {"truncated three-byte at end", "\xE2\x82", kReplacement},
      {"truncated four-byte at end", "\xF0\x9F\x98", kReplacement},
      {"truncated three-byte before ASCII", "\xE2\x82x", kReplacement + "x"},
      {"truncated then valid", "\xE2\xC3\xA9", kReplacement + "\xC3\xA9"},
      {"broken sequence", "\xE2\x28\xA1", kReplacement + "(" + kReplacement},
      {"overlong two-byte", "\xC0\xAF", Repeat(kReplacement, 2)},
      {"overlong C1", "\xC1\xBF", Repeat(kReplacement, 2)},
      {"overlong three-byte", "\xE0\x80\xAF", Repeat(kReplacement, 3)},
      {"overlong four-byte", "\xF0\x80\x80\x80", Repeat(kReplacement, 4)},
      {"high surrogate", "\xED\xA0\x80", Repeat(kReplacement, 3)},
      {"low surrogate", "\xED\xBF\xBF", Repeat(kReplacement, 3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Repeat(kReplacement, 4)},
      {"lead F5", "\xF5\x80\x80\x80", Repeat(kReplacement, 4)},
      {"byte FF", "x\xFFy", "x" + kReplacement + "y"},
      {"last before surrogates kept", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"U+10FFFF kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"U+FFFD kept", kReplacement, kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<char[]> input = ExactCopy(c.input);
    const ZEPUnicodeString constructed(input.get());
    EXPECT_EQ(std::string(constructed.ConvertToChar()), c.expected);
    // Holds text beforehand, so the assignment must replace it and not append to it or keep it.
    ZEPUnicodeString assigned("previous");
    assigned = input.get();
    EXPECT_EQ(std::string(assigned.ConvertToChar()), c.expected);
    // The kept text is valid, so it round-trips unchanged.
    EXPECT_EQ(std::string(ZEPUnicodeString(assigned.ConvertToChar()).ConvertToChar()), c.expected);
  }
}

TEST(ZEPUnicodeString, NullReadsAsEmptyAndCopiesAreIndependent) {
  ZEPUnicodeString fromNull(nullptr);
  EXPECT_STREQ(fromNull.ConvertToChar(), "");
  ZEPUnicodeString text("Protect");
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.GetLengthInByte(), 0);

  ZEPUnicodeString original("Free");
  ZEPUnicodeString copy(original);
  // The copy must keep "Free" after this, which it could not do if it shared a buffer that the
  // assignment changes.
  original = "Protect";
  EXPECT_STREQ(copy.ConvertToChar(), "Free");
  copy = original;
  EXPECT_EQ(copy, original);
  ZEPUnicodeString moved(std::move(copy));
  EXPECT_STREQ(moved.ConvertToChar(), "Protect");
  EXPECT_STREQ(copy.ConvertToChar(), "");  // NOLINT(bugprone-use-after-move): moved-from is empty

  // Assigning a string's own text to it.
  moved = moved.ConvertToChar();
  // The source pointer led into the string's own buffer, so the assignment has to read the text
  // before that buffer is released or overwritten.
  EXPECT_STREQ(moved.ConvertToChar(), "Protect");
}

TEST(ZEPUnicodeString, ConvertToBSTRAndBackKeepsAstralCharacters) {
  const char* texts[] = {"", "Printers", "a\xF0\x9F\x98\x80\xC3\xA9\xE6\x97\xA5",
                         "\xF4\x8F\xBF\xBF"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    BSTR str = nullptr;
    ASSERT_EQ(ZEPUnicodeString(text).ConvertToBSTR(&str), S_OK);
    // Holds for the empty text too: it gives an allocated BSTR of length 0, not null, and is freed
    // like the others.
    ASSERT_NE(str, nullptr);
    ZEPUnicodeString back;
    back.BuildFromBSTR(str);
    EXPECT_STREQ(back.ConvertToChar(), text);
    ZEPFreeString(str);
  }

  BSTR str = nullptr;
  ASSERT_EQ(ZEPUnicodeString("a\xF0\x9F\x98\x80\xC3\xA9").ConvertToBSTR(&str), S_OK);
  // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits, 0x3D, give 0xD83D
  // and whose lower ten, 0x200, give 0xDE00. Three characters thus become four units.
  const std::vector<char16_t> expected = {u'a', 0xD83D, 0xDE00, 0x00E9};
  ASSERT_EQ(ZEPStringLength(str), expected.size());
  EXPECT_EQ(std::vector<char16_t>(str, str + expected.size()), expected);
  // The terminating 0 lies just past the counted length and is not part of it.
  EXPECT_EQ(str[expected.size()], 0);
  ZEPFreeString(str);

  EXPECT_EQ(ZEPUnicodeString("x").ConvertToBSTR(nullptr), E_POINTER);
}

TEST(ZEPUnicodeString, BuildFromBSTRReplacesUnpairedSurrogates) {
  struct Case {
    const char* name;
    std::vector<char16_t> units;
    std::string expected;
  } cases[] = {
      {"high surrogate alone", {0xD800, u'x'}, kReplacement + "x"},
      {"low surrogate alone", {u'x', 0xDC00}, "x" + kReplacement},
      {"high surrogate at end", {u'a', 0xD83D}, "a" + kReplacement},
      {"swapped pair", {0xDE00, 0xD83D}, Repeat(kReplacement, 2)},
      {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"ends at a 0 unit", {u'a', 0, u'b'}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is passed explicitly, so the 0 unit inside the last case is stored along with the
    // b behind it. Reading back stops at that 0 and gives "a".
    BSTR str = ZEPAllocString(c.units.data(), static_cast<std::uint32_t>(c.units.size()));
    ASSERT_NE(str, nullptr);
    ZEPUnicodeString text("previous");
    text.BuildFromBSTR(str);
    EXPECT_EQ(std::string(text.ConvertToChar()), c.expected);
    ZEPFreeString(str);
  }

  ZEPUnicodeString text("previous");
  // A null BSTR empties the string; the earlier text must not survive.
  text.BuildFromBSTR(nullptr);
  EXPECT_STREQ(text.ConvertToChar(), "");
}

}  // namespace

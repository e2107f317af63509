// UTF-8 decoding and checking (ZEPUtf8.h), which the strings, the storage and
// the administration tool share.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ZEPUtf8.h"

namespace {

// A copy of `text` in a block of exactly its size, so that the sanitizer
// build catches any read past it.
std::unique_ptr<char[]> ExactBytes(const std::string& text) {
  // Empty text still gets a block of one byte, which stays unset: the copy below then moves
  // nothing, and the tests pass the text's own size, 0.
  std::unique_ptr<char[]> bytes(new char[text.size() > 0 ? text.size() : 1]);
  std::memcpy(bytes.get(), text.data(), text.size());
  return bytes;
}

TEST(ZEPUtf8, IsValidUtf8AcceptsWellFormedTextAndRefusesTheRest) {
  struct Case {
    const char* label;
    // A std::string rather than a literal, so that a case can hold a NUL: std::string("a\0b", 3)
    // keeps all three bytes, while the bare literal would end at the NUL and test "a" alone.
    std::string text;
    // False for a NUL as well, although UTF-8 itself allows that byte: the check must refuse it in
    // a short text and also as the ninth byte, behind eight plain ones.
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ascii with controls", "a\tb\nc\x01\x7f", true},
      {"long ascii", std::string(37, 'a'), true},
      {"two-byte", "\xC3\xA9t\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte", "\xF0\x9F\x96\xA8", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"U+FFFD itself", "\xEF\xBF\xBD", true},
      {"NUL", std::string("a\0b", 3), false},
      {"NUL after eight ascii bytes", std::string("abcdefgh\0", 9), false},
      {"stray continuation", "\x80", false},
      {"truncated at end", "ab\xE2\x82", false},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"bad continuation", "\xC3\x28", false},
      {"invalid lead", "\xFF", false},
      {"non-ascii after a long ascii run", std::string(20, 'a') + "\xC3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto bytes = ExactBytes(c.text);
    // The block has no terminator, so the size is the only thing that tells the check where to
    // stop.
    EXPECT_EQ(zeputf::IsValidUtf8(bytes.get(), c.text.size()), c.valid);
  }
}

// A sequence the bytes after `size` would complete is cut short: the check
// and the decoding stop at `size`.
TEST(ZEPUtf8, NothingPastTheSizeIsTaken) {
  // Unlike a block from ExactBytes, this array does hold the bytes past the sizes given below, so
  // reading too far would find a whole sequence and wrongly accept it.
  const char euro[] = "\xE2\x82\xAC";
  EXPECT_TRUE(zeputf::IsValidUtf8(euro, 3));
  EXPECT_FALSE(zeputf::IsValidUtf8(euro, 2));
  EXPECT_FALSE(zeputf::IsValidUtf8(euro, 1));
  std::size_t length = 0;
  EXPECT_EQ(zeputf::kIllFormed, zeputf::DecodeUtf8(euro, 2, length));
  // An ill-formed answer still sets the length, to the bytes of the cut sequence: 2 for E2 82, 1
  // for E2 alone.
  EXPECT_EQ(2u, length);
  EXPECT_EQ(zeputf::kIllFormed, zeputf::DecodeUtf8(euro, 1, length));
  EXPECT_EQ(1u, length);
}

TEST(ZEPUtf8, DecodeAnswersTheCodePointOrTheMaximalIllFormedSubpart) {
  struct Case {
    const char* label;
    std::string text;
    char32_t codePoint;
    // How far a caller steps before decoding again. E2 82 x gives 2, so x is decoded next; ED A0
    // 80 gives 1, since A0 cannot follow ED and the lead stands alone.
    std::size_t length;
  } cases[] = {
      {"ascii", "a\xC3", U'a', 1},
      {"two-byte", "\xC3\xA9x", 0xE9, 2},
      {"three-byte", "\xE2\x82\xAC", 0x20AC, 3},
      {"last before surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
      {"four-byte", "\xF0\x9F\x96\xA8", 0x1F5A8, 4},
      {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"U+FFFD itself", "\xEF\xBF\xBD", zeputf::kReplacement, 3},
      {"stray continuation", "\x80\x80", zeputf::kIllFormed, 1},
      {"lead C0", "\xC0\xAF", zeputf::kIllFormed, 1},
      {"lead F5", "\xF5\x80\x80\x80", zeputf::kIllFormed, 1},
      {"overlong three-byte", "\xE0\x80\xAF", zeputf::kIllFormed, 1},
      {"surrogate", "\xED\xA0\x80", zeputf::kIllFormed, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", zeputf::kIllFormed, 1},
      {"broken after two bytes", "\xE2\x82x", zeputf::kIllFormed, 2},
      {"broken after three bytes", "\xF0\x9F\x96x", zeputf::kIllFormed, 3},
      {"broken by a NUL", std::string("\xE2\x82\0", 3), zeputf::kIllFormed, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto bytes = ExactBytes(c.text);
    std::size_t length = 0;
    EXPECT_EQ(zeputf::DecodeUtf8(bytes.get(), c.text.size(), length), c.codePoint);
    EXPECT_EQ(length, c.length);
  }
}

TEST(ZEPUtf8, AppendWritesEachLengthOfSequence) {
  std::string text;
  for (const char32_t codePoint : {U'a', char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F5A8}})
    zeputf::AppendUtf8(text, codePoint);
  // One code point of each length, 1 + 2 + 3 + 4 = 10 bytes. 0xE9 is binary 11 101001, which
  // becomes C3 A9.
  EXPECT_EQ("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8", text);
  std::size_t at = 0;
  for (const char32_t expected : {U'a', char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F5A8}}) {
    std::size_t length = 0;
    EXPECT_EQ(expected, zeputf::DecodeUtf8(text.data() + at, text.size() - at, length));
    at += length;
  }
  // The lengths add up to the whole text, 10, so decoding neither skipped nor left a byte.
  EXPECT_EQ(text.size(), at);
}

}  // namespace

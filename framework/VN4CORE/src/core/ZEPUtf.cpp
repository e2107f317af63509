#include "ZEPUtf.h"

#include <cstdint>
#include <cstring>

namespace zeputf {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// A terminated text reaches its terminator within this many bytes, as far
// as DecodeUtf8 is concerned: it never reads past the byte that breaks a
// sequence, and the terminator breaks every one.
constexpr std::size_t kTerminated = static_cast<std::size_t>(-1);

}  // namespace

// Well-formed sequences (the Unicode standard's table of well-formed UTF-8
// byte sequences): the lead byte fixes the length and the range of the second
// byte; every later byte is 80..BF. A sequence that breaks off is one subpart
// up to, and not including, the byte that broke it (or the end of the bytes
// given).
char32_t DecodeUtf8(const char* text, std::size_t size, std::size_t& length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = bytes[0];
  length = 1;
  if (lead < 0x80) return lead;

  std::size_t expected = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  char32_t codePoint = 0;
  if (InRange(lead, 0xC2, 0xDF)) {
    expected = 2;
    codePoint = lead & 0x1F;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    expected = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    expected = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    // A stray continuation byte, C0, C1 or F5..FF.
    return kIllFormed;
  }

  for (std::size_t i = 1; i < expected; ++i) {
    if (i == size) {
      length = i;
      return kIllFormed;
    }
    const unsigned char byte = bytes[i];
    const bool fits = i == 1 ? InRange(byte, secondLow, secondHigh) : InRange(byte, 0x80, 0xBF);
    if (!fits) {
      length = i;
      return kIllFormed;
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  length = expected;
  return codePoint;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string SanitizeUtf8(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  // Most texts are ASCII: copied whole once no other byte is met.
  std::size_t i = 0;
  while (text[i] != 0 && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (text[i] == 0) {
    out.assign(text, i);
    return out;
  }
  out.assign(text, i);
  while (text[i] != 0) {
    std::size_t length = 0;
    if (DecodeUtf8(text + i, kTerminated, length) == kIllFormed) {
      AppendUtf8(out, kReplacement);
    } else {
      out.append(text + i, length);
    }
    i += length;
  }
  return out;
}

bool IsValidUtf8(const char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    // Runs of ASCII, eight bytes at a time: none with its high bit set and
    // none 0 (the zero test is exact once no high bit is set). The last
    // bytes are read into a word filled with 0x01, which passes both tests.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kLow = 0x0101010101010101ull;
    auto isAscii = [&](std::uint64_t word) {
      return (word & kHigh) == 0 && ((word - kLow) & ~word & kHigh) == 0;
    };
    std::uint64_t word;
    while (i + 8 <= size) {
      std::memcpy(&word, text + i, sizeof word);
      if (!isAscii(word)) break;
      i += 8;
    }
    if (i + 8 > size && i < size) {
      word = kLow;
      std::memcpy(&word, text + i, size - i);
      if (isAscii(word)) return true;
    }
    if (i >= size) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    if (DecodeUtf8(text + i, size - i, length) == kIllFormed) return false;
    i += length;
  }
  return true;
}

std::size_t Utf16Length(const char* text) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (text[i] != 0) {
    std::size_t length = 0;
    const char32_t codePoint = DecodeUtf8(text + i, kTerminated, length);
    units += codePoint != kIllFormed && codePoint >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

BSTR NewBSTRFromUtf8(const char* text) {
  if (text == nullptr) text = "";
  BSTR str = ZEPAllocStringZeroed(Utf16Length(text));
  if (str == nullptr) return nullptr;
  char16_t* unit = str;
  std::size_t i = 0;
  while (text[i] != 0) {
    std::size_t length = 0;
    char32_t codePoint = DecodeUtf8(text + i, kTerminated, length);
    if (codePoint == kIllFormed) codePoint = kReplacement;
    if (codePoint >= 0x10000) {
      const char32_t offset = codePoint - 0x10000;
      *unit++ = static_cast<char16_t>(0xD800 + (offset >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      *unit++ = static_cast<char16_t>(codePoint);
    }
    i += length;
  }
  return str;
}

std::string Utf8FromUtf16(const char16_t* units, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace zeputf

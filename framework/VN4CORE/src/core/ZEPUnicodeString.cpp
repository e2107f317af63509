#include "ZEPUnicodeString.h"

#include <utility>

#include "ZEPUtf.h"

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char AsciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

ZEPUnicodeString::ZEPUnicodeString() = default;

ZEPUnicodeString::ZEPUnicodeString(const char* utf8) : _utf8(zeputf::SanitizeUtf8(utf8)) {}

ZEPUnicodeString::ZEPUnicodeString(const ZEPUnicodeString& other) = default;

ZEPUnicodeString::ZEPUnicodeString(ZEPUnicodeString&& other) noexcept
    : _utf8(std::move(other._utf8)) {
  other._utf8.clear();
}

ZEPUnicodeString::~ZEPUnicodeString() = default;

ZEPUnicodeString& ZEPUnicodeString::operator=(const char* utf8) {
  // Sanitised into a temporary first: `utf8` may point into this string.
  _utf8 = zeputf::SanitizeUtf8(utf8);
  return *this;
}

ZEPUnicodeString& ZEPUnicodeString::operator=(const ZEPUnicodeString& other) = default;

ZEPUnicodeString& ZEPUnicodeString::operator=(ZEPUnicodeString&& other) noexcept {
  if (this != &other) {
    _utf8 = std::move(other._utf8);
    other._utf8.clear();
  }
  return *this;
}

int ZEPUnicodeString::Compare(const ZEPUnicodeString& other) const {
  if (_utf8 == other._utf8) return 1;
  if (_utf8.size() != other._utf8.size()) return 0;
  // Only ASCII letters fold; bytes of other characters must match exactly,
  // which keeps multi-byte sequences intact.
  for (std::size_t i = 0; i < _utf8.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(_utf8[i]);
    const unsigned char b = static_cast<unsigned char>(other._utf8[i]);
    if (a == b) continue;
    if (!IsAsciiLetter(a) || !IsAsciiLetter(b) || AsciiLower(a) != AsciiLower(b)) return 0;
  }
  return 2;
}

bool ZEPUnicodeString::operator==(const ZEPUnicodeString& other) const {
  return _utf8 == other._utf8;
}

bool ZEPUnicodeString::operator!=(const ZEPUnicodeString& other) const {
  return _utf8 != other._utf8;
}

int ZEPUnicodeString::GetLengthInChar() const {
  // The text is valid UTF-8: every byte but a continuation byte starts a
  // character. Counted as a plain loop over the bytes, which the compiler
  // turns into vector code.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(_utf8.data());
  const std::size_t size = _utf8.size();
  std::size_t continuations = 0;
  for (std::size_t i = 0; i < size; ++i) continuations += (bytes[i] & 0xC0) == 0x80;
  return static_cast<int>(size - continuations);
}

int ZEPUnicodeString::GetLengthInByte() const { return static_cast<int>(_utf8.size()); }

const char* ZEPUnicodeString::ConvertToChar() const { return _utf8.c_str(); }

HRESULT ZEPUnicodeString::ConvertToBSTR(BSTR* out) const {
  if (out == nullptr) return E_POINTER;
  *out = zeputf::NewBSTRFromUtf8(_utf8.c_str());
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void ZEPUnicodeString::BuildFromBSTR(const BSTR str) {
  std::size_t length = ZEPStringLength(str);
  // The text is a C string: it ends at the first 0 unit.
  for (std::size_t i = 0; i < length; ++i) {
    if (str[i] == 0) {
      length = i;
      break;
    }
  }
  _utf8 = zeputf::Utf8FromUtf16(str, length);
}

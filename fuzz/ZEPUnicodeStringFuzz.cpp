// Fuzzes ZEPUnicodeString's UTF-8 and UTF-16 handling with arbitrary bytes.
//
// Checked for every input: nothing is read out of bounds (the sanitizer), the
// kept text is valid UTF-8 (sanitising it again changes nothing), the
// character count matches its code points, and the UTF-16 round trip through
// an automation string gives the same text back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZEPAutomationTypes.h"
#include "ZEPUnicodeString.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

int CodePoints(const char* text) {
  int count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if ((*p & 0xC0) != 0x80) ++count;
  }
  return count;
}

void CheckInvariants(const ZEPUnicodeString& text) {
  const ZEPUnicodeString again(text.ConvertToChar());
  Check(again == text);
  Check(text.Compare(again) == 1);
  Check(text.GetLengthInChar() == CodePoints(text.ConvertToChar()));
  Check(text.GetLengthInByte() == static_cast<int>(std::strlen(text.ConvertToChar())));

  BSTR str = nullptr;
  if (text.ConvertToBSTR(&str) != S_OK) return;  // exhausted memory
  ZEPUnicodeString back;
  back.BuildFromBSTR(str);
  Check(back == text);
  ZEPFreeString(str);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As UTF-8: an exactly sized, terminated copy, so that reading past the
  // terminator is caught.
  std::vector<char> bytes(data, data + size);
  bytes.push_back(0);
  CheckInvariants(ZEPUnicodeString(bytes.data()));

  // As UTF-16 units of an automation string.
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  BSTR str = ZEPAllocString(units.data(), static_cast<std::uint32_t>(units.size()));
  if (str != nullptr) {
    ZEPUnicodeString fromUnits;
    fromUnits.BuildFromBSTR(str);
    CheckInvariants(fromUnits);
    ZEPFreeString(str);
  }
  return 0;
}

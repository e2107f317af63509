/*
 * The lead byte fixes how many continuation bytes must follow and which range the first may take,
 * and the text check hops along by the returned length until the end or a 0.
 */
#include "Utf8.h"

namespace zepprtadmin {

std::size_t WellFormedUtf8Length(std::string_view text, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const std::size_t left = text.size() - i;
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  std::size_t continuation = 0;
  unsigned char low = 0x80;  // bounds of the first continuation byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // The lead counts in left: E2 82 at the end gives 2 <= 2 and is refused before p[2] is read.
  if (left <= continuation) return 0;
  // ED A0 80 (U+D800) stops here, as A0 is above the 9F set for ED.
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t k = 2; k <= continuation; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  }
  return continuation + 1;
}

bool IsStorableText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\0') return false;
    const std::size_t length = WellFormedUtf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace zepprtadmin

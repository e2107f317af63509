// UTF-8 well-formedness.
#ifndef ZEPPRTADMIN_UTF8_H
#define ZEPPRTADMIN_UTF8_H

#include <cstddef>
#include <string_view>

namespace zepprtadmin {

// The length of the well-formed UTF-8 sequence that starts at text[i] (1 for
// an ASCII byte), or 0 when none starts there. `i` is below text.size().
std::size_t WellFormedUtf8Length(std::string_view text, std::size_t i);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) and holds no NUL byte. The component's strings
// would silently replace anything else, so the tool refuses it instead.
bool IsStorableText(std::string_view text);

}  // namespace zepprtadmin

#endif

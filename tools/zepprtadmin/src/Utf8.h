// UTF-8 well-formedness.
#ifndef ZEPPRTADMIN_UTF8_H
#define ZEPPRTADMIN_UTF8_H

#include <string_view>

namespace zepprtadmin {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) and holds no NUL byte. The component's strings
// would silently replace anything else, so the tool refuses it instead.
bool IsStorableText(std::string_view text);

}  // namespace zepprtadmin

#endif

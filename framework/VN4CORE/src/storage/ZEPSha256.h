// SHA-256 of a byte string: what a publish record names a level file by.
#ifndef ZEPSha256_h
#define ZEPSha256_h

#include <string>
#include <string_view>

// The digest of `bytes` in 64 lower-case hexadecimal digits.
std::string ZEPSha256Hex(std::string_view bytes);

#endif

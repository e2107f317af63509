/*
 * Judges a name by its bytes alone, without asking the file system.
 */
#include "storage/ZEPRepositoryName.h"

#include <cstring>

bool ZEPIsPlainRepositoryName(const char* name) {
  if (name == nullptr) {
    return false;
  }
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > 200 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20 and UTF-8 names be
    // refused.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c < 0x20 || c == 0x7F) {
      return false;
    }
  }
  return true;
}

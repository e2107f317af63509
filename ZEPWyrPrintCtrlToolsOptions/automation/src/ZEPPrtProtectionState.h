// Protection states of printer directories: their words, as the native
// interface stores them, and their numbers, as the automation interface
// exchanges them (1 "Protect", 0 "Free").
#ifndef ZEPPrtProtectionState_h
#define ZEPPrtProtectionState_h

#include <cstdint>

#include "ZEPUnicodeString.h"

enum : std::int32_t { ZEPPrtStateFree = 0, ZEPPrtStateProtect = 1 };

// The word of a state number; false for a number other than 0 and 1.
bool ZEPPrtStateWord(std::int32_t state, ZEPUnicodeString& word);
// The number of a state word, matched as the native interface matches it
// ("protect" matches "Protect"); false for any other text.
bool ZEPPrtStateNumber(const ZEPUnicodeString& word, std::int32_t& state);

#endif

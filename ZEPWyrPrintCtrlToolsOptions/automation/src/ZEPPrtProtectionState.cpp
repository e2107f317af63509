/*
 * Translates the state numbers 1 and 0 to the component's words and back. When either function
 * answers false, it leaves its out parameter as it was.
 */
#include "ZEPPrtProtectionState.h"

#include "ZEPPrtPrintersSettingTable.h"

namespace {

// The component's words.
constexpr const char* kProtect = ZEPPrtStateWordProtect;
constexpr const char* kFree = ZEPPrtStateWordFree;

}  // namespace

bool ZEPPrtStateWord(std::int32_t state, ZEPUnicodeString& word) {
  switch (state) {
    case ZEPPrtStateProtect:
      word = kProtect;
      return true;
    case ZEPPrtStateFree:
      word = kFree;
      return true;
    default:
      return false;
  }
}

bool ZEPPrtStateNumber(const ZEPUnicodeString& word, std::int32_t& state) {
  // Compare signals a match with a value above 0, not with 0 as strcmp does.
  if (word.Compare(ZEPUnicodeString(kProtect)) > 0) {
    state = ZEPPrtStateProtect;
    return true;
  }
  if (word.Compare(ZEPUnicodeString(kFree)) > 0) {
    state = ZEPPrtStateFree;
    return true;
  }
  return false;
}

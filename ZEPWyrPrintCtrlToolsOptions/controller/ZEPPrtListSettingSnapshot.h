// ZEPPrtListSettingSnapshot: what a list setting's keys (its count and its two
// string arrays) held before a write, so that a write that fails part-way can
// put back exactly what it changed.
//
// Every allocation goes through the nothrow operators, as in ZEPStringArray.
#ifndef ZEPPrtListSettingSnapshot_h
#define ZEPPrtListSettingSnapshot_h

#include "ZEPStringArray.h"

struct ZEPPrtStoredKey {
  // Whether a value was read: one integer for the count key, at least one
  // string for an array key.
  bool present = false;
  int integer = 0;         // the count key's value
  ZEPStringArray strings;  // an array key's values: the first `size` entries
  long size = 0;
};

// Indexed by a key's position after the setting's name in its key-table
// entry: 0 the count, 1 and 2 the arrays.
struct ZEPPrtListSettingSnapshot {
  enum { kKeys = 3 };
  ZEPPrtStoredKey keys[kKeys];
};

#endif

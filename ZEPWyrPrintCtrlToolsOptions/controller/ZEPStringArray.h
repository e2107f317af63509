// ZEPStringArray: the temporary array of string pointers that the array forms
// of ReadAttr and WriteAttr take.
//
// Every allocation goes through the nothrow operators: an array that cannot
// be allocated makes Allocate... answer false; a string that cannot be
// allocated leaves its entry null. The destructor frees the non-null strings
// and the array, so a temporary never outlives the step that made it.
#ifndef ZEPStringArray_h
#define ZEPStringArray_h

#include "ZEPListValZEPUnicodeString.h"
#include "ZEPUnicodeString.h"

class ZEPStringArray {
 public:
  ZEPStringArray() = default;
  ZEPStringArray(const ZEPStringArray&) = delete;
  ZEPStringArray& operator=(const ZEPStringArray&) = delete;
  ~ZEPStringArray();

  // `count` null entries.
  bool Allocate(long count);
  // `count` entries, each a new string holding `text`.
  bool AllocateFilled(long count, const char* text);
  // One new copy of each entry of `list`, in list order.
  bool AllocateCopies(const ZEPListValZEPUnicodeString& list);

  // Exchanges the entries of the two arrays.
  void Swap(ZEPStringArray& other);

  // Takes ownership of `value` (which may be null) as entry `index`, from 0.
  void Set(long index, ZEPUnicodeString* value);

  ZEPUnicodeString** Entries() const { return _entries; }
  long Count() const { return _count; }
  // Entry `index`, from 0; null for a string that could not be allocated.
  ZEPUnicodeString* Entry(long index) const { return _entries[index]; }

 private:
  ZEPUnicodeString** _entries = nullptr;
  long _count = 0;
};

#endif

/*
 * Builds, fills and frees an owned array of string pointers. Both filling operations start with
 * Allocate, which sets every entry to null, so the destructor can free an array that was only
 * partly filled. They answer true even when single strings could not be allocated, so callers must
 * check entries for null.
 */
#include "ZEPStringArray.h"

#include <new>

ZEPStringArray::~ZEPStringArray() {
  if (!_entries) return;
  for (long i = 0; i < _count; ++i) delete _entries[i];
  delete[] _entries;
}

bool ZEPStringArray::Allocate(long count) {
  if (count < 0) return false;
  _entries = new (std::nothrow) ZEPUnicodeString*[count];
  if (!_entries) return false;
  _count = count;
  // New pointer arrays start uninitialised, and both the destructor and Set delete whatever an
  // entry holds.
  for (long i = 0; i < count; ++i) _entries[i] = nullptr;
  return true;
}

bool ZEPStringArray::AllocateFilled(long count, const char* text) {
  if (!Allocate(count)) return false;
  // An empty text (what reads fill in) needs no check as UTF-8.
  const bool empty = text == nullptr || text[0] == '\0';
  for (long i = 0; i < count; ++i) {
    _entries[i] =
        empty ? new (std::nothrow) ZEPUnicodeString() : new (std::nothrow) ZEPUnicodeString(text);
  }
  return true;
}

bool ZEPStringArray::AllocateCopies(const ZEPListValZEPUnicodeString& list) {
  if (!Allocate(list.Size())) return false;
  // The list counts from 1 and the array from 0: for three entries, list[1] to list[3] become
  // entries 0 to 2.
  for (long i = 0; i < _count; ++i)
    _entries[i] = new (std::nothrow) ZEPUnicodeString(list[static_cast<int>(i) + 1]);
  return true;
}

// Frees the entry it replaces; `index` must lie below the count, which is not checked here.
void ZEPStringArray::Set(long index, ZEPUnicodeString* value) {
  delete _entries[index];
  _entries[index] = value;
}

// Exchanges only pointers and counts, so no string is copied and nothing can fail for lack of
// memory.
void ZEPStringArray::Swap(ZEPStringArray& other) {
  ZEPUnicodeString** entries = _entries;
  const long count = _count;
  _entries = other._entries;
  _count = other._count;
  other._entries = entries;
  other._count = count;
}

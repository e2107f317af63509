// ZEPListValZEPUnicodeString: the framework's list of strings, indexed from 1.
//
// An index outside 1..Size() never touches memory outside the list: the
// constant operator[] answers a shared empty string, the non-constant one a
// scratch string owned by the list, emptied on every such access, so a write
// through an out-of-range index changes no entry.
#ifndef ZEPListValZEPUnicodeString_h
#define ZEPListValZEPUnicodeString_h

#include <vector>

#include "ZEPUnicodeString.h"
#include "ZEPVN4COREExport.h"

class ZEP_VN4CORE_API ZEPListValZEPUnicodeString {
 public:
  ZEPListValZEPUnicodeString();
  ZEPListValZEPUnicodeString(const ZEPListValZEPUnicodeString& other);
  ZEPListValZEPUnicodeString& operator=(const ZEPListValZEPUnicodeString& other);
  ~ZEPListValZEPUnicodeString();

  int Size() const;
  ZEPUnicodeString& operator[](int index);
  const ZEPUnicodeString& operator[](int index) const;
  // Appends a copy of the string.
  void Append(const ZEPUnicodeString& value);
  // Makes the list hold `count` entries (none for a count below 1): the
  // first ones as they are, new ones empty.
  void Resize(int count);
  // Empties the list. The memory-handling value is accepted for the
  // framework's signature; every value frees the entries.
  void RemoveAll(int memoryHandling = 1);

 private:
  std::vector<ZEPUnicodeString> _items;
  ZEPUnicodeString _outOfRange;
};

#endif

#include "ZEPListValZEPUnicodeString.h"

ZEPListValZEPUnicodeString::ZEPListValZEPUnicodeString() = default;

// The scratch entry is not part of the list's value and is not copied.
ZEPListValZEPUnicodeString::ZEPListValZEPUnicodeString(const ZEPListValZEPUnicodeString& other)
    : _items(other._items) {}

ZEPListValZEPUnicodeString& ZEPListValZEPUnicodeString::operator=(
    const ZEPListValZEPUnicodeString& other) {
  if (this != &other) _items = other._items;
  return *this;
}

ZEPListValZEPUnicodeString::~ZEPListValZEPUnicodeString() = default;

int ZEPListValZEPUnicodeString::Size() const { return static_cast<int>(_items.size()); }

// The bounds are checked against the vector itself: Size() is exported, so a
// call to it from here would go through the library's PLT.
ZEPUnicodeString& ZEPListValZEPUnicodeString::operator[](int index) {
  if (index < 1 || static_cast<std::size_t>(index) > _items.size()) {
    _outOfRange = ZEPUnicodeString();
    return _outOfRange;
  }
  return _items[static_cast<std::size_t>(index - 1)];
}

const ZEPUnicodeString& ZEPListValZEPUnicodeString::operator[](int index) const {
  static const ZEPUnicodeString empty;
  if (index < 1 || static_cast<std::size_t>(index) > _items.size()) return empty;
  return _items[static_cast<std::size_t>(index - 1)];
}

void ZEPListValZEPUnicodeString::Append(const ZEPUnicodeString& value) { _items.push_back(value); }

void ZEPListValZEPUnicodeString::Resize(int count) {
  _items.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

void ZEPListValZEPUnicodeString::RemoveAll(int) { _items.clear(); }

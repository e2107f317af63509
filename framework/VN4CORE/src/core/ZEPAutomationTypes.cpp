#include "ZEPAutomationTypes.h"

#include <cstring>
#include <limits>
#include <new>

#include "ZEPUtf.h"

// An automation string is one block: the length in UTF-16 units (32 bits),
// then the units, then a 0 unit. The handle points at the first unit. Blocks
// come from the nothrow allocator, so exhausted memory gives null.

namespace {

constexpr std::size_t kPrefixSize = sizeof(std::uint32_t);

void* BlockOf(BSTR str) { return reinterpret_cast<char*>(str) - kPrefixSize; }

}  // namespace

BSTR ZEPAllocStringZeroed(std::size_t length) {
  if (length > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  const std::size_t bytes = kPrefixSize + (length + 1) * sizeof(char16_t);
  char* block = static_cast<char*>(::operator new(bytes, std::nothrow));
  if (block == nullptr) return nullptr;
  const std::uint32_t stored = static_cast<std::uint32_t>(length);
  std::memcpy(block, &stored, kPrefixSize);
  BSTR str = reinterpret_cast<BSTR>(block + kPrefixSize);
  std::memset(str, 0, (length + 1) * sizeof(char16_t));
  return str;
}

BSTR ZEPAllocString(const char16_t* text, std::uint32_t length) {
  if (text == nullptr && length != 0) return nullptr;
  BSTR str = ZEPAllocStringZeroed(length);
  if (str != nullptr && length != 0) std::memcpy(str, text, length * sizeof(char16_t));
  return str;
}

void ZEPFreeString(BSTR str) {
  if (str != nullptr) ::operator delete(BlockOf(str));
}

std::uint32_t ZEPStringLength(BSTR str) {
  if (str == nullptr) return 0;
  std::uint32_t length = 0;
  std::memcpy(&length, BlockOf(str), kPrefixSize);
  return length;
}

SAFEARRAY* ZEPCreateVariantSafeArray(long count) {
  if (count < 0 || static_cast<unsigned long>(count) > std::numeric_limits<std::uint32_t>::max()) {
    return nullptr;
  }
  SAFEARRAY* array = static_cast<SAFEARRAY*>(::operator new(sizeof(SAFEARRAY), std::nothrow));
  if (array == nullptr) return nullptr;
  array->cElements = static_cast<std::uint32_t>(count);
  array->pvData = nullptr;
  if (count > 0) {
    const std::size_t elements = static_cast<std::size_t>(count);
    array->pvData = static_cast<VARIANT*>(::operator new(elements * sizeof(VARIANT), std::nothrow));
    if (array->pvData == nullptr) {
      ::operator delete(array);
      return nullptr;
    }
    for (std::size_t i = 0; i < elements; ++i) {
      array->pvData[i].vt = VT_EMPTY;
      array->pvData[i].bstrVal = nullptr;
    }
  }
  return array;
}

HRESULT ZEPSafeArrayPutString(SAFEARRAY* array, long index, const char* text) {
  if (array == nullptr || array->pvData == nullptr || index < 0 ||
      static_cast<unsigned long>(index) >= array->cElements) {
    return E_INVALIDARG;
  }
  BSTR copy = zeputf::NewBSTRFromUtf8(text);
  // The element keeps its old value when the copy cannot be made.
  if (copy == nullptr) return E_OUTOFMEMORY;
  VARIANT& element = array->pvData[index];
  if (element.vt == VT_BSTR) ZEPFreeString(element.bstrVal);
  element.vt = VT_BSTR;
  element.bstrVal = copy;
  return S_OK;
}

long GetVariantArraySize(SAFEARRAY* array) {
  return array != nullptr ? static_cast<long>(array->cElements) : 0;
}

long FreeVariantSafeArray(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  if (array->pvData != nullptr) {
    for (std::uint32_t i = 0; i < array->cElements; ++i) {
      if (array->pvData[i].vt == VT_BSTR) ZEPFreeString(array->pvData[i].bstrVal);
    }
    ::operator delete(array->pvData);
  }
  ::operator delete(array);
  return S_OK;
}

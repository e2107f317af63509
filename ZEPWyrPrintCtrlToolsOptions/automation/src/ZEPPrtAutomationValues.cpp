/*
 * Carries text and lists between the automation types and the framework's own. The two owners free
 * what they hold on a new Assign or at destruction and give it up through Release, so an operation
 * can stop at a later step without leaking; ZEPPrtReadStringArray goes the other way, from a
 * caller's array to a list.
 */
#include "ZEPPrtAutomationValues.h"

#include "ZEPAutomationConversions.h"

HRESULT ZEPPrtOwnedString::Assign(const ZEPUnicodeString& text) {
  ZEPFreeString(_value);
  _value = nullptr;
  const HRESULT result = text.ConvertToBSTR(&_value);
  // A conversion that reports success but leaves no string also counts as exhausted memory, so
  // S_OK means Release has a value to give.
  if (result < 0 || _value == nullptr) {
    ZEPFreeString(_value);
    _value = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

BSTR ZEPPrtOwnedString::Release() {
  BSTR value = _value;
  // Without this the destructor would free the string the caller now owns.
  _value = nullptr;
  return value;
}

HRESULT ZEPPrtOwnedSafeArray::Assign(const ZEPListValZEPUnicodeString& list) {
  FreeVariantSafeArray(_value);
  _value = nullptr;
  const HRESULT result = ZEPListToSafeArrayVariant(list, &_value);
  if (result < 0 || _value == nullptr) {
    FreeVariantSafeArray(_value);
    _value = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

SAFEARRAY* ZEPPrtOwnedSafeArray::Release() {
  SAFEARRAY* value = _value;
  _value = nullptr;
  return value;
}

ZEPUnicodeString ZEPPrtTextOf(BSTR str) {
  ZEPUnicodeString text;
  text.BuildFromBSTR(str);
  return text;
}

HRESULT ZEPPrtReadStringArray(const SAFEARRAY* array, ZEPListValZEPUnicodeString& list) {
  if (array == nullptr) {
    return E_POINTER;
  }
  if (array->cElements > 0 && array->pvData == nullptr) {
    return E_INVALIDARG;
  }
  // Checked whole before the list is touched, so a bad array changes nothing.
  for (std::uint32_t i = 0; i < array->cElements; ++i) {
    if (array->pvData[i].vt != VT_BSTR) {
      return E_INVALIDARG;
    }
  }
  ZEPListValZEPUnicodeString read;
  for (std::uint32_t i = 0; i < array->cElements; ++i) {
    read.Append(ZEPPrtTextOf(array->pvData[i].bstrVal));
  }
  list = read;
  return S_OK;
}

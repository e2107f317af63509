#include "ZEPAutomationConversions.h"

#include <exception>
#include <string>

namespace {

// The text of one element. Types without a text form (none is put into the
// arrays that this library exchanges) answer false.
bool ElementText(const VARIANT& element, ZEPUnicodeString& text) {
  switch (element.vt) {
    case VT_BSTR:
      text.BuildFromBSTR(element.bstrVal);
      return true;
    case VT_I4:
      text = std::to_string(element.lVal).c_str();
      return true;
    case VT_BOOL:
      text = element.boolVal != 0 ? "1" : "0";
      return true;
    case VT_EMPTY:
      text = "";
      return true;
    default:
      return false;
  }
}

long ElementCount(const SAFEARRAY* array) {
  if (array == nullptr || array->pvData == nullptr) return 0;
  return static_cast<long>(array->cElements);
}

}  // namespace

long ConvertSafeArrayVariant(const SAFEARRAY* array, ZEPUnicodeString* strings, long count) {
  if (strings == nullptr || count <= 0) return 0;
  const long available = ElementCount(array);
  const long wanted = count < available ? count : available;
  long filled = 0;
  // Building a text may run out of memory: the strings filled so far stay
  // filled and counted, the one being built keeps what it held.
  try {
    while (filled < wanted && ElementText(array->pvData[filled], strings[filled])) ++filled;
  } catch (const std::exception&) {
  }
  return filled;
}

HRESULT ZEPListToSafeArrayVariant(const ZEPListValZEPUnicodeString& list, SAFEARRAY** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  SAFEARRAY* array = ZEPCreateVariantSafeArray(list.Size());
  if (array == nullptr) return E_OUTOFMEMORY;
  for (int i = 0; i < list.Size(); ++i) {
    const HRESULT put = ZEPSafeArrayPutString(array, i, list[i + 1].ConvertToChar());
    if (ZEP_FAILED(put)) {
      FreeVariantSafeArray(array);
      return put;
    }
  }
  *out = array;
  return S_OK;
}

long ZEPSafeArrayVariantToList(const SAFEARRAY* array, ZEPListValZEPUnicodeString& list) {
  list.RemoveAll(1);
  const long available = ElementCount(array);
  long appended = 0;
  try {
    ZEPUnicodeString text;
    while (appended < available && ElementText(array->pvData[appended], text)) {
      list.Append(text);
      ++appended;
    }
  } catch (const std::exception&) {
    // Out of memory: no list cut short where nothing says so, an empty one.
    list.RemoveAll(1);
    return 0;
  }
  return appended;
}

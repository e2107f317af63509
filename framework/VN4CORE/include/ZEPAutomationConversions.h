// Conversions between safe arrays of string variants and the framework's
// strings and lists.
#ifndef ZEPAutomationConversions_h
#define ZEPAutomationConversions_h

#include "ZEPAutomationTypes.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPUnicodeString.h"
#include "ZEPVN4COREExport.h"

// Fills strings[0..] from the array's elements in order and returns how many
// it filled: at most `count` and at most the array's size. A string variant
// gives its text, a VT_I4 its decimal digits, an empty variant "". Returns 0
// for a null array, a null `strings` or a count of 0 or less.
// A VT_BOOL gives "1" or "0"; an element of any other type ends the
// conversion there (it and the later ones are not filled or counted).
// When memory runs out while a text is built, the conversion stops there as
// well: the strings filled so far stay filled and are counted, the rest keep
// what they held. Nothing is thrown.
ZEP_VN4CORE_API long ConvertSafeArrayVariant(const SAFEARRAY* array, ZEPUnicodeString* strings,
                                             long count);

// A new safe array holding the list's strings in order as string variants;
// stored in *out, which the caller owns. E_POINTER for a null out,
// E_OUTOFMEMORY when any allocation fails (then *out is null and nothing is
// leaked).
ZEP_VN4CORE_API HRESULT ZEPListToSafeArrayVariant(const ZEPListValZEPUnicodeString& list,
                                                  SAFEARRAY** out);

// Empties `list` and appends the text of every element of the array in order.
// Returns the number of strings appended; null arrays give an empty list.
// Elements convert as for ConvertSafeArrayVariant, which also fixes where the
// list ends. When memory runs out during the conversion, the list is left
// empty and 0 is returned. Nothing is thrown.
ZEP_VN4CORE_API long ZEPSafeArrayVariantToList(const SAFEARRAY* array,
                                               ZEPListValZEPUnicodeString& list);

#endif

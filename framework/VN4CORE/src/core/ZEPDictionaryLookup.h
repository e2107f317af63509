// Library-internal dictionary lookups that the public header does not offer.
#ifndef ZEPDictionaryLookup_h
#define ZEPDictionaryLookup_h

#include "ZEPDictionary.h"

// The creation function whose interface record is named `interfaceName`, by
// the same search rule as ZEPDictionaryFind; null when none.
ZEPTieCreateFunction ZEPDictionaryFindByName(const ZEPMetaClass* classMeta,
                                             const char* interfaceName);

#endif

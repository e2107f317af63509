// The dictionary of interface implementations.
//
// A component registers, at load, which adaptor creation function answers an
// interface for one of its classes (ZEPFillDictionary). QueryInterface on a
// root object looks an identifier up for the object's class: first the
// class's own entries, then those of its base classes in turn, then those of
// the classes that extend it (whose extended class name is its name), in
// registration order. The first entry whose interface record carries the
// identifier answers.
//
// Entries are never removed. All functions are safe from several threads.
#ifndef ZEPDictionary_h
#define ZEPDictionary_h

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPVN4COREExport.h"

typedef IUnknown* (*ZEPTieCreateFunction)(ZEPBaseUnknown* implementation,
                                          ZEPBaseUnknown* secondObject);

// Constructing one registers an entry. `reserved` is kept for the framework's
// signature and must be null; an `enabled` of 0 registers an entry that
// lookups skip.
class ZEP_VN4CORE_API ZEPFillDictionary {
 public:
  ZEPFillDictionary(ZEPMetaClass* classMeta, ZEPMetaClass* interfaceMeta,
                    ZEPTieCreateFunction create, const void* reserved, int enabled);
  ~ZEPFillDictionary();
};

struct ZEPDictionaryEntry {
  ZEPMetaClass* classMeta;
  ZEPMetaClass* interfaceMeta;
  ZEPTieCreateFunction create;
  int enabled;
};

// The number of entries registered so far.
extern "C" ZEP_VN4CORE_API long ZEPDictionaryCount();
// Copies entry `index` (from 0, registration order) into *entry; E_INVALIDARG
// for an index out of range or a null entry.
extern "C" ZEP_VN4CORE_API HRESULT ZEPDictionaryGetEntry(long index, ZEPDictionaryEntry* entry);
// The creation function answering `iid` for `classMeta` by the search rule
// above, or null.
extern "C" ZEP_VN4CORE_API ZEPTieCreateFunction ZEPDictionaryFind(const ZEPMetaClass* classMeta,
                                                                  const IID& iid);

// Reaches a component's class by name, as the options and administration
// layers do: asks the class (through its extension's ZEPICreateInstance
// adaptor) for an instance and then that instance for `iid`. On success *ppv
// holds one reference. E_POINTER for a null ppv; E_NOINTERFACE when the class
// is unknown or answers neither; otherwise the failure of CreateInstance or of
// QueryInterface, with *ppv null.
// E_INVALIDARG for a null className; E_OUTOFMEMORY when the adaptor or the extension's instance
// cannot be made (nothing is then called on the missing instance).
extern "C" ZEP_VN4CORE_API HRESULT ZEPCreateComponentInterface(const char* className,
                                                               const IID& iid, void** ppv);

#endif

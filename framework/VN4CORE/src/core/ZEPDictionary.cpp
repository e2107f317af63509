#include "ZEPDictionary.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "ZEPDictionaryLookup.h"
#include "ZEPICreateInstance.h"

namespace {

// Entries in registration order. Never destroyed: libraries register from
// their static initialisers and may look up from their static destructors.
struct Dictionary {
  std::mutex mutex;
  std::vector<ZEPDictionaryEntry> entries;
};

Dictionary& TheDictionary() {
  static Dictionary* const dictionary = new Dictionary;
  return *dictionary;
}

bool IsUsable(const ZEPDictionaryEntry& entry) {
  return entry.enabled != 0 && entry.classMeta != nullptr && entry.interfaceMeta != nullptr &&
         entry.create != nullptr;
}

bool SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// The search rule: the class's own entries, then each base class's in turn,
// then the entries of the classes extending the class or one of its bases.
// Within each step, registration order. The caller holds the mutex.
template <class Answers>
ZEPTieCreateFunction Search(const std::vector<ZEPDictionaryEntry>& entries,
                            const ZEPMetaClass* classMeta, const Answers& answers) {
  if (classMeta == nullptr) return nullptr;
  for (const ZEPMetaClass* meta = classMeta; meta != nullptr; meta = meta->GetBaseMeta()) {
    for (const ZEPDictionaryEntry& entry : entries) {
      if (IsUsable(entry) && entry.classMeta == meta && answers(*entry.interfaceMeta)) {
        return entry.create;
      }
    }
  }
  for (const ZEPMetaClass* meta = classMeta; meta != nullptr; meta = meta->GetBaseMeta()) {
    for (const ZEPDictionaryEntry& entry : entries) {
      if (IsUsable(entry) &&
          SameName(entry.classMeta->GetExtendedClassName(), meta->GetClassName()) &&
          answers(*entry.interfaceMeta)) {
        return entry.create;
      }
    }
  }
  return nullptr;
}

}  // namespace

// Every registration is kept, even one with a null record or function (a
// component whose metadata could not be built passes null), so that the
// listing shows what was asked; lookups skip such entries.
ZEPFillDictionary::ZEPFillDictionary(ZEPMetaClass* classMeta, ZEPMetaClass* interfaceMeta,
                                     ZEPTieCreateFunction create, const void*, int enabled) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  dictionary.entries.push_back(ZEPDictionaryEntry{classMeta, interfaceMeta, create, enabled});
}

// Entries outlive their registration objects.
ZEPFillDictionary::~ZEPFillDictionary() = default;

long ZEPDictionaryCount() {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  return static_cast<long>(dictionary.entries.size());
}

HRESULT ZEPDictionaryGetEntry(long index, ZEPDictionaryEntry* entry) {
  if (entry == nullptr) return E_INVALIDARG;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  if (index < 0 || index >= static_cast<long>(dictionary.entries.size())) return E_INVALIDARG;
  *entry = dictionary.entries[static_cast<std::size_t>(index)];
  return S_OK;
}

ZEPTieCreateFunction ZEPDictionaryFind(const ZEPMetaClass* classMeta, const IID& iid) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  return Search(dictionary.entries, classMeta, [&iid](const ZEPMetaClass& interfaceMeta) {
    return interfaceMeta.GetClassId() == iid;
  });
}

ZEPTieCreateFunction ZEPDictionaryFindByName(const ZEPMetaClass* classMeta,
                                             const char* interfaceName) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  return Search(dictionary.entries, classMeta, [interfaceName](const ZEPMetaClass& interfaceMeta) {
    return SameName(interfaceMeta.GetClassName(), interfaceName);
  });
}

HRESULT ZEPCreateComponentInterface(const char* className, const IID& iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (className == nullptr) return E_INVALIDARG;
  ZEPMetaClass* classMeta = ZEPFindMetaClass(className);
  if (classMeta == nullptr) return E_NOINTERFACE;
  ZEPTieCreateFunction create = ZEPDictionaryFind(classMeta, IID_ZEPICreateInstance);
  if (create == nullptr) return E_NOINTERFACE;

  // The entry for IID_ZEPICreateInstance answers a ZEPICreateInstance adaptor;
  // with no object given, its Tie_Construct makes the extension's instance.
  ZEPICreateInstance* factory = static_cast<ZEPICreateInstance*>(create(nullptr, nullptr));
  if (factory == nullptr) return E_OUTOFMEMORY;
  if (factory->IsNull() != 0) {
    // The extension's instance could not be made: never forward to nothing.
    factory->Release();
    return E_OUTOFMEMORY;
  }
  void* instance = nullptr;
  const HRESULT created = factory->CreateInstance(&instance);
  factory->Release();
  if (ZEP_FAILED(created)) return created;
  if (instance == nullptr) return E_FAIL;

  IUnknown* object = static_cast<IUnknown*>(instance);
  const HRESULT answered = object->QueryInterface(iid, ppv);
  object->Release();
  if (ZEP_FAILED(answered)) *ppv = nullptr;
  return answered;
}

#include "ZEPBaseUnknown.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ZEPDictionary.h"
#include "ZEPDictionaryLookup.h"
#include "ZEPTie.h"

namespace {

// An adaptor's metadata is an adaptor record; a plain object's is a class
// record. An object without metadata can only be an adaptor whose metadata
// could not be built.
bool IsAdaptorMeta(const ZEPMetaClass* meta) {
  if (meta == nullptr) return true;
  const ENUMTypeOfClass kind = meta->GetTypeOfClass();
  return kind == ZEPTypeOfClassTieOnExtension || kind == ZEPTypeOfClassTieOnImplementation;
}

// Asks the creation function found in the dictionary for an adaptor on
// `object`.
HRESULT AnswerFromDictionary(ZEPTieCreateFunction create, ZEPBaseUnknown* object, void** ppv) {
  if (create == nullptr) return E_NOINTERFACE;
  IUnknown* adaptor = create(object, nullptr);
  // The creation functions answer null only when the adaptor could not be
  // allocated.
  if (adaptor == nullptr) return E_OUTOFMEMORY;
  *ppv = adaptor;
  return S_OK;
}

}  // namespace

ZEPBaseUnknown::ZEPBaseUnknown()
    : _implementation(nullptr), _referenceCount(1), _secondObject(nullptr) {}

ZEPBaseUnknown::~ZEPBaseUnknown() = default;

void* ZEPBaseUnknown::operator new(std::size_t size) noexcept {
  return ::operator new(size, std::nothrow);
}

void ZEPBaseUnknown::operator delete(void* p) noexcept { ::operator delete(p); }

HRESULT ZEPBaseUnknown::QueryInterface(const IID& iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_ZEPBaseUnknown) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  return AnswerFromDictionary(ZEPDictionaryFind(GetMetaObject(), iid), this, ppv);
}

HRESULT ZEPBaseUnknown::QueryInterface(const char* interfaceName, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (interfaceName == nullptr) return E_INVALIDARG;
  if (std::strcmp(interfaceName, "IUnknown") == 0 ||
      std::strcmp(interfaceName, "ZEPBaseUnknown") == 0) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  return AnswerFromDictionary(ZEPDictionaryFindByName(GetMetaObject(), interfaceName), this, ppv);
}

ULONG ZEPBaseUnknown::AddRef() {
  return static_cast<ULONG>(std::atomic_ref<std::int32_t>(_referenceCount).fetch_add(1) + 1);
}

ULONG ZEPBaseUnknown::Release() {
  const std::int32_t count = std::atomic_ref<std::int32_t>(_referenceCount).fetch_sub(1) - 1;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZEPBaseUnknown::GetTypeInfoCount(unsigned int* pctinfo) {
  return Tie_GetTypeInfoCount(this, GetMetaObject(), pctinfo);
}

HRESULT ZEPBaseUnknown::GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) {
  return Tie_GetTypeInfo(this, GetMetaObject(), itinfo, lcid, pptinfo);
}

HRESULT ZEPBaseUnknown::GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count,
                                      LCID lcid, DISPID* dispids) {
  return Tie_GetIDsOfNames(this, GetMetaObject(), riid, names, count, lcid, dispids);
}

HRESULT ZEPBaseUnknown::Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                               unsigned int* argerr) {
  return Tie_Invoke(this, GetMetaObject(), dispid, riid, lcid, flags, params, result, excepinfo,
                    argerr);
}

ZEPMetaClass* ZEPBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* ZEPBaseUnknown::IsA() const {
  const ZEPMetaClass* meta = GetMetaObject();
  return meta != nullptr ? meta->GetClassName() : nullptr;
}

int ZEPBaseUnknown::IsAKindOf(const char* className) const {
  const ZEPMetaClass* meta = GetMetaObject();
  return meta != nullptr ? meta->IsAKindOf(className) : 0;
}

ZEPBaseUnknown* ZEPBaseUnknown::GetImpl(int) const {
  if (_implementation != nullptr) return _implementation;
  // An adaptor left without implementation has nothing to answer; any other
  // object does its own work.
  if (IsAdaptorMeta(GetMetaObject())) return nullptr;
  return const_cast<ZEPBaseUnknown*>(this);
}

// Only the pointer changes: the reference that an adaptor holds on its
// implementation is Tie_Construct's and Tie_Destruct's business.
void ZEPBaseUnknown::SetImpl(ZEPBaseUnknown* implementation) { _implementation = implementation; }

int ZEPBaseUnknown::IsNull() const { return GetImpl() == nullptr ? 1 : 0; }

int ZEPBaseUnknown::IsEqual(const ZEPBaseUnknown* other) const {
  if (other == nullptr) return 0;
  if (other == this) return 1;
  const ZEPBaseUnknown* mine = GetImpl();
  // Two unbound adaptors share no implementation.
  return mine != nullptr && mine == other->GetImpl() ? 1 : 0;
}

HRESULT ZEPBaseUnknown::ChangeComponentState(int, int, const ZEPBaseUnknown*) { return S_OK; }

ZEPMetaClass* ZEPBaseUnknown::MetaObject() {
  static ZEPMetaClass* const meta =
      fct_RetrieveMetaObject("ZEPBaseUnknown", ZEPTypeOfClassImplementation, nullptr, "ZEPNull",
                             "VN4CORE", sizeof(ZEPBaseUnknown));
  return meta;
}

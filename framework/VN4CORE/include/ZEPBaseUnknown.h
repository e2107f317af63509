// ZEPBaseUnknown: the root class of the framework's object model.
//
// Every object of the model carries three fields that the adaptor ("tie")
// services work on: the implementation it forwards to (null for a plain
// object), a reference count starting at 1, and a second object.
//
// QueryInterface on a root object answers IID_IUnknown and
// IID_ZEPBaseUnknown with the object itself (one more reference) and any other
// identifier through the dictionary: the adaptor registered for the object's
// class, one of its base classes, or an extension of one of them (see
// ZEPDictionary.h). Unknown identifiers give E_NOINTERFACE with *ppv null.
// A creation function answering null gives E_OUTOFMEMORY with *ppv null; a
// null ppv gives E_POINTER.
//
// AddRef and Release count atomically; the Release that brings the count to 0
// deletes the object. The dispatch operations answer as the dispatch services
// of ZEPTie.h do: no type information.
#ifndef ZEPBaseUnknown_h
#define ZEPBaseUnknown_h

#include <cstddef>
#include <cstdint>

#include "IUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPVN4COREExport.h"

extern "C" ZEP_VN4CORE_API IID IID_ZEPBaseUnknown;

// Dispatch order: QueryInterface, AddRef, Release, GetTypeInfoCount,
// GetTypeInfo, GetIDsOfNames, Invoke, QueryInterface by name, the destructor,
// GetMetaObject, IsA, IsAKindOf, GetImpl, SetImpl, IsNull, IsEqual,
// ChangeComponentState.
class ZEP_VN4CORE_API ZEPBaseUnknown : public IDispatch {
 public:
  ZEPBaseUnknown();
  ZEPBaseUnknown(const ZEPBaseUnknown&) = delete;
  ZEPBaseUnknown& operator=(const ZEPBaseUnknown&) = delete;

  // Null when memory is exhausted: the allocation goes through the nothrow
  // global operator new.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  HRESULT QueryInterface(const IID& iid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override;
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override;
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override;
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override;
  // QueryInterface by the interface's name ("ZEPISysSettingController"):
  // the dictionary entry of the object's class whose interface is so named.
  // "IUnknown" and "ZEPBaseUnknown" answer the object itself; a null name
  // gives E_INVALIDARG.
  virtual HRESULT QueryInterface(const char* interfaceName, void** ppv);
  virtual ~ZEPBaseUnknown();
  virtual ZEPMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* className) const;
  // The object that does the work: the implementation of an adaptor, else the
  // object itself.
  virtual ZEPBaseUnknown* GetImpl(int flag = 0) const;
  virtual void SetImpl(ZEPBaseUnknown* implementation);
  // 1 when GetImpl() has no object to answer (an unbound adaptor), else 0.
  virtual int IsNull() const;
  // 1 when both objects have the same GetImpl(), else 0.
  virtual int IsEqual(const ZEPBaseUnknown* other) const;
  // Accepted and ignored: the stand-in keeps no component states. S_OK.
  virtual HRESULT ChangeComponentState(int fromState, int toState, const ZEPBaseUnknown* caller);

  static ZEPMetaClass* MetaObject();

 protected:
  ZEPBaseUnknown* _implementation;
  std::int32_t _referenceCount;
  ZEPBaseUnknown* _secondObject;
};

#endif

// The system's component interfaces: IUnknown and the automation dispatch
// interface IDispatch built on it.
#ifndef IUnknown_h
#define IUnknown_h

#include <cstdint>

#include "ZEPGUID.h"
#include "ZEPResultCodes.h"
#include "ZEPVN4COREExport.h"

typedef std::uint32_t ULONG;

// Types of the dispatch operations. The stand-in has no type libraries, so
// these stay opaque: the dispatch services never dereference them.
class ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
struct VARIANT;
typedef std::int32_t DISPID;
typedef std::uint32_t LCID;

extern "C" ZEP_VN4CORE_API IID IID_IUnknown;
extern "C" ZEP_VN4CORE_API IID IID_IDispatch;

// Dispatch positions: 0 QueryInterface, 1 AddRef, 2 Release.
class IUnknown {
 public:
  // On success *ppv receives the interface, holding one reference; on failure
  // *ppv is set to null.
  virtual HRESULT QueryInterface(const IID& iid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

// Dispatch positions 3 to 6 follow IUnknown's three.
class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(unsigned int* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                                DISPID* dispids) = 0;
  virtual HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                         unsigned int* argerr) = 0;
};

#endif

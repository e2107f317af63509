// Adaptor ("tie") services.
//
// An adaptor carries an interface's dispatch table and forwards every
// operation to the object implementing it. The services below keep its
// reference count, bind it to its implementation and answer its queries:
//
// - Tie_Construct binds a new adaptor: its implementation is the given object
//   (one reference taken) when that is an object of the implementing class
//   (the class identifier passed, or a class derived from it); otherwise
//   (no object, or one of another class, such as the class an extension
//   extends) a new object from the creation function, whose reference the
//   adaptor then holds, or null when there is none. The adaptor is
//   entered in the process's tie table under (implementation, interface
//   identifier of the adaptor's metadata), so that Tie_Link finds it. The
//   value returned is the adaptor class's chain value: a call-context node,
//   one per adaptor class, made on the first construction and never freed.
// - Tie_Link answers an existing adaptor of that interface on that object
//   (with one more reference), or null.
// - Tie_AddRef / Tie_Release count atomically. Tie_Release sets *destroy when
//   the count reaches 0 (the adaptor then deletes itself) and takes the
//   adaptor out of the tie table at that moment, so Tie_Link never answers a
//   dying adaptor.
// - Tie_Destruct unbinds the adaptor: the reference on its implementation is
//   given back (an implementation made by Tie_Construct is thereby destroyed;
//   any other is not).
// - Tie_Query answers the adaptor's own interface with the adaptor itself and
//   every other identifier through the implementation's QueryInterface.
// - Tie_StackCtx::Run records which object a forwarded call runs on: it sets
//   the calling thread's current tie target (ZEPTieCurrentTarget) to the
//   implementation and keeps the old value in the record. ZEPTieCallScope
//   makes the record for one call and writes the old value back when the
//   call ends, however it ends.
// All services are safe to call from several threads.
//
// Tie_Construct makes the adaptor findable by Tie_Link at once, so another
// thread may call it from then on: call Tie_Construct from the most derived
// adaptor class's constructor, once its dispatch table is the final one. The
// chain value an adaptor class stores after its first Tie_Construct returns
// may not be stored yet when that first adaptor is called from another
// thread; such a call runs without a call context.
#ifndef ZEPTie_h
#define ZEPTie_h

#include <cstdint>

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPVN4COREExport.h"

typedef ZEPBaseUnknown* (*ZEPImplementationCreateFunction)();

// A call-context record: a location and the value it held before the call.
class ZEP_VN4CORE_API Tie_StackCtx {
 public:
  ZEPBaseUnknown** _location;
  ZEPBaseUnknown* _savedValue;

  // Returns the object to call (the implementation), after pointing the
  // record at the thread's current-target slot and saving its old value.
  ZEPBaseUnknown* Run(ZEPBaseUnknown* chainValue, ZEPBaseUnknown* implementation);
};

// The call context of one forwarded call, for as long as the object lives.
// Made with the adaptor class's chain value and the adaptor's
// implementation, it runs the record (Tie_StackCtx::Run) and, on leaving
// its scope, restores the thread's current target to what it was. A null
// chain value (see below) leaves the call without a context. Target() is the
// object to call.
class ZEPTieCallScope {
 public:
  ZEPTieCallScope(ZEPBaseUnknown* chainValue, ZEPBaseUnknown* implementation)
      : _record{nullptr, nullptr},
        _target(chainValue != nullptr ? _record.Run(chainValue, implementation) : implementation) {}
  ~ZEPTieCallScope() {
    if (_record._location != nullptr) *_record._location = _record._savedValue;
  }
  ZEPTieCallScope(const ZEPTieCallScope&) = delete;
  ZEPTieCallScope& operator=(const ZEPTieCallScope&) = delete;

  ZEPBaseUnknown* Target() const { return _target; }

 private:
  Tie_StackCtx _record;
  ZEPBaseUnknown* _target;
};

ZEP_VN4CORE_API ZEPBaseUnknown* Tie_Construct(
    void* adaptor, ZEPMetaClass* adaptorMeta, ZEPBaseUnknown** implementationSlot, int rootFlag,
    ZEPBaseUnknown* implementation, const GUID& implementationClassId,
    ENUMTypeOfClass implementationKind, ZEPBaseUnknown* chainValue,
    ZEPImplementationCreateFunction create, ZEPBaseUnknown* secondObject,
    ZEPBaseUnknown** secondObjectSlot);
ZEP_VN4CORE_API IUnknown* Tie_Link(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject,
                                   const IID& iid);
ZEP_VN4CORE_API HRESULT Tie_Query(void* adaptor, ZEPBaseUnknown* implementation,
                                  ZEPBaseUnknown* secondObject, ZEPMetaClass* adaptorMeta,
                                  int rootFlag, const IID& iid, void** ppv);
ZEP_VN4CORE_API ULONG Tie_AddRef(ZEPBaseUnknown* implementation, ENUMTypeOfClass adaptorKind,
                                 std::int32_t* count);
ZEP_VN4CORE_API ULONG Tie_Release(int* destroy, ZEPBaseUnknown** implementationSlot,
                                  ZEPBaseUnknown* secondObject, ENUMTypeOfClass adaptorKind,
                                  std::int32_t* count);
ZEP_VN4CORE_API void Tie_Destruct(void* adaptor, ZEPBaseUnknown** implementationSlot,
                                  ENUMTypeOfClass adaptorKind, std::int32_t count);

// Dispatch services: the stand-in has no type libraries. GetTypeInfoCount sets
// 0 and answers S_OK (E_POINTER for a null out); the other three answer
// E_NOTIMPL.
ZEP_VN4CORE_API HRESULT Tie_GetTypeInfoCount(void* adaptor, ZEPMetaClass* adaptorMeta,
                                             unsigned int* pctinfo);
ZEP_VN4CORE_API HRESULT Tie_GetTypeInfo(void* adaptor, ZEPMetaClass* adaptorMeta,
                                        unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo);
ZEP_VN4CORE_API HRESULT Tie_GetIDsOfNames(void* adaptor, ZEPMetaClass* adaptorMeta, const IID& riid,
                                          char16_t** names, unsigned int count, LCID lcid,
                                          DISPID* dispids);
ZEP_VN4CORE_API HRESULT Tie_Invoke(void* adaptor, ZEPMetaClass* adaptorMeta, DISPID dispid,
                                   const IID& riid, LCID lcid, unsigned short flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                                   unsigned int* argerr);

// The object that the innermost forwarded call on this thread runs on, or
// null outside any forwarded call.
extern "C" ZEP_VN4CORE_API ZEPBaseUnknown* ZEPTieCurrentTarget();
// The number of live adaptors in the tie table (for leak checks).
extern "C" ZEP_VN4CORE_API long ZEPTieLiveAdaptorCount();

#endif

// Holds one reference on an interface answered by a QueryInterface and gives
// it back when it goes out of scope.
#ifndef ZEPPrtInterfaceReference_h
#define ZEPPrtInterfaceReference_h

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"

template <typename Interface>
class ZEPPrtInterfaceReference {
 public:
  ZEPPrtInterfaceReference() = default;
  ZEPPrtInterfaceReference(const ZEPPrtInterfaceReference&) = delete;
  ZEPPrtInterfaceReference& operator=(const ZEPPrtInterfaceReference&) = delete;
  ~ZEPPrtInterfaceReference() {
    if (_interface != nullptr) {
      _interface->Release();
    }
  }

  // Asks `object` for `iid`. The query's own failure is answered; a success
  // that leaves no pointer counts as E_NOINTERFACE.
  HRESULT Query(ZEPBaseUnknown* object, const IID& iid) {
    void* answered = nullptr;
    const HRESULT result = object->QueryInterface(iid, &answered);
    if (result < 0) {
      return result;
    }
    if (answered == nullptr) {
      return E_NOINTERFACE;
    }
    _interface = static_cast<Interface*>(answered);
    return S_OK;
  }

  Interface* Get() const { return _interface; }
  Interface* operator->() const { return _interface; }

 private:
  Interface* _interface = nullptr;
};

#endif

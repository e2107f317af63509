// ZEPRootTie: an adaptor for an interface that derives from ZEPBaseUnknown.
//
// Its three adaptor fields are the root class's own (implementation, count,
// second object); it is allocated and freed with the root class's operators.
// It answers the root's seven IUnknown and IDispatch operations, its
// destructor and GetMetaObject through ZEPTieClass; the derived adaptor adds
// only the interface's own operations, each a ForwardTo call, and a
// constructor that calls Bind: binding publishes the adaptor (Tie_Link may
// hand it to another thread at once), so it happens only in the final class,
// once the dispatch table is complete.
#ifndef ZEPRootTie_h
#define ZEPRootTie_h

#include "ZEPTieClass.h"

template <class Interface, class Traits>
class ZEPRootTie : public Interface {
 public:
  using Tie = ZEPTieClass<Traits>;
  using Interface::QueryInterface;

  ZEPRootTie() = default;
  ZEPRootTie(const ZEPRootTie&) = delete;
  ZEPRootTie& operator=(const ZEPRootTie&) = delete;

  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return Tie::Query(this, this->_implementation, this->_secondObject, iid, ppv);
  }
  ULONG AddRef() override { return Tie::AddRef(this->_implementation, &this->_referenceCount); }
  ULONG Release() override {
    return Tie::Release(this, &this->_implementation, this->_secondObject, &this->_referenceCount);
  }
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override {
    return Tie_GetTypeInfoCount(this, Tie::StoredMetadata(), pctinfo);
  }
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override {
    return Tie_GetTypeInfo(this, Tie::StoredMetadata(), itinfo, lcid, pptinfo);
  }
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override {
    return Tie_GetIDsOfNames(this, Tie::StoredMetadata(), riid, names, count, lcid, dispids);
  }
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override {
    return Tie_Invoke(this, Tie::StoredMetadata(), dispid, riid, lcid, flags, params, result,
                      excepinfo, argerr);
  }
  ~ZEPRootTie() override { Tie::Unbind(this, &this->_implementation, this->_referenceCount); }
  ZEPMetaClass* GetMetaObject() const override { return Tie::Metadata(); }

  // Whether the adaptor has an object to forward to.
  bool IsBound() const { return this->_implementation != nullptr; }

 protected:
  void Bind(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    Tie::Bind(this, &this->_implementation, implementation, secondObject, &this->_secondObject);
  }

  template <class Call>
  auto ForwardTo(Call&& call) {
    return Tie::Forward(this->_implementation, static_cast<Call&&>(call));
  }
};

#endif

// ZEPTieClass: the base of every adaptor ("tie") class.
//
// An adaptor answers one interface on an object of its implementing class
// and forwards each of the interface's operations to that object. Its class
// derives from ZEPTieClass<Interface, Traits> and states only what is its
// own: a traits type
//   Implementation           the class operations are forwarded to
//   Identifier()             the interface's identifier
//   kInterfaceName           the name recorded in the adaptor's metadata
//   InterfaceMeta()          the interface's metadata, or null
//   ImplementationMeta()     the implementing class's metadata
//   kKind                    the adaptor kind recorded in its metadata
//   kLinksFirst              true when creation first asks Tie_Link for an
//                            adaptor already bound to the object
//   kCreateImplementation    the creation function handed to Tie_Construct
//   kHandsOutUnbound         true when creation hands out an adaptor whose
//                            implementation could not be made
// a constructor that calls Bind, and the interface's operations, each one
// ForwardTo call. ZEPTieClass supplies the rest, once for every adaptor:
// - The adaptor fields. An interface that derives from ZEPBaseUnknown has
//   them already (the root class's implementation, count and second object)
//   and its adaptor is allocated with the root class's operators. Any other
//   interface (built on IUnknown or IDispatch alone) gets the same three
//   fields here and the ordinary operators; its adaptor's dispatch table
//   holds the interface's operations, then the destructor and GetMetaObject.
// - IUnknown's operations (Tie_Query, Tie_AddRef, Tie_Release) and, for an
//   interface built on IDispatch, the dispatch services' answers.
// - The metadata, built on first need, and the class's chain value; both
//   live until the process ends.
// - Forwarding: the call runs inside the framework's call context, which is
//   restored however the call ends, and behind an exception barrier: no
//   exception leaves an adaptor. std::bad_alloc is answered E_OUTOFMEMORY,
//   any other exception E_FAIL; an adaptor with no object to forward to
//   answers E_FAIL. Results carried in a long are answered as the 32-bit
//   codes they are. The one unwinding that passes is a thread's
//   cancellation (pthread_cancel): the thread ends, and every scope it
//   leaves releases what it held.
// - Creation (ZEPTieCreate below) and unbinding.
//
// Example, an adaptor answering ZEPIFoo on MyClass:
//
//   struct FooTieTraits { using Implementation = MyClass; ... };
//   class TIEZEPIFooMyClass final : public ZEPTieClass<ZEPIFoo, FooTieTraits> {
//    public:
//     TIEZEPIFooMyClass(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
//       Bind(implementation, secondObject);
//     }
//     HRESULT Bar(int value) override {
//       return ForwardTo([&](MyClass* target) { return target->Bar(value); });
//     }
//   };
//   extern "C" IUnknown* CreateTIEZEPIFooMyClass(ZEPBaseUnknown* implementation,
//                                                ZEPBaseUnknown* secondObject) {
//     return ZEPTieCreate<TIEZEPIFooMyClass>(implementation, secondObject);
//   }
//
// Binding publishes the adaptor (Tie_Link may hand it to another thread at
// once), so Bind is called only from the final class's constructor, once
// the dispatch table is complete. Everything here is safe from any thread.
#ifndef ZEPTieClass_h
#define ZEPTieClass_h

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPTie.h"

// What one adaptor class shares among its adaptors: the metadata, the chain
// value and the adaptor services called with the class's own facts.
template <class Traits, int kRootFlag>
class ZEPTieServices {
 public:
  using Implementation = typename Traits::Implementation;

  // The adaptor class's metadata, built on the first call; null when it
  // could not be allocated (a later call tries again).
  static ZEPMetaClass* Metadata() {
    ZEPMetaClass* meta = _metadata.load(std::memory_order_acquire);
    if (meta) return meta;
    std::lock_guard<std::mutex> lock(_metadataMutex);
    meta = _metadata.load(std::memory_order_relaxed);
    if (meta) return meta;
    void* memory = ZEPMetaClass::operator new(sizeof(ZEPMetaClass));
    if (!memory) return nullptr;
    ZEPMetaClass* implementationMeta = Traits::ImplementationMeta();
    ZEPMetaClass* interfaceMeta = Traits::InterfaceMeta();
    meta = ::new (memory) ZEPMetaClass(Traits::Identifier(), Traits::kInterfaceName, interfaceMeta,
                                       implementationMeta, Traits::kKind);
    _metadata.store(meta, std::memory_order_release);
    return meta;
  }

  // The metadata as stored, without building it.
  static ZEPMetaClass* StoredMetadata() { return _metadata.load(std::memory_order_acquire); }

  // The class's chain value: null until its first adaptor was bound.
  static ZEPBaseUnknown* ChainValue() { return _chain.load(std::memory_order_acquire); }

  // Binds a new adaptor to its implementation and advances the chain value.
  static void Bind(IUnknown* adaptor, ZEPBaseUnknown** implementationSlot,
                   ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject,
                   ZEPBaseUnknown** secondObjectSlot) {
    ZEPMetaClass* adaptorMeta = Metadata();
    ZEPMetaClass* implementationMeta = Traits::ImplementationMeta();
    ZEPBaseUnknown* chain =
        Tie_Construct(adaptor, adaptorMeta, implementationSlot, kRootFlag, implementation,
                      implementationMeta->GetClassId(), implementationMeta->GetTypeOfClass(),
                      _chain.load(std::memory_order_acquire), Traits::kCreateImplementation,
                      secondObject, secondObjectSlot);
    _chain.store(chain, std::memory_order_release);
  }

  // Runs `call` on the object the adaptor forwards to, inside the call
  // context and behind the exception barrier. A thread being cancelled
  // (pthread_cancel) unwinds through the barrier: the C library's forced
  // unwind must reach the thread's start to end it, and swallowing it would
  // abort the whole process. It carries no object, which the sanitizer's
  // check of the reference bound to it would take for a null one.
  template <class Call>
  __attribute__((no_sanitize("null"))) static HRESULT Forward(ZEPBaseUnknown* implementation,
                                                              Call& call) {
    const ZEPTieCallScope context(_chain.load(std::memory_order_acquire), implementation);
    if (context.Target() == nullptr) return E_FAIL;
    try {
      return static_cast<HRESULT>(call(static_cast<Implementation*>(context.Target())));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
      throw;
#endif
    } catch (...) {
      return E_FAIL;
    }
  }

  static HRESULT Query(IUnknown* adaptor, ZEPBaseUnknown* implementation,
                       ZEPBaseUnknown* secondObject, const IID& iid, void** ppv) {
    return Tie_Query(adaptor, implementation, secondObject, StoredMetadata(), kRootFlag, iid, ppv);
  }

  static ULONG AddRef(ZEPBaseUnknown* implementation, std::int32_t* count) {
    return Tie_AddRef(implementation, Traits::kKind, count);
  }

  // Deletes the adaptor, through its virtual destructor, exactly when the
  // services say its last reference is gone.
  template <class Adaptor>
  static ULONG Release(Adaptor* adaptor, ZEPBaseUnknown** implementationSlot,
                       ZEPBaseUnknown* secondObject, std::int32_t* count) {
    int destroy = 0;
    const ULONG remaining =
        Tie_Release(&destroy, implementationSlot, secondObject, Traits::kKind, count);
    if (destroy) delete adaptor;
    return remaining;
  }

  static void Unbind(IUnknown* adaptor, ZEPBaseUnknown** implementationSlot, std::int32_t count) {
    Metadata();
    Tie_Destruct(adaptor, implementationSlot, Traits::kKind, count);
  }

 private:
  static inline std::atomic<ZEPMetaClass*> _metadata{nullptr};
  static inline std::mutex _metadataMutex;
  static inline std::atomic<ZEPBaseUnknown*> _chain{nullptr};
};

// The adaptor fields of an interface that does not derive from
// ZEPBaseUnknown, and the two operations that follow its own in the
// dispatch table, in the root class's order. An interface that derives from
// ZEPBaseUnknown has all of them already.
template <class Interface, bool kRoot = std::is_base_of_v<ZEPBaseUnknown, Interface>>
class ZEPTieFields : public Interface {};

template <class Interface>
class ZEPTieFields<Interface, false> : public Interface {
 public:
  virtual ~ZEPTieFields() = default;
  virtual ZEPMetaClass* GetMetaObject() const = 0;

 protected:
  ZEPBaseUnknown* _implementation = nullptr;
  std::int32_t _referenceCount = 1;
  ZEPBaseUnknown* _secondObject = nullptr;
};

// IDispatch's operations, for an interface built on it. The stand-in has no
// type information (see the dispatch services in ZEPTie.h).
template <class Base, class Services, bool kDispatch = std::is_base_of_v<IDispatch, Base>>
class ZEPTieDispatch : public Base {};

template <class Base, class Services>
class ZEPTieDispatch<Base, Services, true> : public Base {
 public:
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override {
    return Tie_GetTypeInfoCount(this, Services::StoredMetadata(), pctinfo);
  }
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override {
    return Tie_GetTypeInfo(this, Services::StoredMetadata(), itinfo, lcid, pptinfo);
  }
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override {
    return Tie_GetIDsOfNames(this, Services::StoredMetadata(), riid, names, count, lcid, dispids);
  }
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override {
    return Tie_Invoke(this, Services::StoredMetadata(), dispid, riid, lcid, flags, params, result,
                      excepinfo, argerr);
  }
};

// The base of an adaptor class answering `Interface` (see the top of this
// file).
template <class Interface, class Traits>
class ZEPTieClass
    : public ZEPTieDispatch<ZEPTieFields<Interface>,
                            ZEPTieServices<Traits, std::is_base_of_v<ZEPBaseUnknown, Interface>>> {
 public:
  using Tie = ZEPTieServices<Traits, std::is_base_of_v<ZEPBaseUnknown, Interface>>;
  using TieTraits = Traits;
  using Implementation = typename Traits::Implementation;
  using Interface::QueryInterface;

  ZEPTieClass() = default;
  ZEPTieClass(const ZEPTieClass&) = delete;
  ZEPTieClass& operator=(const ZEPTieClass&) = delete;

  HRESULT QueryInterface(const IID& iid, void** ppv) override {
    return Tie::Query(this, this->_implementation, this->_secondObject, iid, ppv);
  }
  ULONG AddRef() override { return Tie::AddRef(this->_implementation, &this->_referenceCount); }
  ULONG Release() override {
    return Tie::Release(this, &this->_implementation, this->_secondObject, &this->_referenceCount);
  }
  ~ZEPTieClass() override { Tie::Unbind(this, &this->_implementation, this->_referenceCount); }
  ZEPMetaClass* GetMetaObject() const override { return Tie::Metadata(); }

  // The adaptor class's metadata, built on first need; null when it could
  // not be allocated.
  static ZEPMetaClass* Metadata() { return Tie::Metadata(); }

  // Whether the adaptor has an object to forward to.
  bool IsBound() const { return this->_implementation != nullptr; }

 protected:
  void Bind(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    Tie::Bind(this, &this->_implementation, implementation, secondObject, &this->_secondObject);
  }

  // Runs `call` with the Implementation* to forward to; see Forward above.
  template <class Call>
  HRESULT ForwardTo(Call&& call) {
    return Tie::Forward(this->_implementation, call);
  }
};

// The creation function's work for the adaptor class `Adaptor`: when its
// class links first, the adaptor already bound to the object, if any, with
// one more reference; else a new adaptor holding one reference, or null when
// memory is exhausted. No adaptor is made without its metadata, which every
// adaptor service is given. A new adaptor left with nothing to forward to
// (its implementation could not be made) is given back and null answered,
// unless its class hands such adaptors out (their calls answer E_FAIL).
template <class Adaptor>
IUnknown* ZEPTieCreate(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
  using Traits = typename Adaptor::TieTraits;
  if constexpr (Traits::kLinksFirst) {
    if (IUnknown* existing = Tie_Link(implementation, secondObject, Traits::Identifier()))
      return existing;
  }
  if (!Adaptor::Metadata()) return nullptr;
  Adaptor* adaptor = nullptr;
  if constexpr (std::is_base_of_v<ZEPBaseUnknown, Adaptor>) {
    // The root class's operator new answers null when memory is exhausted.
    adaptor = new Adaptor(implementation, secondObject);
  } else {
    adaptor = new (std::nothrow) Adaptor(implementation, secondObject);
  }
  if (adaptor && !adaptor->IsBound() && !Traits::kHandsOutUnbound) {
    adaptor->Release();
    return nullptr;
  }
  return adaptor;
}

#endif

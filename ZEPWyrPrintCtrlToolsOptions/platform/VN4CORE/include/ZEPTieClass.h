// ZEPTieClass: what every adaptor class of the library shares.
//
// An adaptor class states its own facts in a traits type:
//   Implementation           the class operations are forwarded to
//   Identifier()             the interface's identifier
//   kInterfaceName           the name recorded in the adaptor's metadata
//   InterfaceMeta()          the interface's metadata, or null
//   ImplementationMeta()     the implementing class's metadata
//   kKind                    the adaptor kind recorded in its metadata
//   kRootFlag                1 when the interface derives from ZEPBaseUnknown
//   kLinksFirst              true when creation first asks Tie_Link
//   kCreateImplementation    the creation function handed to Tie_Construct
// and ZEPTieClass<Traits> supplies, once for all of them: the metadata built
// on first need, binding through Tie_Construct with the class's chain value,
// the call-context wrapper of forwarded operations, reference counting and
// unbinding. The metadata and the chain value live until the process ends.
#ifndef ZEPTieClass_h
#define ZEPTieClass_h

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPTie.h"

template <class Traits>
class ZEPTieClass {
 public:
  using Implementation = typename Traits::Implementation;

  // The adaptor class's metadata, built on the first call; null when it
  // could not be allocated (a later call tries again). Safe from any thread.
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

  // The creation function's work: an adaptor already bound to the object
  // when there is one, else a new adaptor from `allocate` (null when memory
  // is exhausted). An adaptor left with nothing to forward to (its
  // implementation could not be made) is given back and null answered: a
  // call on it would run on a null object.
  template <class Allocate>
  static IUnknown* Create(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject,
                          Allocate allocate) {
    if constexpr (Traits::kLinksFirst) {
      if (IUnknown* existing = Tie_Link(implementation, secondObject, Traits::Identifier()))
        return existing;
    }
    // An adaptor is never made without its metadata, which every adaptor
    // service is given.
    if (!Metadata()) return nullptr;
    auto* adaptor = allocate();
    if (adaptor && !adaptor->IsBound()) {
      adaptor->Release();
      return nullptr;
    }
    return adaptor;
  }

  // Binds a new adaptor to its implementation and advances the chain value.
  static void Bind(void* adaptor, ZEPBaseUnknown** implementationSlot,
                   ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject,
                   ZEPBaseUnknown** secondObjectSlot) {
    ZEPMetaClass* adaptorMeta = Metadata();
    ZEPMetaClass* implementationMeta = Traits::ImplementationMeta();
    ZEPBaseUnknown* chain =
        Tie_Construct(adaptor, adaptorMeta, implementationSlot, Traits::kRootFlag, implementation,
                      implementationMeta->GetClassId(), implementationMeta->GetTypeOfClass(),
                      _chain.load(std::memory_order_acquire), Traits::kCreateImplementation,
                      secondObject, secondObjectSlot);
    _chain.store(chain, std::memory_order_release);
  }

  // Runs `call` on the object the adaptor forwards to, inside the framework's
  // call context when the class has a chain value. The context is restored
  // whatever the operation returns; its result is passed on unchanged.
  template <class Call>
  static auto Forward(ZEPBaseUnknown* implementation, Call&& call) {
    Tie_StackCtx context{nullptr, nullptr};
    ZEPBaseUnknown* chain = _chain.load(std::memory_order_acquire);
    ZEPBaseUnknown* target = chain ? context.Run(chain, implementation) : implementation;
    auto result = call(static_cast<Implementation*>(target));
    if (chain && context._location) *context._location = context._savedValue;
    return result;
  }

  static HRESULT Query(void* adaptor, ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject,
                       const IID& iid, void** ppv) {
    return Tie_Query(adaptor, implementation, secondObject, StoredMetadata(), Traits::kRootFlag,
                     iid, ppv);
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

  static void Unbind(void* adaptor, ZEPBaseUnknown** implementationSlot, std::int32_t count) {
    Metadata();
    Tie_Destruct(adaptor, implementationSlot, Traits::kKind, count);
  }

 private:
  static inline std::atomic<ZEPMetaClass*> _metadata{nullptr};
  static inline std::mutex _metadataMutex;
  static inline std::atomic<ZEPBaseUnknown*> _chain{nullptr};
};

#endif

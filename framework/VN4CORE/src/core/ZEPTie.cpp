#include "ZEPTie.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// One live adaptor. Entries are keyed by the address of the adaptor's
// implementation field: Tie_Construct, Tie_Release and Tie_Destruct all
// receive it, and it is unique among live adaptors.
struct TieEntry {
  IUnknown* adaptor;
  ZEPBaseUnknown* implementation;
  bool hasInterface;  // false when the adaptor has no metadata to name its interface
  IID iid;
};

struct TieTable {
  std::mutex mutex;
  std::unordered_map<ZEPBaseUnknown**, TieEntry> bySlot;
  std::unordered_multimap<ZEPBaseUnknown*, ZEPBaseUnknown**> byImplementation;

  void Erase(ZEPBaseUnknown** slot) {
    auto found = bySlot.find(slot);
    if (found == bySlot.end()) return;
    auto range = byImplementation.equal_range(found->second.implementation);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == slot) {
        byImplementation.erase(it);
        break;
      }
    }
    bySlot.erase(found);
  }
};

// Never destroyed: adaptors may be released from other libraries' static
// destructors.
TieTable& Table() {
  static TieTable* const table = new TieTable;
  return *table;
}

// The call-context node of one adaptor class. It carries nothing of its own:
// a non-null chain value is what makes an adaptor record its calls.
class TieChainNode : public ZEPBaseUnknown {
 public:
  explicit TieChainNode(ZEPMetaClass* adaptorMeta) : _adaptorMeta(adaptorMeta) {}
  ZEPMetaClass* AdaptorMeta() const { return _adaptorMeta; }

 private:
  ZEPMetaClass* _adaptorMeta;
};

// The nodes come from the ordinary allocator, not the nothrow one: the chain
// value is promised non-null from the first construction on. The deque keeps
// every node at a fixed address.
struct ChainNodes {
  std::mutex mutex;
  std::deque<TieChainNode> nodes;
  std::unordered_map<const ZEPMetaClass*, TieChainNode*> byAdaptorMeta;
};

ChainNodes& Nodes() {
  static ChainNodes* const nodes = new ChainNodes;
  return *nodes;
}

ZEPBaseUnknown* ChainNodeFor(ZEPMetaClass* adaptorMeta) {
  ChainNodes& nodes = Nodes();
  std::lock_guard<std::mutex> lock(nodes.mutex);
  auto found = nodes.byAdaptorMeta.find(adaptorMeta);
  if (found != nodes.byAdaptorMeta.end()) return found->second;
  TieChainNode* node = &nodes.nodes.emplace_back(adaptorMeta);
  nodes.byAdaptorMeta.emplace(adaptorMeta, node);
  return node;
}

// Read and written on every forwarded call: initial-exec, so that each
// access is one load from the thread pointer instead of a call to
// __tls_get_addr (the library is linked by its users, and a library loaded
// later fits one pointer in the static TLS that the loader keeps spare).
thread_local ZEPBaseUnknown* currentTarget __attribute__((tls_model("initial-exec"))) = nullptr;

// Whether `object`'s class, or one of its bases, has the identifier `classId`.
bool IsObjectOfClass(const ZEPBaseUnknown* object, const GUID& classId) {
  for (const ZEPMetaClass* meta = object->GetMetaObject(); meta != nullptr;
       meta = meta->GetBaseMeta()) {
    if (meta->GetClassId() == classId) return true;
  }
  return false;
}

}  // namespace

ZEPBaseUnknown* Tie_StackCtx::Run(ZEPBaseUnknown*, ZEPBaseUnknown* implementation) {
  _location = &currentTarget;
  _savedValue = currentTarget;
  currentTarget = implementation;
  return implementation;
}

ZEPBaseUnknown* Tie_Construct(void* adaptor, ZEPMetaClass* adaptorMeta,
                              ZEPBaseUnknown** implementationSlot, int,
                              ZEPBaseUnknown* implementation, const GUID& implementationClassId,
                              ENUMTypeOfClass, ZEPBaseUnknown* chainValue,
                              ZEPImplementationCreateFunction create, ZEPBaseUnknown* secondObject,
                              ZEPBaseUnknown** secondObjectSlot) {
  // The adaptor holds one reference on its implementation: a given object's
  // is taken here, a created object's is the one it was born with. A given
  // object of another class (the class an extension extends, handed in by
  // the dictionary's search) is not what the adaptor forwards to: the
  // implementing class's object is made for it.
  ZEPBaseUnknown* bound = nullptr;
  if (implementation != nullptr && IsObjectOfClass(implementation, implementationClassId)) {
    bound = implementation;
    bound->AddRef();
  } else if (create != nullptr) {
    bound = create();
  }
  if (implementationSlot != nullptr) *implementationSlot = bound;
  if (secondObjectSlot != nullptr) *secondObjectSlot = secondObject;

  if (adaptor != nullptr && implementationSlot != nullptr) {
    TieEntry entry{static_cast<IUnknown*>(adaptor), bound, adaptorMeta != nullptr, IID{}};
    if (adaptorMeta != nullptr) entry.iid = adaptorMeta->GetClassId();
    TieTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.Erase(implementationSlot);
    table.bySlot.emplace(implementationSlot, entry);
    table.byImplementation.emplace(bound, implementationSlot);
  }

  if (chainValue != nullptr) return chainValue;
  return ChainNodeFor(adaptorMeta);
}

IUnknown* Tie_Link(ZEPBaseUnknown* implementation, ZEPBaseUnknown*, const IID& iid) {
  if (implementation == nullptr) return nullptr;
  TieTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.byImplementation.equal_range(implementation);
  for (auto it = range.first; it != range.second; ++it) {
    const TieEntry& entry = table.bySlot.at(it->second);
    if (entry.hasInterface && entry.iid == iid) {
      // Under the mutex: Tie_Release cannot take the adaptor's count to 0
      // (and out of the table) between the lookup and this reference.
      entry.adaptor->AddRef();
      return entry.adaptor;
    }
  }
  return nullptr;
}

HRESULT Tie_Query(void* adaptor, ZEPBaseUnknown* implementation, ZEPBaseUnknown*,
                  ZEPMetaClass* adaptorMeta, int, const IID& iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (adaptor != nullptr && adaptorMeta != nullptr && adaptorMeta->GetClassId() == iid) {
    IUnknown* self = static_cast<IUnknown*>(adaptor);
    self->AddRef();
    *ppv = self;
    return S_OK;
  }
  if (implementation == nullptr) return E_NOINTERFACE;
  return implementation->QueryInterface(iid, ppv);
}

ULONG Tie_AddRef(ZEPBaseUnknown*, ENUMTypeOfClass, std::int32_t* count) {
  if (count == nullptr) return 0;
  return static_cast<ULONG>(std::atomic_ref<std::int32_t>(*count).fetch_add(1) + 1);
}

ULONG Tie_Release(int* destroy, ZEPBaseUnknown** implementationSlot, ZEPBaseUnknown*,
                  ENUMTypeOfClass, std::int32_t* count) {
  if (destroy != nullptr) *destroy = 0;
  if (count == nullptr) return 0;
  std::atomic_ref<std::int32_t> counter(*count);

  // While other references remain, no lock is needed: this release cannot be
  // the last one.
  std::int32_t current = counter.load();
  while (current > 1) {
    if (counter.compare_exchange_weak(current, current - 1)) {
      return static_cast<ULONG>(current - 1);
    }
  }

  // Possibly the last reference: decide under the table's mutex, so that
  // Tie_Link cannot hand the adaptor out again once it is dying.
  TieTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  current = counter.load();
  // A release beyond the last one would destroy the adaptor twice; refuse it.
  if (current <= 0) return 0;
  const std::int32_t remaining = counter.fetch_sub(1) - 1;
  if (remaining == 0) {
    if (implementationSlot != nullptr) table.Erase(implementationSlot);
    if (destroy != nullptr) *destroy = 1;
  }
  return static_cast<ULONG>(remaining);
}

void Tie_Destruct(void*, ZEPBaseUnknown** implementationSlot, ENUMTypeOfClass, std::int32_t) {
  if (implementationSlot == nullptr) return;
  {
    // Normally gone already (Tie_Release took it out); an adaptor destroyed
    // without its last Release must not stay findable either.
    TieTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.Erase(implementationSlot);
  }
  ZEPBaseUnknown* implementation = *implementationSlot;
  *implementationSlot = nullptr;
  // Outside the mutex: the implementation's destructor may release adaptors.
  if (implementation != nullptr) implementation->Release();
}

HRESULT Tie_GetTypeInfoCount(void*, ZEPMetaClass*, unsigned int* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT Tie_GetTypeInfo(void*, ZEPMetaClass*, unsigned int, LCID, ITypeInfo** pptinfo) {
  if (pptinfo != nullptr) *pptinfo = nullptr;
  return E_NOTIMPL;
}

HRESULT Tie_GetIDsOfNames(void*, ZEPMetaClass*, const IID&, char16_t**, unsigned int, LCID,
                          DISPID*) {
  return E_NOTIMPL;
}

HRESULT Tie_Invoke(void*, ZEPMetaClass*, DISPID, const IID&, LCID, unsigned short, DISPPARAMS*,
                   VARIANT*, EXCEPINFO*, unsigned int*) {
  return E_NOTIMPL;
}

ZEPBaseUnknown* ZEPTieCurrentTarget() { return currentTarget; }

long ZEPTieLiveAdaptorCount() {
  TieTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<long>(table.bySlot.size());
}

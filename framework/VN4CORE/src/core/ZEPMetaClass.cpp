#include "ZEPMetaClass.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace {

const char kNoExtendedClass[] = "ZEPNull";

std::uint64_t Fnv1a64(const char* text, std::uint64_t basis) {
  std::uint64_t hash = basis;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    hash ^= *p;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// A class identifier is a pure function of the class name, so it is the same
// in every process and every build. The second hash starts from a salted
// basis so that the two halves are independent. The version and variant bits
// mark it as a name-derived identifier (version 8), which keeps it apart from
// the fixed interface identifiers.
GUID ClassIdFromName(const char* name) {
  const std::uint64_t high = Fnv1a64(name, 0xCBF29CE484222325ULL);
  const std::uint64_t low = Fnv1a64(name, 0xCBF29CE484222325ULL ^ 0x9E3779B97F4A7C15ULL);
  GUID id;
  id.Data1 = static_cast<std::uint32_t>(high >> 32);
  id.Data2 = static_cast<std::uint16_t>(high >> 16);
  id.Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x8000);
  for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  id.Data4[0] = static_cast<std::uint8_t>((id.Data4[0] & 0x3F) | 0x80);
  return id;
}

// The class records made by fct_RetrieveMetaObject. The registry is never
// destroyed: records must stay valid while other libraries' static objects
// are torn down. The deque keeps every record at a fixed address.
struct ClassRegistry {
  std::mutex mutex;
  std::deque<ZEPMetaClass> records;
  std::unordered_map<std::string, ZEPMetaClass*> byName;
};

ClassRegistry& Registry() {
  static ClassRegistry* const registry = new ClassRegistry;
  return *registry;
}

}  // namespace

ZEPMetaClass::ZEPMetaClass(const IID& identifier, const char* name, ZEPMetaClass* interfaceMeta,
                           ZEPMetaClass* implementationMeta, ENUMTypeOfClass kind)
    : _identifier(identifier),
      _name(name),
      _kind(kind),
      _base(nullptr),
      _extendedClassName(nullptr),
      _frameworkName(nullptr),
      _instanceSize(0),
      _interfaceMeta(interfaceMeta),
      _implementationMeta(implementationMeta) {}

ZEPMetaClass::ZEPMetaClass(const char* className, ENUMTypeOfClass kind, ZEPMetaClass* baseMeta,
                           const char* extendedClassName, const char* frameworkName,
                           std::size_t instanceSize)
    : _identifier(ClassIdFromName(className != nullptr ? className : "")),
      _name(className != nullptr ? className : ""),
      _kind(kind),
      _base(baseMeta),
      _extendedClassName(extendedClassName != nullptr ? extendedClassName : kNoExtendedClass),
      _frameworkName(frameworkName),
      _instanceSize(instanceSize),
      _interfaceMeta(nullptr),
      _implementationMeta(nullptr) {}

void* ZEPMetaClass::operator new(std::size_t size) noexcept {
  return ::operator new(size, std::nothrow);
}

void ZEPMetaClass::operator delete(void* p) noexcept { ::operator delete(p); }

const GUID& ZEPMetaClass::GetClassId() const { return _identifier; }
const char* ZEPMetaClass::GetClassName() const { return _name; }
ENUMTypeOfClass ZEPMetaClass::GetTypeOfClass() const { return _kind; }
ZEPMetaClass* ZEPMetaClass::GetBaseMeta() const { return _base; }
const char* ZEPMetaClass::GetExtendedClassName() const { return _extendedClassName; }
const char* ZEPMetaClass::GetFrameworkName() const { return _frameworkName; }
std::size_t ZEPMetaClass::GetInstanceSize() const { return _instanceSize; }
ZEPMetaClass* ZEPMetaClass::GetInterfaceMeta() const { return _interfaceMeta; }
ZEPMetaClass* ZEPMetaClass::GetImplementationMeta() const { return _implementationMeta; }

int ZEPMetaClass::IsAKindOf(const char* name) const {
  if (name == nullptr) return 0;
  for (const ZEPMetaClass* meta = this; meta != nullptr; meta = meta->_base) {
    if (meta->_name != nullptr && std::strcmp(meta->_name, name) == 0) return 1;
  }
  return 0;
}

ZEPMetaClass* fct_RetrieveMetaObject(const char* className, ENUMTypeOfClass kind,
                                     ZEPMetaClass* baseMeta, const char* extendedClassName,
                                     const char* frameworkName, std::size_t instanceSize) {
  const char* name = className != nullptr ? className : "";
  ClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.byName.find(name);
  if (found != registry.byName.end()) return found->second;
  // The records come from the ordinary allocator, not the nothrow one, so
  // that a record is never missing: callers rely on a non-null answer.
  ZEPMetaClass& record = registry.records.emplace_back(name, kind, baseMeta, extendedClassName,
                                                       frameworkName, instanceSize);
  registry.byName.emplace(name, &record);
  return &record;
}

ZEPMetaClass* ZEPFindMetaClass(const char* className) {
  if (className == nullptr) return nullptr;
  ClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.byName.find(className);
  return found != registry.byName.end() ? found->second : nullptr;
}

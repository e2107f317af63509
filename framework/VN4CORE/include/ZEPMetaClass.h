// ZEPMetaClass: the object model's class metadata.
//
// Two kinds of records:
// - class records, made by fct_RetrieveMetaObject: a class name, its kind,
//   the base class's record, the name of the class it extends (or "ZEPNull"),
//   the framework that declares it, the instance size, and a class
//   identifier derived from the name (two 64-bit FNV-1a hashes of it);
// - interface and adaptor records, made with the constructor below: an
//   identifier, a name, the interface's record (or null) and the record of the
//   class implementing it.
// Records live until the process ends and are never freed. Reading a record
// is safe from any thread.
#ifndef ZEPMetaClass_h
#define ZEPMetaClass_h

#include <cstddef>

#include "ZEPGUID.h"
#include "ZEPVN4COREExport.h"

enum ENUMTypeOfClass {
  ZEPTypeOfClassUnknown = 0,
  ZEPTypeOfClassImplementation = 1,      // a class with instances of its own
  ZEPTypeOfClassInterface = 2,           // an interface
  ZEPTypeOfClassExtension = 3,           // a class that extends another one
  ZEPTypeOfClassTieOnExtension = 6,      // an adaptor whose implementation is an extension
  ZEPTypeOfClassTieOnImplementation = 7  // an adaptor whose implementation is the class itself
};

class ZEP_VN4CORE_API ZEPMetaClass {
 public:
  // Interface or adaptor record.
  ZEPMetaClass(const IID& identifier, const char* name, ZEPMetaClass* interfaceMeta,
               ZEPMetaClass* implementationMeta, ENUMTypeOfClass kind);
  // Class record; use fct_RetrieveMetaObject, which keeps one per name.
  ZEPMetaClass(const char* className, ENUMTypeOfClass kind, ZEPMetaClass* baseMeta,
               const char* extendedClassName, const char* frameworkName, std::size_t instanceSize);

  // Null when memory is exhausted.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // The class identifier, or the interface identifier of an interface or
  // adaptor record.
  const GUID& GetClassId() const;
  const char* GetClassName() const;
  ENUMTypeOfClass GetTypeOfClass() const;
  ZEPMetaClass* GetBaseMeta() const;
  // "ZEPNull" when the class extends none; null for interface records.
  const char* GetExtendedClassName() const;
  const char* GetFrameworkName() const;
  std::size_t GetInstanceSize() const;
  ZEPMetaClass* GetInterfaceMeta() const;
  ZEPMetaClass* GetImplementationMeta() const;

  // 1 when this record or one of its bases is named `name`, else 0.
  int IsAKindOf(const char* name) const;

 private:
  GUID _identifier;
  const char* _name;
  ENUMTypeOfClass _kind;
  ZEPMetaClass* _base;
  const char* _extendedClassName;
  const char* _frameworkName;
  std::size_t _instanceSize;
  ZEPMetaClass* _interfaceMeta;
  ZEPMetaClass* _implementationMeta;
};

// The class record for `className`, made on the first call for that name and
// answered again afterwards (the other arguments of later calls are then
// ignored). Never null. Safe from any thread. The strings must outlive the
// process (they are kept, not copied).
// Class records are not allocated
// through ZEPMetaClass::operator new, so they exist even when the nothrow
// allocation fails.
extern "C" ZEP_VN4CORE_API ZEPMetaClass* fct_RetrieveMetaObject(
    const char* className, ENUMTypeOfClass kind, ZEPMetaClass* baseMeta,
    const char* extendedClassName, const char* frameworkName, std::size_t instanceSize);

// The class record made for `className` by fct_RetrieveMetaObject, or null.
extern "C" ZEP_VN4CORE_API ZEPMetaClass* ZEPFindMetaClass(const char* className);

#endif

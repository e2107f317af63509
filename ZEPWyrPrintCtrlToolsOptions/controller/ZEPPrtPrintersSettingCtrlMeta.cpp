// The controller's class metadata.
#include <atomic>

#include "ZEPPrtPrintersSettingCtrl.h"

ZEPMetaClass* ZEPPrtPrintersSettingCtrl::meta_object = nullptr;

ZEPMetaClass* ZEPPrtPrintersSettingCtrl::MetaObject() {
  // The member is a plain pointer, so threads may share it only while every concurrent access goes
  // through an atomic_ref like this one.
  std::atomic_ref<ZEPMetaClass*> slot(meta_object);
  ZEPMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta) return meta;
  // fct_RetrieveMetaObject keeps one record per name, so threads racing here
  // all store the same record.
  meta = fct_RetrieveMetaObject("ZEPPrtPrintersSettingCtrl", ZEPTypeOfClassImplementation,
                                ZEPSysSettingController::MetaObject(), "ZEPNull",
                                "ZEPOLApplicationFrame", sizeof(ZEPPrtPrintersSettingCtrl));
  // Pairs with the acquire load above: a thread that sees the pointer also sees the record
  // contents written before this store.
  slot.store(meta, std::memory_order_release);
  return meta;
}

ZEPMetaClass* ZEPPrtPrintersSettingCtrl::GetMetaObject() const { return MetaObject(); }

const CLSID& ZEPPrtPrintersSettingCtrl::ClassId() { return MetaObject()->GetClassId(); }

const char* ZEPPrtPrintersSettingCtrl::ClassName() { return MetaObject()->GetClassName(); }

const char* ZEPPrtPrintersSettingCtrl::IsA() const { return ClassName(); }

int ZEPPrtPrintersSettingCtrl::IsAKindOf(const char* className) const {
  // Going through MetaObject() creates the record if this is the first use of the class metadata.
  return MetaObject()->IsAKindOf(className);
}

#include "ZEPPrtPrintersSettingCtrlExt.h"

#include <atomic>
#include <exception>

#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPResultCodes.h"

namespace {

// Constant-initialised, so it is already null when the load-time registrations call MetaObject.
ZEPMetaClass* gExtensionMeta = nullptr;

}  // namespace

ZEPPrtPrintersSettingCtrlExt::~ZEPPrtPrintersSettingCtrlExt() = default;

ZEPMetaClass* ZEPPrtPrintersSettingCtrlExt::MetaObject() {
  std::atomic_ref<ZEPMetaClass*> slot(gExtensionMeta);
  ZEPMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta) return meta;
  // One record per name: threads racing here all store the same record.
  meta = fct_RetrieveMetaObject("ZEPPrtPrintersSettingCtrlExt", ZEPTypeOfClassExtension,
                                ZEPBaseUnknown::MetaObject(), "ZEPPrtPrintersSettingCtrl",
                                "ZEPOLApplicationFrame", sizeof(ZEPPrtPrintersSettingCtrlExt));
  // Pairs with the acquire load above: a thread that sees the pointer also sees the record's
  // contents.
  slot.store(meta, std::memory_order_release);
  return meta;
}

ZEPMetaClass* ZEPPrtPrintersSettingCtrlExt::GetMetaObject() const { return MetaObject(); }

const char* ZEPPrtPrintersSettingCtrlExt::IsA() const { return MetaObject()->GetClassName(); }

int ZEPPrtPrintersSettingCtrlExt::IsAKindOf(const char* className) const {
  return MetaObject()->IsAKindOf(className);
}

HRESULT ZEPPrtPrintersSettingCtrlExt::CreateInstance(void** ppv) {
  if (!ppv) return E_FAIL;
  ZEPBaseUnknown* controller = nullptr;
  long got = E_FAIL;
  // Memory running out in a framework call is one more way of getting no
  // instance.
  try {
    got = ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPISysSettingController, &controller);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  // The caller learns only that no instance could be had.
  if (got != 0 || !controller) return E_FAIL;
  *ppv = controller;
  return S_OK;
}

ZEPBaseUnknown* ZEPPrtPrintersSettingCtrlExt::CreateExtension() {
  return new ZEPPrtPrintersSettingCtrlExt();
}

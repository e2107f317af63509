// Metadata of the framework interfaces that the stand-in declares.
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"

ZEPMetaClass* ZEPICreateInstance::MetaObject() {
  // Interface records have static storage: they are never freed and cannot
  // fail to exist.
  static ZEPMetaClass meta(IID_ZEPICreateInstance, "ZEPICreateInstance", nullptr, nullptr,
                           ZEPTypeOfClassInterface);
  return &meta;
}

ZEPMetaClass* ZEPISysSettingController::MetaObject() {
  static ZEPMetaClass meta(IID_ZEPISysSettingController, "ZEPISysSettingController", nullptr,
                           nullptr, ZEPTypeOfClassInterface);
  return &meta;
}

ZEPICreateInstance::~ZEPICreateInstance() = default;

ZEPISysSettingController::~ZEPISysSettingController() = default;

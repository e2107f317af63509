// Load-time registration: once this library is loaded, the controller class
// answers IID_ZEPOLPrintersSettingAtt through the dictionary.
#include <optional>

#include "TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl.h"
#include "ZEPDictionary.h"
#include "ZEPPrtPrintersSettingAutomation.h"
#include "ZEPPrtPrintersSettingCtrl.h"

namespace {

// Process-wide and never undone: the dictionary keeps its entries. Nothing is
// registered when the adaptor's record cannot be built, so no entry ever
// lacks its interface record.
std::optional<ZEPFillDictionary> MakeRegistration() {
  ZEPMetaClass* adaptorMeta = ZEPOLPrintersSettingAttTieMetaObject();
  if (adaptorMeta == nullptr) {
    return std::nullopt;
  }
  return std::optional<ZEPFillDictionary>(
      std::in_place, ZEPPrtPrintersSettingCtrl::MetaObject(), adaptorMeta,
      &CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl, nullptr, 1);
}

const std::optional<ZEPFillDictionary> registration = MakeRegistration();

}  // namespace

#include "ZEPIPrtPrintersSettingAtt.h"

IID IID_ZEPIPrtPrintersSettingAtt = {
    0xF874989F, 0xCE36, 0x406E, {0x94, 0x3A, 0x5E, 0x24, 0x7B, 0x39, 0xE1, 0x09}};

// Defined here so that the interface's dispatch table is emitted and exported
// by this library.
ZEPIPrtPrintersSettingAtt::ZEPIPrtPrintersSettingAtt() = default;

ZEPIPrtPrintersSettingAtt::ZEPIPrtPrintersSettingAtt(const ZEPIPrtPrintersSettingAtt&)
    : IUnknown() {}

ZEPIPrtPrintersSettingAtt& ZEPIPrtPrintersSettingAtt::operator=(const ZEPIPrtPrintersSettingAtt&) {
  return *this;
}

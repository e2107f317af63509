// The adaptor that answers the automation interface ZEPOLPrintersSettingAtt
// on the printer settings controller (its creation function is declared in
// ZEPPrtPrintersSettingAutomation.h).
#ifndef TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl_h
#define TIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl_h

#include "ZEPMetaClass.h"

// The adaptor's record, IID_ZEPOLPrintersSettingAtt implemented by the
// controller class, which stands for the interface's own (it has none).
// Built on first need and kept; null only when memory is exhausted at that
// moment (a later call tries again).
ZEPMetaClass* ZEPOLPrintersSettingAttTieMetaObject();

#endif

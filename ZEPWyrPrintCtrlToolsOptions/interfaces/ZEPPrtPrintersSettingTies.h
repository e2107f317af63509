// The library's adaptor creation functions, which the load-time
// registrations hand to the dictionary, and the metadata of the
// ZEPIPrtPrintersSettingAtt adaptor, which stands for the interface's own.
#ifndef ZEPPrtPrintersSettingTies_h
#define ZEPPrtPrintersSettingTies_h

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPMetaClass.h"
#include "ZEPWyrPrintCtrlToolsOptionsExport.h"

// Each answers the interface for `implementation` (an adaptor holding one
// reference), or null when memory is exhausted.
extern "C" ZEP_PRT_OPTIONS_API IUnknown* CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject);
extern "C" ZEP_PRT_OPTIONS_API IUnknown* CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(
    ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject);
extern "C" ZEP_PRT_OPTIONS_API IUnknown*
CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                            ZEPBaseUnknown* secondObject);

// Built on first need; null when it could not be allocated.
ZEPMetaClass* ZEPPrtPrintersSettingAttTieMetaObject();

// The library's marker: 1.
extern "C" ZEP_PRT_OPTIONS_API int VELDARN_OSKEMI_RQB2_INTERNAL_ZEPWyrPrintCtrlToolsOptions();

#endif

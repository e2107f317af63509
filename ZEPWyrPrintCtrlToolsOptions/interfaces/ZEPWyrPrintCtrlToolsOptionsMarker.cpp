// The library's internal marker, which the framework looks up to recognise
// the component.
#include "ZEPPrtPrintersSettingTies.h"

extern "C" int VELDARN_OSKEMI_RQB2_INTERNAL_ZEPWyrPrintCtrlToolsOptions() { return 1; }

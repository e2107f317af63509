// Symbol visibility for libZEPPrtPrintersSettingAutomation. The library is
// built with hidden visibility; only what carries ZEP_PRT_AUTOMATION_API is
// exported.
#ifndef ZEPPrtPrintersSettingAutomationExport_h
#define ZEPPrtPrintersSettingAutomationExport_h

#define ZEP_PRT_AUTOMATION_API __attribute__((visibility("default")))

#endif

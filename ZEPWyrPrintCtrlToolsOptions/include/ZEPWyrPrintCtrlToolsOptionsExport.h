// Symbol visibility for libZEPWyrPrintCtrlToolsOptions. The library is built
// with hidden visibility; only what carries ZEP_PRT_OPTIONS_API is exported.
// ZEP_PRT_OPTIONS_LOCAL keeps a member of an exported class out of the
// library's dynamic symbol table.
#ifndef ZEPWyrPrintCtrlToolsOptionsExport_h
#define ZEPWyrPrintCtrlToolsOptionsExport_h

#define ZEP_PRT_OPTIONS_API __attribute__((visibility("default")))
#define ZEP_PRT_OPTIONS_LOCAL __attribute__((visibility("hidden")))

#endif

// The setting-key table of the printer settings controller.
//
// One null-ended array per setting: the setting's name, then its repository
// keys in order, made from the rows of ZEPPrtPrintersSettingTable.h. The
// arrays hold char* because the parameter maps take them as char**. They are
// constant-initialised, so they may be used from any static initialiser of
// the library.
#ifndef ZEPPrtPrintersSettingKeys_h
#define ZEPPrtPrintersSettingKeys_h

class ZEPSysParamMap;

extern char* ZEPPrtPrinterDirectoriesKeys[5];
extern char* ZEPPrtNewPrinterDirectoryKeys[3];
extern char* ZEPPrtDriverConfigurationPathKeys[3];
extern char* ZEPPrtPrinterGroupsKeys[5];

// The version mark, outside every setting: no array, map or lock names it.
extern const char* const ZEPPrtVersionKey;

// The module's parameter-map list: null at load; the four maps link
// themselves into it right after the registrations.
extern ZEPSysParamMap* ZEPPrtParamMapList;

#endif

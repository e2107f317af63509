// ZEPIPrtPrintersSettingAtt: the native interface of the printer settings.
//
// Clients read, change, lock and describe the four printer settings through
// it: the printer directories (each with a protection state, "Protect" or
// "Free"), the new printer directory, the driver configuration path and the
// printer groups (a group name and a string naming its printers, per group).
//
// Obtain it as an application does, from the framework's dictionary: load
// the component (`pkg-config --variable=component zep-printer-settings`, or
// ZEPPrinterSettings_COMPONENT_LIBRARY from find_package), which registers
// the controller class, look up the identifier IID_ZEPIPrtPrintersSettingAtt
// that it exports, and ask the class for it. Such a client links only what
// `pkg-config --libs zep-printer-settings` gives, and libdl. Code linked with
// the component itself (the CMake target
// ZEPPrinterSettings::ZEPWyrPrintCtrlToolsOptions, with a run path to the
// component's directory) may call ZEPPrtPrintersSettingCtrl::GetTheController
// (ZEPPrtPrintersSettingCtrl.h) instead; the interface does not derive from
// ZEPBaseUnknown: hold it as what it is, never call through the
// ZEPBaseUnknown** it is handed out through. Either way the pointer handed
// out holds one reference, given back with Release. The first request
// initialises the controller by reading every setting; on a repository that
// holds nothing yet that read fails, and so does the request, but the
// controller is kept and the next request is answered. Example, with
// COMPONENT_FILE the component's file:
//
//   #include <dlfcn.h>
//   #include "ZEPDictionary.h"
//   #include "ZEPIPrtPrintersSettingAtt.h"
//
//   void* component = dlopen(COMPONENT_FILE, RTLD_NOW);  // kept loaded
//   const void* iid = component ? dlsym(component, "IID_ZEPIPrtPrintersSettingAtt") : nullptr;
//   void* out = nullptr;
//   if (iid != nullptr) {
//     const IID& settingsIid = *static_cast<const IID*>(iid);
//     if (ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", settingsIid, &out) != 0)
//       ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", settingsIid, &out);
//   }
//   if (auto* settings = static_cast<ZEPIPrtPrintersSettingAtt*>(out)) {
//     ZEPUnicodeString directory;
//     settings->GetNewPrinterDirectory(directory);  // fails, with the default, when unset
//     settings->Release();
//   }
//
// Every operation returns a result code: 0 success, negative failure
// (0x80004005). Positive codes come from the repository: the Get...Info
// operations give one for a value that does not come from the user, and the
// two path settings' lock operations pass the repository's code on as it is. Getters of list
// settings empty both out-lists on failure; getters of path settings keep what the string held, or
// give it the default when it was empty. Lock flags: not 0 locks, 0 unlocks. The Get...Info
// operations take a caller's record, possibly null. Lists and strings passed by reference belong to
// the caller.
#ifndef ZEPIPrtPrintersSettingAtt_h
#define ZEPIPrtPrintersSettingAtt_h

#include "IUnknown.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPSettingInfo.h"
#include "ZEPUnicodeString.h"
#include "ZEPWyrPrintCtrlToolsOptionsExport.h"

// {F874989F-CE36-406E-943A-5E247B39E109}
extern "C" ZEP_PRT_OPTIONS_API IID IID_ZEPIPrtPrintersSettingAtt;

// Dispatch positions: 0 to 2 IUnknown's, then 3 to 18 as declared below.
class ZEP_PRT_OPTIONS_API ZEPIPrtPrintersSettingAtt : public IUnknown {
 public:
  ZEPIPrtPrintersSettingAtt();
  ZEPIPrtPrintersSettingAtt(const ZEPIPrtPrintersSettingAtt& other);
  // Copies nothing: an interface object has no state.
  ZEPIPrtPrintersSettingAtt& operator=(const ZEPIPrtPrintersSettingAtt& other);

  // Printer directories and their states, of equal length, indexed from 1.
  // A stored list that is empty, or holds no readable entry, reads as the
  // default list: "${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}" and,
  // when ZEPPrintersPath is set and not empty, "${ZEPPrintersPath}", all
  // "Free". With nothing stored (no count), the read fails with both lists
  // empty, like every failed list read.
  /* 3 */ virtual HRESULT GetPrinterDirectories(ZEPListValZEPUnicodeString& directories,
                                                ZEPListValZEPUnicodeString& states) = 0;
  // Lists of different sizes, or a state that is neither "Protect" nor
  // "Free", are refused with 0x80004005 before any directory is written.
  /* 4 */ virtual HRESULT SetPrinterDirectories(const ZEPListValZEPUnicodeString& directories,
                                                const ZEPListValZEPUnicodeString& states) = 0;
  /* 5 */ virtual HRESULT SetPrinterDirectoriesLock(unsigned char lock) = 0;
  /* 6 */ virtual HRESULT GetPrinterDirectoriesInfo(ZEPSettingInfo* info) = 0;

  // Default when the string is still empty: "${ZEPUserSettingPath}".
  /* 7 */ virtual HRESULT GetNewPrinterDirectory(ZEPUnicodeString& directory) = 0;
  /* 8 */ virtual HRESULT SetNewPrinterDirectory(const ZEPUnicodeString& directory) = 0;
  // Passes the repository's lock result on unchanged.
  /* 9 */ virtual HRESULT SetNewPrinterDirectoryLock(unsigned char lock) = 0;
  /* 10 */ virtual HRESULT GetNewPrinterDirectoryInfo(ZEPSettingInfo* info) = 0;

  // Default when the string is still empty and ZEPUserSettingPath is set and
  // not empty: "${ZEPUserSettingPath}/Printers/Drivers.cfg".
  /* 11 */ virtual HRESULT GetDriverConfigurationPath(ZEPUnicodeString& path) = 0;
  /* 12 */ virtual HRESULT SetDriverConfigurationPath(const ZEPUnicodeString& path) = 0;
  // Passes the repository's lock result on unchanged.
  /* 13 */ virtual HRESULT SetDriverConfigurationPathLock(unsigned char lock) = 0;
  /* 14 */ virtual HRESULT GetDriverConfigurationPathInfo(ZEPSettingInfo* info) = 0;

  // Group names and, per group, the string naming its printers. A stored
  // empty setting reads as two empty lists; with nothing stored the read
  // fails with both lists empty.
  /* 15 */ virtual HRESULT GetPrinterGroups(ZEPListValZEPUnicodeString& names,
                                            ZEPListValZEPUnicodeString& printers) = 0;
  // Leaves `printers` unchanged.
  /* 16 */ virtual HRESULT SetPrinterGroups(const ZEPListValZEPUnicodeString& names,
                                            ZEPListValZEPUnicodeString& printers) = 0;
  /* 17 */ virtual HRESULT SetPrinterGroupsLock(unsigned char lock) = 0;
  /* 18 */ virtual HRESULT GetPrinterGroupsInfo(ZEPSettingInfo* info) = 0;
};

#endif

// libZEPPrtPrintersSettingAutomation: the automation interface
// ZEPOLPrintersSettingAtt for the printer settings controller
// ZEPPrtPrintersSettingCtrl.
//
// Loading the library registers, in the framework's dictionary, an adaptor
// that answers IID_ZEPOLPrintersSettingAtt on the controller; before that the
// controller answers E_NOINTERFACE for it. Clients then ask as usual:
//
//   ZEPBaseUnknown* answered = nullptr;
//   if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered) == 0) {
//     auto* automation = static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(answered));
//     BSTR directory = nullptr;
//     automation->get_NewPrinterDirectory(&directory);
//     ZEPFreeString(directory);
//     automation->Release();
//   }
//
// Every operation answers what the controller's native interface
// ZEPIPrtPrintersSettingAtt and its repository hold at the time of the call.
// A list an adaptor read is taken again, without reading it, while the
// repository's change count says the native getter would answer the same,
// so that a walk over a list (the list, then a query for each item) reads it
// once; the default directories of an empty list, built from the
// environment, are read anew every time. What the operations answer beyond
// the interface's own comments:
// - Null out pointers: E_POINTER. Item positions outside 1..count, unknown
//   setting names, names not in the list, safe arrays of different sizes or
//   holding non-string variants, protection states other than 0 and 1 (or
//   "Protect" / "Free" as text): E_INVALIDARG, and nothing is written.
// - A failure of the native interface is passed on (0x80004005); the
//   information operations pass on the repository's positive codes
//   (ZEP_S_ADMIN_VALUE, ZEP_S_DEFAULT_VALUE) with their triple.
// - Per-item queries own no storage: GetPrinterDirectoryState gives 1 for
//   "Protect" and 0 for "Free"; GetPrinterGroupPrinterCount gives the number
//   of non-empty items of the group's printer string separated by commas,
//   semicolons, spaces, tabs or line breaks.
// - Adding to a list that holds no entry of its own starts it:
//   AddPrinterDirectory with no directories stored, or an empty list stored
//   (the list then reads back as its default entries), stores the added
//   directory alone, never the defaults; SetPrinterGroup with no groups
//   stored stores the one group.
// - Memory exhaustion: E_OUTOFMEMORY, nothing handed out.
#ifndef ZEPPrtPrintersSettingAutomation_h
#define ZEPPrtPrintersSettingAutomation_h

#include "IUnknown.h"
#include "ZEPBaseUnknown.h"
#include "ZEPPrtPrintersSettingAutomationExport.h"

// The adaptor's creation function, registered at load; the framework calls it
// with the controller. Answers the controller's existing adaptor (one more
// reference) or a new one (one reference), or null when memory is exhausted.
extern "C" ZEP_PRT_AUTOMATION_API IUnknown*
CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl(ZEPBaseUnknown* implementation,
                                                          ZEPBaseUnknown* secondObject);

#endif

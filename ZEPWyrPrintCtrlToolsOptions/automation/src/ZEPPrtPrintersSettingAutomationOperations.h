// The work behind each operation of ZEPOLPrintersSettingAtt, on one
// printer settings controller.
//
// An object lives for one forwarded call. Each operation asks the controller
// for its native interface ZEPIPrtPrintersSettingAtt (or
// ZEPISysSettingController) anew, converts between automation values and the
// framework's strings and lists, and hands out its out values only once
// everything has succeeded: on failure they are null or 0. The operations
// that read a list and hand out what it holds (its array, its size, an item,
// a search) take it from the adaptor's cache while the repository's change
// count says the getter would answer the same (ZEPPrtListReadCache.h). Operations may
// throw std::bad_alloc from list and string copies; the adaptor's exception
// barrier turns that into E_OUTOFMEMORY.
#ifndef ZEPPrtPrintersSettingAutomationOperations_h
#define ZEPPrtPrintersSettingAutomationOperations_h

#include <cstdint>
#include <memory>

#include "ZEPAutomationTypes.h"
#include "ZEPBaseUnknown.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPPrtListReadCache.h"
#include "ZEPPrtPrintersSettingAutomationOperationList.h"
#include "ZEPSettingGroupLock.h"
#include "ZEPSettingInfo.h"
#include "ZEPSysSettingController.h"
#include "ZEPUnicodeString.h"

class ZEPPrtPrintersSettingAutomationOperations {
 public:
  // `lists` is the adaptor's cache of list reads; null reads every list anew.
  ZEPPrtPrintersSettingAutomationOperations(ZEPBaseUnknown* controller, ZEPPrtListReadCache* lists);

  // One member per operation of the interface, with the interface's
  // parameters.
#define ZEP_PRT_AUTOMATION_DECLARE_OPERATION(name, parameters, arguments) HRESULT name parameters;
  ZEP_PRT_AUTOMATION_OPERATIONS(ZEP_PRT_AUTOMATION_DECLARE_OPERATION)
#undef ZEP_PRT_AUTOMATION_DECLARE_OPERATION

 private:
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*ListGetter)(ZEPListValZEPUnicodeString&,
                                                           ZEPListValZEPUnicodeString&);
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*PathGetter)(ZEPUnicodeString&);
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*PathSetter)(const ZEPUnicodeString&);
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*LockOperation)(unsigned char);
  typedef HRESULT (ZEPIPrtPrintersSettingAtt::*InfoOperation)(ZEPSettingInfo*);

  // Reads a list setting through the native interface.
  HRESULT ReadLists(ListGetter getter, ZEPListValZEPUnicodeString& first,
                    ZEPListValZEPUnicodeString& second);
  // What the native getter answers now, from the cache when it would answer
  // the same: its result; `read` holds it and its lists (empty on failure).
  HRESULT ReadListsKept(ListGetter getter, std::shared_ptr<const ZEPPrtListRead>& read);
  // One of a list setting's lists as a safe array.
  HRESULT ListAsArray(ListGetter getter, bool second, SAFEARRAY** out);
  // The size of a list setting.
  HRESULT ListCount(ListGetter getter, std::int32_t* count);
  // Entry `index` (from 1) of one of a list setting's lists.
  HRESULT ListEntry(ListGetter getter, bool second, std::int32_t index, BSTR* out);
  // The position (from 1) of `text` in a list setting's first list, 0 if absent.
  HRESULT FindInList(ListGetter getter, BSTR text, std::int32_t* index);

  HRESULT GetPath(PathGetter getter, BSTR* out);
  HRESULT SetPath(PathSetter setter, BSTR value);
  HRESULT SetLock(LockOperation operation, ZEPBoolean lock);
  // Calls an information operation and describes the record it fills.
  HRESULT DescribeSetting(InfoOperation operation, BSTR* origin, BSTR* lockLevel,
                          ZEPBoolean* locked);

  // Writes a whole list setting through the native interface.
  HRESULT WriteDirectories(const ZEPListValZEPUnicodeString& directories,
                           const ZEPListValZEPUnicodeString& states);
  HRESULT WriteGroups(const ZEPListValZEPUnicodeString& names,
                      const ZEPListValZEPUnicodeString& printers);

  // True when no layer of the repository holds the setting that `operation`
  // describes: the native getter of a list setting then fails, but adding a
  // first entry starts from none.
  bool HoldsNothing(InfoOperation operation);
  // True when `first` and `second`, as the list setting of `getter` handed
  // them out, are its default entries as the environment makes them now
  // (ZEPPrtPrintersSettingTable.h): what it hands out for a stored empty
  // list, and for a list stored equal to them.
  static bool AreDefaultEntries(ListGetter getter, const ZEPListValZEPUnicodeString& first,
                                const ZEPListValZEPUnicodeString& second);
  // True when the count of the list setting `settingName`, as the
  // controller's repository holds it, is below 1: the native getter then
  // answers the setting's default entries, which are no entries of its own.
  // The one thing read around the native interface, which cannot tell a
  // stored empty list from a list stored equal to the default entries:
  // asked only when AreDefaultEntries says the read may be either.
  bool HoldsAnEmptyList(const char* settingName);

  // The controller as the framework's setting controller (repository name,
  // parameter maps), or null when it is not one.
  ZEPSysSettingController* SettingController() const;

  // The controller's lock over its repository, which an edit of one entry
  // of a list (read the list, change it, write it back) holds from its read
  // to its write: the controller's own list operations take it too, so no
  // other thread's edit or write lands in between and is lost.
  ZEPSettingGroupLock EditLock() const;

  ZEPBaseUnknown* _controller;
  ZEPPrtListReadCache* _lists;
};

#endif

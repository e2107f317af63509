// A recording automation object: an implementation of
// ZEPOLPrintersSettingAtt of the test's own, registered in the dictionary for
// the controller class, so that the controller answers it for
// IID_ZEPOLPrintersSettingAtt.
//
// It records every call by dispatch position, answers the results scripted
// per position and call, hands out the scripted arrays and strings (tracked
// in the AutomationFreeLog) and counts its references.
#ifndef ZEPPrtRecordingAutomation_h
#define ZEPPrtRecordingAutomation_h

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZEPOLPrintersSettingAtt.h"

namespace zepprtdump {

// Dispatch positions of the operations that the walk calls.
enum Position : int {
  kQueryInterface = 0,
  kAddRef = 1,
  kRelease = 2,
  kDirectoriesGetter = 27,
  kDirectoryQuery = 28,
  kDirectoriesInfo = 34,
  kNewDirectoryGetter = 35,
  kNewDirectoryInfo = 38,
  kDriverPathGetter = 39,
  kDriverPathInfo = 42,
  kGroupsGetter = 43,
  kGroupQuery = 44,
  kGroupsInfo = 50,
};

// One element of a scripted safe array: a string, or a variant of a type
// that the conversion to strings does not take (it stops there).
struct ScriptedElement {
  std::optional<std::string> text;
};
ScriptedElement Text(std::string text);
ScriptedElement Unconvertible();

struct RecordedCall {
  int position;
  std::string text;           // the queried item's text (positions 28 and 44)
  std::int32_t valueOnEntry;  // the out value as the query received it
};

class RecordingAutomation final : public ZEPOLPrintersSettingAtt {
 public:
  static RecordingAutomation& Instance();
  // Registers Instance() for the controller class; once per process.
  static void Register();

  // Back to the default script (every call answers 0, two directories and
  // two groups, no string replaced) and no calls recorded.
  void Reset();

  // Call `occurrence` (from 1; 0 for every call) of `position` answers `code`.
  void ScriptResult(int position, int occurrence, HRESULT code);
  // The arrays the getters hand out; nullopt hands out a null array.
  void ScriptDirectories(std::optional<std::vector<ScriptedElement>> elements);
  void ScriptGroups(std::optional<std::vector<ScriptedElement>> elements);
  // Failing path getters and information calls still hand out their strings.
  void HandOutStringsOnFailure(bool handOut) { _stringsOnFailure = handOut; }
  // Per-item queries replace the string they are given by a new one.
  void ReplaceQueriedStrings(bool replace) { _replaceQueried = replace; }

  const std::vector<RecordedCall>& Calls() const { return _calls; }
  std::vector<int> Positions() const;
  // References handed out by the dictionary and AddRef, minus Release calls.
  int References() const { return _references; }
  int HandedOut() const { return _handedOut; }

  // IUnknown, IDispatch.
  HRESULT QueryInterface(const IID& iid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(unsigned int* pctinfo) override;
  HRESULT GetTypeInfo(unsigned int itinfo, LCID lcid, ITypeInfo** pptinfo) override;
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, LCID lcid,
                        DISPID* dispids) override;
  HRESULT Invoke(DISPID dispid, const IID& riid, LCID lcid, unsigned short flags,
                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                 unsigned int* argerr) override;

  // The positions that the walk does not call answer E_NOTIMPL, recorded.
  HRESULT Commit(std::int32_t) override { return Unexpected(7); }
  HRESULT Rollback() override { return Unexpected(8); }
  HRESULT ResetToAdminValues(SAFEARRAY*) override { return Unexpected(9); }
  HRESULT SaveRepository(BSTR) override { return Unexpected(10); }
  HRESULT get_RepositoryName(BSTR*) override { return Unexpected(11); }
  HRESULT get_SettingNames(SAFEARRAY**) override { return Unexpected(12); }
  HRESULT GetSettingKeys(BSTR, SAFEARRAY**) override { return Unexpected(13); }
  HRESULT ResetSetting(BSTR) override { return Unexpected(14); }
  HRESULT SetSettingLock(BSTR, ZEPBoolean) override { return Unexpected(15); }
  HRESULT GetSettingInfo(BSTR, BSTR*, BSTR*, ZEPBoolean*) override { return Unexpected(16); }
  HRESULT get_PrinterDirectoryCount(std::int32_t*) override { return Unexpected(17); }
  HRESULT GetPrinterDirectoryAt(std::int32_t, BSTR*) override { return Unexpected(18); }
  HRESULT GetPrinterDirectoryStateAt(std::int32_t, std::int32_t*) override {
    return Unexpected(19);
  }
  HRESULT FindPrinterDirectory(BSTR, std::int32_t*) override { return Unexpected(20); }
  HRESULT get_PrinterGroupCount(std::int32_t*) override { return Unexpected(21); }
  HRESULT GetPrinterGroupNameAt(std::int32_t, BSTR*) override { return Unexpected(22); }
  HRESULT GetPrinterGroupPrintersAt(std::int32_t, BSTR*) override { return Unexpected(23); }
  HRESULT FindPrinterGroup(BSTR, std::int32_t*) override { return Unexpected(24); }
  HRESULT GetProtectionStateName(std::int32_t, BSTR*) override { return Unexpected(25); }
  HRESULT GetProtectionStateValue(BSTR, std::int32_t*) override { return Unexpected(26); }
  HRESULT get_PrinterDirectoryStates(SAFEARRAY**) override { return Unexpected(29); }
  HRESULT SetPrinterDirectories(SAFEARRAY*, SAFEARRAY*) override { return Unexpected(30); }
  HRESULT AddPrinterDirectory(BSTR, std::int32_t) override { return Unexpected(31); }
  HRESULT RemovePrinterDirectory(BSTR) override { return Unexpected(32); }
  HRESULT SetPrinterDirectoriesLock(ZEPBoolean) override { return Unexpected(33); }
  HRESULT put_NewPrinterDirectory(BSTR) override { return Unexpected(36); }
  HRESULT SetNewPrinterDirectoryLock(ZEPBoolean) override { return Unexpected(37); }
  HRESULT put_DriverConfigurationPath(BSTR) override { return Unexpected(40); }
  HRESULT SetDriverConfigurationPathLock(ZEPBoolean) override { return Unexpected(41); }
  HRESULT get_PrinterGroupPrinters(SAFEARRAY**) override { return Unexpected(45); }
  HRESULT SetPrinterGroups(SAFEARRAY*, SAFEARRAY*) override { return Unexpected(46); }
  HRESULT SetPrinterGroup(BSTR, BSTR) override { return Unexpected(47); }
  HRESULT RemovePrinterGroup(BSTR) override { return Unexpected(48); }
  HRESULT SetPrinterGroupsLock(ZEPBoolean) override { return Unexpected(49); }

  // The walk's positions.
  HRESULT get_PrinterDirectories(SAFEARRAY** directories) override;
  HRESULT GetPrinterDirectoryState(BSTR& directory, std::int32_t* state) override;
  HRESULT GetPrinterDirectoriesInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  HRESULT get_NewPrinterDirectory(BSTR* directory) override;
  HRESULT GetNewPrinterDirectoryInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;
  HRESULT get_DriverConfigurationPath(BSTR* path) override;
  HRESULT GetDriverConfigurationPathInfo(BSTR* origin, BSTR* lockLevel,
                                         ZEPBoolean* locked) override;
  HRESULT get_PrinterGroups(SAFEARRAY** names) override;
  HRESULT GetPrinterGroupPrinterCount(BSTR& groupName, std::int32_t* count) override;
  HRESULT GetPrinterGroupsInfo(BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked) override;

 private:
  RecordingAutomation();

  // Records the call and answers its scripted result.
  HRESULT Record(int position, std::string text = std::string(), std::int32_t value = 0);
  HRESULT Unexpected(int position);
  HRESULT HandOutArray(int position, const std::optional<std::vector<ScriptedElement>>& elements,
                       SAFEARRAY** out);
  HRESULT HandOutString(int position, const char* text, BSTR* out);
  HRESULT Query(int position, BSTR& item, std::int32_t* value, std::int32_t answer);
  HRESULT Describe(int position, BSTR* origin, BSTR* lockLevel, ZEPBoolean* locked);

  std::map<std::pair<int, int>, HRESULT> _results;
  std::map<int, int> _occurrences;
  std::optional<std::vector<ScriptedElement>> _directories;
  std::optional<std::vector<ScriptedElement>> _groups;
  bool _stringsOnFailure = false;
  bool _replaceQueried = false;
  std::vector<RecordedCall> _calls;
  int _references = 0;
  int _handedOut = 0;
};

}  // namespace zepprtdump

#endif

/*
 * Plays the automation object that the walk talks to and logs what the walk does with it. A
 * creation function registered for the controller class hands out one process-wide object. Its
 * getters, queries and information calls pass through a few shared helpers, which log the call
 * with Record, take the scripted result from it and hand out arrays and strings that
 * AutomationFreeLog tracks. A test scripts results first, runs the walk, then reads the calls;
 * Reset goes between two walks, as occurrence numbers otherwise keep counting.
 */
#include "ZEPPrtRecordingAutomation.h"

#include "ZEPAutomationTypes.h"
#include "ZEPDictionary.h"
#include "ZEPMetaClass.h"
#include "ZEPPrtAutomationFreeLog.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPUnicodeString.h"

namespace zepprtdump {

namespace {

// A variant type that has no text form.
constexpr VARTYPE kUnconvertibleType = 0x7FF0;

std::vector<ScriptedElement> TwoItems(const char* first, const char* second) {
  return {Text(first), Text(second)};
}

// Counts the reference it hands out, so the caller's Release brings References back to 0. Both
// arguments are ignored.
IUnknown* CreateRecordingAutomation(ZEPBaseUnknown*, ZEPBaseUnknown*) {
  RecordingAutomation& automation = RecordingAutomation::Instance();
  automation.AddRef();
  return &automation;
}

}  // namespace

ScriptedElement Text(std::string text) { return ScriptedElement{std::move(text)}; }
ScriptedElement Unconvertible() { return ScriptedElement{std::nullopt}; }

// The object is a function-local static, so its reference count does not control its lifetime.
RecordingAutomation& RecordingAutomation::Instance() {
  static RecordingAutomation automation;
  return automation;
}

// The static locals make a second call harmless: the meta class and the dictionary entry are
// created the first time only.
void RecordingAutomation::Register() {
  ZEPMetaClass* controllerMeta = ZEPPrtPrintersSettingCtrl::MetaObject();
  static ZEPMetaClass* meta =
      new ZEPMetaClass(IID_ZEPOLPrintersSettingAtt, "ZEPOLPrintersSettingAtt", nullptr,
                       controllerMeta, ZEPTypeOfClassTieOnImplementation);
  static ZEPFillDictionary registration(controllerMeta, meta, &CreateRecordingAutomation, nullptr,
                                        1);
  (void)registration;
}

RecordingAutomation::RecordingAutomation() { Reset(); }

// Leaves _references and _handedOut as they are, so a reference leaked by an earlier walk still
// shows afterwards.
void RecordingAutomation::Reset() {
  _results.clear();
  _occurrences.clear();
  _directories = TwoItems("Drucker/Größe", "打印机");
  _groups = TwoItems("Büro 🖨️", "组");
  _stringsOnFailure = false;
  _replaceQueried = false;
  _calls.clear();
}

// A later call for the same pair replaces the earlier code. A numbered occurrence takes precedence
// over 0: with S_FALSE for (28, 0) and E_FAIL for (28, 2), the first query answers S_FALSE and the
// second E_FAIL.
void RecordingAutomation::ScriptResult(int position, int occurrence, HRESULT code) {
  _results[{position, occurrence}] = code;
}

void RecordingAutomation::ScriptDirectories(std::optional<std::vector<ScriptedElement>> elements) {
  _directories = std::move(elements);
}

void RecordingAutomation::ScriptGroups(std::optional<std::vector<ScriptedElement>> elements) {
  _groups = std::move(elements);
}

std::vector<int> RecordingAutomation::Positions() const {
  std::vector<int> positions;
  for (const RecordedCall& call : _calls) {
    positions.push_back(call.position);
  }
  return positions;
}

HRESULT RecordingAutomation::Record(int position, std::string text, std::int32_t value) {
  _calls.push_back(RecordedCall{position, std::move(text), value});
  // A new map entry starts at 0, so the first call counts as 1 and 0 stays free to mean every
  // call.
  const int occurrence = ++_occurrences[position];
  if (auto found = _results.find({position, occurrence}); found != _results.end()) {
    return found->second;
  }
  if (auto every = _results.find({position, 0}); every != _results.end()) {
    return every->second;
  }
  return S_OK;
}

// Drops the scripted result, so ScriptResult has no effect on these positions.
HRESULT RecordingAutomation::Unexpected(int position) {
  Record(position);
  return E_NOTIMPL;
}

// Answers by identifier alone; a scripted result is ignored. The call is logged as position 0, so
// a walk that makes it no longer matches the expected order.
HRESULT RecordingAutomation::QueryInterface(const IID& iid, void** ppv) {
  Record(kQueryInterface);
  if (iid == IID_ZEPOLPrintersSettingAtt || iid == IID_IUnknown || iid == IID_IDispatch) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Not logged, unlike Release, so an extra AddRef shows only in the counters.
ULONG RecordingAutomation::AddRef() {
  ++_references;
  ++_handedOut;
  return static_cast<ULONG>(_references);
}

// Deletes nothing at 0, because the object is static. Going below 0 is possible and shows a
// release too many.
ULONG RecordingAutomation::Release() {
  Record(kRelease);
  --_references;
  return static_cast<ULONG>(_references);
}

HRESULT RecordingAutomation::GetTypeInfoCount(unsigned int*) { return Unexpected(3); }
HRESULT RecordingAutomation::GetTypeInfo(unsigned int, LCID, ITypeInfo**) { return Unexpected(4); }
HRESULT RecordingAutomation::GetIDsOfNames(const IID&, char16_t**, unsigned int, LCID, DISPID*) {
  return Unexpected(5);
}
HRESULT RecordingAutomation::Invoke(DISPID, const IID&, LCID, unsigned short, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, unsigned int*) {
  return Unexpected(6);
}

HRESULT RecordingAutomation::HandOutArray(
    int position, const std::optional<std::vector<ScriptedElement>>& elements, SAFEARRAY** out) {
  const HRESULT result = Record(position);
  // A failing getter hands out no array.
  if (result < 0 || !elements) {
    // Leaves the out pointer untouched, so the caller sees the value it put there itself.
    return result;
  }
  SAFEARRAY* array = ZEPCreateVariantSafeArray(static_cast<long>(elements->size()));
  if (array == nullptr) {
    return E_OUTOFMEMORY;
  }
  // Tracked before it is filled, so that the log already knows the array if filling fails and it
  // is freed below.
  AutomationFreeLog::Instance().TrackArray(array);
  for (std::size_t i = 0; i < elements->size(); ++i) {
    const ScriptedElement& element = (*elements)[i];
    if (!element.text) {
      array->pvData[i].vt = kUnconvertibleType;
      array->pvData[i].lVal = 0;
    } else if (ZEPSafeArrayPutString(array, static_cast<long>(i), element.text->c_str()) < 0) {
      // The caller has not received the array yet, so it has to be freed here.
      FreeVariantSafeArray(array);
      return E_OUTOFMEMORY;
    }
  }
  *out = array;
  return result;
}

HRESULT RecordingAutomation::HandOutString(int position, const char* text, BSTR* out) {
  const HRESULT result = Record(position);
  // With _stringsOnFailure set, a failing call goes on and hands out its string along with the
  // failure code, which the caller then has to free.
  if (result < 0 && !_stringsOnFailure) {
    return result;
  }
  if (ZEPUnicodeString(text).ConvertToBSTR(out) < 0) {
    return E_OUTOFMEMORY;
  }
  AutomationFreeLog::Instance().TrackString(*out);
  return result;
}

HRESULT RecordingAutomation::Query(int position, BSTR& item, std::int32_t* value,
                                   std::int32_t answer) {
  // The walk made the string for this call and frees it afterwards.
  AutomationFreeLog::Instance().TrackString(item);
  ZEPUnicodeString text;
  text.BuildFromBSTR(item);
  // Text and value are captured before both are overwritten below, so the log shows what the walk
  // passed in.
  const HRESULT result = Record(position, text.ConvertToChar(), *value);
  *value = answer;
  // Runs for failing results too, so the caller may get a new string together with a failure code.
  if (_replaceQueried) {
    BSTR replacement = nullptr;
    if (ZEPUnicodeString("replaced").ConvertToBSTR(&replacement) < 0) {
      return E_OUTOFMEMORY;
    }
    // The old string is freed only once the replacement exists; if the conversion fails, the
    // caller still holds its own string.
    ZEPFreeString(item);
    item = replacement;
    AutomationFreeLog::Instance().TrackString(item);
  }
  return result;
}

// Expects its three out values cleared on entry. If a caller passes old ones to position 34, the
// log shows -34 before 34.
HRESULT RecordingAutomation::Describe(int position, BSTR* origin, BSTR* lockLevel,
                                      ZEPBoolean* locked) {
  if (*origin != nullptr || *lockLevel != nullptr || *locked != 0) {
    // Recorded as a call of its own so that the order check fails.
    Record(-position);
  }
  const HRESULT result = HandOutString(position, "user", origin);
  // By default a failing call hands out neither string and leaves the lock flag alone.
  if (result < 0 && !_stringsOnFailure) {
    return result;
  }
  if (ZEPUnicodeString("administration level 1").ConvertToBSTR(lockLevel) < 0) {
    return E_OUTOFMEMORY;
  }
  AutomationFreeLog::Instance().TrackString(*lockLevel);
  *locked = 1;
  return result;
}

HRESULT RecordingAutomation::get_PrinterDirectories(SAFEARRAY** directories) {
  return HandOutArray(kDirectoriesGetter, _directories, directories);
}

HRESULT RecordingAutomation::GetPrinterDirectoryState(BSTR& directory, std::int32_t* state) {
  return Query(kDirectoryQuery, directory, state, 1);
}

HRESULT RecordingAutomation::GetPrinterDirectoriesInfo(BSTR* origin, BSTR* lockLevel,
                                                       ZEPBoolean* locked) {
  return Describe(kDirectoriesInfo, origin, lockLevel, locked);
}

HRESULT RecordingAutomation::get_NewPrinterDirectory(BSTR* directory) {
  return HandOutString(kNewDirectoryGetter, "Neuer Ordner/新", directory);
}

HRESULT RecordingAutomation::GetNewPrinterDirectoryInfo(BSTR* origin, BSTR* lockLevel,
                                                        ZEPBoolean* locked) {
  return Describe(kNewDirectoryInfo, origin, lockLevel, locked);
}

HRESULT RecordingAutomation::get_DriverConfigurationPath(BSTR* path) {
  return HandOutString(kDriverPathGetter, "${ZEPUserSettingPath}/Printers/Drivers.cfg", path);
}

HRESULT RecordingAutomation::GetDriverConfigurationPathInfo(BSTR* origin, BSTR* lockLevel,
                                                            ZEPBoolean* locked) {
  return Describe(kDriverPathInfo, origin, lockLevel, locked);
}

HRESULT RecordingAutomation::get_PrinterGroups(SAFEARRAY** names) {
  return HandOutArray(kGroupsGetter, _groups, names);
}

// The answer is not 0, so a count that the walk fails to clear is visible in the next call's
// valueOnEntry.
HRESULT RecordingAutomation::GetPrinterGroupPrinterCount(BSTR& groupName, std::int32_t* count) {
  return Query(kGroupQuery, groupName, count, 7);
}

// Last call before the release; when nothing failed, its scripted code is what Dump returns.
HRESULT RecordingAutomation::GetPrinterGroupsInfo(BSTR* origin, BSTR* lockLevel,
                                                  ZEPBoolean* locked) {
  return Describe(kGroupsInfo, origin, lockLevel, locked);
}

}  // namespace zepprtdump

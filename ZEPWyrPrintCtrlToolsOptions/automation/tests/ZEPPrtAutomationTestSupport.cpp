/*
 * Gives the tests owned automation values and a fixture that holds two interfaces of one
 * controller. SetUp checks the adaptor's registration, installs a scripted repository if the test
 * asks for one, and only then requests the controller, so that order must be kept. Tests pass
 * values through String and Array, whose destructors free what they hold, and compare them as
 * plain std::string text. TearDown gives back both interface references.
 */
#include "ZEPPrtAutomationTestSupport.h"

#include "ZEPDictionary.h"
#include "ZEPPrtPrintersSettingAutomation.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPUnicodeString.h"

namespace zepprtautomation {

const char kUmlauts[] = "Drucker/Größe";
const char kChinese[] = "打印机";
// The printer sign lies outside the Basic Multilingual Plane, so it takes two units in UTF-16 and
// catches conversions that assume one unit per character.
const char kEmoji[] = "🖨️ Etage 3";

String::String(const std::string& text) {
  // The fatal ASSERT macros return from the function and cannot be used in a constructor, so a
  // failed conversion is recorded and the test goes on.
  EXPECT_EQ(ZEPUnicodeString(text.c_str()).ConvertToBSTR(&_value), S_OK);
}

// Frees only the last pointer held. Out() does not free an earlier value, so use a fresh String
// for each result.
String::~String() { ZEPFreeString(_value); }

std::string String::Text() const {
  ZEPUnicodeString text;
  text.BuildFromBSTR(_value);
  return text.ConvertToChar();
}

Array::Array(const std::vector<std::string>& texts) {
  _value = ZEPCreateVariantSafeArray(static_cast<long>(texts.size()));
  EXPECT_NE(_value, nullptr);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(ZEPSafeArrayPutString(_value, static_cast<long>(i), texts[i].c_str()), S_OK);
  }
}

Array::~Array() { FreeVariantSafeArray(_value); }

std::unique_ptr<Array> Array::WithIntegerAt(const std::vector<std::string>& texts, long index) {
  auto array = std::make_unique<Array>(texts);
  VARIANT& element = array->_value->pvData[index];
  // The string must be freed before the element is changed, because lVal shares storage with
  // bstrVal and would overwrite the pointer. The index is not checked and must lie within texts.
  ZEPFreeString(element.bstrVal);
  element.vt = VT_I4;
  element.lVal = 42;
  return array;
}

std::vector<std::string> Array::Texts() const {
  std::vector<std::string> texts;
  if (_value == nullptr) {
    ADD_FAILURE() << "no array";
    return texts;
  }
  for (std::uint32_t i = 0; i < _value->cElements; ++i) {
    const VARIANT& element = _value->pvData[i];
    EXPECT_EQ(element.vt, VT_BSTR) << "element " << i;
    ZEPUnicodeString text;
    // A non-string element is read as null, so its union is not taken for a string pointer and the
    // result keeps one text per element.
    text.BuildFromBSTR(element.vt == VT_BSTR ? element.bstrVal : nullptr);
    texts.push_back(text.ConvertToChar());
  }
  return texts;
}

void AutomationTest::SetUp() {
  // The library registered its adaptor when the program was loaded.
  ASSERT_EQ(ZEPDictionaryFind(ZEPPrtPrintersSettingCtrl::MetaObject(), IID_ZEPOLPrintersSettingAtt),
            &CreateTIEZEPOLPrintersSettingAttZEPPrtPrintersSettingCtrl);
  if (UsesScriptedRepository()) {
    _repository = std::make_shared<zeptesting::ScriptedRepository>();
    zeptesting::InstallRepository("Printers", _repository);
  }
  // The first request initialises the controller, which fails on an empty
  // repository; the controller answers from then on.
  ZEPBaseUnknown* answered = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered) != 0) {
    answered = nullptr;
    ASSERT_EQ(ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered),
              0);
  }
  ASSERT_NE(answered, nullptr);
  _automation = static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(answered));
  answered = nullptr;
  ASSERT_EQ(ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &answered),
            0);
  _native = reinterpret_cast<ZEPIPrtPrintersSettingAtt*>(answered);
}

void AutomationTest::TearDown() {
  // SetUp may stop at a failed assertion before either pointer is set, and TearDown still runs
  // then, hence the null checks.
  if (_automation != nullptr) {
    _automation->Release();
  }
  if (_native != nullptr) {
    _native->Release();
  }
}

std::vector<std::string> TextsOf(const ZEPListValZEPUnicodeString& list) {
  std::vector<std::string> texts;
  // The native list counts from 1, the vector from 0.
  for (int i = 1; i <= list.Size(); ++i) {
    texts.push_back(list[i].ConvertToChar());
  }
  return texts;
}

ZEPListValZEPUnicodeString ListOf(const std::vector<std::string>& texts) {
  ZEPListValZEPUnicodeString list;
  for (const std::string& text : texts) {
    list.Append(ZEPUnicodeString(text.c_str()));
  }
  return list;
}

}  // namespace zepprtautomation

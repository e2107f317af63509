// What the automation library's tests share: a fixture that reaches the
// controller's ZEPOLPrintersSettingAtt in a fresh settings directory, and
// owners for the automation values the tests make and receive.
#ifndef ZEPPrtAutomationTestSupport_h
#define ZEPPrtAutomationTestSupport_h

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZEPAutomationTypes.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPOLPrintersSettingAtt.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace zepprtautomation {

// Non-ASCII texts used throughout.
extern const char kUmlauts[];  // "Drucker/Größe"
extern const char kChinese[];  // "打印机"
extern const char kEmoji[];    // "🖨️ Etage 3"

// An automation string owned by the test.
class String {
 public:
  String() = default;
  explicit String(const std::string& text);
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  ~String();

  BSTR* Out() { return &_value; }
  BSTR& Ref() { return _value; }
  BSTR Get() const { return _value; }
  std::string Text() const;

 private:
  BSTR _value = nullptr;
};

// A safe array owned by the test.
class Array {
 public:
  Array() = default;
  // An array of string variants holding the texts.
  explicit Array(const std::vector<std::string>& texts);
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array();

  // The same with element `index` replaced by a VT_I4 variant.
  static std::unique_ptr<Array> WithIntegerAt(const std::vector<std::string>& texts, long index);

  SAFEARRAY** Out() { return &_value; }
  SAFEARRAY* Get() const { return _value; }
  // The texts of the string variants; a non-string element fails the test.
  std::vector<std::string> Texts() const;

 private:
  SAFEARRAY* _value = nullptr;
};

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Tests that need chosen repository answers override this to answer true:
  // the scripted repository is then installed before the controller exists.
  virtual bool UsesScriptedRepository() const { return false; }

  ZEPOLPrintersSettingAtt* Automation() const { return _automation; }
  ZEPIPrtPrintersSettingAtt* Native() const { return _native; }
  zeptesting::ScriptedRepository& Repository() const { return *_repository; }
  const std::string& SettingsDirectory() const { return _directory.Path(); }

 private:
  zeptesting::TemporaryDirectory _directory{"zepprtautomation"};
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Path()};
  std::shared_ptr<zeptesting::ScriptedRepository> _repository;
  ZEPOLPrintersSettingAtt* _automation = nullptr;
  ZEPIPrtPrintersSettingAtt* _native = nullptr;
};

class ScriptedAutomationTest : public AutomationTest {
 protected:
  bool UsesScriptedRepository() const override { return true; }
};

// The native lists as vectors of texts.
std::vector<std::string> TextsOf(const ZEPListValZEPUnicodeString& list);
ZEPListValZEPUnicodeString ListOf(const std::vector<std::string>& texts);

}  // namespace zepprtautomation

#endif

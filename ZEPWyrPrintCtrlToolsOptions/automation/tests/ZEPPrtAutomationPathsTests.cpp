// The new printer directory and the driver configuration path through the
// automation interface.
#include <gtest/gtest.h>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using AutomationPathsTest = AutomationTest;

// Each row holds member pointers, so one loop body can run against both paths. put and get must be
// called on the automation object and nativeGet on the native one, because they belong to
// different interfaces.
struct PathOperations {
  const char* name;
  HRESULT (ZEPOLPrintersSettingAtt::*put)(BSTR);
  HRESULT (ZEPOLPrintersSettingAtt::*get)(BSTR*);
  HRESULT (ZEPIPrtPrintersSettingAtt::*nativeGet)(ZEPUnicodeString&);
};

const PathOperations kPaths[] = {
    {"NewPrinterDirectory", &ZEPOLPrintersSettingAtt::put_NewPrinterDirectory,
     &ZEPOLPrintersSettingAtt::get_NewPrinterDirectory,
     &ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory},
    {"DriverConfigurationPath", &ZEPOLPrintersSettingAtt::put_DriverConfigurationPath,
     &ZEPOLPrintersSettingAtt::get_DriverConfigurationPath,
     &ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath},
};

TEST_F(AutomationPathsTest, RoundTripNonAsciiText) {
  for (const PathOperations& path : kPaths) {
    for (const char* text : {kUmlauts, kChinese, kEmoji}) {
      SCOPED_TRACE(std::string(path.name) + " " + text);
      String value(text);
      ASSERT_EQ((Automation()->*path.put)(value.Get()), S_OK);
      String read;
      ASSERT_EQ((Automation()->*path.get)(read.Out()), S_OK);
      EXPECT_EQ(read.Text(), text);
      // Reading the same setting through the native interface shows that the stored text itself is
      // right. A round trip through automation alone would also pass if the setter and getter made
      // matching conversion mistakes.
      ZEPUnicodeString native;
      ASSERT_EQ((Native()->*path.nativeGet)(native), 0);
      EXPECT_STREQ(native.ConvertToChar(), text);
    }
  }
}

TEST_F(AutomationPathsTest, AnEmptyOrNullValueGivesTheDefault) {
  // The empty string is tried on one path and the null pointer on the other, so each path sees one
  // of the two forms.
  String empty("");
  ASSERT_EQ(Automation()->put_NewPrinterDirectory(empty.Get()), S_OK);
  String directory;
  ASSERT_EQ(Automation()->get_NewPrinterDirectory(directory.Out()), S_OK);
  EXPECT_EQ(directory.Text(), "${ZEPUserSettingPath}");

  ASSERT_EQ(Automation()->put_DriverConfigurationPath(nullptr), S_OK);
  String path;
  ASSERT_EQ(Automation()->get_DriverConfigurationPath(path.Out()), S_OK);
  // The default comes back with its variable unexpanded, so the comparison is with the literal
  // text.
  EXPECT_EQ(path.Text(), "${ZEPUserSettingPath}/Printers/Drivers.cfg");
}

}  // namespace
}  // namespace zepprtautomation

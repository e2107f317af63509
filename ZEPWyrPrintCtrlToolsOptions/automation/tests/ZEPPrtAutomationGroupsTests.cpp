// Printer groups through the automation interface.
#include <gtest/gtest.h>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using AutomationGroupsTest = AutomationTest;

// Runs parallel to kPrinters: the group at index i names the printers at index i there.
const std::vector<std::string> kNames = {kUmlauts, kChinese, kEmoji, "leer"};
// Chosen for their separators: comma, semicolon, space, tab and line break, a run of separators
// after a single name, and an empty text.
const std::vector<std::string> kPrinters = {"P1, P2;P3", "甲 乙\t丙\n丁", "🖨️;;, ", ""};

void StoreGroups(ZEPOLPrintersSettingAtt* automation) {
  Array names(kNames);
  Array printers(kPrinters);
  ASSERT_EQ(automation->SetPrinterGroups(names.Get(), printers.Get()), S_OK);
}

// The printer texts must come back character for character; separators are neither tidied nor
// unified on storing.
TEST_F(AutomationGroupsTest, RoundTripNonAsciiNamesAndPrinters) {
  StoreGroups(Automation());
  Array names;
  ASSERT_EQ(Automation()->get_PrinterGroups(names.Out()), S_OK);
  EXPECT_EQ(names.Texts(), kNames);
  Array printers;
  ASSERT_EQ(Automation()->get_PrinterGroupPrinters(printers.Out()), S_OK);
  EXPECT_EQ(printers.Texts(), kPrinters);

  ZEPListValZEPUnicodeString nativeNames;
  ZEPListValZEPUnicodeString nativePrinters;
  ASSERT_EQ(Native()->GetPrinterGroups(nativeNames, nativePrinters), 0);
  EXPECT_EQ(TextsOf(nativeNames), kNames);
  EXPECT_EQ(TextsOf(nativePrinters), kPrinters);
}

TEST_F(AutomationGroupsTest, CountsThePrintersEachGroupNames) {
  StoreGroups(Automation());
  // "P1, P2;P3" splits into three names, and the Chinese text into four at space, tab and line
  // break. The emoji text counts one, because the separators after the name make no empty names,
  // and the empty text counts none.
  const struct {
    const char* name;
    std::int32_t count;
  } cases[] = {{kUmlauts, 3}, {kChinese, 4}, {kEmoji, 1}, {"leer", 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    String name(row.name);
    std::int32_t count = -1;
    EXPECT_EQ(Automation()->GetPrinterGroupPrinterCount(name.Ref(), &count), S_OK);
    EXPECT_EQ(count, row.count);
    EXPECT_EQ(name.Text(), row.name);
  }
  // An absent group yields 0 just as the empty group does; only E_INVALIDARG sets it apart.
  String absent("Keller");
  std::int32_t count = -1;
  EXPECT_EQ(Automation()->GetPrinterGroupPrinterCount(absent.Ref(), &count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
}

TEST_F(AutomationGroupsTest, AnswersGroupsByPositionAndFindsThemByName) {
  StoreGroups(Automation());
  std::int32_t count = 0;
  ASSERT_EQ(Automation()->get_PrinterGroupCount(&count), S_OK);
  // Fatal on a mismatch, because the count bounds the loop that indexes the four expected entries.
  ASSERT_EQ(count, 4);
  for (std::int32_t index = 1; index <= count; ++index) {
    SCOPED_TRACE(index);
    String name;
    ASSERT_EQ(Automation()->GetPrinterGroupNameAt(index, name.Out()), S_OK);
    EXPECT_EQ(name.Text(), kNames[index - 1]);
    String printers;
    ASSERT_EQ(Automation()->GetPrinterGroupPrintersAt(index, printers.Out()), S_OK);
    EXPECT_EQ(printers.Text(), kPrinters[index - 1]);
    std::int32_t found = -1;
    ASSERT_EQ(Automation()->FindPrinterGroup(name.Get(), &found), S_OK);
    EXPECT_EQ(found, index);
  }
  // As with directories, a search that finds nothing succeeds and answers 0, below the first
  // position.
  String absent("Keller");
  std::int32_t found = -1;
  EXPECT_EQ(Automation()->FindPrinterGroup(absent.Get(), &found), S_OK);
  EXPECT_EQ(found, 0);
}

TEST_F(AutomationGroupsTest, SetsReplacesAndRemovesSingleGroups) {
  // Nothing is stored yet: the first group starts the list.
  String first(kEmoji);
  String firstPrinters("Laser 1");
  ASSERT_EQ(Automation()->SetPrinterGroup(first.Get(), firstPrinters.Get()), S_OK);
  String second(kChinese);
  String secondPrinters("甲");
  ASSERT_EQ(Automation()->SetPrinterGroup(second.Get(), secondPrinters.Get()), S_OK);
  String replaced("Laser 2, Laser 3");
  // Setting a name that is already there replaces its printers and keeps its position, so the
  // emoji group stays ahead of the Chinese one.
  ASSERT_EQ(Automation()->SetPrinterGroup(first.Get(), replaced.Get()), S_OK);

  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printers;
  ASSERT_EQ(Native()->GetPrinterGroups(names, printers), 0);
  EXPECT_EQ(TextsOf(names), (std::vector<std::string>{kEmoji, kChinese}));
  EXPECT_EQ(TextsOf(printers), (std::vector<std::string>{"Laser 2, Laser 3", "甲"}));

  ASSERT_EQ(Automation()->RemovePrinterGroup(first.Get()), S_OK);
  ASSERT_EQ(Native()->GetPrinterGroups(names, printers), 0);
  EXPECT_EQ(TextsOf(names), (std::vector<std::string>{kChinese}));
  // The first removal took the group out, so repeating it is refused as for any unknown name.
  EXPECT_EQ(Automation()->RemovePrinterGroup(first.Get()), E_INVALIDARG);
}

// Unlike directories, groups have no default list to fall back on, so reading them with nothing
// stored is a failure and not an empty result.
TEST_F(AutomationGroupsTest, FailsWithNothingHandedOutWhenNothingIsStored) {
  SAFEARRAY* names = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(Automation()->get_PrinterGroups(&names), static_cast<HRESULT>(E_FAIL));
  EXPECT_EQ(names, nullptr);
  // The count must drop from -1 to 0 although the call fails.
  std::int32_t count = -1;
  EXPECT_EQ(Automation()->get_PrinterGroupCount(&count), static_cast<HRESULT>(E_FAIL));
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace zepprtautomation

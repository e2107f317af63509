/*
 * Checks that each listed result code has its symbol, a message of its own and the right sign, and
 * that other numbers get no symbol and the general message.
 */
#include "ZEPResultCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ZEPResultCodes, EveryCodeHasItsSymbolAndAMessage) {
  struct Case {
    HRESULT code;
    const char* symbol;
  } cases[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_FAIL, "E_FAIL"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {ZEP_S_ADMIN_VALUE, "ZEP_S_ADMIN_VALUE"},
      {ZEP_S_DEFAULT_VALUE, "ZEP_S_DEFAULT_VALUE"},
      {ZEP_E_REPOSITORY_CORRUPT, "ZEP_E_REPOSITORY_CORRUPT"},
      {ZEP_E_REPOSITORY_SCHEMA, "ZEP_E_REPOSITORY_SCHEMA"},
      {ZEP_E_REPOSITORY_WRITE, "ZEP_E_REPOSITORY_WRITE"},
      {ZEP_E_NO_SETTINGS_DIRECTORY, "ZEP_E_NO_SETTINGS_DIRECTORY"},
      {ZEP_E_BAD_REPOSITORY_NAME, "ZEP_E_BAD_REPOSITORY_NAME"},
      {ZEP_E_REPOSITORY_BUSY, "ZEP_E_REPOSITORY_BUSY"},
  };
  // Collects the messages seen so far; inserting a repeated one reports false, which reveals two
  // codes sharing a text.
  std::set<std::string> messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_STREQ(ZEPResultCodeName(c.code), c.symbol);
    const char* message = ZEPResultCodeMessage(c.code);
    ASSERT_NE(message, nullptr);
    EXPECT_STRNE(message, "unknown result code");
    EXPECT_TRUE(messages.insert(message).second) << "message shared with another code";
    // A failure stays negative when it travels in a 64-bit long.
    const long widened = c.code;
    // Failures are recognised by "E_" in the symbol, as in E_FAIL or ZEP_E_REPOSITORY_BUSY. A
    // success symbol with a word ending in E before an underscore would break this test.
    EXPECT_EQ(widened < 0, std::string(c.symbol).find("E_") != std::string::npos);
    EXPECT_EQ(ZEP_FAILED(widened), widened < 0);
  }
  // 0x80004005 as a signed 32-bit number: 2147500037 - 4294967296 = -2147467259.
  EXPECT_EQ(static_cast<long>(E_FAIL), -2147467259L);
}

TEST(ZEPResultCodes, UnknownCodesHaveNoSymbol) {
  // Covers both signs: one unlisted positive number and two negative ones.
  for (HRESULT code : {static_cast<HRESULT>(2), static_cast<HRESULT>(0x80001234), -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ZEPResultCodeName(code), nullptr);
    EXPECT_STREQ(ZEPResultCodeMessage(code), "unknown result code");
  }
}

}  // namespace

/*
 * Expands the shared code list into an array of codes with their spellings, then looks each one up
 * by value and checks the name, the message and the sign that come back. A second test asks for
 * values outside the list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ZEPResultCodes.h"

namespace {

TEST(ZEPResultCodes, EveryCodeHasItsSymbolAndAMessage) {
  struct Case {
    HRESULT code;
    const char* symbol;
  } cases[] = {
#define ZEP_RESULT_CODE(symbol, value, message) {symbol, #symbol},
#include "ZEPResultCodeList.h"
#undef ZEP_RESULT_CODE
  };
  // The list holds the codes callers were promised, with their values.
  EXPECT_EQ(E_FAIL, static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(ZEP_E_REPOSITORY_READ, static_cast<HRESULT>(0x800A0007u));
  EXPECT_GE(sizeof cases / sizeof cases[0], 19u);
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
    // The sign is checked against the spelling: a listed symbol containing "E_" must be negative
    // and one without it must not be, so a new success code cannot have "E_" anywhere in its name.
    EXPECT_EQ(widened < 0, std::string(c.symbol).find("E_") != std::string::npos);
    EXPECT_EQ(ZEP_FAILED(widened), widened < 0);
  }
  EXPECT_EQ(static_cast<long>(E_FAIL), -2147467259L);
}

TEST(ZEPResultCodes, UnknownCodesHaveNoSymbol) {
  for (HRESULT code : {static_cast<HRESULT>(2), static_cast<HRESULT>(0x80001234), -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ZEPResultCodeName(code), nullptr);
    EXPECT_STREQ(ZEPResultCodeMessage(code), "unknown result code");
  }
}

}  // namespace

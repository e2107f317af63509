// Variables set for a scope and given back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ZEPTestingEnvironment.h"

namespace {

// An unset variable comes back as nullopt and one set to "" as an empty string, so the tests can
// tell the two apart. The value is copied because a later change of the environment may invalidate
// what getenv returned.
std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvironment, SetsAndUnsetsAndGivesBackWhatWasThere) {
  // One variable starts set and the other unset, so the scope below has to undo both an unsetting
  // and a setting.
  zeptesting::SetEnvironment("ZEPTestingA", "before");
  zeptesting::SetEnvironment("ZEPTestingB", nullptr);
  {
    zeptesting::ScopedEnvironment a("ZEPTestingA", std::nullopt);
    zeptesting::ScopedEnvironment b("ZEPTestingB", "set");
    EXPECT_EQ(std::nullopt, Get("ZEPTestingA"));
    EXPECT_EQ("set", Get("ZEPTestingB"));
  }
  EXPECT_EQ("before", Get("ZEPTestingA"));
  EXPECT_EQ(std::nullopt, Get("ZEPTestingB"));

  // A list, with one variable set twice, ends as it began.
  {
    // The entries take effect in order, so "second" wins. Undoing them must still end at "before":
    // if the later entry had saved "first" as the old value and were undone last, "first" would be
    // left behind.
    zeptesting::ScopedEnvironment list(
        {{"ZEPTestingA", "first"}, {"ZEPTestingB", ""}, {"ZEPTestingA", "second"}});
    EXPECT_EQ("second", Get("ZEPTestingA"));
    EXPECT_EQ("", Get("ZEPTestingB"));  // set, and empty
  }
  EXPECT_EQ("before", Get("ZEPTestingA"));
  EXPECT_EQ(std::nullopt, Get("ZEPTestingB"));
  // ZEPTestingB is already unset here, so removing ZEPTestingA leaves neither variable behind.
  zeptesting::SetEnvironment("ZEPTestingA", nullptr);
}

TEST(ScopedSettingsEnvironment, NamesTheDirectoriesAndClearsTheRest) {
  // All four start with a value, so a nullopt read below proves a clearing and not a variable that
  // was never there. The last checks run while this object still lives, so they see the /old
  // values.
  zeptesting::ScopedEnvironment before({{"ZEPUserSettingPath", "/old/user"},
                                        {"ZEPReferenceSettingPath", "/old/level"},
                                        {"ZEPSettingAdministrationMode", "1"},
                                        {"ZEPPrintersPath", "/old/printers"}});
  {
    zeptesting::ScopedSettingsEnvironment settings("/user", "/level0:/level1");
    EXPECT_EQ("/user", Get("ZEPUserSettingPath"));
    EXPECT_EQ("/level0:/level1", Get("ZEPReferenceSettingPath"));
    EXPECT_EQ(std::nullopt, Get("ZEPSettingAdministrationMode"));
    EXPECT_EQ(std::nullopt, Get("ZEPPrintersPath"));
  }
  {
    zeptesting::ScopedSettingsEnvironment none(std::nullopt);
    EXPECT_EQ(std::nullopt, Get("ZEPUserSettingPath"));
    EXPECT_EQ(std::nullopt, Get("ZEPReferenceSettingPath"));
  }
  EXPECT_EQ("/old/user", Get("ZEPUserSettingPath"));
  EXPECT_EQ("/old/level", Get("ZEPReferenceSettingPath"));
  EXPECT_EQ("1", Get("ZEPSettingAdministrationMode"));
  EXPECT_EQ("/old/printers", Get("ZEPPrintersPath"));
}

}  // namespace

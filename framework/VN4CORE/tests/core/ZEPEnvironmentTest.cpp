#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ZEPEnvironment.h"
#include "ZEPTestingEnvironment.h"

namespace {

TEST(ZEPMakePath, JoinsWithOneSeparator) {
  struct Case {
    const char* dir;
    const char* name;
    const char* expected;
  } cases[] = {
      {"/opt/printers", "Printers", "/opt/printers/Printers"},
      {"/opt/printers/", "Printers", "/opt/printers/Printers"},
      {"/", "Printers", "/Printers"},
      {"", "Printers", "Printers"},
      {"relative", "sub/file", "relative/sub/file"},
      {"/opt", "", "/opt/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    std::string buffer(std::strlen(c.dir) + std::strlen(c.name) + 2, '#');
    EXPECT_EQ(ZEPMakePath(c.dir, c.name, buffer.data()), 0);
    EXPECT_STREQ(buffer.c_str(), c.expected);
  }
}

TEST(ZEPMakePath, NullArgumentsLeaveTheBufferAlone) {
  char buffer[16] = "untouched";
  EXPECT_EQ(ZEPMakePath(nullptr, "name", buffer), -1);
  EXPECT_EQ(ZEPMakePath("dir", nullptr, buffer), -1);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(ZEPMakePath("dir", "name", nullptr), -1);
}

TEST(ZEPGetEnv, AnswersTheProcessEnvironment) {
  {
    zeptesting::ScopedEnvironment variable("ZEPCoreTestVariable", "/tmp/value");
    EXPECT_STREQ(ZEPGetEnv("ZEPCoreTestVariable"), "/tmp/value");
  }
  EXPECT_EQ(ZEPGetEnv("ZEPCoreTestVariable"), nullptr);
  EXPECT_EQ(ZEPGetEnv(nullptr), nullptr);
}

// The one rule for the user's settings directory, for every client.
TEST(ZEPUserSettingDirectory, TheVariableElseTheConfigurationDirectoryElseTheHome) {
  using Value = std::optional<std::string>;
  const struct {
    Value variable, configHome, home;
    const char* expected;
  } cases[] = {
      {"/srv/mine", "/cfg", "/home/me", "/srv/mine"},
      {"relative/mine", std::nullopt, std::nullopt, "relative/mine"},
      {"", "/cfg", "/home/me", "/cfg/zep"},
      {std::nullopt, "/cfg", "/home/me", "/cfg/zep"},
      // A relative XDG_CONFIG_HOME is ignored, as desktop programs ignore it.
      {std::nullopt, "cfg", "/home/me", "/home/me/.config/zep"},
      {std::nullopt, "", "/home/me", "/home/me/.config/zep"},
      {std::nullopt, std::nullopt, "/home/me", "/home/me/.config/zep"},
      {std::nullopt, std::nullopt, "", ""},
      {std::nullopt, "cfg", std::nullopt, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.variable.value_or("(unset)")) + " " +
                 row.configHome.value_or("(unset)") + " " + row.home.value_or("(unset)"));
    const zeptesting::ScopedEnvironment environment({{"ZEPUserSettingPath", row.variable},
                                                     {"XDG_CONFIG_HOME", row.configHome},
                                                     {"HOME", row.home}});
    EXPECT_EQ(row.expected, ZEPUserSettingDirectory());
    // Deciding sets nothing: the variable reads as it was.
    if (row.variable) {
      EXPECT_STREQ(row.variable->c_str(), ZEPGetEnv("ZEPUserSettingPath"));
    } else {
      EXPECT_EQ(nullptr, ZEPGetEnv("ZEPUserSettingPath"));
    }
  }
}

}  // namespace

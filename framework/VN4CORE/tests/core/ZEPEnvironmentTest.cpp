#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

}  // namespace

// The two path settings: the new printer directory and the driver
// configuration path, which differ only in key and default.
#include "PrtTestSupport.h"

namespace prttest {
namespace {

using Getter = HRESULT (ZEPIPrtPrintersSettingAtt::*)(ZEPUnicodeString&);
using Setter = HRESULT (ZEPIPrtPrintersSettingAtt::*)(const ZEPUnicodeString&);

// Both version states also store "/stored" under the key, so the version number alone decides
// whether that value is handed out.
enum class Stored { Nothing, Empty, Value, VersionZero, VersionTwo };

struct GetCase {
  const char* name;
  Getter get;
  const char* key;
  Stored stored;
  // Null and "" are separate cases, but the driver rows expect the same from both: a variable
  // without text gives no default.
  const char* userSettingPath;  // the environment variable, null for unset
  // The text on entry matters because a default goes only into an empty string. With nothing
  // stored, "/kept" stays "/kept", while a stored empty value first replaces "/old" and then gets
  // the default.
  const char* before;           // the out string on entry
  long result;
  // Compared literally: with the variable set to "/home/u" the driver default still reads
  // "${ZEPUserSettingPath}/Printers/Drivers.cfg", unexpanded.
  const char* after;
};

void PrintTo(const GetCase& row, std::ostream* os) { *os << row.name; }

constexpr Getter kNew = &ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectory;
constexpr Getter kDriver = &ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPath;
// This default does not depend on the environment: the rows that expect it run with the variable
// unset.
const char kUserDefault[] = "${ZEPUserSettingPath}";
// Expected only in rows where ZEPUserSettingPath has text, although the text itself does not show
// up in the result.
const char kDriverDefault[] = "${ZEPUserSettingPath}/Printers/Drivers.cfg";

// Result and text are independent. With nothing stored the getter answers kFail and may still fill
// in the default, but a refused version answers kFail and leaves the string empty, so the version
// check comes before the default.
const GetCase kGetCases[] = {
    {"new_nothing_stored_gives_default", kNew, "AddPrintersDir", Stored::Nothing, nullptr, "",
     kFail, kUserDefault},
    {"new_nothing_stored_keeps_text", kNew, "AddPrintersDir", Stored::Nothing, nullptr, "/kept",
     kFail, "/kept"},
    {"new_stored_empty_gives_default", kNew, "AddPrintersDir", Stored::Empty, nullptr, "", 0,
     kUserDefault},
    {"new_stored_empty_replaces_text_then_default", kNew, "AddPrintersDir", Stored::Empty, nullptr,
     "/old", 0, kUserDefault},
    {"new_stored_value_replaces_text", kNew, "AddPrintersDir", Stored::Value, nullptr, "/old", 0,
     "/stored"},
    {"new_version_zero_leaves_empty", kNew, "AddPrintersDir", Stored::VersionZero, nullptr, "",
     kFail, ""},
    {"new_version_two_accepted", kNew, "AddPrintersDir", Stored::VersionTwo, nullptr, "", 0,
     "/stored"},
    {"driver_nothing_stored_unset", kDriver, "DriverCfgPath", Stored::Nothing, nullptr, "", kFail,
     ""},
    {"driver_nothing_stored_empty_variable", kDriver, "DriverCfgPath", Stored::Nothing, "", "",
     kFail, ""},
    {"driver_nothing_stored_set", kDriver, "DriverCfgPath", Stored::Nothing, "/home/u", "", kFail,
     kDriverDefault},
    {"driver_nothing_stored_keeps_text", kDriver, "DriverCfgPath", Stored::Nothing, "/home/u",
     "/kept", kFail, "/kept"},
    {"driver_stored_empty_set", kDriver, "DriverCfgPath", Stored::Empty, "/home/u", "", 0,
     kDriverDefault},
    {"driver_stored_empty_unset", kDriver, "DriverCfgPath", Stored::Empty, nullptr, "", 0, ""},
    {"driver_stored_value", kDriver, "DriverCfgPath", Stored::Value, "/home/u", "/old", 0,
     "/stored"},
    {"driver_version_zero_leaves_empty", kDriver, "DriverCfgPath", Stored::VersionZero, "/home/u",
     "", kFail, ""},
    {"driver_version_two_accepted", kDriver, "DriverCfgPath", Stored::VersionTwo, nullptr, "", 0,
     "/stored"},
};

class PathSettingGet : public PrtControllerTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(PathSettingGet, AnswersTheStoredStateAndDefault) {
  const GetCase& row = GetParam();
  // This has to come before the getter call, since the driver default depends on the variable at
  // that time.
  SetEnvironment("ZEPUserSettingPath", row.userSettingPath);
  switch (row.stored) {
    case Stored::Nothing:
      break;
    // Neither this state nor Value stores a Version, so their rows also show that a missing
    // version is accepted.
    case Stored::Empty:
      repository->StoreStrings(row.key, {""});
      break;
    case Stored::Value:
      repository->StoreStrings(row.key, {"/stored"});
      break;
    // Version 0 makes the getter fail although a usable value is stored, whereas 2, higher than
    // the 1 the setter writes, is accepted.
    case Stored::VersionZero:
      repository->StoreStrings(row.key, {"/stored"});
      repository->StoreIntegers("Version", {0});
      break;
    case Stored::VersionTwo:
      repository->StoreStrings(row.key, {"/stored"});
      repository->StoreIntegers("Version", {2});
      break;
  }
  ZEPUnicodeString value(row.before);
  EXPECT_EQ(row.result, (settings->*row.get)(value));
  // Checked for failing results too, because callers can see the default or the kept text next to
  // kFail.
  EXPECT_STREQ(row.after, value.ConvertToChar());
  // Handing out a default must not store it, or a later change of default would no longer reach
  // the user.
  EXPECT_TRUE(WrittenKeys().empty());
}

INSTANTIATE_TEST_SUITE_P(PrtStored, PathSettingGet, ::testing::ValuesIn(kGetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row describes a whole path setting, so each write test below runs for both and a difference
// between them has to show in the row or in the test.
struct PathSetting {
  const char* name;
  Getter get;
  Setter set;
  HRESULT (ZEPIPrtPrintersSettingAtt::*lock)(unsigned char);
  const char* key;
};

void PrintTo(const PathSetting& row, std::ostream* os) { *os << row.name; }

const PathSetting kPathSettings[] = {
    {"NewPrinterDirectory", kNew, &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectory,
     &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectoryLock, "AddPrintersDir"},
    {"DriverConfigurationPath", kDriver, &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPath,
     &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPathLock, "DriverCfgPath"},
};

class PathSettingWrite : public PrtControllerTest,
                         public ::testing::WithParamInterface<PathSetting> {};

TEST_P(PathSettingWrite, StoresVersionThenTheValueUnchanged) {
  const PathSetting& s = GetParam();
  // The text holds a placeholder and a space, so expansion or trimming on the way in or out would
  // change it.
  EXPECT_EQ(0, (settings->*s.set)(ZEPUnicodeString("${ZEPUserSettingPath}/any text")));
  // The order is part of the check: the version goes in before the value it describes.
  EXPECT_EQ((std::vector<std::string>{"Version", s.key}), WrittenKeys());
  EXPECT_EQ(std::vector<int>{1}, repository->Integers("Version"));
  EXPECT_EQ(std::vector<std::string>{"${ZEPUserSettingPath}/any text"}, repository->Strings(s.key));
  ZEPUnicodeString value;
  EXPECT_EQ(0, (settings->*s.get)(value));
  EXPECT_STREQ("${ZEPUserSettingPath}/any text", value.ConvertToChar());
}

TEST_P(PathSettingWrite, StoresTheEmptyString) {
  const PathSetting& s = GetParam();
  // The driver setting needs this variable to have text. Without it, a stored empty value would
  // read back empty, as the row driver_stored_empty_unset shows.
  SetEnvironment("ZEPUserSettingPath", "/home/u");
  EXPECT_EQ(0, (settings->*s.set)(ZEPUnicodeString("")));
  // An empty string is stored as a value of its own, not treated as a request to remove the key.
  EXPECT_EQ(std::vector<std::string>{""}, repository->Strings(s.key));
  ZEPUnicodeString value;
  EXPECT_EQ(0, (settings->*s.get)(value));
  // A stored empty value reads back as the setting's own default.
  const char* const expected = std::string(s.key) == "AddPrintersDir"
                                   ? "${ZEPUserSettingPath}"
                                   : "${ZEPUserSettingPath}/Printers/Drivers.cfg";
  EXPECT_STREQ(expected, value.ConvertToChar());
}

TEST_P(PathSettingWrite, AFailedVersionWriteDoesNotStopIt) {
  const PathSetting& s = GetParam();
  // A write answers 1 on success, so a scripted 0 plays a refused write. The setter is expected to
  // ignore it for Version and still store the value.
  repository->Script(RepositoryOperation::WriteIntegers, "Version", 0);
  EXPECT_EQ(0, (settings->*s.set)(ZEPUnicodeString("/v")));
  EXPECT_EQ(std::vector<std::string>{"/v"}, repository->Strings(s.key));
}

TEST_P(PathSettingWrite, AFailedWriteFailsAndKeepsVersion) {
  const PathSetting& s = GetParam();
  repository->Script(RepositoryOperation::WriteString, s.key, 0);
  EXPECT_EQ(kFail, (settings->*s.set)(ZEPUnicodeString("/v")));
  // The version was written before the value was refused, and it is not taken back.
  EXPECT_EQ(std::vector<int>{1}, repository->Integers("Version"));
  // Only 1 counts as written.
  repository->Script(RepositoryOperation::WriteString, s.key, 2);
  EXPECT_EQ(kFail, (settings->*s.set)(ZEPUnicodeString("/v")));
}

TEST_P(PathSettingWrite, LockPassesTheRepositoryResultOn) {
  const PathSetting& s = GetParam();
  // A single key leaves nothing to combine, so the answer comes back as it is: 7 stays 7, where a
  // list setting would turn a positive answer into kFail.
  const struct {
    unsigned char flag;
    RepositoryOperation operation;
    long answer;
  } rows[] = {{1, RepositoryOperation::Lock, 0},
              {2, RepositoryOperation::Lock, 0},
              {0, RepositoryOperation::Unlock, 0},
              {1, RepositoryOperation::Lock, static_cast<long>(E_ACCESSDENIED)},
              {0, RepositoryOperation::Unlock, static_cast<long>(E_ACCESSDENIED)},
              {1, RepositoryOperation::Lock, 7}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "flag " << int(row.flag) << " answer " << row.answer);
    repository->ClearCalls();
    repository->Script(row.operation, s.key, row.answer);
    EXPECT_EQ(row.answer, (settings->*s.lock)(row.flag));
    // The log is taken without a filter, so a Version access or a call for a second key would also
    // break the count of one.
    const auto calls = repository->Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(row.operation, calls[0].operation);
    EXPECT_EQ(s.key, calls[0].key);
    // Lock and Unlock alternate between rows, so an answer left over from one row could otherwise
    // reach a later one.
    repository->ClearScripts();
  }
}

// The row names end up in test names, which googletest limits to letters, digits and underscores.
// These need no rewriting.
INSTANTIATE_TEST_SUITE_P(PrtSettings, PathSettingWrite, ::testing::ValuesIn(kPathSettings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prttest

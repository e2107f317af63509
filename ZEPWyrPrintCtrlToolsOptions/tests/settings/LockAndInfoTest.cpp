// Lock and information operations of the four settings.
#include "PrtTestSupport.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

struct SettingCase {
  const char* name;  // also the name the information record is given
  // The member pointers let one test body drive all four settings. The flag is a whole byte: zero
  // is expected to unlock and non-zero to lock.
  HRESULT (ZEPIPrtPrintersSettingAtt::*lock)(unsigned char);
  HRESULT (ZEPIPrtPrintersSettingAtt::*info)(ZEPSettingInfo*);
  // Order matters: tests compare this list as a whole with the recorded calls, and the information
  // operation is expected to ask for keys[0].
  Strings keys;
};

// googletest finds this overload through the argument's namespace and shows the row's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const SettingCase& row, std::ostream* os) { *os << row.name; }

// ListSettingLock picks rows 0 and 3 by index, so moving a row changes which settings are held to
// the list rules. No key appears in two rows, so a recorded key identifies its setting.
const SettingCase kSettings[] = {
    {"PrinterDirectories",
     &ZEPIPrtPrintersSettingAtt::SetPrinterDirectoriesLock,
     &ZEPIPrtPrintersSettingAtt::GetPrinterDirectoriesInfo,
     {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
    {"NewPrinterDirectory",
     &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectoryLock,
     &ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectoryInfo,
     {"AddPrintersDir"}},
    {"DriverConfigurationPath",
     &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPathLock,
     &ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPathInfo,
     {"DriverCfgPath"}},
    {"PrinterGroups",
     &ZEPIPrtPrintersSettingAtt::SetPrinterGroupsLock,
     &ZEPIPrtPrintersSettingAtt::GetPrinterGroupsInfo,
     {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}},
};

class SettingLockAndInfo : public PrtControllerTest,
                           public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingLockAndInfo, LockAndUnlockEveryKeyInOrder) {
  const SettingCase& s = GetParam();
  // 2 and 255 would fail an operation that compares the flag with 1 instead of testing it for
  // non-zero.
  for (unsigned char flag : {1, 2, 255}) {
    SCOPED_TRACE(int(flag));
    repository->ClearCalls();
    EXPECT_EQ(0, (settings->*s.lock)(flag));
    EXPECT_EQ(s.keys, KeysOf(RepositoryOperation::Lock));
    EXPECT_TRUE(KeysOf(RepositoryOperation::Unlock).empty());
    for (const auto& key : s.keys) EXPECT_TRUE(repository->IsLocked(key)) << key;
  }
  // The keys are still locked from the round with flag 255, so the unlock has something to undo.
  // Emptying the log keeps those Lock calls out of the check below.
  repository->ClearCalls();
  EXPECT_EQ(0, (settings->*s.lock)(0));
  EXPECT_EQ(s.keys, KeysOf(RepositoryOperation::Unlock));
  EXPECT_TRUE(KeysOf(RepositoryOperation::Lock).empty());
  // Version belongs to no setting and is never locked.
  EXPECT_FALSE(repository->IsLocked("Version"));
}

// The list settings refuse any non-zero key answer; the single-key settings
// pass theirs on (PathSettingsTest).
class ListSettingLock : public SettingLockAndInfo {};

TEST_P(ListSettingLock, AnyKeyFailureFailsAfterEveryKeyIsTried) {
  const SettingCase& s = GetParam();
  struct Row {
    const char* what;
    // One answer for each key, in key order. The loop below indexes this by key position, so a
    // list setting with a fourth key would need a fourth answer in all rows.
    std::vector<long> answers;
  };
  const Row rows[] = {
      {"first fails", {static_cast<long>(E_ACCESSDENIED), 0, 0}},
      {"last fails", {0, 0, static_cast<long>(E_FAIL)}},
      {"positive answer", {0, 1, 0}},
      // A sum would cancel these out and report success.
      {"answers that cancel out", {1, -1, 0}},
      // 0x40000000 + 0x40000000 + 0x80000000 wraps a 32-bit sum to 0.
      {"answers whose 32-bit sum wraps to 0",
       {0x40000000L, 0x40000000L, static_cast<long>(static_cast<std::int32_t>(0x80000000u))}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both directions run with the same answers, because unlocking has to combine its results by
    // the same rule as locking.
    for (unsigned char flag : {1, 0}) {
      const RepositoryOperation operation =
          flag ? RepositoryOperation::Lock : RepositoryOperation::Unlock;
      // Old answers are dropped so that the result comes from this row and this operation alone.
      repository->ClearScripts();
      repository->ClearCalls();
      for (size_t i = 0; i < s.keys.size(); ++i)
        repository->Script(operation, s.keys[i], row.answers[i]);
      EXPECT_EQ(kFail, (settings->*s.lock)(flag));
      // Even when the first key is refused, all three are expected in the log: a failure is
      // remembered, not returned at once.
      EXPECT_EQ(s.keys, KeysOf(operation));
    }
  }
}

TEST_P(SettingLockAndInfo, NullRecordGetsTheRepositoryResultAndNoBinding) {
  const SettingCase& s = GetParam();
  // 5 is positive and E_ACCESSDENIED negative as a long. Both must come back as they are, not
  // turned into kFail or 0.
  for (long answer : {0L, 5L, static_cast<long>(E_ACCESSDENIED)}) {
    SCOPED_TRACE(answer);
    repository->ClearCalls();
    repository->Script(RepositoryOperation::GetInfo, s.keys[0], answer);
    EXPECT_EQ(answer, (settings->*s.info)(nullptr));
    const auto calls = repository->Calls(RepositoryOperation::GetInfo);
    // This has to be an ASSERT, since the lines below index calls[0].
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(s.keys[0], calls[0].key);
    EXPECT_EQ(0, calls[0].count);  // the flags argument
    EXPECT_FALSE(calls[0].recordGiven);
  }
}

TEST_P(SettingLockAndInfo, FailingInfoBindsNothing) {
  const SettingCase& s = GetParam();
  repository->Script(RepositoryOperation::GetInfo, s.keys[0], static_cast<long>(E_ACCESSDENIED));
  // A fresh record is used, so whatever the getters below return was left by the failing call and
  // not by an earlier binding.
  ZEPSettingInfo info;
  EXPECT_EQ(static_cast<long>(E_ACCESSDENIED), (settings->*s.info)(&info));
  EXPECT_EQ(nullptr, info.GetController());
  EXPECT_EQ(nullptr, info.GetSettingName());
  // With no setting bound there is no lock operation to run, and the record itself answers kFail.
  EXPECT_EQ(kFail, info.CallLockFunction(1));
}

TEST_P(SettingLockAndInfo, RecordIsBoundToTheSingleControllerAndCallsBack) {
  const SettingCase& s = GetParam();
  repository->Script(RepositoryOperation::GetInfo, s.keys[0], ZEP_S_DEFAULT_VALUE);
  ZEPSettingInfo info;
  // Positive codes are passed on and still bind the record.
  EXPECT_EQ(static_cast<long>(ZEP_S_DEFAULT_VALUE), (settings->*s.info)(&info));
  // Converting to a base class can change a pointer's address, so the controller is first
  // converted to ZEPSysSettingController, by way of ZEPPrtPrintersSettingCtrl, and compared as
  // that type.
  EXPECT_EQ(
      static_cast<ZEPSysSettingController*>(static_cast<ZEPPrtPrintersSettingCtrl*>(controller)),
      info.GetController());
  EXPECT_STREQ(s.name, info.GetSettingName());
  repository->ClearScripts();

  // The bound lock operation is this setting's own.
  repository->ClearCalls();
  // The call goes through the record, not through the settings interface, so the logged keys show
  // which setting's operation was bound.
  EXPECT_EQ(0, info.CallLockFunction(1));
  EXPECT_EQ(s.keys, KeysOf(RepositoryOperation::Lock));
  repository->ClearCalls();
  EXPECT_EQ(0, info.CallLockFunction(0));
  EXPECT_EQ(s.keys, KeysOf(RepositoryOperation::Unlock));

  // The bound information operation describes this setting's first key.
  repository->ClearCalls();
  ZEPSettingInfo again;
  // The result is not looked at here. The log shows which key was asked for, and the name in the
  // second record shows that the callback bound it in turn.
  info.CallInfoFunction(&again);
  EXPECT_EQ(Strings{s.keys[0]}, KeysOf(RepositoryOperation::GetInfo));
  EXPECT_STREQ(s.name, again.GetSettingName());
}

INSTANTIATE_TEST_SUITE_P(PrtSettings, SettingLockAndInfo, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });
// These are PrinterDirectories and PrinterGroups, the rows with three keys.
INSTANTIATE_TEST_SUITE_P(PrtSettings, ListSettingLock,
                         ::testing::Values(kSettings[0], kSettings[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prttest

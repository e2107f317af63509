// The scripted repository of the testing seam: scripts, partial reads, the
// record of calls, and the real repository's rules for everything else.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SettingsTestSupport.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::TestController;
using zeptesting::RepositoryOperation;
using zeptesting::ScriptedAnswer;
using zeptesting::ScriptedRepository;

namespace {

// Each test works from two sides: a TestController opened under the name "Scripted" makes the
// calls, and _repository seeds, scripts and inspects the very object that answers them. A value
// stored on one side is therefore seen on the other.
class Scripted : public ::testing::Test {
 protected:
  // Runs before the test body, so the repository is in place when the body builds its controller.
  // The name must stay the one the tests pass to TestController.
  void SetUp() override { zeptesting::InstallRepository("Scripted", _repository); }

  // GoogleTest builds a new fixture for each test, so no values, locks, scripts or recorded calls
  // carry over from one test to the next.
  std::shared_ptr<ScriptedRepository> _repository = std::make_shared<ScriptedRepository>();
};

TEST_F(Scripted, SeedsAndInspectsWithoutRecording) {
  _repository->StoreIntegers("Count", {2});
  _repository->StoreStrings("List", {"x", "y"});
  EXPECT_EQ(std::vector<int>{2}, _repository->Integers("Count"));
  // Asking for the other kind gives no value: the integers under "Count" are not turned into
  // strings.
  EXPECT_EQ(std::nullopt, _repository->Strings("Count"));
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), _repository->Strings("List"));
  _repository->Erase("List");
  EXPECT_EQ(std::nullopt, _repository->Strings("List"));
  // Seeds, an erase and four inspections came before this, and none counts as a call. A test can
  // thus prepare values first and still find only its controller's calls in the record.
  EXPECT_TRUE(_repository->Calls().empty());
}

TEST_F(Scripted, AnswersScriptedResultsPerKeyAndOperation) {
  TestController controller("Scripted");
  _repository->StoreStrings("List", {"a", "b", "c"});
  ScriptedAnswer shortRead;
  // What the caller gets back and how many buffers are filled are scripted apart. Here ReadAttr
  // answers 2 and copies "a" and "b" of the three stored strings, so the third buffer keeps its
  // "-".
  shortRead.result = 2;
  shortRead.fill = 2;
  _repository->Script(RepositoryOperation::ReadStrings, "List", shortRead);
  // Where long has 64 bits this constant is the positive 2147488308. The answer must pass through
  // HRESULT to come out as -2147478988, or a caller testing for a result below zero would miss the
  // failure.
  _repository->Script(RepositoryOperation::Lock, "Locked", static_cast<long>(0x80001234));
  _repository->Script(RepositoryOperation::WriteIntegers, "", 0);  // every key

  std::vector<ZEPUnicodeString> buffer(3, ZEPUnicodeString("-"));
  ZEPUnicodeString* pointers[] = {&buffer[0], &buffer[1], &buffer[2]};
  EXPECT_EQ(2, controller.ReadAttr("List", pointers, 3));
  EXPECT_STREQ("a", buffer[0].ConvertToChar());
  EXPECT_STREQ("b", buffer[1].ConvertToChar());
  EXPECT_STREQ("-", buffer[2].ConvertToChar());

  EXPECT_EQ(static_cast<long>(static_cast<HRESULT>(0x80001234)), controller.Lock("Locked"));
  EXPECT_LT(controller.Lock("Locked"), 0);  // stays negative in a long
  EXPECT_FALSE(_repository->IsLocked("Locked"));
  // "Other" has no Lock script, so the real operation runs and the lock is truly set.
  EXPECT_EQ(0, controller.Lock("Other"));
  EXPECT_TRUE(_repository->IsLocked("Other"));
  EXPECT_EQ(0, controller.Unlock("Other"));
  EXPECT_FALSE(_repository->IsLocked("Other"));

  int value = 9;
  // Caught by the script with the empty key. A real write of one value would answer 1, as the last
  // line of this test shows.
  EXPECT_EQ(0, controller.WriteAttr("Anything", &value, 1));
  EXPECT_EQ(std::nullopt, _repository->Integers("Anything"));  // a scripted write stores nothing

  // The latest script for a pair wins; clearing restores the real behaviour.
  _repository->Script(RepositoryOperation::ReadStrings, "List", 7);
  // The 7 comes back although only three buffers were passed: a scripted result is not held to the
  // caller's count.
  EXPECT_EQ(7, controller.ReadAttr("List", pointers, 3));
  _repository->ClearScripts();
  // Clearing drops the scripts but not the stored values, so all three strings are read again.
  EXPECT_EQ(3, controller.ReadAttr("List", pointers, 3));
  EXPECT_EQ(1, controller.WriteAttr("Anything", &value, 1));
}

TEST_F(Scripted, GetInfoFillsTheScriptedOrigin) {
  TestController controller("Scripted");
  ScriptedAnswer admin;
  admin.result = ZEP_S_ADMIN_VALUE;
  admin.origin = ZEPSettingOriginAdmin;
  admin.locked = 1;
  _repository->Script(RepositoryOperation::GetInfo, "Key", admin);
  ZEPSettingInfo info;
  EXPECT_EQ(ZEP_S_ADMIN_VALUE, controller.GetInfo("Key", &info, 0));
  EXPECT_EQ(ZEPSettingOriginAdmin, info.Origin);
  EXPECT_EQ(1, info.Locked);
  // The record is optional: with null the scripted result is still returned.
  EXPECT_EQ(ZEP_S_ADMIN_VALUE, controller.GetInfo("Key", nullptr, 0));

  _repository->Script(RepositoryOperation::GetInfo, "Failing", static_cast<long>(E_FAIL));
  ZEPSettingInfo untouched;
  EXPECT_EQ(static_cast<long>(E_FAIL), controller.GetInfo("Failing", &untouched, 0));
  // A script that gives only a result leaves the record's origin at the default.
  EXPECT_EQ(ZEPSettingOriginDefault, untouched.Origin);
}

TEST_F(Scripted, RecordsEveryCallInOrderWithTheCallersMaps) {
  TestController controller("Scripted");
  char name[] = "Setting";
  char key[] = "Key";
  char* table[] = {name, key, nullptr};
  ZEPSysParamMap* head = nullptr;
  ZEPSysParamMap map(&head, table);

  int number = 4;
  ZEPUnicodeString text("t");
  ZEPUnicodeString* withNull[] = {&text, nullptr};
  controller.WriteAttr("Ints", &number, 1);
  // Set between the first and second write, so that the first call is recorded with no map list
  // and the second with head.
  controller.SetParamMapList(head);
  controller.WriteAttr("Strings", withNull, 2);
  controller.WriteAttr("One", &text);
  ZEPSettingInfo info;
  controller.GetInfo("Ints", &info, 3);
  char* names[] = {name};
  controller.ResetToAdminValues(names, 1);
  controller.Commit(1);
  controller.Rollback();
  controller.SaveRepository("Copy");

  // A copy of the record, which stays valid after ClearCalls below. SetParamMapList is not an
  // operation of its own, which leaves eight calls.
  const auto calls = _repository->Calls();
  ASSERT_EQ(8u, calls.size());
  EXPECT_EQ(RepositoryOperation::WriteIntegers, calls[0].operation);
  EXPECT_EQ("Ints", calls[0].key);
  EXPECT_EQ(std::vector<int>{4}, calls[0].integers);
  EXPECT_EQ(1, calls[0].result);
  EXPECT_EQ(nullptr, calls[0].paramMapList);

  EXPECT_EQ(RepositoryOperation::WriteStrings, calls[1].operation);
  EXPECT_EQ(2, calls[1].count);
  ASSERT_EQ(2u, calls[1].strings.size());
  EXPECT_EQ("t", calls[1].strings[0]);
  // The null entry is kept as an empty optional in its place, so count and strings still match
  // what the caller passed.
  EXPECT_EQ(std::nullopt, calls[1].strings[1]);
  EXPECT_EQ(0, calls[1].result);  // a null entry stores nothing
  EXPECT_EQ(head, calls[1].paramMapList);

  // The overload for a single string is recorded as WriteString, not as WriteStrings with a count
  // of 1.
  EXPECT_EQ(RepositoryOperation::WriteString, calls[2].operation);
  EXPECT_EQ(RepositoryOperation::GetInfo, calls[3].operation);
  // For GetInfo, count holds the caller's third argument; for Commit below it holds the argument
  // of Commit.
  EXPECT_EQ(3, calls[3].count);
  EXPECT_TRUE(calls[3].recordGiven);
  EXPECT_EQ(RepositoryOperation::ResetToAdminValues, calls[4].operation);
  EXPECT_EQ(std::vector<std::string>{"Setting"}, calls[4].names);
  EXPECT_EQ(RepositoryOperation::Commit, calls[5].operation);
  EXPECT_EQ(1, calls[5].count);
  EXPECT_EQ(RepositoryOperation::Rollback, calls[6].operation);
  EXPECT_EQ(RepositoryOperation::SaveRepository, calls[7].operation);
  EXPECT_EQ("Copy", calls[7].key);
  EXPECT_STREQ("SaveRepository", zeptesting::OperationName(calls[7].operation));

  EXPECT_EQ(1u, _repository->Calls(RepositoryOperation::GetInfo).size());
  _repository->ClearCalls();
  EXPECT_TRUE(_repository->Calls().empty());
}

TEST_F(Scripted, CommitsRollsBackAndResetsAsTheRealRepository) {
  TestController controller("Scripted");
  _repository->StoreIntegers("A", {1});
  // Makes A = 1 the rollback point. The seeds after it are uncommitted changes like any write, so
  // Rollback turns A from 2 back to 1 and removes B.
  controller.Commit(0);
  _repository->StoreIntegers("A", {2});
  _repository->StoreIntegers("B", {3});
  EXPECT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::vector<int>{1}, _repository->Integers("A"));
  EXPECT_EQ(std::nullopt, _repository->Integers("B"));

  char key[] = "A";
  char* names[] = {key};
  EXPECT_EQ(S_OK, controller.ResetToAdminValues(names, 1));
  EXPECT_EQ(std::nullopt, _repository->Integers("A"));

  // Commit has no key, so its script is stored under the empty one.
  _repository->Script(RepositoryOperation::Commit, "", static_cast<long>(E_FAIL));
  EXPECT_EQ(E_FAIL, controller.Commit(1));
}

// Where the scripted repository once kept rules of its own, the real
// repository's hold.
TEST_F(Scripted, SavesAndLocksByTheRealRepositorysRules) {
  TestController controller("Scripted");
  // Its own file lives in memory: saves succeed there, under plain names.
  EXPECT_EQ(S_OK, controller.Commit(1));
  EXPECT_EQ(S_OK, controller.SaveRepository("Copy"));
  EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, controller.SaveRepository("a/b"));
  EXPECT_EQ(ZEP_E_BAD_REPOSITORY_NAME, controller.SaveRepository(".."));

  // A save rebases the rollback point onto what it saved.
  ASSERT_EQ(1, settingstest::WriteIntegers(controller, "Saved", {1}));
  // "Saved" was written after the earlier saves. If this save did not move the rollback point, the
  // Rollback below would take the value away.
  ASSERT_EQ(S_OK, controller.SaveRepository(nullptr));
  ASSERT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::vector<int>{1}, _repository->Integers("Saved"));

  // A scripted answer replaces the operation, a Lock answered 0 included.
  _repository->Script(RepositoryOperation::Lock, "Scripted lock", 0);
  EXPECT_EQ(0, controller.Lock("Scripted lock"));
  // An unscripted Lock answers 0 as well, so only the missing lock shows that the script replaced
  // the operation.
  EXPECT_FALSE(_repository->IsLocked("Scripted lock"));

  // Seeds obey the bounds of a write.
  const std::string longKey(static_cast<std::size_t>(ZEPSettingMaxKeyBytes) + 1, 'k');
  // One byte past the limit. The seed reports nothing here, so a test that seeds too long a key
  // only notices when the value is absent.
  _repository->StoreIntegers(longKey, {1});
  EXPECT_EQ(std::nullopt, _repository->Integers(longKey));
  _repository->StoreStrings(
      "Long", {std::string(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x')});
  EXPECT_EQ(std::nullopt, _repository->Strings("Long"));

  // Erasing drops the value and keeps the lock.
  _repository->StoreStrings("Locked value", {"v"});
  ASSERT_EQ(0, controller.Lock("Locked value"));
  _repository->Erase("Locked value");
  EXPECT_EQ(std::nullopt, _repository->Strings("Locked value"));
  EXPECT_TRUE(_repository->IsLocked("Locked value"));
}

// Looking at the working set changes nothing: no call is recorded, and the
// rollback point and the next save are as they were.
TEST_F(Scripted, InspectionLeavesTheRepositoryAsItWas) {
  TestController controller("Scripted");
  ASSERT_EQ(1, settingstest::WriteIntegers(controller, "A", {1}));
  ASSERT_EQ(S_OK, controller.Commit(0));
  ASSERT_EQ(1, settingstest::WriteIntegers(controller, "A", {2}));
  // Drops the three calls made while preparing, so that an empty record below speaks for the
  // inspections alone.
  _repository->ClearCalls();
  EXPECT_EQ(std::vector<int>{2}, _repository->Integers("A"));
  EXPECT_EQ(std::nullopt, _repository->Strings("A"));
  EXPECT_FALSE(_repository->IsLocked("A"));
  EXPECT_TRUE(_repository->Calls().empty());
  // Back to the committed 1. Had an inspection moved the rollback point, A would stay 2.
  ASSERT_EQ(S_OK, controller.Rollback());
  EXPECT_EQ(std::vector<int>{1}, _repository->Integers("A"));
}

// Its layers never come from the process's environment: user mode, no
// administration level, its own file in memory; the environment is left as
// it was.
TEST(ScriptedLayers, TakeNothingFromTheEnvironment) {
  zeptesting::TemporaryDirectory level;
  // Must be set before the repository is built, since each variable is there to be wrongly picked
  // up: no user path, a level with a locked Key = 9, and administration mode on.
  zeptesting::ScopedEnvironment environment({{"ZEPUserSettingPath", std::nullopt},
                                             {"ZEPReferenceSettingPath", level.Path()},
                                             {"ZEPSettingAdministrationMode", "1"}});
  settingstest::WriteRepositoryFile(level.Path(), "Layers",
                                    {{"Key", settingstest::IntegerEntry({9}, true)}});
  auto repository = std::make_shared<ScriptedRepository>("Layers");
  // Checked right after construction: the unset variable is still unset and the other two keep
  // their values.
  EXPECT_EQ(nullptr, std::getenv("ZEPUserSettingPath"));
  EXPECT_STREQ(level.Path().c_str(), std::getenv("ZEPReferenceSettingPath"));
  EXPECT_STREQ("1", std::getenv("ZEPSettingAdministrationMode"));

  zeptesting::InstallRepository("Layers", repository);
  TestController controller("Layers");
  // The level would have answered 9 here.
  EXPECT_EQ(std::nullopt, settingstest::ReadIntegers(controller, "Key", 1));
  // Storing one value also shows that the level's lock does not apply, as a locked key would
  // refuse the write with 0.
  ASSERT_EQ(1, settingstest::WriteIntegers(controller, "Key", {1}));
  ZEPSettingInfo info;
  EXPECT_EQ(S_OK, controller.GetInfo("Key", &info, 0));
  EXPECT_EQ(ZEPSettingOriginUser, info.Origin);
  EXPECT_EQ(0, info.Locked);
  // Succeeds with no user path in the environment, because the repository's own file is in memory.
  EXPECT_EQ(S_OK, controller.Commit(1));
}

}  // namespace

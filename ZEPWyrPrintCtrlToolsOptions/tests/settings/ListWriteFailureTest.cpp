// A list setter that fails leaves the stored setting exactly as it was: its
// count and both arrays, whatever write was refused. Each row runs over the
// scripted repository and over the real one (its SQLite file in a fresh
// directory, saved before and after).
#include <functional>
#include <optional>

#include "PrtTestSupport.h"
#include "ZEPISysSettingController.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

enum class Kind { Scripted, Real };
enum class ListSetting { Directories, Groups };

struct Lists {
  Strings first;
  Strings second;
};

// A text longer than a value may hold: every repository refuses it.
const std::string& TooLong() {
  static const std::string text(static_cast<std::size_t>(ZEPSettingMaxValueBytes) + 1, 'x');
  return text;
}

// More entries than a key may hold: the count is stored, the arrays refused.
Lists TooMany(const char* entry, const char* second) {
  const std::size_t count = static_cast<std::size_t>(ZEPSettingMaxValuesPerKey) + 1;
  return {Strings(count, entry), Strings(count, second)};
}

struct FailureCase {
  const char* name;
  ListSetting setting;
  Lists before;
  // Made when the row runs: the large ones would cost every test program's
  // start otherwise.
  std::function<Lists()> attempted;
  // Scripted repository only: a key whose writes are refused from the
  // failed set on (empty: the attempted values alone make it fail).
  const char* refusedKey = "";
};

void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }
void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::Scripted ? "scripted" : "real"); }

Lists Given(Strings first, Strings second) { return {std::move(first), std::move(second)}; }

const FailureCase kCases[] = {
    {"ProtectedDirectoriesThenALongOneAmongFree",
     ListSetting::Directories,
     {{"/old/a", "/old/b"}, {"Protect", "Protect"}},
     [] {
       return Given({"/new/a", TooLong()}, {"Free", "Free"});
     }},
    {"ProtectedDirectoriesThenTooMany",
     ListSetting::Directories,
     {{"/old/a", "/old/b"}, {"Protect", "Protect"}},
     [] { return TooMany("/d", "Free"); }},
    {"ProtectedDirectoriesThenRefusedStates",
     ListSetting::Directories,
     {{"/old/a", "/old/b"}, {"Protect", "Protect"}},
     [] {
       return Given({"/new/a", "/new/b"}, {"Free", "Free"});
     },
     "PrintersDirsState"},
    {"OneDirectoryThenThreeWithALongOne",
     ListSetting::Directories,
     {{"/old"}, {"Free"}},
     [] {
       return Given({"/n1", TooLong(), "/n3"}, {"Free", "Protect", "Free"});
     }},
    {"OneDirectoryThenEmptyWithARefusedPlaceholder",
     ListSetting::Directories,
     {{"/old"}, {"Protect"}},
     [] { return Lists{}; },
     "PrintersDirsState"},
    {"GroupsThenALongPrinterString",
     ListSetting::Groups,
     {{"g1", "g2"}, {"p1", "p2"}},
     [] {
       return Given({"n1", "n2"}, {"q1", TooLong()});
     }},
    {"GroupsThenALongName",
     ListSetting::Groups,
     {{"g1", "g2"}, {"p1", "p2"}},
     [] {
       return Given({TooLong(), "n2"}, {"q1", "q2"});
     }},
    {"GroupsThenTooMany", ListSetting::Groups, {{"g1"}, {"p1"}}, [] { return TooMany("n", "q"); }},
    {"GroupsThenEmptyWithARefusedCount",
     ListSetting::Groups,
     {{"g1"}, {"p1"}},
     [] { return Lists{}; },
     "PrintersGroupsCount"},
};

// The rows the real repository can be made to refuse: by their values alone.
std::vector<FailureCase> RowsRefusedByValue() {
  std::vector<FailureCase> rows;
  for (const FailureCase& row : kCases)
    if (row.refusedKey[0] == '\0') rows.push_back(row);
  return rows;
}

// The printer settings interface of the single controller. The first request
// on an empty real repository fails by design; the second is answered on the
// same controller.
ZEPIPrtPrintersSettingAtt* OpenSettings() {
  ZEPBaseUnknown* settings = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &settings) != 0) {
    settings = nullptr;
    ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &settings);
  }
  return reinterpret_cast<ZEPIPrtPrintersSettingAtt*>(settings);
}

ZEPListValZEPUnicodeString ToList(const Strings& items) {
  ZEPListValZEPUnicodeString list;
  for (const std::string& item : items) list.Append(ZEPUnicodeString(item.c_str()));
  return list;
}

class ListWriteFailure : public ::testing::TestWithParam<std::tuple<FailureCase, Kind>> {
 protected:
  void SetUp() override {
    SetEnvironment("ZEPPrintersPath", nullptr);
    SetEnvironment("ZEPReferenceSettingPath", nullptr);
    SetEnvironment("ZEPSettingAdministrationMode", nullptr);
    if (Kind() == Kind::Scripted) {
      _scripted = InstallScriptedRepository();
      StoreValidSettings(*_scripted);
      SetEnvironment("ZEPUserSettingPath", nullptr);
    } else {
      _temporary.emplace("zep-list-write");
      _directory = _temporary->Path();
      SetEnvironment("ZEPUserSettingPath", _directory.c_str());
    }
    _settings = OpenSettings();
    ASSERT_NE(nullptr, _settings);
    ZEPBaseUnknown* controller = nullptr;
    ASSERT_EQ(
        0, ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPISysSettingController, &controller));
    _controller = static_cast<ZEPISysSettingController*>(controller);
  }
  void TearDown() override {
    if (_settings) _settings->Release();
    if (_controller) _controller->Release();
  }

  static enum Kind Kind() { return std::get<1>(GetParam()); }

  long Write(const Lists& lists) {
    const ZEPListValZEPUnicodeString first = ToList(lists.first);
    ZEPListValZEPUnicodeString second = ToList(lists.second);
    return std::get<0>(GetParam()).setting == ListSetting::Directories
               ? _settings->SetPrinterDirectories(first, second)
               : _settings->SetPrinterGroups(first, second);
  }
  long Read(Lists* lists) {
    ZEPListValZEPUnicodeString first, second;
    const long result = std::get<0>(GetParam()).setting == ListSetting::Directories
                            ? _settings->GetPrinterDirectories(first, second)
                            : _settings->GetPrinterGroups(first, second);
    lists->first = Items(first);
    lists->second = Items(second);
    return result;
  }
  // The setting's keys as the real repository's file holds them.
  ZEPSettingLayerContent SavedKeys() {
    ZEPSettingLayerContent content;
    EXPECT_EQ(S_OK, ZEPMakeSettingStorage()->Read(_directory, "Printers", &content));
    const char* const directoryKeys[] = {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"};
    const char* const groupKeys[] = {"PrintersGroupsCount", "PrintersGroupsNames",
                                     "PrintersNamesByGroup"};
    const bool directories = std::get<0>(GetParam()).setting == ListSetting::Directories;
    ZEPSettingLayerContent keys;
    for (const char* key : directories ? directoryKeys : groupKeys)
      if (content.count(key)) keys[key] = content[key];
    return keys;
  }

  std::shared_ptr<ScriptedRepository> _scripted;
  std::optional<zeptesting::TemporaryDirectory> _temporary;  // the real repository's
  std::string _directory;
  ZEPIPrtPrintersSettingAtt* _settings = nullptr;
  ZEPISysSettingController* _controller = nullptr;
};

TEST_P(ListWriteFailure, LeavesTheStoredSettingAsItWas) {
  const FailureCase& row = std::get<0>(GetParam());
  ASSERT_EQ(0, Write(row.before));
  ZEPSettingLayerContent savedBefore;
  if (Kind() == Kind::Real) {
    ASSERT_EQ(S_OK, _controller->Commit(1));
    savedBefore = SavedKeys();
  }
  if (row.refusedKey[0] != '\0') {
    _scripted->Script(RepositoryOperation::WriteStrings, row.refusedKey, 0);
    _scripted->Script(RepositoryOperation::WriteIntegers, row.refusedKey, 0);
  }

  EXPECT_EQ(kFail, Write(row.attempted()));

  Lists after;
  EXPECT_EQ(0, Read(&after));
  EXPECT_EQ(row.before.first, after.first);
  EXPECT_EQ(row.before.second, after.second);
  if (Kind() == Kind::Real) {
    ASSERT_EQ(S_OK, _controller->Commit(1));
    EXPECT_EQ(savedBefore, SavedKeys());
  }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<FailureCase, Kind>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == Kind::Scripted ? "_Scripted" : "_Real");
}

INSTANTIATE_TEST_SUITE_P(Scripted, ListWriteFailure,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Kind::Scripted)),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Real, ListWriteFailure,
                         ::testing::Combine(::testing::ValuesIn(RowsRefusedByValue()),
                                            ::testing::Values(Kind::Real)),
                         RowName);

// Nothing stored before: the keys a failed write stored are dropped again
// and nothing is written in their place.
TEST(ListWriteFailureUndo, NothingStoredBeforeLeavesNothingStored) {
  SetEnvironment("ZEPUserSettingPath", nullptr);
  auto repository = InstallScriptedRepository();
  StoreValidSettings(*repository);
  ZEPBaseUnknown* object = nullptr;
  ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &object));
  auto* settings = reinterpret_cast<ZEPIPrtPrintersSettingAtt*>(object);
  for (const char* key : {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"})
    repository->Erase(key);
  repository->ClearCalls();
  repository->Script(RepositoryOperation::WriteStrings, "PrintersNamesByGroup", 0);

  ZEPListValZEPUnicodeString printers = MakeList({"q"});
  EXPECT_EQ(kFail, settings->SetPrinterGroups(MakeList({"n"}), printers));
  EXPECT_FALSE(repository->Integers("PrintersGroupsCount"));
  EXPECT_FALSE(repository->Strings("PrintersGroupsNames"));
  EXPECT_EQ(
      (Strings{"Version", "PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}),
      [&] {
        Strings keys;
        for (const auto& call : repository->Calls())
          if (call.operation == RepositoryOperation::WriteIntegers ||
              call.operation == RepositoryOperation::WriteStrings)
            keys.push_back(call.key);
        return keys;
      }());
  settings->Release();
}

// An administrator's value that showed before (the user had none) is not
// copied into the user's file when a failed write is undone: it stays the
// administrator's, so the administrator's later changes still reach the user.
TEST(ListWriteFailureUndo, AnAdministratorsValueIsNotCopiedIntoTheUsersFile) {
  const zeptesting::TemporaryDirectory root("zep-list-undo");
  const std::string user = root.Sub("user"), admin = root.Sub("admin");
  auto storage = ZEPMakeSettingStorage();
  auto strings = [](Strings values) {
    ZEPSettingEntry entry;
    entry.value = ZEPSettingValue::OfStrings(std::move(values));
    return entry;
  };
  ZEPSettingEntry count;
  count.value = ZEPSettingValue::OfIntegers({1});
  ASSERT_EQ(S_OK, storage->Write(admin, "Printers",
                                 {{"PrintersGroupsCount", count},
                                  {"PrintersGroupsNames", strings({"site"})},
                                  {"PrintersNamesByGroup", strings({"lp"})}},
                                 true, nullptr));
  SetEnvironment("ZEPPrintersPath", nullptr);
  SetEnvironment("ZEPSettingAdministrationMode", nullptr);
  SetEnvironment("ZEPUserSettingPath", user.c_str());
  SetEnvironment("ZEPReferenceSettingPath", admin.c_str());
  ZEPIPrtPrintersSettingAtt* settings = OpenSettings();
  ASSERT_NE(nullptr, settings);

  ZEPListValZEPUnicodeString printers = MakeList({"q1", TooLong().c_str()});
  EXPECT_EQ(kFail, settings->SetPrinterGroups(MakeList({"n1", "n2"}), printers));
  ZEPListValZEPUnicodeString names;
  printers.RemoveAll(1);
  EXPECT_EQ(0, settings->GetPrinterGroups(names, printers));
  EXPECT_EQ(Strings{"site"}, Items(names));
  EXPECT_EQ(Strings{"lp"}, Items(printers));
  ZEPSettingInfo info;
  EXPECT_EQ(ZEP_S_ADMIN_VALUE, settings->GetPrinterGroupsInfo(&info));
  EXPECT_EQ(0, info.UserModified);
  settings->Release();
}

}  // namespace
}  // namespace prttest

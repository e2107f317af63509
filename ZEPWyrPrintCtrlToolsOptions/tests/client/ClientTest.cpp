// A client that knows only the printer settings interface: it reaches the
// controller, then reads, writes, locks and describes every setting against
// the real in-memory repository.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZEPDictionary.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace {

using Strings = std::vector<std::string>;

ZEPListValZEPUnicodeString List(const Strings& items) {
  ZEPListValZEPUnicodeString list;
  for (const auto& item : items) list.Append(ZEPUnicodeString(item.c_str()));
  return list;
}

Strings Items(const ZEPListValZEPUnicodeString& list) {
  Strings items;
  // The list counts from 1, so the last valid index is Size() itself.
  for (int i = 1; i <= list.Size(); ++i) items.emplace_back(list[i].ConvertToChar());
  return items;
}

// ZEPPrtPrintersSettingCtrl::GetTheController, found by its exported name so
// that the client needs no header beyond the interface's.
long GetTheController(const IID& iid, IUnknown** out) {
  // The mangled name encodes the class, the method and its parameter types, but not the return
  // type. Changing a parameter makes the lookup return null; a changed return type would go
  // unnoticed here. The resulting E_FAIL equals what the test expects of its first request, so
  // only the second request exposes a missing symbol.
  void* address = dlsym(
      RTLD_DEFAULT, "_ZN25ZEPPrtPrintersSettingCtrl16GetTheControllerERK4GUIDPP14ZEPBaseUnknown");
  if (!address) return E_FAIL;
  long (*function)(const IID&, IUnknown**);
  // dlsym returns an object pointer; copying its bits avoids a cast to a function pointer, which
  // C++ supports only conditionally.
  std::memcpy(&function, &address, sizeof(function));
  return function(iid, out);
}

class PrtClientTest : public ::testing::Test {
 protected:
  // Members are initialised in the order declared: the directory must exist before its path is
  // bound and handed to the environment. Destruction runs backwards, so the environment ends
  // first.
  zeptesting::TemporaryDirectory temporary{"prtclient"};
  const std::string& directory = temporary.Path();
  zeptesting::ScopedSettingsEnvironment environment{directory};
};

// The steps depend on their order: the defaults can be seen only before the first write, and the
// origin checks at the end rely on the values stored in between.
TEST_F(PrtClientTest, ReadsWritesLocksAndDescribesEverySetting) {
  IUnknown* unknown = nullptr;
  // Nothing stored yet: the first request cannot initialise.
  EXPECT_EQ(static_cast<long>(E_FAIL), GetTheController(IID_ZEPIPrtPrintersSettingAtt, &unknown));
  // The same request repeated now succeeds. It must be an ASSERT, since everything after it uses
  // the pointer.
  ASSERT_EQ(0, GetTheController(IID_ZEPIPrtPrintersSettingAtt, &unknown));
  auto* settings = static_cast<ZEPIPrtPrintersSettingAtt*>(unknown);

  // The framework's way reaches the same interface.
  void* byName = nullptr;
  ASSERT_EQ(S_OK, ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl",
                                              IID_ZEPIPrtPrintersSettingAtt, &byName));
  EXPECT_EQ(static_cast<void*>(settings), byName);
  // Gives back the extra reference at once; otherwise the final Release could not reach zero.
  static_cast<IUnknown*>(byName)->Release();

  // Defaults while nothing usable is stored.
  ZEPUnicodeString text;
  // The getter reports failure and still fills its argument, so a caller has the default text in
  // hand along with E_FAIL.
  EXPECT_EQ(E_FAIL, settings->GetNewPrinterDirectory(text));
  EXPECT_STREQ("${ZEPUserSettingPath}", text.ConvertToChar());

  // Printer directories.
  ASSERT_EQ(0, settings->SetPrinterDirectories(List({"/srv/printers", "/home/me/printers"}),
                                               List({"Protect", "Free"})));
  ZEPListValZEPUnicodeString directories, states;
  ASSERT_EQ(0, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ((Strings{"/srv/printers", "/home/me/printers"}), Items(directories));
  EXPECT_EQ((Strings{"Protect", "Free"}), Items(states));
  ZEPListValZEPUnicodeString none;
  // Storing empty lists succeeds but reads back as the two defaults, not as empty lists. The lists
  // read into still hold the earlier pair, so finding two items and not four also shows that the
  // getter replaces their content.
  ASSERT_EQ(0, settings->SetPrinterDirectories(none, none));
  ASSERT_EQ(0, settings->GetPrinterDirectories(directories, states));
  EXPECT_EQ((Strings{"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}"}), Items(directories));

  // The two paths.
  ASSERT_EQ(0, settings->SetNewPrinterDirectory(ZEPUnicodeString("/srv/new")));
  ASSERT_EQ(0, settings->SetDriverConfigurationPath(ZEPUnicodeString("/etc/drivers.cfg")));
  ZEPUnicodeString newDirectory, driverPath;
  EXPECT_EQ(0, settings->GetNewPrinterDirectory(newDirectory));
  EXPECT_EQ(0, settings->GetDriverConfigurationPath(driverPath));
  EXPECT_STREQ("/srv/new", newDirectory.ConvertToChar());
  EXPECT_STREQ("/etc/drivers.cfg", driverPath.ConvertToChar());

  // Printer groups.
  ZEPListValZEPUnicodeString printers = List({"laser1,laser2", ""});
  ASSERT_EQ(0, settings->SetPrinterGroups(List({"Office", "Empty"}), printers));
  ZEPListValZEPUnicodeString names, byGroup;
  ASSERT_EQ(0, settings->GetPrinterGroups(names, byGroup));
  EXPECT_EQ((Strings{"Office", "Empty"}), Items(names));
  EXPECT_EQ((Strings{"laser1,laser2", ""}), Items(byGroup));

  // Lock, describe and unlock each setting.
  struct Setting {
    // Serves both as the trace label and as the name the info record must report.
    const char* name;
    HRESULT (ZEPIPrtPrintersSettingAtt::*lock)(unsigned char);
    HRESULT (ZEPIPrtPrintersSettingAtt::*info)(ZEPSettingInfo*);
  } all[] = {
      {"PrinterDirectories", &ZEPIPrtPrintersSettingAtt::SetPrinterDirectoriesLock,
       &ZEPIPrtPrintersSettingAtt::GetPrinterDirectoriesInfo},
      {"NewPrinterDirectory", &ZEPIPrtPrintersSettingAtt::SetNewPrinterDirectoryLock,
       &ZEPIPrtPrintersSettingAtt::GetNewPrinterDirectoryInfo},
      {"DriverConfigurationPath", &ZEPIPrtPrintersSettingAtt::SetDriverConfigurationPathLock,
       &ZEPIPrtPrintersSettingAtt::GetDriverConfigurationPathInfo},
      {"PrinterGroups", &ZEPIPrtPrintersSettingAtt::SetPrinterGroupsLock,
       &ZEPIPrtPrintersSettingAtt::GetPrinterGroupsInfo},
  };
  for (const Setting& s : all) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(0, (settings->*s.lock)(1));
    ZEPSettingInfo info;
    // Accepts every non-negative result, because a success code other than 0 is still a success.
    EXPECT_GE((settings->*s.info)(&info), 0);
    EXPECT_STREQ(s.name, info.GetSettingName());
    // Each of the four settings was stored through this client above, the directories last as
    // empty lists, and that still counts as a user value.
    EXPECT_EQ(ZEPSettingOriginUser, info.Origin);
    // The record calls the controller back.
    EXPECT_EQ(0, info.CallLockFunction(0));
    // Locks again after the record's unlock, so that the direct unlock below starts from a locked
    // setting.
    EXPECT_EQ(0, info.CallLockFunction(1));
    EXPECT_EQ(0, (settings->*s.lock)(0));
  }
  // The reference from GetTheController is the last one left, so a count above zero means that
  // some call above kept one.
  EXPECT_EQ(0u, settings->Release());
}

// With ZEPUserSettingPath unset, the user's settings live in the user's
// configuration directory, as for every other client of the stand-in: a
// change is saved there, not lost at the save. The component still sees the
// variable unset: its driver configuration path has no default.
TEST(PrtClientWithoutSettingsVariable, SavesInTheUsersConfigurationDirectory) {
  const zeptesting::TemporaryDirectory temporary("prtclient-config");
  const std::string config = temporary.Sub("config");
  const zeptesting::ScopedSettingsEnvironment settingsEnvironment(std::nullopt);
  const zeptesting::ScopedEnvironment desktop(
      {{"XDG_CONFIG_HOME", config}, {"HOME", temporary.Sub("home")}});

  IUnknown* unknown = nullptr;
  EXPECT_EQ(static_cast<long>(E_FAIL), GetTheController(IID_ZEPIPrtPrintersSettingAtt, &unknown));
  ASSERT_EQ(0, GetTheController(IID_ZEPIPrtPrintersSettingAtt, &unknown));
  auto* settings = static_cast<ZEPIPrtPrintersSettingAtt*>(unknown);
  IUnknown* system = nullptr;
  ASSERT_EQ(0, GetTheController(IID_ZEPISysSettingController, &system));

  ZEPListValZEPUnicodeString printers = List({"lp7"});
  ASSERT_EQ(0, settings->SetPrinterGroups(List({"fromclient"}), printers));
  EXPECT_EQ(S_OK, static_cast<ZEPISysSettingController*>(static_cast<void*>(system))->Commit(1));
  EXPECT_TRUE(std::filesystem::exists(config + "/zep/Printers.zepsettings"));

  ZEPUnicodeString driverPath;
  EXPECT_EQ(static_cast<long>(E_FAIL), settings->GetDriverConfigurationPath(driverPath));
  EXPECT_STREQ("", driverPath.ConvertToChar());
  system->Release();
  settings->Release();
}

}  // namespace

#include "ZEPPrtDumpTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPOLPrintersSettingAtt.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace zepprtdump {

namespace {

ZEPListValZEPUnicodeString ListOf(std::initializer_list<const char*> texts) {
  ZEPListValZEPUnicodeString list;
  for (const char* text : texts) {
    list.Append(ZEPUnicodeString(text));
  }
  return list;
}

// The controller lives as long as the process, so its settings directory
// does too: it is removed when the process exits.
void UseFreshSettingsDirectory() {
  static const zeptesting::TemporaryDirectory directory("zepprtdump");
  static const zeptesting::ScopedSettingsEnvironment environment(directory.Path());
}

void StoreSettings(ZEPIPrtPrintersSettingAtt* settings) {
  ASSERT_EQ(settings->SetPrinterDirectories(ListOf({"Drucker/Größe", "打印机"}),
                                            ListOf({"Protect", "Free"})),
            0);
  ASSERT_EQ(settings->SetNewPrinterDirectory(ZEPUnicodeString("Neuer Ordner")), 0);
  ASSERT_EQ(settings->SetDriverConfigurationPath(ZEPUnicodeString("/opt/打印/Drivers.cfg")), 0);
  ZEPListValZEPUnicodeString printers = ListOf({"P1, P2", "甲 乙"});
  ASSERT_EQ(settings->SetPrinterGroups(ListOf({"Büro 🖨️", "组"}), printers), 0);
}

}  // namespace

ZEPPrtPrintersSettingCtrl* MakeControllerWithStoredSettings(RepositoryKind kind) {
  UseFreshSettingsDirectory();
  if (kind == RepositoryKind::Scripted) {
    zeptesting::InstallRepository("Printers",
                                  std::make_shared<zeptesting::ScriptedRepository>("Printers"));
  }
  // On an empty repository the first request fails its initialisation; the
  // controller exists all the same and answers the second.
  ZEPBaseUnknown* answered = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &answered) != 0) {
    answered = nullptr;
    EXPECT_EQ(ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &answered),
              0);
  }
  if (answered == nullptr) {
    ADD_FAILURE() << "no printer settings interface";
    return nullptr;
  }
  auto* settings = reinterpret_cast<ZEPIPrtPrintersSettingAtt*>(answered);
  StoreSettings(settings);

  // The adaptor passes other identifiers on to the controller, which answers
  // the root identifier with itself.
  void* controller = nullptr;
  EXPECT_EQ(settings->QueryInterface(IID_ZEPBaseUnknown, &controller), 0);
  settings->Release();
  if (controller == nullptr) {
    ADD_FAILURE() << "no controller";
    return nullptr;
  }
  auto* root = static_cast<ZEPBaseUnknown*>(controller);
  // The controller keeps its own reference for the life of the process.
  root->Release();
  return static_cast<ZEPPrtPrintersSettingCtrl*>(root);
}

long QueryAutomationResult() {
  ZEPBaseUnknown* answered = nullptr;
  const long result =
      ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &answered);
  if (answered != nullptr) {
    static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(answered))->Release();
  }
  return result;
}

}  // namespace zepprtdump

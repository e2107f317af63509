// PrinterSettingsAccess over the component's interfaces.
#ifndef ZEPPRTADMIN_COMPONENT_PRINTER_SETTINGS_H
#define ZEPPRTADMIN_COMPONENT_PRINTER_SETTINGS_H

#include "PrinterSettings.h"

class ZEPIPrtPrintersSettingAtt;
class ZEPISysSettingController;

namespace zepprtadmin {

// Forwards every operation to the interfaces, through the operations the
// component's table names for each setting, converting between the
// component's strings and lists and std::string. The interfaces are borrowed:
// the caller keeps them alive while this object is used.
class ComponentPrinterSettings : public PrinterSettingsAccess {
 public:
  ComponentPrinterSettings(ZEPIPrtPrintersSettingAtt* settings,
                           ZEPISysSettingController* controller)
      : _settings(settings), _controller(controller) {}

  HRESULT Get(SettingId setting, SettingValue& value) override;
  HRESULT GetList(SettingId setting, std::shared_ptr<const ListEntriesView>& entries) override;
  HRESULT Set(SettingId setting, const SettingValue& value) override;
  HRESULT SetLock(SettingId setting, bool lock) override;
  HRESULT SetLockReason(const std::string& reason) override;
  std::optional<std::string> OwnLock(SettingId setting) override;
  HRESULT GetInfo(SettingId setting, SettingState& state) override;
  HRESULT ResetToAdminValues(const std::vector<SettingId>& settings) override;
  HRESULT Rollback() override;
  HRESULT Save() override;
  std::vector<ZEPSettingLayerStatus> Layers() override;
  HRESULT History(int level, std::size_t limit,
                  std::vector<ZEPSettingFileRecord>& records) override;
  HRESULT WalkHistory(int level, std::size_t limit, const ZEPSettingHistoryVisitor& visit) override;
  HRESULT RestoreVersion(std::int64_t version, std::int64_t& oldest,
                         std::string& refusedKey) override;
  ZEPSettingLayerContent OwnContent() override;
  std::vector<ZEPSettingLayerContent> LayerContents() override;
  ZEPSettingSaveProblem LastSaveProblem() override;
  bool StoresEmptyValue(SettingId setting) override;
  ZEPBaseUnknown* ChangePublisher() override;

 private:
  ZEPIPrtPrintersSettingAtt* _settings;
  ZEPISysSettingController* _controller;
};

}  // namespace zepprtadmin

#endif

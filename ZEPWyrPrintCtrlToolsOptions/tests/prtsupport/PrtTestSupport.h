// Helpers shared by the component's test programs (header only; this folder
// builds no program of its own).
#ifndef PrtTestSupport_h
#define PrtTestSupport_h

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZEPBaseUnknown.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPUnicodeString.h"

namespace prttest {

using zeptesting::RepositoryOperation;
using zeptesting::ScriptedRepository;
using zeptesting::SetEnvironment;

constexpr long kFail = static_cast<long>(E_FAIL);

inline ZEPListValZEPUnicodeString MakeList(std::initializer_list<const char*> items) {
  ZEPListValZEPUnicodeString list;
  for (const char* item : items) list.Append(ZEPUnicodeString(item));
  return list;
}

inline std::vector<std::string> Items(const ZEPListValZEPUnicodeString& list) {
  std::vector<std::string> items;
  for (int i = 1; i <= list.Size(); ++i) items.emplace_back(list[i].ConvertToChar());
  return items;
}

// A stored printer settings repository that every getter accepts: every
// setting of the component's table, a path with a text of its own, a list
// stored empty (its count of 0 and its placeholders).
inline void StoreValidSettings(ScriptedRepository& repository) {
  repository.StoreIntegers("Version", {1});
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind&) {
          repository.StoreStrings(row.keys[0], {std::string("/stored/") + row.shortName});
        },
        [&](const ZEPPrtListKind& list) {
          repository.StoreIntegers(row.keys[0], {0});
          repository.StoreStrings(row.keys[1], {list.first.placeholder});
          repository.StoreStrings(row.keys[2], {list.second.placeholder});
        });
  }
}

inline void EraseAllSettings(ScriptedRepository& repository) {
  repository.Erase("Version");
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable)
    for (std::size_t k = 0; k < row.keyCount; ++k) repository.Erase(row.keys[k]);
}

inline std::shared_ptr<ScriptedRepository> InstallScriptedRepository() {
  auto repository = std::make_shared<ScriptedRepository>("Printers");
  zeptesting::InstallRepository("Printers", repository);
  return repository;
}

// The object behind an interface pointer of the controller.
inline ZEPBaseUnknown* ImplementationOf(IUnknown* interfacePointer) {
  void* object = nullptr;
  if (interfacePointer->QueryInterface(IID_ZEPBaseUnknown, &object) != S_OK) return nullptr;
  auto* root = static_cast<ZEPBaseUnknown*>(object);
  root->Release();
  return root;
}

// A scripted repository with a controller made over it and the printer
// settings interface in hand; the calls of the creation are cleared.
class PrtControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironment("ZEPPrintersPath", nullptr);
    SetEnvironment("ZEPUserSettingPath", nullptr);
    repository = InstallScriptedRepository();
    StoreValidSettings(*repository);
    ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(
                     IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)));
    ASSERT_NE(nullptr, settings);
    controller = ImplementationOf(settings);
    EraseAllSettings(*repository);
    repository->ClearCalls();
  }
  void TearDown() override {
    if (settings) settings->Release();
  }

  // The keys written, in order, by any write operation.
  std::vector<std::string> WrittenKeys() const {
    std::vector<std::string> keys;
    for (const auto& call : repository->Calls()) {
      if (call.operation == RepositoryOperation::WriteIntegers ||
          call.operation == RepositoryOperation::WriteStrings ||
          call.operation == RepositoryOperation::WriteString)
        keys.push_back(call.key);
    }
    return keys;
  }
  std::vector<std::string> KeysOf(RepositoryOperation operation) const {
    std::vector<std::string> keys;
    for (const auto& call : repository->Calls(operation)) keys.push_back(call.key);
    return keys;
  }

  std::shared_ptr<ScriptedRepository> repository;
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPBaseUnknown* controller = nullptr;
};

// A list setter run with one repository write answering 0: the setter's
// result and the keys it wrote, in order.
struct WriteFailureCase {
  const char* name;
  RepositoryOperation operation;
  const char* key;
  long result;
  std::vector<std::string> written;
};

inline void PrintTo(const WriteFailureCase& row, std::ostream* os) { *os << row.name; }

}  // namespace prttest

#endif

// Loading the component in a fresh process: what its static initialisers
// do, and what its exports answer. The program does not link the component.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZEPBaseUnknown.h"
#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPMetaClass.h"
#include "ZEPSysParamMap.h"
#include "ZEPSysSettingController.h"
#include "ZEPTestingAllocationRecorder.h"
#include "ZEPTestingScriptedRepository.h"

namespace {

using zeptesting::RepositoryOperation;
using GetTheControllerFunction = long (*)(const GUID&, ZEPBaseUnknown**);

// ZEPPrtPrintersSettingCtrl's exported members, by their linkage names.
constexpr char kGetTheController[] =
    "_ZN25ZEPPrtPrintersSettingCtrl16GetTheControllerERK4GUIDPP14ZEPBaseUnknown";
// In these names a number gives the length of the identifier after it: 25 for the class and 11 for
// meta_object. A renamed member needs its count changed too, or dlsym finds nothing.
constexpr char kMetaObjectPointer[] = "_ZN25ZEPPrtPrintersSettingCtrl11meta_objectE";
constexpr char kTheCtrl[] = "_ZN25ZEPPrtPrintersSettingCtrl8_TheCtrlE";

// Loads the component in SetUp, so each test starts with the static initialisers just run, and
// reaches everything through dlsym.
class PrtLoadingTest : public ::testing::Test {
 protected:
  // The order matters. The static initialisers run inside dlopen, so the repository, the
  // dictionary count and the allocation recording must all be ready before it.
  void SetUp() override {
    repository = std::make_shared<zeptesting::ScriptedRepository>();
    zeptesting::InstallRepository("Printers", repository);
    entriesBefore = ZEPDictionaryCount();
    // Proves that the class is not registered yet. Otherwise the later checks could pass on
    // records that this load did not make.
    ASSERT_EQ(nullptr, ZEPFindMetaClass("ZEPPrtPrintersSettingCtrl"));
    zeptesting::StartRecordingNothrowAllocations();
    // RTLD_NOW resolves every function during the load, so an unresolved one fails here and not in
    // the middle of a test. RTLD_LOCAL keeps the exports out of the global lookup, which leaves
    // the handle as the way to them.
    library = dlopen(PRT_COMPONENT_FILE, RTLD_NOW | RTLD_LOCAL);
    // Stopped before the assertion, so that a failed load does not leave the recording running and
    // the list covers the load alone.
    loadAllocations = zeptesting::StopRecordingNothrowAllocations();
    ASSERT_NE(nullptr, library) << dlerror();
  }
  // The library stays loaded: its registrations are never undone.

  template <class T>
  T Symbol(const char* name) {
    // Gives the symbol's address as T. For a function T is the function pointer type; for a
    // variable it is a pointer to that variable, so a static pointer needs two levels, as in
    // Symbol<void**>(kTheCtrl). A missing name is reported and comes back as null.
    void* address = dlsym(library, name);
    EXPECT_NE(nullptr, address) << name;
    T typed;
    // Copying the bytes avoids a cast from an object pointer to a function pointer and serves both
    // kinds of T. T must be as large as a pointer.
    std::memcpy(&typed, &address, sizeof(typed));
    return typed;
  }

  // Settings that every getter accepts, so the first creation succeeds.
  void StoreValidSettings() {
    // Has to run before the first request, because that is when the controller reads these keys.
    repository->StoreIntegers("PrintersDirsCount", {0});
    repository->StoreStrings("PrintersDirs", {"$ZEPUserSettingPath"});
    repository->StoreStrings("PrintersDirsState", {"Unlock"});
    repository->StoreStrings("AddPrintersDir", {"/n"});
    repository->StoreStrings("DriverCfgPath", {"/d"});
    repository->StoreIntegers("PrintersGroupsCount", {0});
    repository->StoreStrings("PrintersGroupsNames", {""});
    repository->StoreStrings("PrintersNamesByGroup", {""});
  }

  std::shared_ptr<zeptesting::ScriptedRepository> repository;
  // Also the index of the first entry the component adds: its three registrations are
  // entriesBefore, entriesBefore + 1 and entriesBefore + 2.
  long entriesBefore = 0;
  void* library = nullptr;
  // What the object model and the component allocated while loading.
  std::vector<zeptesting::NothrowAllocation> loadAllocations;
};

// Compares addresses only, so the answer means something just for blocks that are still alive. A
// freed address may have been handed out again.
bool Allocated(const std::vector<zeptesting::NothrowAllocation>& allocations, const void* address) {
  for (const auto& allocation : allocations)
    if (allocation.address == address) return true;
  return false;
}

TEST_F(PrtLoadingTest, MakesExactlyThreeRegistrationsInOrder) {
  // Checked first and fatally, since the loop below reads exactly three entries by position.
  ASSERT_EQ(entriesBefore + 3, ZEPDictionaryCount());
  struct Expected {
    const char* className;
    const char* interfaceName;
    const char* create;
  } expected[] = {
      {"ZEPPrtPrintersSettingCtrlExt", "ZEPICreateInstance",
       "CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt"},
      {"ZEPPrtPrintersSettingCtrl", "ZEPISysSettingController",
       "CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl"},
      {"ZEPPrtPrintersSettingCtrl", "ZEPIPrtPrintersSettingAtt",
       "CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].interfaceName);
    ZEPDictionaryEntry entry{};
    ASSERT_EQ(S_OK, ZEPDictionaryGetEntry(entriesBefore + i, &entry));
    ASSERT_NE(nullptr, entry.classMeta);
    ASSERT_NE(nullptr, entry.interfaceMeta);
    // Compared by pointer: the registration must hold the very record that the lookup by name
    // finds, not an equal copy.
    EXPECT_EQ(ZEPFindMetaClass(expected[i].className), entry.classMeta);
    EXPECT_STREQ(expected[i].interfaceName, entry.interfaceMeta->GetClassName());
    EXPECT_EQ(Symbol<ZEPTieCreateFunction>(expected[i].create), entry.create);
    EXPECT_EQ(1, entry.enabled);
  }
  ZEPDictionaryEntry entry{};
  ASSERT_EQ(S_OK, ZEPDictionaryGetEntry(entriesBefore, &entry));
  // The first two registrations name the interface's own metadata, which the program can ask for
  // directly. The third cannot be checked like this and is identified by its class identifier.
  EXPECT_EQ(ZEPICreateInstance::MetaObject(), entry.interfaceMeta);
  ASSERT_EQ(S_OK, ZEPDictionaryGetEntry(entriesBefore + 1, &entry));
  EXPECT_EQ(ZEPISysSettingController::MetaObject(), entry.interfaceMeta);
  // The printer settings adaptor's record stands for the interface.
  ASSERT_EQ(S_OK, ZEPDictionaryGetEntry(entriesBefore + 2, &entry));
  const IID* iid = Symbol<const IID*>("IID_ZEPIPrtPrintersSettingAtt");
  // The values are compared, not the addresses, because the record keeps an identifier of its own
  // to answer with.
  EXPECT_EQ(*iid, entry.interfaceMeta->GetClassId());
  EXPECT_EQ(ZEPTypeOfClassTieOnImplementation, entry.interfaceMeta->GetTypeOfClass());
  EXPECT_EQ(nullptr, entry.interfaceMeta->GetInterfaceMeta());
}

TEST_F(PrtLoadingTest, BuildsClassMetadataAndNothingElseRuns) {
  // The symbol is a static pointer variable, so its address is read once more to reach the record.
  ZEPMetaClass** metaObject = Symbol<ZEPMetaClass**>(kMetaObjectPointer);
  EXPECT_EQ(ZEPFindMetaClass("ZEPPrtPrintersSettingCtrl"), *metaObject);
  EXPECT_NE(nullptr, ZEPFindMetaClass("ZEPPrtPrintersSettingCtrlExt"));
  // No controller yet, and the repository was not touched.
  EXPECT_EQ(nullptr, *Symbol<void**>(kTheCtrl));
  EXPECT_TRUE(repository->Calls().empty());
}

// The automation libraries are loaded by the first dump, not with the
// component: a process that never dumps maps and relocates neither.
TEST_F(PrtLoadingTest, LoadsNoAutomationLibrary) {
  for (const char* automation : {PRT_AUTOMATION_INTERFACES_SONAME, PRT_AUTOMATION_SONAME}) {
    void* loaded = dlopen(automation, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(nullptr, loaded) << automation << " was loaded with the component";
    if (loaded != nullptr) dlclose(loaded);
  }
}

// The request fails because nothing is stored, but its first read already carries the head of the
// map list. That shows the list was linked before any call into the component.
TEST_F(PrtLoadingTest, TheFourParameterMapsAreReadyBeforeTheFirstCall) {
  ZEPBaseUnknown* out = nullptr;
  EXPECT_EQ(static_cast<long>(E_FAIL), Symbol<GetTheControllerFunction>(kGetTheController)(
                                           IID_ZEPISysSettingController, &out));
  const auto calls = repository->Calls();
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(calls.empty());
  std::vector<std::string> names;
  for (const ZEPSysParamMap* map = calls.front().paramMapList; map; map = map->GetNext())
    names.emplace_back(map->GetSettingName());
  EXPECT_EQ((std::vector<std::string>{"PrinterDirectories", "NewPrinterDirectory",
                                      "DriverConfigurationPath", "PrinterGroups"}),
            names);
}

// The caller knows only the class name and the interface identifier. The object it gets must be an
// adaptor on the one static controller, not on a second instance.
TEST_F(PrtLoadingTest, ClassAnswersThroughItsExtensionByName) {
  StoreValidSettings();
  void* system = nullptr;
  ASSERT_EQ(S_OK, ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl",
                                              IID_ZEPISysSettingController, &system));
  ASSERT_NE(nullptr, system);
  // Read after the creation, since the pointer is null until the first request succeeds or fails
  // in initialising it.
  ZEPBaseUnknown* controller = *Symbol<ZEPBaseUnknown**>(kTheCtrl);
  ASSERT_NE(nullptr, controller);
  EXPECT_EQ(controller, static_cast<ZEPISysSettingController*>(system)->GetImpl());
  // One commit shows that the creation by name went through the normal first initialisation.
  EXPECT_EQ(1u, repository->Calls(RepositoryOperation::Commit).size());
  static_cast<IUnknown*>(system)->Release();
}

TEST_F(PrtLoadingTest, ExportsAnswerAsDeclared) {
  const unsigned char expected[16] = {0x9F, 0x98, 0x74, 0xF8, 0x36, 0xCE, 0x6E, 0x40,
                                      0x94, 0x3A, 0x5E, 0x24, 0x7B, 0x39, 0xE1, 0x09};
  // Compares the identifier as it lies in memory, so its multi-byte fields appear in the host's
  // byte order.
  EXPECT_EQ(0, std::memcmp(expected, Symbol<const void*>("IID_ZEPIPrtPrintersSettingAtt"), 16));
  // The first pair of brackets finds the function, the last pair calls it.
  EXPECT_EQ(1, Symbol<int (*)()>("VELDARN_OSKEMI_RQB2_INTERNAL_ZEPWyrPrintCtrlToolsOptions")());
  ZEPBaseUnknown* out = nullptr;
  EXPECT_EQ(static_cast<long>(E_FAIL), Symbol<GetTheControllerFunction>(kGetTheController)(
                                           IID_ZEPISysSettingController, nullptr));
  // The refused request made no controller, which is why the static pointer is still null.
  EXPECT_EQ(nullptr, *Symbol<void**>(kTheCtrl));
  (void)out;
}

// The class records are made by fct_RetrieveMetaObject; adaptor records are
// allocated with ZEPMetaClass's nothrow operator, so the blocks allocated
// while loading show which adaptor records exist.
TEST_F(PrtLoadingTest, BuildsThePrinterSettingsAdaptorRecordAndBothClassRecordsOnly) {
  ZEPMetaClass* controllerMeta = ZEPFindMetaClass("ZEPPrtPrintersSettingCtrl");
  ZEPMetaClass* extensionMeta = ZEPFindMetaClass("ZEPPrtPrintersSettingCtrlExt");
  // The expected content of one class record. The controller extends nothing, and its record says
  // so with the text "ZEPNull" and not with a null pointer, so the names can be compared as
  // strings in both rows.
  struct ClassRecord {
    ZEPMetaClass* meta;
    const char* name;
    ENUMTypeOfClass kind;
    ZEPMetaClass* base;
    const char* extended;
  } classes[] = {
      {controllerMeta, "ZEPPrtPrintersSettingCtrl", ZEPTypeOfClassImplementation,
       ZEPSysSettingController::MetaObject(), "ZEPNull"},
      {extensionMeta, "ZEPPrtPrintersSettingCtrlExt", ZEPTypeOfClassExtension,
       ZEPBaseUnknown::MetaObject(), "ZEPPrtPrintersSettingCtrl"},
  };
  for (const ClassRecord& expected : classes) {
    SCOPED_TRACE(expected.name);
    ASSERT_NE(nullptr, expected.meta);
    EXPECT_STREQ(expected.name, expected.meta->GetClassName());
    EXPECT_EQ(expected.kind, expected.meta->GetTypeOfClass());
    // Base records are unique objects, so pointer equality is the right test.
    EXPECT_EQ(expected.base, expected.meta->GetBaseMeta());
    EXPECT_STREQ(expected.extended, expected.meta->GetExtendedClassName());
    EXPECT_STREQ("ZEPOLApplicationFrame", expected.meta->GetFrameworkName());
  }

  // The one block allocated while loading is the printer settings adaptor's
  // record, which the third registration names: neither the
  // ZEPICreateInstance nor the ZEPISysSettingController adaptor's record was
  // built.
  ZEPDictionaryEntry entry{};
  ASSERT_EQ(S_OK, ZEPDictionaryGetEntry(entriesBefore + 2, &entry));
  // Fatal, because the next lines use element 0. A second block would mean that another adaptor
  // record is now built during loading.
  ASSERT_EQ(1u, loadAllocations.size());
  EXPECT_EQ(static_cast<const void*>(entry.interfaceMeta), loadAllocations[0].address);
  EXPECT_EQ(sizeof(ZEPMetaClass), loadAllocations[0].size);
  ZEPMetaClass* record = entry.interfaceMeta;
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("ZEPIPrtPrintersSettingAtt", record->GetClassName());
  EXPECT_EQ(*Symbol<const IID*>("IID_ZEPIPrtPrintersSettingAtt"), record->GetClassId());
  EXPECT_EQ(ZEPTypeOfClassTieOnImplementation, record->GetTypeOfClass());
  EXPECT_EQ(nullptr, record->GetInterfaceMeta());
  // The record has no interface metadata, but it does point to the controller's class record.
  EXPECT_EQ(controllerMeta, record->GetImplementationMeta());
  // Adaptor records are not class records: lookups by class name miss them.
  EXPECT_EQ(nullptr, ZEPFindMetaClass("ZEPIPrtPrintersSettingAtt"));
}

// The two other adaptor records are built when their first adaptor is made,
// and then kept for every later adaptor.
struct LaterRecordCase;

class PrtLaterAdaptorRecordTest : public PrtLoadingTest,
                                  public ::testing::WithParamInterface<LaterRecordCase> {
 public:
  // Calls the exported creator directly with two null arguments, so this case needs neither stored
  // settings nor a controller.
  IUnknown* MakeCreateInstanceAdaptor() {
    return Symbol<ZEPTieCreateFunction>("CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt")(
        nullptr, nullptr);
  }
  // Through the first creation, which asks the controller for the interface.
  IUnknown* MakeSettingControllerAdaptor() {
    // Without these values the first request would fail and give no adaptor. On the second call in
    // the same test the controller already exists, and storing them again changes nothing that is
    // checked.
    StoreValidSettings();
    ZEPBaseUnknown* out = nullptr;
    EXPECT_EQ(
        0, Symbol<GetTheControllerFunction>(kGetTheController)(IID_ZEPISysSettingController, &out));
    return out;
  }
};

// Only declared before the fixture, which needs the name as its parameter type, and defined here
// because its member pointers name the fixture's methods.
struct LaterRecordCase {
  const char* name;
  IUnknown* (PrtLaterAdaptorRecordTest::*makeAdaptor)();
  const IID* identifier;
  const char* recordName;
  ENUMTypeOfClass kind;
  // Kept as a function and not as its result, so the metadata is fetched when the test runs and
  // not while the table is being initialised.
  ZEPMetaClass* (*interfaceMeta)();
  const char* implementationClass;
};

// Gives a readable name in failure messages; without it the test framework would print the bytes
// of the structure.
void PrintTo(const LaterRecordCase& row, std::ostream* os) { *os << row.name; }

const LaterRecordCase kLaterRecordCases[] = {
    {"CreateInstance", &PrtLaterAdaptorRecordTest::MakeCreateInstanceAdaptor,
     &IID_ZEPICreateInstance, "ZEPICreateInstance", ZEPTypeOfClassTieOnExtension,
     &ZEPICreateInstance::MetaObject, "ZEPPrtPrintersSettingCtrlExt"},
    {"SysSettingController", &PrtLaterAdaptorRecordTest::MakeSettingControllerAdaptor,
     &IID_ZEPISysSettingController, "ZEPISysSettingController", ZEPTypeOfClassTieOnImplementation,
     &ZEPISysSettingController::MetaObject, "ZEPPrtPrintersSettingCtrl"},
};

// Each row makes its adaptor twice. The first time must build the record, the second must find it.
TEST_P(PrtLaterAdaptorRecordTest, IsBuiltWithTheFirstAdaptor) {
  const LaterRecordCase& row = GetParam();
  zeptesting::StartRecordingNothrowAllocations();
  IUnknown* first = (this->*row.makeAdaptor)();
  const auto firstAllocations = zeptesting::StopRecordingNothrowAllocations();
  ASSERT_NE(nullptr, first);
  ZEPMetaClass* record = static_cast<ZEPBaseUnknown*>(first)->GetMetaObject();
  ASSERT_NE(nullptr, record);
  // The two checks together place the record's creation: inside this call and not during the load.
  EXPECT_TRUE(Allocated(firstAllocations, record)) << "the record existed before the adaptor";
  EXPECT_FALSE(Allocated(loadAllocations, record));
  EXPECT_STREQ(row.recordName, record->GetClassName());
  EXPECT_EQ(*row.identifier, record->GetClassId());
  EXPECT_EQ(row.kind, record->GetTypeOfClass());
  EXPECT_EQ(row.interfaceMeta(), record->GetInterfaceMeta());
  EXPECT_EQ(ZEPFindMetaClass(row.implementationClass), record->GetImplementationMeta());

  // A later adaptor of the class finds the record made and builds none.
  first->Release();
  IUnknown* second = (this->*row.makeAdaptor)();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(record, static_cast<ZEPBaseUnknown*>(second)->GetMetaObject());
  second->Release();
}

INSTANTIATE_TEST_SUITE_P(PrtLoading, PrtLaterAdaptorRecordTest,
                         ::testing::ValuesIn(kLaterRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

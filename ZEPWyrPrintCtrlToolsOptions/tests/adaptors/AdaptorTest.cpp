// The adaptors: dispatch positions, forwarding, reference counting, creation
// and the call context.
#include <atomic>
#include <cstring>
#include <thread>

#include "PrtTestSupport.h"
#include "ZEPDictionary.h"
#include "ZEPICreateInstance.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTestingAllocationCounter.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// Entry `slot` of an object's dispatch table, as a plain function taking the
// object first (the platform's calling convention for virtual operations).
template <class Function>
Function Entry(const void* object, int slot) {
  // The object's first word is the address of its dispatch table, so the pointer passed in must be
  // to the class whose table is meant. Slots count from 0.
  void* const* table = *static_cast<void* const* const*>(object);
  Function function;
  // The entry is copied byte by byte because a void* does not convert to a function pointer with
  // static_cast. Nothing checks the signature: Function has to fit the operation in that slot.
  std::memcpy(&function, &table[slot], sizeof(function));
  return function;
}

using LockEntry = HRESULT (*)(void*, unsigned char);
using InfoEntry = HRESULT (*)(void*, ZEPSettingInfo*);

// One setting with the slots of its lock and information operations. The keys stand in the order
// in which the lock reaches them, and the first is the one whose information is read.
struct PositionCase {
  int lockSlot;
  int infoSlot;
  const char* setting;
  Strings keys;
};

// GoogleTest finds this by argument-dependent lookup and shows the setting's name for a failing
// row instead of the bytes of the struct.
void PrintTo(const PositionCase& row, std::ostream* os) { *os << row.setting; }

class PrtDispatchPosition : public PrtControllerTest,
                            public ::testing::WithParamInterface<PositionCase> {};

// Calls both operations by slot number and tells from the repository's record which one ran.
// Exchanged lock and information slots, or slots of a neighbouring setting, would show up as the
// wrong operation or the wrong keys.
TEST_P(PrtDispatchPosition, LockAndInfoEntriesReachTheirSetting) {
  const PositionCase& row = GetParam();
  EXPECT_EQ(0, Entry<LockEntry>(settings, row.lockSlot)(settings, 1));
  EXPECT_EQ(row.keys, KeysOf(RepositoryOperation::Lock));
  EXPECT_TRUE(KeysOf(RepositoryOperation::GetInfo).empty());

  // Without this the Lock calls just recorded would still be there when the information call is
  // checked for having made none.
  repository->ClearCalls();
  ZEPSettingInfo info;
  Entry<InfoEntry>(settings, row.infoSlot)(settings, &info);
  // Information comes from the first key alone: for PrinterDirectories the lock touches three
  // keys, but only PrintersDirsCount is asked.
  EXPECT_EQ(Strings{row.keys[0]}, KeysOf(RepositoryOperation::GetInfo));
  EXPECT_TRUE(KeysOf(RepositoryOperation::Lock).empty());
  EXPECT_STREQ(row.setting, info.GetSettingName());
}

// The interface orders every setting get, set, lock, information; for the
// groups, entry 17 changes the lock and entry 18 fills the record.
INSTANTIATE_TEST_SUITE_P(
    PrtInterface, PrtDispatchPosition,
    ::testing::Values(
        PositionCase{
            5, 6, "PrinterDirectories", {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
        PositionCase{9, 10, "NewPrinterDirectory", {"AddPrintersDir"}},
        PositionCase{13, 14, "DriverConfigurationPath", {"DriverCfgPath"}},
        PositionCase{17,
                     18,
                     "PrinterGroups",
                     {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}}),
    [](const auto& info) { return std::string(info.param.setting); });

// The controller's own table follows the root class's seventeen operations
// (eighteen slots: the destructor takes two), the subscriber's eleven and the
// base controller's four with Initialize, Dump and the sixteen setting
// operations, the groups' information before their lock.
class PrtControllerDispatchPosition : public PrtControllerTest,
                                      public ::testing::WithParamInterface<PositionCase> {};

// The same check on the controller's own table, reached without an adaptor. Its operations return
// long here, so the entry types differ from those used for the interface.
TEST_P(PrtControllerDispatchPosition, LockAndInfoEntriesReachTheirSetting) {
  using ControllerLockEntry = long (*)(void*, unsigned char);
  using ControllerInfoEntry = long (*)(void*, ZEPSettingInfo*);
  const PositionCase& row = GetParam();
  EXPECT_EQ(0, Entry<ControllerLockEntry>(controller, row.lockSlot)(controller, 1));
  EXPECT_EQ(row.keys, KeysOf(RepositoryOperation::Lock));
  EXPECT_TRUE(KeysOf(RepositoryOperation::GetInfo).empty());

  repository->ClearCalls();
  ZEPSettingInfo info;
  Entry<ControllerInfoEntry>(controller, row.infoSlot)(controller, &info);
  EXPECT_EQ(Strings{row.keys[0]}, KeysOf(RepositoryOperation::GetInfo));
  EXPECT_TRUE(KeysOf(RepositoryOperation::Lock).empty());
  EXPECT_STREQ(row.setting, info.GetSettingName());
}

// Counting from 0, the inherited entries fill slots 0 to 32 (18 + 11 + 4), Initialize is 33 and
// Dump 34. The settings start at 35 with get, set, lock, information, so the directories lock at
// 37 and inform at 38. The groups start at 47 and swap the last two: information at 49, lock at
// 50.
INSTANTIATE_TEST_SUITE_P(
    PrtController, PrtControllerDispatchPosition,
    ::testing::Values(PositionCase{37,
                                   38,
                                   "PrinterDirectories",
                                   {"PrintersDirsCount", "PrintersDirs", "PrintersDirsState"}},
                      PositionCase{41, 42, "NewPrinterDirectory", {"AddPrintersDir"}},
                      PositionCase{45, 46, "DriverConfigurationPath", {"DriverCfgPath"}},
                      PositionCase{
                          50,
                          49,
                          "PrinterGroups",
                          {"PrintersGroupsCount", "PrintersGroupsNames", "PrintersNamesByGroup"}}),
    [](const auto& info) { return std::string(info.param.setting); });

// Covers the slots that the lock and information rows leave out. After the three IUnknown entries,
// each setting takes four, so the getters are 3, 7, 11 and 15, and each setter follows its getter.
TEST_F(PrtControllerTest, GetterAndSetterEntriesReachTheirSetting) {
  using StringEntry = HRESULT (*)(void*, ZEPUnicodeString&);
  using ConstStringEntry = HRESULT (*)(void*, const ZEPUnicodeString&);
  using ListsEntry = HRESULT (*)(void*, ZEPListValZEPUnicodeString&, ZEPListValZEPUnicodeString&);
  // The setters run first and store different texts, so the repository and then the getters show
  // which setting a slot reached.
  EXPECT_EQ(0, Entry<ConstStringEntry>(settings, 8)(settings, ZEPUnicodeString("/new")));
  EXPECT_EQ(0, Entry<ConstStringEntry>(settings, 12)(settings, ZEPUnicodeString("/cfg")));
  EXPECT_EQ(Strings{"/new"}, repository->Strings("AddPrintersDir"));
  EXPECT_EQ(Strings{"/cfg"}, repository->Strings("DriverCfgPath"));
  ZEPUnicodeString value;
  EXPECT_EQ(0, Entry<StringEntry>(settings, 7)(settings, value));
  EXPECT_STREQ("/new", value.ConvertToChar());
  EXPECT_EQ(0, Entry<StringEntry>(settings, 11)(settings, value));
  EXPECT_STREQ("/cfg", value.ConvertToChar());

  ZEPListValZEPUnicodeString names = MakeList({"g"}), printers = MakeList({"p"});
  EXPECT_EQ(0, Entry<ListsEntry>(settings, 16)(settings, names, printers));
  ZEPListValZEPUnicodeString a, b;
  EXPECT_EQ(0, Entry<ListsEntry>(settings, 15)(settings, a, b));
  EXPECT_EQ(Strings{"g"}, Items(a));
  ZEPListValZEPUnicodeString directories = MakeList({"/d"}), states = MakeList({"Free"});
  EXPECT_EQ(0, Entry<ListsEntry>(settings, 4)(settings, directories, states));
  // The list still holds "g" from the groups, so this getter has to replace the contents, not
  // append to them, for the next check to hold.
  EXPECT_EQ(0, Entry<ListsEntry>(settings, 3)(settings, a, b));
  EXPECT_EQ(Strings{"/d"}, Items(a));
}

// Adds a second adaptor, for the system interface, to the controller that the base fixture already
// reaches through settings.
class PrtSystemAdaptorTest : public PrtControllerTest {
 protected:
  void SetUp() override {
    PrtControllerTest::SetUp();
    // Needs settings from the base SetUp. The reference gained here is given back in TearDown.
    ASSERT_EQ(S_OK, settings->QueryInterface(IID_ZEPISysSettingController,
                                             reinterpret_cast<void**>(&system)));
    ASSERT_NE(nullptr, system);
    // Drops the calls made while setting up, so that a test may count its own from zero.
    repository->ClearCalls();
  }
  void TearDown() override {
    // Null when SetUp failed or when a test has released the adaptor itself. It is released before
    // the base fixture takes down what it set up.
    if (system) system->Release();
    PrtControllerTest::TearDown();
  }
  ZEPISysSettingController* system = nullptr;
};

TEST_F(PrtSystemAdaptorTest, OwnOperationsAreCommitResetRollbackSaveInThatOrder) {
  // After the root class's seventeen operations (the destructor takes two
  // entries on this platform): Commit 18, ResetToAdminValues 19, Rollback 20,
  // SaveRepository 21.
  char name[] = "PrinterGroups";
  // The operation takes char**, so the name lives in a writable array and not in a string literal.
  char* names[] = {name};
  using ResetEntry = HRESULT (*)(void*, char**, int);
  using RollbackEntry = HRESULT (*)(void*);
  using CommitEntry = HRESULT (*)(void*, int);
  using SaveEntry = HRESULT (*)(void*, const char*);
  // A different result for each operation makes the returned number alone tell which one a slot
  // reached.
  repository->Script(RepositoryOperation::ResetToAdminValues, "", 11);
  repository->Script(RepositoryOperation::Rollback, "", 12);
  repository->Script(RepositoryOperation::Commit, "", 13);
  repository->Script(RepositoryOperation::SaveRepository, "", 14);
  // The slots are called out of their table order, 19, 20, 18, 21, and the record below must
  // follow the order of the calls.
  EXPECT_EQ(11, Entry<ResetEntry>(system, 19)(system, names, 1));
  EXPECT_EQ(12, Entry<RollbackEntry>(system, 20)(system));
  EXPECT_EQ(13, Entry<CommitEntry>(system, 18)(system, 0));
  EXPECT_EQ(14, Entry<SaveEntry>(system, 21)(system, "Elsewhere"));
  const auto calls = repository->Calls();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ(RepositoryOperation::ResetToAdminValues, calls[0].operation);
  EXPECT_EQ(Strings{"PrinterGroups"}, calls[0].names);
  EXPECT_EQ(RepositoryOperation::Rollback, calls[1].operation);
  EXPECT_EQ(RepositoryOperation::Commit, calls[2].operation);
  EXPECT_EQ(RepositoryOperation::SaveRepository, calls[3].operation);
  // For SaveRepository the recorded key is the repository name that was passed.
  EXPECT_EQ("Elsewhere", calls[3].key);
}

TEST_F(PrtSystemAdaptorTest, DispatchServicesAnswerWithoutTypeInformation) {
  // Starts at a value other than 0, so the check proves that the operation wrote its answer.
  unsigned int count = 7;
  EXPECT_EQ(S_OK, system->GetTypeInfoCount(&count));
  EXPECT_EQ(0u, count);
  ITypeInfo* typeInfo = nullptr;
  EXPECT_EQ(E_NOTIMPL, system->GetTypeInfo(0, 0, &typeInfo));
}

TEST_F(PrtSystemAdaptorTest, QueriesReachEachOtherAndTheController) {
  void* back = nullptr;
  ASSERT_EQ(S_OK, system->QueryInterface(IID_ZEPIPrtPrintersSettingAtt, &back));
  // The adaptor already bound to the controller answers.
  EXPECT_EQ(static_cast<void*>(settings), back);
  // QueryInterface handed out a reference of its own, so the fixture's reference to settings stays
  // untouched.
  static_cast<IUnknown*>(back)->Release();
  void* self = nullptr;
  ASSERT_EQ(S_OK, system->QueryInterface(IID_ZEPISysSettingController, &self));
  EXPECT_EQ(static_cast<void*>(system), self);
  // Gives back the reference that the query for its own interface added. The fixture still holds
  // one, so system can be used below.
  system->Release();
  EXPECT_EQ(controller, ImplementationOf(system));
  EXPECT_EQ(controller, system->GetImpl());
}

// Asking for an adaptor that the controller already has must give the existing object with one
// more reference, without using the heap.
TEST_F(PrtSystemAdaptorTest, BoundAdaptorIsAnsweredWithoutAllocating) {
  zeptesting::StartCountingAllocations();
  IUnknown* att = CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl(controller, nullptr);
  IUnknown* sys = CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl(controller, nullptr);
  // Counting stops before the checks, so that allocations made by GoogleTest do not enter the
  // count.
  zeptesting::StopCountingAllocations();
  EXPECT_EQ(0, zeptesting::AllocationsCounted());
  EXPECT_EQ(static_cast<IUnknown*>(settings), att);
  EXPECT_EQ(static_cast<IUnknown*>(system), sys);
  att->Release();
  sys->Release();
}

// Unlike the two adaptors above, which are found again for their controller, this one is made
// afresh on each call. Both creators still lead to the same controller.
TEST_F(PrtControllerTest, CreateInstanceAdaptorIsNewEveryTimeAndHandsOutTheController) {
  IUnknown* first = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  IUnknown* second = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  void* a = nullptr;
  void* b = nullptr;
  // The cast from IUnknown fits because the function creates the adaptor for exactly this
  // interface.
  EXPECT_EQ(S_OK, static_cast<ZEPICreateInstance*>(first)->CreateInstance(&a));
  EXPECT_EQ(S_OK, static_cast<ZEPICreateInstance*>(second)->CreateInstance(&b));
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);  // the controller's one ZEPISysSettingController adaptor
  EXPECT_EQ(controller, ImplementationOf(static_cast<IUnknown*>(a)));
  // A null out pointer is refused even though the controller exists by now.
  EXPECT_EQ(E_FAIL, static_cast<ZEPICreateInstance*>(first)->CreateInstance(nullptr));
  static_cast<IUnknown*>(a)->Release();
  static_cast<IUnknown*>(b)->Release();
  first->Release();
  second->Release();
}

// The path a client takes: the controller asked for ZEPICreateInstance (the
// dictionary finds the extension's entry) answers an adaptor that forwards to
// an extension object made for it, never to the controller itself.
class PrtCreateInstanceThroughTheController : public PrtControllerTest,
                                              public ::testing::WithParamInterface<const char*> {};

TEST_P(PrtCreateInstanceThroughTheController, ForwardsToAnExtension) {
  ZEPBaseUnknown* answered = nullptr;
  // The parameter is a C string, so its text is compared; equal literals need not share an
  // address.
  if (std::strcmp(GetParam(), "GetTheController") == 0) {
    ASSERT_EQ(S_OK, ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPICreateInstance, &answered));
  } else {
    ASSERT_EQ(S_OK, controller->QueryInterface(IID_ZEPICreateInstance,
                                               reinterpret_cast<void**>(&answered)));
  }
  ASSERT_NE(nullptr, answered);
  auto* creator = static_cast<ZEPICreateInstance*>(answered);
  // The object behind the adaptor must be the extension, told by its class name, while the
  // instance that it creates below belongs to the controller.
  ZEPBaseUnknown* target = creator->GetImpl();
  ASSERT_NE(nullptr, target);
  EXPECT_NE(controller, target);
  EXPECT_STREQ("ZEPPrtPrintersSettingCtrlExt", target->IsA());

  void* instance = nullptr;
  EXPECT_EQ(S_OK, creator->CreateInstance(&instance));
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(controller, ImplementationOf(static_cast<IUnknown*>(instance)));
  static_cast<IUnknown*>(instance)->Release();
  creator->Release();
}

INSTANTIATE_TEST_SUITE_P(Paths, PrtCreateInstanceThroughTheController,
                         ::testing::Values("GetTheController", "QueryInterface"));

// Asking by class name gives the very adaptor that the fixture holds, so the lookup ends at the
// existing controller and does not make another.
TEST_F(PrtControllerTest, ClassIsReachedByNameThroughTheExtension) {
  void* reached = nullptr;
  ASSERT_EQ(S_OK, ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl",
                                              IID_ZEPIPrtPrintersSettingAtt, &reached));
  EXPECT_EQ(static_cast<void*>(settings), reached);
  static_cast<IUnknown*>(reached)->Release();
}

// Uses no fixture, because PrtControllerTest would create the controller beforehand. The empty
// record shows that the null pointer is refused before the repository is touched.
TEST(PrtCreateInstance, NullOutPointerCreatesNoController) {
  auto repository = InstallScriptedRepository();
  IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  ASSERT_NE(nullptr, creator);
  EXPECT_EQ(E_FAIL, static_cast<ZEPICreateInstance*>(creator)->CreateInstance(nullptr));
  EXPECT_TRUE(repository->Calls().empty());
  creator->Release();
}

TEST(PrtCreateInstance, FailedInitialisationGivesFailAndLeavesTheOutPointer) {
  auto repository = InstallScriptedRepository();  // empty: initialisation fails
  IUnknown* creator = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
  // Its own address serves as a mark that is neither null nor a likely result, so any write by the
  // failing call would show.
  void* out = &out;
  EXPECT_EQ(E_FAIL, static_cast<ZEPICreateInstance*>(creator)->CreateInstance(&out));
  EXPECT_EQ(static_cast<void*>(&out), out);
  // The controller exists now and answers.
  EXPECT_EQ(S_OK, static_cast<ZEPICreateInstance*>(creator)->CreateInstance(&out));
  static_cast<IUnknown*>(out)->Release();
  creator->Release();
}

// The fixture holds the one reference, so the count goes 1, 2, 1, 0. The adaptor must survive the
// first Release and be freed by the second.
TEST_F(PrtControllerTest, ReleaseDeletesExactlyWhenTheLastReferenceGoes) {
  ZEPIPrtPrintersSettingAtt* adaptor = settings;
  // Taken as a baseline, since other adaptors may be alive; the test compares only the difference
  // of one.
  const long live = ZEPTieLiveAdaptorCount();
  zeptesting::StartCountingAllocations();
  EXPECT_EQ(2u, adaptor->AddRef());
  EXPECT_EQ(1u, adaptor->Release());
  EXPECT_FALSE(zeptesting::WasFreedWhileCounting(adaptor));
  EXPECT_EQ(live, ZEPTieLiveAdaptorCount());
  EXPECT_EQ(0u, adaptor->Release());
  // The adaptor is gone, so the fixture must not keep its address. A new one is fetched below,
  // which TearDown can then release.
  settings = nullptr;
  zeptesting::StopCountingAllocations();
  // Only the saved address is looked up; the freed object is not touched.
  EXPECT_TRUE(zeptesting::WasFreedWhileCounting(adaptor));
  EXPECT_EQ(live - 1, ZEPTieLiveAdaptorCount());
  // The controller lives on and a new adaptor answers.
  ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(
                   IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)));
  EXPECT_EQ(controller, ImplementationOf(settings));
}

// The system adaptor of the same controller follows the same rule: the fixture's reference is the
// last one, and Release answers 0.
TEST_F(PrtSystemAdaptorTest, RootAdaptorIsDeletedWithItsLastReference) {
  ZEPISysSettingController* adaptor = system;
  zeptesting::StartCountingAllocations();
  EXPECT_EQ(0u, adaptor->Release());
  // Keeps TearDown from releasing the adaptor a second time.
  system = nullptr;
  zeptesting::StopCountingAllocations();
  EXPECT_TRUE(zeptesting::WasFreedWhileCounting(adaptor));
}

// Records which object the forwarded call runs on when the repository is
// reached.
class TargetRecordingRepository : public ScriptedRepository {
 public:
  // Notes the target first and then lets the scripted repository answer, so results and recorded
  // calls stay as in the other tests.
  long ReadIntegers(const ZEPSysSettingController* caller, const char* key, int* values,
                    long count) override {
    targets.push_back(ZEPTieCurrentTarget());
    return ScriptedRepository::ReadIntegers(caller, key, values, count);
  }
  HRESULT Rollback(const ZEPSysSettingController* caller) override {
    targets.push_back(ZEPTieCurrentTarget());
    return ScriptedRepository::Rollback(caller);
  }
  // Plain pointers in the order of the calls, holding no references. They add up until a test
  // clears them.
  std::vector<ZEPBaseUnknown*> targets;
};

// While an adaptor forwards a call, ZEPTieCurrentTarget names the controller. Before the call and
// after its return it is null, whether the call succeeded or failed.
TEST(PrtCallContext, IsSetDuringForwardedCallsAndRestoredAfterSuccessAndFailure) {
  auto repository = std::make_shared<TargetRecordingRepository>();
  // The repository has to be installed and filled before the controller is first asked for,
  // because its initialisation reads the settings and fails on an empty repository.
  zeptesting::InstallRepository("Printers", repository);
  StoreValidSettings(*repository);
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(
                   IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)));
  ZEPBaseUnknown* controller = ImplementationOf(settings);
  EXPECT_EQ(nullptr, ZEPTieCurrentTarget());

  // The succeeding pass must come first, since the erased settings are not put back.
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "succeeding call" : "failing call");
    if (!stored) EraseAllSettings(*repository);
    repository->targets.clear();
    ZEPListValZEPUnicodeString names, printers;
    EXPECT_EQ(stored ? 0 : kFail, settings->GetPrinterGroups(names, printers));
    // Without a recorded target the loop below would check nothing and still pass.
    ASSERT_FALSE(repository->targets.empty());
    for (ZEPBaseUnknown* target : repository->targets) EXPECT_EQ(controller, target);
    EXPECT_EQ(nullptr, ZEPTieCurrentTarget());
  }

  ZEPISysSettingController* system = nullptr;
  ASSERT_EQ(S_OK, settings->QueryInterface(IID_ZEPISysSettingController,
                                           reinterpret_cast<void**>(&system)));
  repository->targets.clear();
  // The same is checked through the system adaptor, with a failure this time, and the repository
  // must be reached exactly once.
  repository->Script(RepositoryOperation::Rollback, "", static_cast<long>(E_FAIL));
  EXPECT_EQ(E_FAIL, system->Rollback());
  ASSERT_EQ(1u, repository->targets.size());
  EXPECT_EQ(controller, repository->targets[0]);
  EXPECT_EQ(nullptr, ZEPTieCurrentTarget());
  system->Release();
  settings->Release();
}

// Twelve threads ask for the adaptor's metadata at once, and the adaptors they get must share a
// single record.
TEST(PrtAdaptorMetadata, FirstBuildFromManyThreadsGivesOneRecord) {
  InstallScriptedRepository();
  constexpr int kThreads = 12;
  std::atomic<int> ready{0};
  std::vector<IUnknown*> creators(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own element, and the vector keeps its size, so no lock is needed.
    threads.emplace_back([&, i] {
      // Each thread counts itself in and waits until the count is 12, so that the creations start
      // as close together as possible.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      creators[i] = CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr);
    });
  }
  // Joining makes the threads' writes to creators visible here before they are read.
  for (auto& thread : threads) thread.join();
  ZEPMetaClass* meta = nullptr;
  for (IUnknown* creator : creators) {
    ASSERT_NE(nullptr, creator);
    ZEPMetaClass* own = static_cast<ZEPICreateInstance*>(creator)->GetMetaObject();
    // The first adaptor's record becomes the one that the others are compared with.
    if (!meta) meta = own;
    EXPECT_EQ(meta, own);
  }
  for (IUnknown* creator : creators) creator->Release();
}

}  // namespace
}  // namespace prttest

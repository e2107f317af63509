// No exception crosses an adaptor, and none tears a setting. When
// allocations fail in the middle of a forwarded call (in the controller or
// in the framework services it calls), the throwing forms alone or every
// form as when memory runs out, the call answers a code its operation may
// answer (a setting's operations 0 or 0x80004005), a list getter hands out
// no partial list, every stored setting is left as it was or as the call
// makes it, whole, and the adaptor leaves the call context as it found it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "PrtTestSupport.h"
#include "ZEPICreateInstance.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTies.h"
#include "ZEPTestingAllocationFailure.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prttest {
namespace {

using Strings = std::vector<std::string>;

// The three adaptors on the controller.
struct Adaptors {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPISysSettingController* system = nullptr;
  ZEPICreateInstance* creator = nullptr;
};

// What the four getters answer, read through the interface.
struct Observed {
  std::array<long, 4> results{};
  Strings directories, states, groups, printers;
  std::string newDirectory, driverPath;
  bool operator==(const Observed&) const = default;
};

void PrintTo(const Observed& o, std::ostream* os) {
  auto list = [&](const Strings& items) {
    *os << '[';
    for (const std::string& item : items) *os << '"' << item << "\" ";
    *os << ']';
  };
  *os << std::hex << o.results[0] << ' ' << o.results[1] << ' ' << o.results[2] << ' '
      << o.results[3] << std::dec << ": ";
  list(o.directories);
  list(o.states);
  *os << " \"" << o.newDirectory << "\" \"" << o.driverPath << "\" ";
  list(o.groups);
  list(o.printers);
}

Observed Observe(const Adaptors& adaptors) {
  Observed observed;
  ZEPListValZEPUnicodeString first, second;
  observed.results[0] = adaptors.settings->GetPrinterDirectories(first, second);
  observed.directories = Items(first);
  observed.states = Items(second);
  ZEPUnicodeString text;
  observed.results[1] = adaptors.settings->GetNewPrinterDirectory(text);
  observed.newDirectory = text.ConvertToChar();
  text = "";
  observed.results[2] = adaptors.settings->GetDriverConfigurationPath(text);
  observed.driverPath = text.ConvertToChar();
  observed.results[3] = adaptors.settings->GetPrinterGroups(first, second);
  observed.groups = Items(first);
  observed.printers = Items(second);
  return observed;
}

// The controller over a real repository in a fresh settings directory, with
// its three adaptors in hand, and the settings each run starts from.
class PrtExceptionBarrier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first request initialises the controller, which fails on an empty
    // repository; the controller answers from then on.
    auto** out = reinterpret_cast<ZEPBaseUnknown**>(&adaptors.settings);
    if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, out) != 0) {
      ASSERT_EQ(0, ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, out));
    }
    ASSERT_EQ(S_OK, adaptors.settings->QueryInterface(IID_ZEPISysSettingController,
                                                      reinterpret_cast<void**>(&adaptors.system)));
    adaptors.creator = static_cast<ZEPICreateInstance*>(
        CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt(nullptr, nullptr));
    ASSERT_NE(nullptr, adaptors.creator);
  }

  void TearDown() override {
    if (adaptors.creator) adaptors.creator->Release();
    if (adaptors.system) adaptors.system->Release();
    if (adaptors.settings) adaptors.settings->Release();
  }

  // Every setting stored, as the rollback point.
  void Seed() {
    ASSERT_EQ(0, adaptors.settings->SetPrinterDirectories(MakeList({"/old/a", "/old/b", "/old/c"}),
                                                          MakeList({"Free", "Protect", "Free"})));
    ASSERT_EQ(0, adaptors.settings->SetNewPrinterDirectory(ZEPUnicodeString("/old/new")));
    ASSERT_EQ(0, adaptors.settings->SetDriverConfigurationPath(ZEPUnicodeString("/old.cfg")));
    ZEPListValZEPUnicodeString printers = MakeList({"o1 o2"});
    ASSERT_EQ(0, adaptors.settings->SetPrinterGroups(MakeList({"Old"}), printers));
    ASSERT_EQ(S_OK, adaptors.system->Commit(0));
  }

  Adaptors adaptors;

 private:
  zeptesting::TemporaryDirectory _directory{"prtbarrier"};
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Path()};
};

TEST_F(PrtExceptionBarrier, ASetterWhoseAllocationThrowsAnswersFailAndChangesNothing) {
  Seed();
  const ZEPUnicodeString directory("/srv/printers/new");
  HRESULT result = S_OK;
  {
    zeptesting::ScopedThrowingAllocationFailure exhausted(0);
    result = adaptors.settings->SetNewPrinterDirectory(directory);
    ASSERT_TRUE(exhausted.Failed());
  }
  EXPECT_EQ(E_FAIL, result);
  EXPECT_EQ(nullptr, ZEPTieCurrentTarget());
  ZEPUnicodeString read;
  EXPECT_EQ(S_OK, adaptors.settings->GetNewPrinterDirectory(read));
  EXPECT_STREQ("/old/new", read.ConvertToChar());

  // The adaptor answers as before once memory is there again.
  EXPECT_EQ(S_OK, adaptors.settings->SetNewPrinterDirectory(directory));
  EXPECT_EQ(S_OK, adaptors.settings->GetNewPrinterDirectory(read));
  EXPECT_STREQ("/srv/printers/new", read.ConvertToChar());
}

// The default list built when an empty list is stored, with memory running
// out at each allocation, through the interface and on the controller
// itself: a failure hands out no entry at all, never directories without
// their states.
TEST_F(PrtExceptionBarrier, ADefaultListThatCannotBeBuiltWholeLeavesBothListsEmpty) {
  SetEnvironment("ZEPPrintersPath", "/printers");
  const ZEPListValZEPUnicodeString none;
  ASSERT_EQ(0, adaptors.settings->SetPrinterDirectories(none, none));
  auto* controller = static_cast<ZEPPrtPrintersSettingCtrl*>(ImplementationOf(adaptors.settings));
  ASSERT_NE(nullptr, controller);
  const Strings defaults = {"${ZEPReferenceSettingPath}", "${ZEPUserSettingPath}",
                            "${ZEPPrintersPath}"};
  const std::function<long(ZEPListValZEPUnicodeString&, ZEPListValZEPUnicodeString&)> getters[] = {
      [&](auto& first, auto& second) {
        return adaptors.settings->GetPrinterDirectories(first, second);
      },
      [&](auto& first, auto& second) { return controller->GetPrinterDirectories(first, second); }};
  for (const auto& get : getters) {
    long failedRuns = 0;
    for (long allowed = 0;; ++allowed) {
      ASSERT_LT(allowed, 1000) << "the getter never ran through";
      SCOPED_TRACE("allowed allocations: " + std::to_string(allowed));
      ZEPListValZEPUnicodeString directories = MakeList({"left over"});
      ZEPListValZEPUnicodeString states = MakeList({"left", "over"});
      long result = 0;
      bool failed = false;
      {
        zeptesting::ScopedExhaustedMemory exhausted(allowed);
        result = get(directories, states);
        failed = exhausted.Failed();
      }
      if (result == 0) {
        EXPECT_EQ(defaults, Items(directories));
        EXPECT_EQ(Strings(3, "Free"), Items(states));
      } else {
        EXPECT_EQ(E_FAIL, result);
        EXPECT_EQ(0, directories.Size());
        EXPECT_EQ(0, states.Size());
      }
      if (!failed) break;
      ++failedRuns;
    }
    EXPECT_GT(failedRuns, 0);
  }
}

// Arguments made beforehand: nothing of the test itself allocates while
// allocations fail. The out-arguments hold something before every run.
struct Arguments {
  ZEPListValZEPUnicodeString first, second;
  ZEPListValZEPUnicodeString directories = MakeList({"/srv/a", "/srv/b"});
  ZEPListValZEPUnicodeString states = MakeList({"Protect", "Free"});
  ZEPListValZEPUnicodeString groups = MakeList({"Office", "Lab"});
  ZEPListValZEPUnicodeString printers = MakeList({"P1 P2", "P3"});
  ZEPListValZEPUnicodeString none;
  ZEPListValZEPUnicodeString nonePrinters;
  ZEPUnicodeString text;
  const ZEPUnicodeString path = ZEPUnicodeString("/srv/printers/a path long enough to allocate");
  ZEPSettingInfo info;
  char setting[sizeof("PrinterGroups")] = "PrinterGroups";
  char* names[1] = {setting};

  void Prefill() {
    first = MakeList({"left over"});
    second = MakeList({"left", "over"});
    text = "";
  }
};

Arguments& Given() {
  static Arguments* const arguments = new Arguments;
  return *arguments;
}

// What a call's result may be when an allocation failed in it: one of the
// setting operations' own codes, or any failure of the framework's.
enum class Codes { Setting, Framework };
// What is handed out besides the result: two lists, one text, or nothing.
enum class Out { Lists, Text, Nothing };

struct BarrierCase {
  const char* name;
  std::function<HRESULT(const Adaptors&)> call;
  Codes codes;
  Out out;
};

void PrintTo(const BarrierCase& row, std::ostream* os) { *os << row.name; }

using T = const Adaptors;
const BarrierCase kCases[] = {
    {"GetPrinterDirectories",
     [](T& t) { return t.settings->GetPrinterDirectories(Given().first, Given().second); },
     Codes::Setting, Out::Lists},
    {"SetPrinterDirectories",
     [](T& t) { return t.settings->SetPrinterDirectories(Given().directories, Given().states); },
     Codes::Setting, Out::Nothing},
    {"SetEmptyPrinterDirectories",
     [](T& t) { return t.settings->SetPrinterDirectories(Given().none, Given().none); },
     Codes::Setting, Out::Nothing},
    {"SetPrinterDirectoriesLock", [](T& t) { return t.settings->SetPrinterDirectoriesLock(1); },
     Codes::Setting, Out::Nothing},
    {"GetPrinterDirectoriesInfo",
     [](T& t) { return t.settings->GetPrinterDirectoriesInfo(&Given().info); }, Codes::Setting,
     Out::Nothing},
    {"GetNewPrinterDirectory",
     [](T& t) { return t.settings->GetNewPrinterDirectory(Given().text); }, Codes::Setting,
     Out::Text},
    {"SetNewPrinterDirectory",
     [](T& t) { return t.settings->SetNewPrinterDirectory(Given().path); }, Codes::Setting,
     Out::Nothing},
    {"SetNewPrinterDirectoryLock", [](T& t) { return t.settings->SetNewPrinterDirectoryLock(1); },
     Codes::Setting, Out::Nothing},
    {"GetNewPrinterDirectoryInfo",
     [](T& t) { return t.settings->GetNewPrinterDirectoryInfo(&Given().info); }, Codes::Setting,
     Out::Nothing},
    {"GetDriverConfigurationPath",
     [](T& t) { return t.settings->GetDriverConfigurationPath(Given().text); }, Codes::Setting,
     Out::Text},
    {"SetDriverConfigurationPath",
     [](T& t) { return t.settings->SetDriverConfigurationPath(Given().path); }, Codes::Setting,
     Out::Nothing},
    {"SetDriverConfigurationPathLock",
     [](T& t) { return t.settings->SetDriverConfigurationPathLock(1); }, Codes::Setting,
     Out::Nothing},
    {"GetDriverConfigurationPathInfo",
     [](T& t) { return t.settings->GetDriverConfigurationPathInfo(&Given().info); }, Codes::Setting,
     Out::Nothing},
    {"GetPrinterGroups",
     [](T& t) { return t.settings->GetPrinterGroups(Given().first, Given().second); },
     Codes::Setting, Out::Lists},
    {"SetPrinterGroups",
     [](T& t) { return t.settings->SetPrinterGroups(Given().groups, Given().printers); },
     Codes::Setting, Out::Nothing},
    {"SetEmptyPrinterGroups",
     [](T& t) { return t.settings->SetPrinterGroups(Given().none, Given().nonePrinters); },
     Codes::Setting, Out::Nothing},
    {"SetPrinterGroupsLock", [](T& t) { return t.settings->SetPrinterGroupsLock(1); },
     Codes::Setting, Out::Nothing},
    {"GetPrinterGroupsInfo", [](T& t) { return t.settings->GetPrinterGroupsInfo(&Given().info); },
     Codes::Setting, Out::Nothing},
    {"Commit", [](T& t) { return t.system->Commit(1); }, Codes::Framework, Out::Nothing},
    {"ResetToAdminValues", [](T& t) { return t.system->ResetToAdminValues(Given().names, 1); },
     Codes::Framework, Out::Nothing},
    {"Rollback", [](T& t) { return t.system->Rollback(); }, Codes::Framework, Out::Nothing},
    {"SaveRepository", [](T& t) { return t.system->SaveRepository(nullptr); }, Codes::Framework,
     Out::Nothing},
    {"CreateInstance",
     [](T& t) {
       void* instance = nullptr;
       const HRESULT result = t.creator->CreateInstance(&instance);
       if (instance) static_cast<IUnknown*>(instance)->Release();
       return result;
     },
     Codes::Setting, Out::Nothing},
};

enum class Exhaustion { ThrowingForms, EveryForm };

void PrintTo(Exhaustion exhaustion, std::ostream* os) {
  *os << (exhaustion == Exhaustion::ThrowingForms ? "throwing forms" : "every form");
}

class PrtExceptionBarrierSweep
    : public PrtExceptionBarrier,
      public ::testing::WithParamInterface<std::tuple<BarrierCase, Exhaustion>> {};

// For N = 0, 1, ... the allocations of the call fail from the Nth on, until
// the call runs through without a failure. Each run starts from the seeded
// settings; the last answers what the call answers undisturbed.
TEST_P(PrtExceptionBarrierSweep, AnswersItsOwnCodesAndLeavesEverySettingWhole) {
  const auto& [row, exhaustion] = GetParam();
  Seed();
  const Observed before = Observe(adaptors);
  Given().Prefill();
  const HRESULT undisturbed = row.call(adaptors);
  const Strings firstUndisturbed = Items(Given().first);
  const Strings secondUndisturbed = Items(Given().second);
  const std::string textUndisturbed = Given().text.ConvertToChar();
  const Observed after = Observe(adaptors);

  long failedRuns = 0;
  for (long allowed = 0;; ++allowed) {
    ASSERT_LT(allowed, 10000) << "the call never ran through";
    SCOPED_TRACE("allowed allocations: " + std::to_string(allowed));
    Seed();
    Given().Prefill();
    HRESULT result = S_OK;
    bool failed = false;
    if (exhaustion == Exhaustion::ThrowingForms) {
      zeptesting::ScopedThrowingAllocationFailure exhausted(allowed);
      result = row.call(adaptors);
      failed = exhausted.Failed();
    } else {
      zeptesting::ScopedExhaustedMemory exhausted(allowed);
      result = row.call(adaptors);
      failed = exhausted.Failed();
    }
    EXPECT_EQ(nullptr, ZEPTieCurrentTarget());
    const bool asUndisturbed = result == undisturbed;
    if (!failed) {
      EXPECT_EQ(undisturbed, result);
    } else if (row.codes == Codes::Setting) {
      EXPECT_TRUE(asUndisturbed || result == E_FAIL) << std::hex << result;
    } else {
      EXPECT_TRUE(asUndisturbed || result < 0) << std::hex << result;
    }
    if (row.out == Out::Lists) {
      if (asUndisturbed) {
        EXPECT_EQ(firstUndisturbed, Items(Given().first));
        EXPECT_EQ(secondUndisturbed, Items(Given().second));
      } else {
        EXPECT_EQ(0, Given().first.Size());
        EXPECT_EQ(0, Given().second.Size());
      }
    }
    if (row.out == Out::Text && asUndisturbed) {
      EXPECT_EQ(textUndisturbed, Given().text.ConvertToChar());
    }
    // A call that failed changed no setting; one that answered as it does
    // undisturbed made its whole change.
    EXPECT_EQ(asUndisturbed ? after : before, Observe(adaptors));
    if (!failed) break;
    ++failedRuns;
  }
  RecordProperty("failedRuns", std::to_string(failedRuns));
}

INSTANTIATE_TEST_SUITE_P(Adaptors, PrtExceptionBarrierSweep,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Exhaustion::ThrowingForms,
                                                              Exhaustion::EveryForm)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Exhaustion::ThrowingForms
                                       ? "_ThrowingForms"
                                       : "_EveryForm");
                         });

}  // namespace
}  // namespace prttest

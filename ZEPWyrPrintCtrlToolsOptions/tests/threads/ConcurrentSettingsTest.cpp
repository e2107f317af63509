// Many threads, each with its own interface pointers, reading, writing,
// locking and saving all four printer settings at once over the real
// repository and its file. Every write tags its entries (see
// PrtGenerationValues.h), so a reader that got the count of one write and the
// entries of another, or a save that caught a list half written, shows.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "PrtGenerationValues.h"
#include "ThreadsTestSupport.h"
#include "ZEPDictionary.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prtthreads {
namespace {

using prtgen::Join;
using prtgen::Strings;
using prtgen::Tag;

// Also serves as the writer number of the initial Tag{kThreads, 0}. Workers tag with their own
// index, 0 to 15, so a value still left from the initial save can't be mistaken for one a worker
// wrote.
constexpr int kThreads = 16;
constexpr int kRounds = 400;
// Writing and checking have to use this same shape: WriteSetting builds its lists from it, and
// ReadAndCheck and Examine judge wholeness against it.
const prtgen::Shape kShape{1, 17, 0};

// What the threads do besides reading and writing.
struct MixRow {
  const char* name;
  bool locks;      // lock and unlock the settings, read their information
  bool rollbacks;  // go back to the last commit now and then
  bool resets;     // drop a setting's values now and then
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes when it describes the parameter.
void PrintTo(const MixRow& row, std::ostream* out) { *out << row.name; }

// One thread's interface pointers, had by a path of its own.
struct Pointers {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPISysSettingController* controller = nullptr;

  // Even threads ask GetTheController and odd ones go through the dictionary, so both routes are
  // in use at once. The second interface is requested only after the first was obtained, so a
  // false result can leave settings set and controller null; the caller still has to call Close().
  bool Open(int thread) {
    if (thread % 2 == 0) {
      return ZEPPrtPrintersSettingCtrl::GetTheController(
                 IID_ZEPIPrtPrintersSettingAtt, reinterpret_cast<ZEPBaseUnknown**>(&settings)) ==
                 S_OK &&
             ZEPPrtPrintersSettingCtrl::GetTheController(
                 IID_ZEPISysSettingController, reinterpret_cast<ZEPBaseUnknown**>(&controller)) ==
                 S_OK;
    }
    return ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", IID_ZEPIPrtPrintersSettingAtt,
                                       reinterpret_cast<void**>(&settings)) == S_OK &&
           ZEPCreateComponentInterface("ZEPPrtPrintersSettingCtrl", IID_ZEPISysSettingController,
                                       reinterpret_cast<void**>(&controller)) == S_OK;
  }
  // Copes with a half-finished Open() through the null checks, and clears both pointers so that a
  // second call releases nothing twice.
  void Close() {
    if (settings != nullptr) settings->Release();
    if (controller != nullptr) controller->Release();
    settings = nullptr;
    controller = nullptr;
  }
};

long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, int setting, const Tag& tag) {
  return prtgen::WriteSetting(settings, ZEPPrtSettingTable[setting], tag, kShape);
}

long LockSetting(ZEPIPrtPrintersSettingAtt& settings, int setting, unsigned char lock) {
  return (settings.*ZEPPrtSettingTable[setting].setLock)(lock);
}

long DescribeSetting(ZEPIPrtPrintersSettingAtt& settings, int setting, ZEPSettingInfo* info) {
  return (settings.*ZEPPrtSettingTable[setting].getInfo)(info);
}

// What the getters hand out, each as one write's tag.
struct Seen {
  Tag tags[ZEPPrtSettingCount];
};

// Reads every setting and checks each: the whole value of one write, or,
// when resets may have dropped it, nothing stored (the getter fails, handing
// out empty lists or the default path).
Seen ReadAndCheck(ZEPIPrtPrintersSettingAtt& settings, bool resets, Findings& findings) {
  Seen seen;
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[s];
    const prtgen::FoundSetting found = prtgen::ReadSetting(settings, row, kShape);
    seen.tags[s] = found.tag;
    const bool dropped = resets && found.found == prtgen::Found::Absent;
    if (!dropped && found.found != prtgen::Found::Whole)
      findings.Add(Join({row.shortName, " read ", std::to_string(found.read), ": ", found.why}));
  }
  return seen;
}

class PrtConcurrentSettings : public ::testing::TestWithParam<MixRow> {
 protected:
  zeptesting::TemporaryDirectory _directory{"prtthreads"};
  // Must be declared after _directory, whose path its initialiser uses. Destruction runs in
  // reverse, so the environment goes before the directory.
  zeptesting::ScopedSettingsEnvironment _environment{_directory.Sub("user")};
};

TEST_P(PrtConcurrentSettings, ReadersSeeWholeValuesAndSavesStoreWholeValues) {
  const MixRow& row = GetParam();
  // Write 0 of every setting is in the file before the controller is made.
  ASSERT_EQ(S_OK, SaveSettingsFile(Tag{kThreads, 0}, kShape));
  Pointers main;
  ASSERT_TRUE(main.Open(0));

  Findings findings;
  std::atomic<int> writersLeft{kThreads};
  std::atomic<long> fileChecks{0};
  std::atomic<long> commits{0};
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Pointers own;
      const bool opened = own.Open(t);
      start.arrive_and_wait();
      if (!opened) {
        findings.Add(Join({"thread ", std::to_string(t), " got no interface"}));
        own.Close();
        writersLeft.fetch_sub(1);
        return;
      }
      std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1u);
      long generation = 0;
      // The settings' names, as ResetToAdminValues takes them.
      // ResetToAdminValues takes modifiable names.
      std::vector<std::string> nameTexts;
      for (const ZEPPrtSettingRow& settingRow : ZEPPrtSettingTable)
        nameTexts.emplace_back(settingRow.name);
      std::vector<char*> names;
      for (std::string& name : nameTexts) names.push_back(name.data());
      for (int round = 0; round < kRounds; ++round) {
        const int setting = static_cast<int>(random() % ZEPPrtSettingCount);
        const unsigned choice = random() % 100;
        if (choice < 40) {
          // One setting, or now and then all of them.
          const Tag tag{t, ++generation};
          for (int s = 0; s < static_cast<int>(ZEPPrtSettingCount); ++s) {
            if (choice >= 5 && s != setting) continue;
            const long written = WriteSetting(*own.settings, s, tag);
            if (written != S_OK)
              findings.Add(Join({"write ", std::to_string(s), " gave ", std::to_string(written)}));
          }
        } else if (choice < 80) {
          ReadAndCheck(*own.settings, row.resets, findings);
        } else if (choice < 88) {
          const HRESULT saved = own.controller->Commit(1);
          commits.fetch_add(1);
          if (saved != S_OK) findings.Add(Join({"Commit(1) gave ", std::to_string(saved)}));
        } else if (choice < 94) {
          if (!row.locks) continue;
          const long locked = LockSetting(*own.settings, setting, random() % 2 ? 1 : 0);
          ZEPSettingInfo info;
          const long described = DescribeSetting(*own.settings, setting, &info);
          if (locked != S_OK || described < 0)
            findings.Add(Join(
                {"lock ", std::to_string(locked), ", information ", std::to_string(described)}));
        } else if (choice < 97) {
          if (row.rollbacks && own.controller->Rollback() != S_OK) findings.Add("Rollback failed");
        } else {
          if (row.resets && own.controller->ResetToAdminValues(&names[setting], 1) != S_OK)
            findings.Add("ResetToAdminValues failed");
        }
      }
      own.Close();
      writersLeft.fetch_sub(1);
    });
  }
  // Meanwhile the file, read as another process would read it, holds whole
  // saves only.
  std::thread fileReader([&] {
    start.arrive_and_wait();
    do {
      ZEPSettingLayerContent content;
      const long read = ReadSettingsFile(_directory.Sub("user"), &content);
      fileChecks.fetch_add(1);
      if (read != S_OK) {
        findings.Add(Join({"the file read gave ", std::to_string(read)}));
        continue;
      }
      const prtgen::FoundSettings found = prtgen::Examine(content, kShape);
      for (const prtgen::FoundSetting& setting : found.settings) {
        if (setting.found == prtgen::Found::Broken) findings.Add(Join({"file: ", setting.why}));
        if (setting.lockMixed) findings.Add("file: a setting's keys are locked apart");
      }
    } while (writersLeft.load() > 0);
  });
  for (std::thread& thread : threads) thread.join();
  fileReader.join();

  EXPECT_EQ(0, findings.Count()) << findings.Examples();
  EXPECT_GT(fileChecks.load(), 0);
  EXPECT_GT(commits.load(), 0);

  // Afterwards the getters and the file agree, setting by setting.
  ASSERT_EQ(S_OK, main.controller->Commit(1));
  Findings last;
  const Seen seen = ReadAndCheck(*main.settings, row.resets, last);
  EXPECT_EQ(0, last.Count()) << last.Examples();
  ZEPSettingLayerContent content;
  ASSERT_EQ(S_OK, ReadSettingsFile(_directory.Sub("user"), &content));
  const prtgen::FoundSettings found = prtgen::Examine(content, kShape);
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(ZEPPrtSettingTable[s].name);
    const prtgen::FoundSetting& setting = found.settings[s];
    EXPECT_NE(prtgen::Found::Broken, setting.found) << setting.why;
    if (setting.found == prtgen::Found::Whole) {
      EXPECT_EQ(seen.tags[s], setting.tag);
    } else {
      EXPECT_FALSE(seen.tags[s].IsSet());
    }
    EXPECT_FALSE(setting.lockMixed);
  }
  main.Close();
  EXPECT_EQ(0, ZEPTieLiveAdaptorCount());
}

// Only the last mix sets resets, so in the first two any getter failure is a finding. The row
// names become part of the test names, which GoogleTest restricts to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Mixes, PrtConcurrentSettings,
                         ::testing::Values(MixRow{"ReadsWritesAndSaves", false, false, false},
                                           MixRow{"WithLocks", true, false, false},
                                           MixRow{"WithLocksRollbacksAndResets", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prtthreads

// Edits of one entry of a list through the automation interface from
// several threads at once: each is one step (read, change, write back), so
// no thread's edit is lost to another's and every call that answers S_OK
// landed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ZEPPrtAutomationTestSupport.h"

namespace zepprtautomation {
namespace {

using AutomationThreads = AutomationTest;

// 8 threads with 50 edits each make 400 edits, so with the one entry stored beforehand the tests
// expect a count of 401.
constexpr int kThreads = 8;
constexpr int kEditsPerThread = 50;

// Gives each edit its own name, such as "d-3-17". The dashes keep thread 1, edit 11 ("d-1-11")
// apart from thread 11, edit 1 ("d-11-1").
std::string Name(const char* what, int thread, int edit) {
  return std::string(what) + "-" + std::to_string(thread) + "-" + std::to_string(edit);
}

// Runs `edit(thread, n)` for n < kEditsPerThread on each of kThreads threads
// at once; the calls that did not answer S_OK.
template <typename Edit>
int RunAtOnce(Edit edit) {
  // Each thread counts in its own element, so no lock is needed; the sum is taken only after all
  // threads are joined.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // `thread` is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before this function returns.
    threads.emplace_back([&, thread] {
      for (int n = 0; n < kEditsPerThread; ++n) {
        if (edit(thread, n) != S_OK) ++failures[static_cast<std::size_t>(thread)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  int total = 0;
  for (int failed : failures) total += failed;
  return total;
}

TEST_F(AutomationThreads, DirectoriesAddedAndRemovedAtOnceAreAllKept) {
  ZEPOLPrintersSettingAtt* automation = Automation();
  String first("/srv/first");
  // This entry is never removed, so the list is not empty at the end; an empty one would read back
  // as the default entries.
  ASSERT_EQ(S_OK, automation->AddPrinterDirectory(first.Get(), 1));
  EXPECT_EQ(0, RunAtOnce([&](int thread, int n) {
              String directory("/srv/" + Name("d", thread, n));
              // Alternates between free (0) and protected (1).
              return automation->AddPrinterDirectory(directory.Get(), n % 2);
            }));
  std::int32_t count = 0;
  ASSERT_EQ(S_OK, automation->get_PrinterDirectoryCount(&count));
  EXPECT_EQ(1 + kThreads * kEditsPerThread, count);
  Array directories;
  ASSERT_EQ(S_OK, automation->get_PrinterDirectories(directories.Out()));
  const std::vector<std::string> texts = directories.Texts();
  // Collects the missing names instead of stopping at the first, so a failure reports how many
  // were lost.
  std::vector<std::string> lost;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int n = 0; n < kEditsPerThread; ++n) {
      const std::string added = "/srv/" + Name("d", thread, n);
      if (std::find(texts.begin(), texts.end(), added) == texts.end()) lost.push_back(added);
    }
  }
  // The streamed message is evaluated only on failure, so `front()` is not called on an empty
  // vector.
  EXPECT_TRUE(lost.empty()) << lost.size() << " lost, " << lost.front() << " among them";

  // Each name is removed exactly once, so every call must find its entry and answer S_OK.
  EXPECT_EQ(0, RunAtOnce([&](int thread, int n) {
              String directory("/srv/" + Name("d", thread, n));
              return automation->RemovePrinterDirectory(directory.Get());
            }));
  Array left;
  ASSERT_EQ(S_OK, automation->get_PrinterDirectories(left.Out()));
  EXPECT_EQ(std::vector<std::string>{"/srv/first"}, left.Texts());
}

// The same course for printer groups: 400 groups set at once beside "first", counted, then removed
// at once until only "first" is left.
TEST_F(AutomationThreads, GroupsSetAndRemovedAtOnceAreAllKept) {
  ZEPOLPrintersSettingAtt* automation = Automation();
  String first("first");
  String printers("lp0");
  ASSERT_EQ(S_OK, automation->SetPrinterGroup(first.Get(), printers.Get()));
  EXPECT_EQ(0, RunAtOnce([&](int thread, int n) {
              String name(Name("g", thread, n));
              // Threads share these printer names, "lp0" to "lp49"; only the group names have to
              // differ.
              String names("lp" + std::to_string(n));
              return automation->SetPrinterGroup(name.Get(), names.Get());
            }));
  std::int32_t count = 0;
  ASSERT_EQ(S_OK, automation->get_PrinterGroupCount(&count));
  EXPECT_EQ(1 + kThreads * kEditsPerThread, count);

  EXPECT_EQ(0, RunAtOnce([&](int thread, int n) {
              String name(Name("g", thread, n));
              return automation->RemovePrinterGroup(name.Get());
            }));
  Array left;
  ASSERT_EQ(S_OK, automation->get_PrinterGroups(left.Out()));
  EXPECT_EQ(std::vector<std::string>{"first"}, left.Texts());
}

}  // namespace
}  // namespace zepprtautomation

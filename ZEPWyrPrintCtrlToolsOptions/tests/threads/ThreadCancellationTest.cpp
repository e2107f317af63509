// A thread cancelled with pthread_cancel while it saves, inside Commit(1):
// the C library's forced unwind passes through the adaptors, the thread ends
// as cancelled, and everything it held is released, so the process goes on
// reading, writing and saving the settings, and the file holds a save whole.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "ThreadsTestSupport.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPISysSettingController.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"
#include "ZEPTie.h"

namespace prtthreads {
namespace {

// What the saving thread works with, and how far it got.
struct Saver {
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPISysSettingController* controller = nullptr;
  std::atomic<long> saves{0};
  std::atomic<bool> insideCommit{false};
};

// Changes the new printer directory and saves, until it is cancelled. Only
// the save's file calls are cancellation points.
void* SaveUntilCancelled(void* argument) {
  Saver& saver = *static_cast<Saver*>(argument);
  const ZEPUnicodeString directories[2] = {ZEPUnicodeString("/srv/one"),
                                           ZEPUnicodeString("/srv/two")};
  for (long round = 0;; ++round) {
    saver.settings->SetNewPrinterDirectory(directories[round % 2]);
    saver.insideCommit.store(true);
    saver.controller->Commit(1);
    saver.insideCommit.store(false);
    saver.saves.fetch_add(1);
  }
  return nullptr;
}

TEST(ThreadCancellation, AThreadCancelledInsideCommitEndsAndReleasesWhatItHeld) {
  const zeptesting::TemporaryDirectory directory("prtcancel");
  const zeptesting::ScopedSettingsEnvironment environment(directory.Path());
  Saver saver;
  // The first request fails on an empty repository; the second is answered.
  auto** settings = reinterpret_cast<ZEPBaseUnknown**>(&saver.settings);
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, settings) != 0) {
    ASSERT_EQ(0,
              ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, settings));
  }
  ASSERT_EQ(
      0, ZEPPrtPrintersSettingCtrl::GetTheController(
             IID_ZEPISysSettingController, reinterpret_cast<ZEPBaseUnknown**>(&saver.controller)));

  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, nullptr, &SaveUntilCancelled, &saver));
  while (saver.saves.load() < 3) ::usleep(1000);
  ASSERT_EQ(0, pthread_cancel(thread));
  void* ended = nullptr;
  ASSERT_EQ(0, pthread_join(thread, &ended));
  EXPECT_EQ(PTHREAD_CANCELED, ended);
  EXPECT_TRUE(saver.insideCommit.load()) << "cancelled outside Commit(1)";
  EXPECT_EQ(nullptr, ZEPTieCurrentTarget());

  // The controller's lock and the repository's are free again: this thread
  // writes, saves and reads at once.
  EXPECT_EQ(0, saver.settings->SetNewPrinterDirectory(ZEPUnicodeString("/srv/after")));
  EXPECT_EQ(S_OK, saver.controller->Commit(1));
  ZEPUnicodeString read;
  EXPECT_EQ(0, saver.settings->GetNewPrinterDirectory(read));
  EXPECT_STREQ("/srv/after", read.ConvertToChar());
  ZEPSettingLayerContent file;
  ASSERT_EQ(S_OK, ReadSettingsFile(directory.Path(), &file));
  ASSERT_EQ(1u, file.count("AddPrintersDir"));
  EXPECT_EQ(std::vector<std::string>{"/srv/after"}, file["AddPrintersDir"].value->strings);

  saver.controller->Release();
  saver.settings->Release();
}

}  // namespace
}  // namespace prtthreads

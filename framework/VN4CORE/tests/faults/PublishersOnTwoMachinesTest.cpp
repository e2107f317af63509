// Administrators on two machines of one share publish the same level, and
// their processes may have the same number. Each machine here is a child in
// namespaces of its own: its own host name, and its own process numbers, in
// which both publishers are process 1.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "ZEPSettingStorage.h"
#include "ZEPTestingFileFaults.h"
#include "ZEPTestingTemporaryDirectory.h"

using zeptesting::FileFaultAction;
using zeptesting::FileFaultPlan;
using zeptesting::FileFaultScope;

namespace {

constexpr char kName[] = "Printers";
constexpr int kNoNamespaces = 77;
constexpr int kNotProcessOne = 78;

// Runs `body` as process 1 of new namespaces whose host is `host`; answers
// its exit status, kNoNamespaces when the namespaces cannot be had.
int RunOnMachine(const char* host, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t machine = fork();
  if (machine == 0) {
    if (unshare(CLONE_NEWUTS | CLONE_NEWPID) != 0 || sethostname(host, std::strlen(host)) != 0) {
      _exit(kNoNamespaces);
    }
    const pid_t first = fork();
    if (first == 0) _exit(getpid() == 1 ? body() : kNotProcessOne);
    int status = 0;
    if (first < 0 || waitpid(first, &status, 0) != first || !WIFEXITED(status)) _exit(99);
    _exit(WEXITSTATUS(status));
  }
  int status = 0;
  if (machine < 0 || waitpid(machine, &status, 0) != machine || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

ZEPSettingChange Value(int value) {
  return ZEPSettingChange::OfValue("K", ZEPSettingValue::OfIntegers({value}));
}

// The files beside the level's lock that a publisher writes its lock's text
// to before it links it into place, with what they hold.
std::map<std::string, std::string> LockTextFiles(const std::string& level) {
  std::map<std::string, std::string> files;
  const std::string prefix = std::string(kName) + ".zepsettings.lock.";
  for (const auto& entry : std::filesystem::directory_iterator(level)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".tmp") {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Machine A is stopped between writing its lock's text and linking it into
// place. Machine B's publish must leave A's text alone, so that A, going on,
// links its own text, not B's, and does not fail for a file B removed.
TEST(PublishersOnTwoMachines, WithTheSameProcessNumberNeverShareALockText) {
  if (geteuid() != 0) GTEST_SKIP() << "namespaces of their own need root";
  zeptesting::TemporaryDirectory temporary;
  const std::string level = temporary.Sub("level");
  auto storage = ZEPMakeSettingStorage();
  ASSERT_EQ(S_OK, storage->Publish(level, kName, {Value(1)}, false, nullptr, nullptr, nullptr));

  const int a = RunOnMachine("machine-a", [&] {
    FileFaultScope stop(FileFaultPlan{1, 0, zeptesting::kFileLink, FileFaultAction::EndProcess});
    storage->Publish(level, kName, {Value(2)}, false, nullptr, nullptr, nullptr);
    return 0;
  });
  if (a == kNoNamespaces) GTEST_SKIP() << "this machine gives no namespaces of their own";
  ASSERT_EQ(zeptesting::kFileFaultEndStatus, a) << "machine A did not stop at its link";
  const std::map<std::string, std::string> left = LockTextFiles(level);
  ASSERT_EQ(1u, left.size());
  ASSERT_NE(std::string::npos, left.begin()->second.find("process 1 on host machine-a"))
      << left.begin()->second;

  const int b = RunOnMachine("machine-b", [&] {
    return storage->Publish(level, kName, {Value(3)}, false, nullptr, nullptr, nullptr) == S_OK ? 0
                                                                                                : 1;
  });
  ASSERT_EQ(0, b) << "machine B's publish failed";
  EXPECT_EQ(left, LockTextFiles(level)) << "machine B took or removed machine A's lock text";
  ZEPSettingLevelRead read;
  ZEPSettingLayerContent content;
  ASSERT_EQ(S_OK, storage->ReadLevel(level, kName, "", &content, &read));
  ASSERT_EQ(1u, content.count("K"));
  EXPECT_EQ(ZEPSettingValue::OfIntegers({3}), content.at("K").value);
}

}  // namespace

// Change notification over the real repository and real files: this
// process's commits, another process's saves of the user's file, levels
// published, appearing, going away and coming back; what the getters answer
// then; one event per setting for a burst; callbacks removed while a
// dispatch runs; several threads.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPEventSubscriber.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingChangeNotification.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"
#include "ZEPTestingForwardingSettingBackend.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::ReadIntegers;
using settingstest::ReadStrings;
using settingstest::TestController;
using settingstest::WriteIntegers;
using settingstest::WriteStrings;

namespace {

// Two settings, as a component hands them over: a list of three keys and a
// path of one.
char kDirectoriesName[] = "PrinterDirectories";
char kCount[] = "PrintersDirsCount";
char kDirs[] = "PrintersDirs";
char kStates[] = "PrintersDirsState";
char kPathName[] = "NewPrinterDirectory";
char kPath[] = "AddPrintersDir";
char* kDirectoriesMap[] = {kDirectoriesName, kCount, kDirs, kStates, nullptr};
char* kPathMap[] = {kPathName, kPath, nullptr};

ZEPSysParamMap* Maps() {
  static ZEPSysParamMap* head = nullptr;
  static ZEPSysParamMap directories(&head, kDirectoriesMap);
  static ZEPSysParamMap path(&head, kPathMap);
  return head;
}

struct Told {
  std::string setting;
  unsigned int changed = 0;
  ZEPSettingChangeCause cause = ZEPSettingChangeOwnCommit;
  unsigned int causes = 0;
  int level = 0;
  long long version = 0;
  ZEPSettingChangeState before{};
  ZEPSettingChangeState after{};
  void* clientData = nullptr;
  ZEPBaseUnknown* publisher = nullptr;
  std::thread::id thread;
  // What the getters answered inside the callback.
  std::optional<std::vector<std::string>> pathThen;
};

class Recorder : public ZEPEventSubscriber {
 public:
  void OnChange(ZEPBaseUnknown* publisher, void* data) {
    const auto* event = static_cast<const ZEPSettingChangeEvent*>(data);
    Told told;
    told.setting = event->setting;
    told.changed = event->changed;
    told.cause = event->cause;
    told.causes = event->causes;
    told.level = event->level;
    told.version = event->version;
    told.before = event->before;
    told.after = event->after;
    told.clientData = event->clientData;
    told.publisher = publisher;
    told.thread = std::this_thread::get_id();
    if (reader != nullptr) told.pathThen = ReadStrings(*reader, kPath, 1);
    events.push_back(told);
    if (then) then();
  }

  std::vector<Told> events;
  TestController* reader = nullptr;
  std::function<void()> then;
};

const ZEPEventCallback kOnChange = static_cast<ZEPEventCallback>(&Recorder::OnChange);

// What every fixture here shares: the user's directory and a level's, the
// notification's descriptor, the recorder, dispatching, another process.
class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(_level);
    ASSERT_EQ(S_OK, ZEPSettingChangeDescriptor(&_fd));
    ASSERT_GE(_fd, 0);
  }

  void TearDown() override {
    if (_recorder != nullptr) _recorder->Release();
  }

  // Registers the recorder on `controller`; what the first dispatch reads
  // again (every file, once) tells nothing.
  void Listen(TestController& controller) {
    controller.SetParamMapList(Maps());
    _recorder = new Recorder;
    _recorder->reader = &controller;
    ASSERT_EQ(S_OK, _recorder->AddCallback(&controller, ZEPSettingChangedEvent, kOnChange, this));
    DispatchFor(std::chrono::milliseconds(50));
    _recorder->events.clear();
  }

  // Dispatches whenever the descriptor is readable, for `span`.
  void DispatchFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      pollfd ready = {_fd, POLLIN, 0};
      if (::poll(&ready, 1, 5) > 0) ZEPDispatchSettingChanges();
    }
  }

  // Dispatches until the recorder holds `count` events (at most 10 s, so a
  // fault fails the test rather than hang it), then a little longer, so
  // that an event too many is seen.
  void DispatchUntil(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (_recorder->events.size() < count && std::chrono::steady_clock::now() < end) {
      pollfd ready = {_fd, POLLIN, 0};
      if (::poll(&ready, 1, 20) > 0) ZEPDispatchSettingChanges();
    }
    DispatchFor(std::chrono::milliseconds(100));
  }

  // Runs `work` in a child process with a repository of its own, as
  // another program would, in administration mode when `admin`, saving in
  // `userDirectory` when one is given.
  void InAnotherProcess(bool admin, const std::function<void(ZEPSettingRepository&)>& work,
                        const std::string& userDirectory = "") {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("ZEPSettingAdministrationMode", admin ? "1" : "0", 1);
      if (!userDirectory.empty()) ::setenv("ZEPUserSettingPath", userDirectory.c_str(), 1);
      auto repository = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
      work(*repository);
      ::_exit(repository->Commit(nullptr, 1) == S_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
  }

  std::vector<Told> EventsFor(const std::string& setting) const {
    std::vector<Told> found;
    for (const Told& told : _recorder->events)
      if (told.setting == setting) found.push_back(told);
    return found;
  }

  zeptesting::TemporaryDirectory _temporary;
  const std::string _user = _temporary.Sub("user");
  const std::string _level = _temporary.Sub("site");
  zeptesting::ScopedEnvironment _environment{{"ZEPUserSettingPath", _user},
                                             {"ZEPReferenceSettingPath", _level},
                                             {"ZEPSettingAdministrationMode", std::nullopt},
                                             {"XDG_CACHE_HOME", _temporary.Sub("cache")}};
  Recorder* _recorder = nullptr;
  int _fd = -1;
};

// The user's controller, listened to from the start.
class ChangeNotification : public NotificationTest {
 protected:
  void SetUp() override {
    NotificationTest::SetUp();
    Listen(_controller);
  }

  TestController _controller{"Printers"};
};

TEST_F(ChangeNotification, OwnCommitIsToldOncePerSettingInTheDispatchingThread) {
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/new"}));
  ASSERT_EQ(1, WriteIntegers(_controller, kCount, {1}));
  ASSERT_EQ(1, WriteStrings(_controller, kDirs, {"/a"}));
  ASSERT_EQ(1, WriteStrings(_controller, kStates, {"Free"}));
  // Written, not committed: nothing to tell.
  DispatchFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(_recorder->events.empty());

  ASSERT_EQ(S_OK, _controller.Commit(1));
  // Nothing is delivered behind the program's back.
  EXPECT_TRUE(_recorder->events.empty());
  DispatchUntil(2);
  ASSERT_EQ(2u, _recorder->events.size());
  for (const Told& told : _recorder->events) {
    SCOPED_TRACE(told.setting);
    EXPECT_EQ(ZEPSettingChangedValue | ZEPSettingChangedOrigin, told.changed);
    EXPECT_EQ(ZEPSettingChangeOwnCommit, told.cause);
    EXPECT_EQ(1u << ZEPSettingChangeOwnCommit, told.causes);
    EXPECT_EQ(ZEPSettingLevelUser, told.level);
    EXPECT_EQ(1, told.version);
    EXPECT_EQ(ZEPSettingOriginDefault, told.before.origin);
    EXPECT_EQ(ZEPSettingOriginUser, told.after.origin);
    EXPECT_EQ(ZEPSettingLevelUser, told.after.originLevel);
    EXPECT_EQ(this, told.clientData);
    EXPECT_EQ(&_controller, told.publisher);
    EXPECT_EQ(std::this_thread::get_id(), told.thread);
  }
  EXPECT_EQ(1u, EventsFor("PrinterDirectories").size());
  EXPECT_EQ(1u, EventsFor("NewPrinterDirectory").size());

  // Changed and changed back before the commit: nothing.
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/other"}));
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/new"}));
  ASSERT_EQ(S_OK, _controller.Commit(0));
  _recorder->events.clear();
  DispatchFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(_recorder->events.empty());
}

TEST_F(ChangeNotification, AnotherProcessSaveIsTakenUpKeepingUnsavedChanges) {
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/before"}));
  ASSERT_EQ(1, WriteIntegers(_controller, kCount, {1}));
  ASSERT_EQ(1, WriteStrings(_controller, kDirs, {"/d"}));
  ASSERT_EQ(1, WriteStrings(_controller, kStates, {"Free"}));
  ASSERT_EQ(S_OK, _controller.Commit(1));
  DispatchUntil(2);
  _recorder->events.clear();

  // Changed here and not saved: kept whatever the other process saves.
  ASSERT_EQ(1, WriteStrings(_controller, kDirs, {"/mine"}));
  InAnotherProcess(false, [](ZEPSettingRepository& repository) {
    WriteStrings(repository, kPath, {"/theirs"});
    WriteStrings(repository, kDirs, {"/their-dir"});
  });
  DispatchUntil(1);

  ASSERT_EQ(1u, _recorder->events.size());
  const Told& told = _recorder->events[0];
  EXPECT_EQ("NewPrinterDirectory", told.setting);
  EXPECT_EQ(ZEPSettingChangedValue, told.changed);
  EXPECT_EQ(ZEPSettingChangeUserFileSaved, told.cause);
  EXPECT_EQ(ZEPSettingLevelUser, told.level);
  EXPECT_EQ(2, told.version);
  // The getters answered the new value in the callback already.
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, told.pathThen);
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, ReadStrings(_controller, kPath, 1));
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(_controller, kDirs, 1));

  // The unsaved change is still saved by the next save, and the value taken
  // up stays: the file is what this process sees.
  ASSERT_EQ(S_OK, _controller.Commit(1));
  auto fresh = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(*fresh, kDirs, 1));
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, ReadStrings(*fresh, kPath, 1));
  // Its own save is told as its commit, not as another process's save.
  DispatchUntil(1);
  ASSERT_EQ(2u, _recorder->events.size());
  EXPECT_EQ("PrinterDirectories", _recorder->events[1].setting);
  EXPECT_EQ(ZEPSettingChangeOwnCommit, _recorder->events[1].cause);
}

TEST_F(ChangeNotification, APublishedLevelTellsItsValueAndLock) {
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/mine"}));
  ASSERT_EQ(S_OK, _controller.Commit(1));
  DispatchUntil(1);
  _recorder->events.clear();

  // The level appears where there was no file: its value does not show
  // through the user's own, its lock does.
  InAnotherProcess(true, [](ZEPSettingRepository& repository) {
    WriteStrings(repository, kPath, {"/site"});
    repository.Lock(nullptr, kPath);
  });
  DispatchUntil(1);
  ASSERT_EQ(1u, _recorder->events.size());
  Told told = _recorder->events[0];
  EXPECT_EQ("NewPrinterDirectory", told.setting);
  EXPECT_EQ(ZEPSettingChangedValue | ZEPSettingChangedLock | ZEPSettingChangedOrigin, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelAppeared, told.cause);
  EXPECT_EQ(0, told.level);
  EXPECT_EQ(1, told.version);
  EXPECT_EQ(ZEPSettingOriginUser, told.before.origin);
  EXPECT_EQ(0, told.before.locked);
  EXPECT_EQ(ZEPSettingOriginAdmin, told.after.origin);
  EXPECT_EQ(0, told.after.originLevel);
  EXPECT_EQ(1, told.after.locked);
  EXPECT_EQ(0, told.after.lockLevel);
  EXPECT_EQ(std::vector<std::string>{"/site"}, ReadStrings(_controller, kPath, 1));
  // The lock refuses the user's writes from now on.
  EXPECT_EQ(0, WriteStrings(_controller, kPath, {"/refused"}));

  // A new version of the level changes the value under the same lock.
  InAnotherProcess(
      true, [](ZEPSettingRepository& repository) { WriteStrings(repository, kPath, {"/site2"}); });
  DispatchUntil(2);
  ASSERT_EQ(2u, _recorder->events.size());
  told = _recorder->events[1];
  EXPECT_EQ(ZEPSettingChangedValue, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelPublished, told.cause);
  EXPECT_EQ(2, told.version);
  EXPECT_EQ(std::vector<std::string>{"/site2"}, ReadStrings(_controller, kPath, 1));
}

TEST_F(ChangeNotification, ALevelDirectoryThatGoesAwayAndComesBack) {
  InAnotherProcess(
      true, [](ZEPSettingRepository& repository) { WriteStrings(repository, kPath, {"/site"}); });
  DispatchUntil(1);
  ASSERT_EQ(1u, _recorder->events.size());
  EXPECT_EQ(ZEPSettingChangeLevelAppeared, _recorder->events[0].cause);
  _recorder->events.clear();

  // The share goes away: the user's copy of the level serves.
  const std::string away = _level + ".away";
  std::filesystem::rename(_level, away);
  DispatchUntil(1);
  ASSERT_EQ(1u, _recorder->events.size());
  Told told = _recorder->events[0];
  EXPECT_EQ(ZEPSettingChangedOrigin, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelUnavailable, told.cause);
  EXPECT_EQ(0, told.before.fromCopy);
  EXPECT_EQ(1, told.after.fromCopy);
  EXPECT_EQ(0, told.after.originLevel);
  EXPECT_EQ(std::vector<std::string>{"/site"}, ReadStrings(_controller, kPath, 1));

  // It comes back, published anew meanwhile.
  std::filesystem::rename(away, _level);
  DispatchUntil(2);
  ASSERT_EQ(2u, _recorder->events.size());
  told = _recorder->events[1];
  EXPECT_EQ(ZEPSettingChangedOrigin, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelAvailable, told.cause);
  EXPECT_EQ(0, told.after.fromCopy);

  // Withdrawn with its copy gone too: the value is gone, told as such.
  std::filesystem::remove_all(_temporary.Sub("cache"));
  std::filesystem::remove_all(_level);
  DispatchUntil(3);
  ASSERT_EQ(3u, _recorder->events.size());
  told = _recorder->events[2];
  EXPECT_EQ(ZEPSettingChangedValue | ZEPSettingChangedOrigin, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelUnavailable, told.cause);
  EXPECT_EQ(ZEPSettingOriginDefault, told.after.origin);
  EXPECT_EQ(std::nullopt, ReadStrings(_controller, kPath, 1));
}

TEST_F(ChangeNotification, ABurstOfSavesIsOneEventPerSetting) {
  // Five saves of two settings by another process in quick succession.
  InAnotherProcess(false, [](ZEPSettingRepository& repository) {
    for (int round = 0; round < 5; ++round) {
      WriteStrings(repository, kPath, {"/round" + std::to_string(round)});
      WriteIntegers(repository, kCount, {round});
      repository.Commit(nullptr, 1);
    }
  });
  DispatchUntil(2);
  EXPECT_EQ(1u, EventsFor("NewPrinterDirectory").size());
  EXPECT_EQ(1u, EventsFor("PrinterDirectories").size());
  EXPECT_EQ(2u, _recorder->events.size());
  EXPECT_EQ(std::vector<std::string>{"/round4"}, ReadStrings(_controller, kPath, 1));
}

TEST_F(ChangeNotification, CallbacksRemovedWhileADispatchRunsAreNotCalled) {
  // A second and a third subscriber; the first callback removes itself and
  // the second, the third removes itself by its destructor.
  Recorder* second = new Recorder;
  Recorder* third = new Recorder;
  ASSERT_EQ(S_OK, second->AddCallback(&_controller, ZEPSettingChangedEvent, kOnChange, nullptr));
  ASSERT_EQ(S_OK, third->AddCallback(&_controller, ZEPSettingChangedEvent, kOnChange, nullptr));
  int thirdCalls = 0;
  _recorder->then = [&] {
    EXPECT_EQ(S_OK, _recorder->RemoveCallback(&_controller, ZEPSettingChangedEvent, kOnChange));
    EXPECT_EQ(S_OK, second->RemoveCallbacksOn(&_controller));
  };
  third->then = [&] {
    ++thirdCalls;
    third->Release();  // the subscriber goes while its callback runs
  };
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/a"}));
  ASSERT_EQ(1, WriteIntegers(_controller, kCount, {0}));
  ASSERT_EQ(S_OK, _controller.Commit(0));
  DispatchUntil(1);
  // Two settings changed: the first callback ran for the first only, the
  // second never, the third once and then it was gone.
  EXPECT_EQ(1u, _recorder->events.size());
  EXPECT_TRUE(second->events.empty());
  EXPECT_EQ(1, thirdCalls);
  EXPECT_EQ(S_FALSE, second->RemoveSubscriberCallbacks());
  second->Release();
}

TEST_F(ChangeNotification, RegistrationsAnswerWhatTheyDid) {
  Recorder* other = new Recorder;
  EXPECT_EQ(S_FALSE, other->RemoveCallback(&_controller, ZEPSettingChangedEvent, kOnChange));
  EXPECT_EQ(S_OK, other->AddCallback(&_controller, ZEPSettingChangedEvent, kOnChange, nullptr));
  EXPECT_EQ(S_FALSE, other->AddCallback(&_controller, ZEPSettingChangedEvent, kOnChange, nullptr));
  EXPECT_EQ(E_INVALIDARG, other->AddCallback(nullptr, ZEPSettingChangedEvent, kOnChange, nullptr));
  EXPECT_EQ(E_INVALIDARG, other->AddCallback(&_controller, nullptr, kOnChange, nullptr));
  EXPECT_EQ(E_INVALIDARG,
            other->AddCallback(&_controller, ZEPSettingChangedEvent, nullptr, nullptr));
  // A subscription on an interface every object answers.
  EXPECT_EQ(S_OK, other->AddSubscription("IUnknown", kOnChange, nullptr));
  EXPECT_EQ(S_OK, other->AddSubscription(IID_IUnknown, kOnChange, nullptr));
  EXPECT_EQ(E_INVALIDARG,
            other->AddSubscription(static_cast<const char*>(nullptr), kOnChange, nullptr));
  EXPECT_EQ(S_OK, other->RemoveSubscriptionsOn("IUnknown"));
  EXPECT_EQ(S_FALSE, other->RemoveSubscriptionsOn("IUnknown"));
  EXPECT_EQ(nullptr, other->GetCallbackManager());

  // The callback and the subscription left are called once each per event;
  // another interface's subscription never.
  EXPECT_EQ(S_OK, other->AddSubscription("ZEPINoSuchInterface", kOnChange, nullptr));
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/a"}));
  ASSERT_EQ(S_OK, _controller.Commit(0));
  DispatchUntil(1);
  EXPECT_EQ(2u, other->events.size());
  EXPECT_EQ(S_OK, other->RemoveInterfaceSubscriptions(IID_IUnknown));
  EXPECT_EQ(S_OK, other->RemoveSubscriberCallbacks());
  EXPECT_EQ(S_FALSE, other->RemoveSubscriberCallbacks());
  other->Release();
}

TEST_F(ChangeNotification, ADispatchInsideACallbackAnswersAtOnceAndAThrowIsDropped) {
  HRESULT inner = E_FAIL;
  _recorder->then = [&] {
    inner = ZEPDispatchSettingChanges();
    throw std::runtime_error("dropped");
  };
  ASSERT_EQ(1, WriteStrings(_controller, kPath, {"/a"}));
  ASSERT_EQ(1, WriteIntegers(_controller, kCount, {0}));
  ASSERT_EQ(S_OK, _controller.Commit(0));
  DispatchUntil(2);
  EXPECT_EQ(S_FALSE, inner);
  // The throw of the first call did not stop the second.
  EXPECT_EQ(2u, _recorder->events.size());
}

TEST_F(ChangeNotification, ThreadsCommitWhileAnotherDispatches) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::atomic<int> done{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      TestController controller("Printers");
      for (int round = 0; round < kRounds; ++round) {
        WriteStrings(controller, kPath, {"/t" + std::to_string(t) + "r" + std::to_string(round)});
        controller.Commit(round % 10 == 0 ? 1 : 0);
      }
      ++done;
    });
  }
  // Dispatched here while they commit; a second thread's dispatch at the
  // same time answers S_FALSE or delivers, never twice the same change.
  std::thread other([&] {
    while (done.load() < kThreads) {
      const HRESULT hr = ZEPDispatchSettingChanges();
      EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << hr;
    }
  });
  while (done.load() < kThreads) DispatchFor(std::chrono::milliseconds(5));
  for (std::thread& writer : writers) writer.join();
  other.join();
  DispatchFor(std::chrono::milliseconds(100));
  ASSERT_FALSE(_recorder->events.empty());
  for (const Told& told : _recorder->events) EXPECT_EQ("NewPrinterDirectory", told.setting);
  // The last change told is what the getters answer.
  const std::optional<std::vector<std::string>> last = ReadStrings(_controller, kPath, 1);
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)[0].substr(3), "r49");
}

// The SQLite backend, counting the reads of the user's file as a repository.
class CountingBackend : public zeptesting::ForwardingSettingBackend {
 public:
  HRESULT ReadInPlace(const std::string& directory, const std::string& name,
                      ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                      ZEPSettingFileStamp* stamp) override {
    ++reads;
    return ForwardingSettingBackend::ReadInPlace(directory, name, content, last, stamp);
  }

  std::atomic<int> reads{0};
};

using OwnFileNotification = NotificationTest;

TEST_F(OwnFileNotification, AnOwnSaveIsToldWithoutReadingTheFileAgainAnotherProcesssIsRead) {
  auto storage = std::make_shared<CountingBackend>();
  zeptesting::InstallRepository(
      "Printers", ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage(storage)));
  TestController controller("Printers");
  Listen(controller);
  ASSERT_EQ(1, WriteStrings(controller, kPath, {"/mine"}));
  ASSERT_EQ(S_OK, controller.Commit(1));
  ASSERT_EQ(S_OK, controller.Commit(1));  // nothing to save: the file stays as it is
  const int readsAfterSaves = storage->reads.load();
  DispatchUntil(1);
  ASSERT_EQ(1u, _recorder->events.size());
  EXPECT_EQ(ZEPSettingChangeOwnCommit, _recorder->events[0].cause);
  // The save's own change of the directory left the file as the save made
  // it: told so by its stamp, not by a read.
  EXPECT_EQ(readsAfterSaves, storage->reads.load());

  // Another process's save is read and taken up.
  InAnotherProcess(false, [](ZEPSettingRepository& repository) {
    WriteStrings(repository, kPath, {"/theirs"});
  });
  DispatchUntil(2);
  ASSERT_EQ(2u, _recorder->events.size());
  EXPECT_EQ(ZEPSettingChangeUserFileSaved, _recorder->events[1].cause);
  EXPECT_LT(readsAfterSaves, storage->reads.load());
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, ReadStrings(controller, kPath, 1));
}

TEST_F(OwnFileNotification, AFileUnreadableAtLoadIsTakenUpOnceItCanBeRead) {
  // The user's file is not a repository when the process loads it.
  const std::string file = ZEPSQLiteSettingFilePath(_user, "Printers");
  std::filesystem::create_directories(_user);
  settingstest::WriteFileBytes(file, std::string(4096, 'x'));
  TestController controller("Printers");
  ASSERT_EQ(ZEP_E_REPOSITORY_CORRUPT, ZEPSettingRepositoryLoadResult("Printers"));
  Listen(controller);
  // A change of this process's, not saved: refused over the damaged file.
  ASSERT_EQ(1, WriteStrings(controller, kDirs, {"/mine"}));
  ASSERT_EQ(ZEP_E_REPOSITORY_CORRUPT, controller.SaveRepository(nullptr));

  // The file is put right: a good repository (another process's save,
  // made elsewhere) renamed over it.
  const std::string elsewhere = _temporary.Sub("elsewhere");
  InAnotherProcess(
      false, [](ZEPSettingRepository& repository) { WriteStrings(repository, kPath, {"/theirs"}); },
      elsewhere);
  std::filesystem::rename(ZEPSQLiteSettingFilePath(elsewhere, "Printers"), file);
  DispatchUntil(1);

  ASSERT_EQ(1u, _recorder->events.size());
  const Told& told = _recorder->events[0];
  EXPECT_EQ("NewPrinterDirectory", told.setting);
  EXPECT_EQ(ZEPSettingChangedValue | ZEPSettingChangedOrigin, told.changed);
  EXPECT_EQ(ZEPSettingChangeUserFileSaved, told.cause);
  EXPECT_EQ(ZEPSettingOriginDefault, told.before.origin);
  EXPECT_EQ(ZEPSettingOriginUser, told.after.origin);
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, told.pathThen);
  // The unsaved change stays, and saves go to the file now.
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(controller, kDirs, 1));
  EXPECT_EQ(S_OK, ZEPSettingRepositoryLoadResult("Printers"));
  for (const ZEPSettingLayerStatus& layer : ZEPSettingRepositoryLayers("Printers")) {
    if (!layer.own) continue;
    EXPECT_EQ(ZEPSettingLevelSource::File, layer.source);
    EXPECT_EQ(S_OK, layer.problem);
    EXPECT_EQ(file, layer.file);
  }
  ASSERT_EQ(S_OK, controller.Commit(1));
  auto fresh = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(*fresh, kDirs, 1));
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, ReadStrings(*fresh, kPath, 1));
}

TEST_F(OwnFileNotification, InAdministrationModeAnotherAdministratorsPublishIsTakenUp) {
  zeptesting::ScopedEnvironment administration("ZEPSettingAdministrationMode", "1");
  TestController controller("Printers");
  Listen(controller);
  ASSERT_EQ(1, WriteStrings(controller, kPath, {"/first"}));
  ASSERT_EQ(S_OK, controller.Commit(1));
  DispatchUntil(1);
  ASSERT_EQ(1u, _recorder->events.size());
  EXPECT_EQ(ZEPSettingChangeOwnCommit, _recorder->events[0].cause);
  EXPECT_EQ(0, _recorder->events[0].level);

  // Changed here and not published; another administrator publishes.
  ASSERT_EQ(1, WriteStrings(controller, kDirs, {"/mine"}));
  InAnotherProcess(true, [](ZEPSettingRepository& repository) {
    WriteStrings(repository, kPath, {"/theirs"});
    repository.Lock(nullptr, kPath);
  });
  DispatchUntil(2);
  ASSERT_EQ(2u, _recorder->events.size());
  const Told& told = _recorder->events[1];
  EXPECT_EQ("NewPrinterDirectory", told.setting);
  EXPECT_EQ(ZEPSettingChangedValue | ZEPSettingChangedLock, told.changed);
  EXPECT_EQ(ZEPSettingChangeLevelPublished, told.cause);
  EXPECT_EQ(0, told.level);
  EXPECT_EQ(2, told.version);
  EXPECT_EQ(0, told.after.lockLevel);
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, told.pathThen);
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(controller, kDirs, 1));

  // The next publish carries both.
  ASSERT_EQ(S_OK, controller.Commit(1));
  zeptesting::ScopedEnvironment user("ZEPSettingAdministrationMode", "0");
  auto reader = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  EXPECT_EQ(std::vector<std::string>{"/mine"}, ReadStrings(*reader, kDirs, 1));
  EXPECT_EQ(std::vector<std::string>{"/theirs"}, ReadStrings(*reader, kPath, 1));
}

}  // namespace

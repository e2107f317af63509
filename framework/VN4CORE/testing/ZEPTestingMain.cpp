// The main of every test program (the VN4CORETestMain library, linked in
// place of GoogleTest's own main): each test runs in a fresh process of its
// own.
//
// Many tests depend on a fresh process: the controller, the repository
// registry and the dictionary are process-wide and are never reset from
// outside. Asked for one test (as CTest runs each discovered test), for
// --gtest_list_tests, for help, or inside a death test's child, the program
// runs GoogleTest as usual. Asked for more than one, it starts itself again
// for each selected test with --gtest_filter naming that test alone (its
// other arguments passed on, --gtest_output aside), several at a time,
// prints each verdict in the order of the tests with the output of those
// that failed or were skipped, and exits with 1 when any failed.
//
// The selection is GoogleTest's (--gtest_filter, disabled tests, the
// GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX sharding); --gtest_brief and
// --gtest_fail_fast are honoured. ZEP_TEST_JOBS sets how many tests run at
// a time (default: the processors, at most 8). Every process running tests
// has a home of its own (ZEPTestingScratchHome.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ZEPTestingScratchHome.h"
#include "ZEPTestingTestFilter.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A GoogleTest flag's name and value when `argument` is one ("--gtest_x=v",
// "-gtest_x", "/gtest_x"), else nullopt.
std::optional<std::string> GTestFlag(const std::string& argument) {
  std::string::size_type start = argument.find_first_not_of("-/");
  if (start == 0 || start == std::string::npos || argument.compare(start, 6, "gtest_") != 0) {
    return std::nullopt;
  }
  return argument.substr(start + 6);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether GoogleTest itself is to handle this run: a listing, help (which an
// unknown GoogleTest flag also asks for: InitGoogleTest leaves those), or a
// death test's child.
bool GoogleTestHandlesIt(const std::vector<std::string>& original, int argc, char** argv) {
  if (GTEST_FLAG_GET(list_tests)) return true;
  for (const std::string& argument : original) {
    const auto flag = GTestFlag(argument);
    if (flag && StartsWith(*flag, "internal_run_death_test")) return true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string left = argv[i];
    if (left == "--help" || left == "-h" || left == "-?" || left == "/?" || GTestFlag(left)) {
      return true;
    }
  }
  return false;
}

struct Shard {
  int total = 1;
  int index = 0;
};

// The sharding asked for by the environment; nullopt when it is not valid
// (GoogleTest then reports it, in this process).
std::optional<Shard> ShardFromEnvironment() {
  const char* total = std::getenv("GTEST_TOTAL_SHARDS");
  const char* index = std::getenv("GTEST_SHARD_INDEX");
  if (total == nullptr && index == nullptr) return Shard{};
  if (total == nullptr || index == nullptr) return std::nullopt;
  Shard shard{std::atoi(total), std::atoi(index)};
  if (shard.total < 1 || shard.index < 0 || shard.index >= shard.total) return std::nullopt;
  return shard;
}

std::vector<std::string> SelectedTests(const Shard& shard) {
  const std::string filter = GTEST_FLAG_GET(filter);
  const bool alsoDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::vector<std::string> selected;
  int runnable = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const testing::TestInfo& test = *suite.GetTestInfo(j);
      const std::string name = std::string(suite.name()) + "." + test.name();
      if (!zeptesting::TestFilterMatches(filter, name) ||
          (!alsoDisabled && zeptesting::IsDisabledTest(suite.name(), test.name()))) {
        continue;
      }
      if (zeptesting::IsOnShard(shard.total, shard.index, runnable++)) selected.push_back(name);
    }
  }
  return selected;
}

enum class Verdict { Passed, Skipped, Failed };

struct Run {
  std::string name;
  pid_t pid = -1;
  std::FILE* output = nullptr;  // the child's standard output and error
  Clock::time_point start;
  bool finished = false;
  Verdict verdict = Verdict::Failed;
  std::string why;  // for a failure the test did not report itself
  std::string text;
  long milliseconds = 0;
};

// The arguments each child gets: the program's own, without --gtest_output
// (every child would write the same file), then the one test and full
// output, which win over anything given before.
std::vector<std::string> ChildArguments(const std::vector<std::string>& original,
                                        const std::string& test) {
  std::vector<std::string> arguments;
  for (const std::string& argument : original) {
    const auto flag = GTestFlag(argument);
    if (!flag || !StartsWith(*flag, "output")) arguments.push_back(argument);
  }
  arguments.push_back("--gtest_filter=" + test);
  arguments.push_back("--gtest_brief=0");
  return arguments;
}

// The environment without the sharding variables: this process shards.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (!StartsWith(variable, "GTEST_TOTAL_SHARDS=") &&
        !StartsWith(variable, "GTEST_SHARD_INDEX=") &&
        !StartsWith(variable, "GTEST_SHARD_STATUS_FILE=")) {
      variables.push_back(variable);
    }
  }
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool Start(Run& run, const std::string& program, const std::vector<std::string>& original,
           std::vector<std::string>& environment) {
  run.start = Clock::now();
  run.output = std::tmpfile();
  if (run.output == nullptr) {
    run.why = "no file for its output: " + std::string(std::strerror(errno));
    return false;
  }
  std::vector<std::string> arguments = ChildArguments(original, run.name);
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const int descriptor = fileno(run.output);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, descriptor, 1);
  posix_spawn_file_actions_adddup2(&actions, descriptor, 2);
  posix_spawn_file_actions_addclose(&actions, descriptor);
  const int error =
      posix_spawn(&run.pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    run.why = "could not be started: " + std::string(std::strerror(error));
    return false;
  }
  return true;
}

// Whether the output holds `marker` followed by the test's name as a whole.
bool Reports(const std::string& text, const char* marker, const std::string& name) {
  const std::string line = std::string(marker) + name;
  for (std::string::size_type at = text.find(line); at != std::string::npos;
       at = text.find(line, at + 1)) {
    const std::string::size_type after = at + line.size();
    if (after == text.size() || text[after] == ' ' || text[after] == '\n' || text[after] == '\r') {
      return true;
    }
  }
  return false;
}

void Finish(Run& run, int status) {
  run.finished = true;
  run.milliseconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - run.start).count());
  if (run.output != nullptr) {
    std::rewind(run.output);
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, run.output)) > 0;) {
      run.text.append(buffer, got);
    }
    std::fclose(run.output);
    run.output = nullptr;
  }
  if (!run.why.empty()) {
    // It never ran.
  } else if (WIFSIGNALED(status)) {
    run.why = "killed by signal " + std::to_string(WTERMSIG(status));
  } else if (!WIFEXITED(status)) {
    run.why = "did not end normally";
  } else if (WEXITSTATUS(status) != 0) {
    run.why = "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (Reports(run.text, "[       OK ] ", run.name)) {
    run.verdict = Verdict::Passed;
  } else if (Reports(run.text, "[  SKIPPED ] ", run.name)) {
    run.verdict = Verdict::Skipped;
  } else {
    // Exit status 0 without a verdict: the process ended inside the test.
    run.why = "ended without reporting a result";
  }
}

void Print(const Run& run, bool brief) {
  const char* label = run.verdict == Verdict::Passed    ? "[       OK ] "
                      : run.verdict == Verdict::Skipped ? "[  SKIPPED ] "
                                                        : "[  FAILED  ] ";
  if (brief && run.verdict != Verdict::Failed) return;
  if (run.verdict != Verdict::Passed && !run.text.empty()) {
    std::fwrite(run.text.data(), 1, run.text.size(), stdout);
    if (run.text.back() != '\n') std::fputc('\n', stdout);
  }
  std::printf("%s%s (%ld ms)%s%s\n", label, run.name.c_str(), run.milliseconds,
              run.why.empty() ? "" : ": ", run.why.c_str());
  std::fflush(stdout);
}

std::string Tests(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " test" : " tests");
}

int Jobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  const int byDefault = static_cast<int>(std::clamp(processors, 1u, 8u));
  const char* jobs = std::getenv("ZEP_TEST_JOBS");
  if (jobs == nullptr || jobs[0] == '\0') return byDefault;
  char* end = nullptr;
  errno = 0;
  const long asked = std::strtol(jobs, &end, 10);
  if (errno == 0 && *end == '\0' && asked > 0 && asked <= 1024) return static_cast<int>(asked);
  std::fprintf(stderr,
               "ZEP_TEST_JOBS=%s is not a whole number from 1 to 1024; running %d tests at a "
               "time\n",
               jobs, byDefault);
  return byDefault;
}

int RunEachInAProcessOfItsOwn(const std::vector<std::string>& tests, const char* program,
                              const std::vector<std::string>& original) {
  if (const char* status = std::getenv("GTEST_SHARD_STATUS_FILE")) {
    // Tells the runner that asked for shards that this program honours them.
    if (std::FILE* file = std::fopen(status, "w")) std::fclose(file);
  }
  const bool brief = GTEST_FLAG_GET(brief);
  const bool failFast = GTEST_FLAG_GET(fail_fast);
  const int jobs = Jobs();
  std::printf("[==========] Running %s, each in a process of its own, %d at a time.\n",
              Tests(tests.size()).c_str(), jobs);
  std::fflush(stdout);

  std::vector<Run> runs(tests.size());
  for (std::size_t i = 0; i < tests.size(); ++i) runs[i].name = tests[i];
  std::vector<std::string> environment = ChildEnvironment();
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0, printed = 0;
  bool stopLaunching = false;
  const Clock::time_point begin = Clock::now();
  while (printed < runs.size()) {
    while (!stopLaunching && next < runs.size() && static_cast<int>(running.size()) < jobs) {
      const std::size_t index = next++;
      if (Start(runs[index], program, original, environment)) {
        running.emplace(runs[index].pid, index);
      } else {
        Finish(runs[index], 0);
        stopLaunching = failFast;
      }
    }
    if (!running.empty()) {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, 0);
      if (pid < 0) {
        if (errno == EINTR) continue;
        std::perror("waitpid");
        return 1;
      }
      auto it = running.find(pid);
      if (it == running.end()) continue;  // not one of the tests' processes
      Finish(runs[it->second], status);
      stopLaunching = stopLaunching || (failFast && runs[it->second].verdict == Verdict::Failed);
      running.erase(it);
    }
    // Verdicts in the order of the tests, as soon as each is known.
    while (printed < runs.size() &&
           (runs[printed].finished || (stopLaunching && running.empty()))) {
      Run& run = runs[printed++];
      if (!run.finished) {
        run.verdict = Verdict::Skipped;
        run.why = "not run after a failure (--gtest_fail_fast)";
        run.finished = true;
      }
      Print(run, brief);
    }
  }

  std::vector<const Run*> skipped, failed;
  std::size_t passed = 0;
  for (const Run& run : runs) {
    if (run.verdict == Verdict::Passed) ++passed;
    if (run.verdict == Verdict::Skipped) skipped.push_back(&run);
    if (run.verdict == Verdict::Failed) failed.push_back(&run);
  }
  const long total = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count());
  std::printf("[==========] %s ran, each in a process of its own. (%ld ms total)\n",
              Tests(runs.size()).c_str(), total);
  std::printf("[  PASSED  ] %s.\n", Tests(passed).c_str());
  if (!skipped.empty()) {
    std::printf("[  SKIPPED ] %s, listed below:\n", Tests(skipped.size()).c_str());
    for (const Run* run : skipped) std::printf("[  SKIPPED ] %s\n", run->name.c_str());
  }
  if (!failed.empty()) {
    std::printf("[  FAILED  ] %s, listed below:\n", Tests(failed.size()).c_str());
    for (const Run* run : failed) std::printf("[  FAILED  ] %s\n", run->name.c_str());
    std::printf("\n%zu FAILED %s\n", failed.size(), failed.size() == 1 ? "TEST" : "TESTS");
  }
  std::fflush(stdout);
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> original(argv + 1, argv + argc);
  // No test reads or writes the user's own home: each process running
  // tests has one of its own, removed when it ends (static, so that also a
  // test that calls exit takes it along).
  static const zeptesting::ScratchHome home;
  testing::InitGoogleTest(&argc, argv);
  if (GoogleTestHandlesIt(original, argc, argv)) {
    return RUN_ALL_TESTS();
  }
  const std::optional<Shard> shard = ShardFromEnvironment();
  if (!shard) {
    return RUN_ALL_TESTS();
  }
  const std::vector<std::string> tests = SelectedTests(*shard);
  if (tests.size() <= 1) {
    return RUN_ALL_TESTS();
  }
  return RunEachInAProcessOfItsOwn(tests, argv[0], original);
}

// The test main: this program run again on probe tests, to see that each test
// gets a process of its own, that each verdict is told, and that the exit
// status says whether any failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Probes: each passes unless ZEP_TESTING_PROBE asks it to do otherwise.
bool Asked(const char* what) {
  const char* probe = std::getenv("ZEP_TESTING_PROBE");
  return probe != nullptr && std::strcmp(probe, what) == 0;
}

TEST(ProbeOutcome, FailsWhenAsked) {
  if (Asked("fail")) FAIL() << "the probe was asked to fail";
}
TEST(ProbeOutcome, SkipsWhenAsked) {
  if (Asked("skip")) GTEST_SKIP() << "the probe was asked to skip";
}
TEST(ProbeOutcome, EndsTheProcessWhenAsked) {
  if (Asked("exit")) std::exit(0);
}

// Prints the home this process was given and writes a file into it, as a
// test that saves settings without naming a directory would; asked
// "home-exit", it then ends the process with exit.
TEST(HomeProbe, PrintsItsHome) {
  if (!Asked("home") && !Asked("home-exit")) return;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const char* value = std::getenv(variable);
    std::printf("\n%s=%s\n", variable, value != nullptr ? value : "");
  }
  const std::string cache = std::getenv("XDG_CACHE_HOME");
  std::FILE* file = std::fopen((cache + "/written").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  std::fflush(stdout);
  if (Asked("home-exit")) std::exit(0);
}

// Each of these passes only as the first test of its process.
int gTestsRunHere = 0;
TEST(IsolationProbe, First) { EXPECT_EQ(1, ++gTestsRunHere); }
TEST(IsolationProbe, Second) { EXPECT_EQ(1, ++gTestsRunHere); }

struct ProgramRun {
  int status = -1;  // the exit status, -1 when the program did not exit
  std::string output;
};

// This program with `arguments`, its environment without the probe's, the
// sharding and the job variables, plus `environment`.
ProgramRun RunThisProgram(std::vector<std::string> arguments,
                          std::vector<std::string> environment = {}) {
  ProgramRun run;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("ZEP_TESTING_PROBE=", 0) != 0 && variable.rfind("GTEST_", 0) != 0 &&
        variable.rfind("ZEP_TEST_JOBS=", 0) != 0) {
      environment.push_back(variable);
    }
  }
  arguments.insert(arguments.begin(), "VN4CORE_testing_tests");
  std::vector<char*> argv, envp;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::FILE* output = std::tmpfile();
  if (output == nullptr) {
    ADD_FAILURE() << "no file for the output";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(output), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(output), 2);
  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    ADD_FAILURE() << "could not run the program: " << std::strerror(error);
    std::fclose(output);
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::rewind(output);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
    run.output.append(buffer, got);
  }
  std::fclose(output);
  return run;
}

bool Has(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

TEST(TestMain, RunsEachTestInAProcessOfItsOwn) {
  const ProgramRun run = RunThisProgram({"--gtest_filter=IsolationProbe.*"});
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_TRUE(Has(run.output, "Running 2 tests, each in a process of its own")) << run.output;
  EXPECT_TRUE(Has(run.output, "[       OK ] IsolationProbe.First (")) << run.output;
  EXPECT_TRUE(Has(run.output, "[       OK ] IsolationProbe.Second (")) << run.output;
  EXPECT_TRUE(Has(run.output, "[  PASSED  ] 2 tests.")) << run.output;
}

// A test that names no directory works in a home of its own, never the
// user's, and the home goes when the process ends, also through exit.
TEST(TestMain, GivesEachProcessAHomeOfItsOwnAndRemovesIt) {
  for (const char* probe : {"home", "home-exit"}) {
    SCOPED_TRACE(probe);
    const ProgramRun run =
        RunThisProgram({"--gtest_filter=HomeProbe.PrintsItsHome"},
                       {std::string("ZEP_TESTING_PROBE=") + probe, "HOME=/nonexistent/user"});
    if (std::string(probe) == "home") {
      EXPECT_EQ(0, run.status) << run.output;
    }
    for (const char* variable : {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="}) {
      const std::string::size_type at = run.output.find(std::string("\n") + variable);
      ASSERT_NE(at, std::string::npos) << variable << " not printed:\n" << run.output;
      const std::string::size_type start = at + 1 + std::strlen(variable);
      const std::string home = run.output.substr(start, run.output.find('\n', start) - start);
      EXPECT_EQ(home.rfind("/tmp/zep-test-home-", 0), 0u) << variable << home;
      EXPECT_NE(access(home.c_str(), F_OK), 0) << home << " is left after the process ended";
    }
  }
}

// A job count that is no number is said, not taken as one job or none.
TEST(TestMain, TellsAJobCountThatIsNoNumber) {
  for (const char* jobs : {"abc", "0", "-2", "3x"}) {
    const ProgramRun run =
        RunThisProgram({"--gtest_filter=IsolationProbe.*"}, {std::string("ZEP_TEST_JOBS=") + jobs});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(Has(run.output, std::string("ZEP_TEST_JOBS=") + jobs + " is not a whole number"))
        << run.output;
  }
  const ProgramRun two = RunThisProgram({"--gtest_filter=IsolationProbe.*"}, {"ZEP_TEST_JOBS=2"});
  EXPECT_TRUE(Has(two.output, "each in a process of its own, 2 at a time")) << two.output;
}

TEST(TestMain, RunsASingleTestAsGoogleTestDoes) {
  const ProgramRun run = RunThisProgram({"--gtest_filter=IsolationProbe.Second"});
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_TRUE(Has(run.output, "Running 1 test from 1 test suite.")) << run.output;
  EXPECT_FALSE(Has(run.output, "process of its own")) << run.output;

  const ProgramRun list = RunThisProgram({"--gtest_list_tests", "--gtest_filter=IsolationProbe.*"});
  EXPECT_EQ(0, list.status);
  EXPECT_EQ("IsolationProbe.\n  First\n  Second\n", list.output);
}

// Each row: the probe's request, the tests asked for, the exit status and
// what the output must hold.
TEST(TestMain, TellsEachVerdictAndFailsWhenATestFails) {
  const struct {
    const char* probe;
    const char* filter;
    int status;
    std::vector<std::string> shown;
  } rows[] = {
      {"fail",
       "ProbeOutcome.*:IsolationProbe.First",
       1,
       {"the probe was asked to fail", "[  FAILED  ] ProbeOutcome.FailsWhenAsked (",
        "[       OK ] ProbeOutcome.SkipsWhenAsked (", "[       OK ] IsolationProbe.First (",
        "[  PASSED  ] 3 tests.", "1 FAILED TEST"}},
      {"skip",
       "ProbeOutcome.*",
       0,
       {"the probe was asked to skip", "[  SKIPPED ] ProbeOutcome.SkipsWhenAsked (",
        "[  PASSED  ] 2 tests.", "[  SKIPPED ] 1 test, listed below:"}},
      // A process that ends inside its test reports no verdict: a failure.
      {"exit",
       "ProbeOutcome.*",
       1,
       {"[  FAILED  ] ProbeOutcome.EndsTheProcessWhenAsked (", "ended without reporting a result",
        "1 FAILED TEST"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.probe);
    const ProgramRun run = RunThisProgram({std::string("--gtest_filter=") + row.filter},
                                          {std::string("ZEP_TESTING_PROBE=") + row.probe});
    EXPECT_EQ(row.status, run.status) << run.output;
    for (const std::string& text : row.shown) EXPECT_TRUE(Has(run.output, text)) << text;
  }
}

TEST(TestMain, HonoursShardsFailFastAndBrief) {
  // Five tests; shard 1 of 2 holds the second and the fourth.
  const ProgramRun shard = RunThisProgram({"--gtest_filter=ProbeOutcome.*:IsolationProbe.*"},
                                          {"GTEST_TOTAL_SHARDS=2", "GTEST_SHARD_INDEX=1"});
  EXPECT_EQ(0, shard.status) << shard.output;
  EXPECT_TRUE(Has(shard.output, "Running 2 tests")) << shard.output;
  EXPECT_TRUE(Has(shard.output, "[       OK ] ProbeOutcome.SkipsWhenAsked (")) << shard.output;
  EXPECT_TRUE(Has(shard.output, "[       OK ] IsolationProbe.First (")) << shard.output;

  const ProgramRun failFast = RunThisProgram(
      {"--gtest_filter=ProbeOutcome.FailsWhenAsked:IsolationProbe.*", "--gtest_fail_fast"},
      {"ZEP_TESTING_PROBE=fail", "ZEP_TEST_JOBS=1"});
  EXPECT_EQ(1, failFast.status) << failFast.output;
  EXPECT_TRUE(Has(failFast.output, "[  FAILED  ] ProbeOutcome.FailsWhenAsked ("))
      << failFast.output;
  EXPECT_TRUE(Has(failFast.output, "[  SKIPPED ] IsolationProbe.Second (0 ms): not run after"))
      << failFast.output;

  const ProgramRun brief = RunThisProgram({"--gtest_filter=IsolationProbe.*", "--gtest_brief=1"});
  EXPECT_EQ(0, brief.status) << brief.output;
  EXPECT_FALSE(Has(brief.output, "[       OK ]")) << brief.output;
  EXPECT_TRUE(Has(brief.output, "[  PASSED  ] 2 tests.")) << brief.output;
}

}  // namespace

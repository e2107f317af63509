// Running the built zepprtadmin as a separate process, as a person or a
// script does: a fresh directory tree per test, the test's environment (none
// of the caller's ZEP variables), standard input given, standard output and
// error and the exit status collected.
#ifndef ZEPPRTADMIN_TESTS_TOOL_PROCESS_H
#define ZEPPRTADMIN_TESTS_TOOL_PROCESS_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZEPTestingTemporaryDirectory.h"

namespace zepprtadmin::testing {

struct ToolRun {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path);

// A fresh directory tree (`root`, removed with everything in it at the end)
// with the user's settings directory in it, and the variables the tool runs
// with.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs the tool with `arguments` and `input` on its standard input, in
  // the test's environment: the process's own without any ZEP variable,
  // plus `environment` (an empty value removes the variable). `prefix`
  // runs the tool through another program (setpriv, say). A tool that does
  // not end within 60 s is killed and reported.
  ToolRun Run(const std::vector<std::string>& arguments, const std::string& input = "",
              const std::vector<std::string>& prefix = {});
  // Runs the tool and expects it to succeed silently on stderr.
  std::string Succeed(const std::vector<std::string>& arguments, const std::string& input = "");
  // Starts the tool without waiting; Wait collects it.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& tag,
              const std::vector<std::string>& prefix = {}, bool tool = true);
  // Runs another program (`command`: its name, looked up in PATH, and its
  // arguments) as the tool is run.
  ToolRun RunProgram(const std::vector<std::string>& command, const std::string& input = "");
  ToolRun Wait(pid_t pid, const std::string& tag, const std::string& what);

  // Prepares runs of the tool as another user (nobody, uid 65534), for the
  // tests whose point is a user's rights, wherever the build tree is (a
  // clone in a home other users cannot enter included): the test's tree is
  // opened to every user (0755), the tool and the libraries it loads are
  // copied there in their $ORIGIN-relative layout, and every later run of
  // the test starts the copy. Answers the prefix that runs a program as
  // nobody (setpriv); or nothing, with the reason in `whyNot`, when no
  // program can be run as another user here (not root, no setpriv, the
  // test's tree out of other users' reach, the copy refused).
  std::vector<std::string> AsUnprivilegedUser(std::string& whyNot);

  zeptesting::TemporaryDirectory temporary{"zepprtadmin-e2e"};
  const std::filesystem::path root = temporary.Path();
  const std::filesystem::path settingsDirectory = root / "settings";
  std::map<std::string, std::string> environment;

 private:
  std::filesystem::path _tool = ZEPPRTADMIN_EXECUTABLE;
};

// A test with an administration level of its own (root/site) that every run
// of the tool reads: as a user, or as the level's administrator.
class LevelToolTest : public ToolTest {
 protected:
  void SetUp() override;

  void AsAdministrator();
  void AsUser();
  std::string LevelFile() const;
  // The version of level 0's file, as info --json tells it (0: none yet).
  long long LevelVersion();

  std::filesystem::path level;
};

}  // namespace zepprtadmin::testing

#endif

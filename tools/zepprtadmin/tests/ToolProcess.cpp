/*
 * Runs a program as a child process for the tests and collects what it leaves behind. Standard
 * input, output and error are files in the test's root directory, named after a tag, so one call
 * can start a process and a later one, given the same tag, can collect it. The blocking helpers
 * are a start followed at once by a wait. What a child sees of the environment is worked out at
 * each start from the fixture's map, so a change to the map affects later starts and not processes
 * already running.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

extern char** environ;

namespace zepprtadmin::testing {

std::string ReadFile(const std::filesystem::path& path) {
  // A file that does not exist yet reads as an empty string, which lets a caller poll for output
  // before the child has created it.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ToolTest::SetUp() {
  environment["ZEPUserSettingPath"] = settingsDirectory.string();
  // The users' copies of the levels, apart from the real cache, and the
  // default settings directory apart from the real one.
  environment["XDG_CACHE_HOME"] = (root / "cache").string();
  environment["XDG_CONFIG_HOME"] = (root / "config").string();
}

pid_t ToolTest::Start(const std::vector<std::string>& arguments, const std::string& tag,
                      const std::vector<std::string>& prefix, bool tool) {
  const auto inPath = root / ("stdin" + tag);
  const auto outPath = root / ("stdout" + tag);
  const auto errPath = root / ("stderr" + tag);
  // The child opens this file read-only without creating it, so it must exist. Input already
  // written by Run or RunProgram is kept.
  if (!std::filesystem::exists(inPath)) std::ofstream(inPath, std::ios::binary).flush();
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    // Skipping names the fixture sets itself keeps a variable from appearing twice in the child's
    // environment.
    if (name.rfind("ZEP", 0) != 0 && environment.count(name) == 0) variables.push_back(variable);
  }
  for (const auto& [name, value] : environment) {
    if (!value.empty()) variables.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // These pointers refer into the strings of `variables`, which must not grow or change until the
  // spawn is done.
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // The order matters: with a prefix, argv reads "setpriv ... -- <tool> <arguments>", and argv[0]
  // is the program that gets spawned.
  std::vector<std::string> argvStrings = prefix;
  if (tool) argvStrings.push_back(_tool.string());
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself and does not report through errno.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return -1;
  }
  return pid;
}

ToolRun ToolTest::Wait(pid_t pid, const std::string& tag, const std::string& what) {
  ToolRun run;
  // A failed start hands in -1, which waitpid would take to mean any child; the caller gets the
  // default status of -1 instead.
  if (pid <= 0) return run;
  int status = 0;
  for (int waited = 0;; ++waited) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) break;
    // 6000 rounds of 10 ms each make up the 60 s. The second waitpid blocks so that the killed
    // child is reaped.
    if (waited == 60 * 100) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << what << ": the tool did not end within 60 s";
      break;
    }
    ::usleep(10 * 1000);
  }
  // A child ended by a signal, SIGKILL above included, keeps the status -1.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(root / ("stdout" + tag));
  run.err = ReadFile(root / ("stderr" + tag));
  return run;
}

namespace {

// The first directory from `path` up to the root that users other than its
// owner cannot pass through, or empty when every one lets them.
std::filesystem::path ClosedToOthers(const std::filesystem::path& path) {
  for (std::filesystem::path each = path;; each = each.parent_path()) {
    struct stat status;
    if (::stat(each.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return each;
    // The root directory is its own parent, so without this stop the climb would not end.
    if (each == each.root_path() || each.empty()) return {};
  }
}

}  // namespace

std::vector<std::string> ToolTest::AsUnprivilegedUser(std::string& whyNot) {
  if (::geteuid() != 0) {
    whyNot = "running a program as another user needs root";
    return {};
  }
  if (::access("/usr/bin/setpriv", X_OK) != 0) {
    whyNot = "setpriv is not installed (Debian's util-linux)";
    return {};
  }
  std::error_code error;
  // An error here is not looked at, because the check that follows reads the modes actually in
  // force.
  std::filesystem::permissions(root, std::filesystem::perms(0755), error);
  if (const std::filesystem::path closed = ClosedToOthers(root); !closed.empty()) {
    whyNot = "the test's directory " + root.string() + " is out of other users' reach (" +
             closed.string() +
             " cannot be entered by them): set TMPDIR to a directory they can enter";
    return {};
  }
  // The tool finds its libraries and the component through run paths
  // relative to itself ($ORIGIN): the copy keeps their places below the
  // build tree's prefix.
  const std::filesystem::path built = ZEPPRTADMIN_EXECUTABLE;
  // Two levels up from the executable: /b/bin/tool gives /b, and the tool is then copied to
  // installed/bin/tool.
  const std::filesystem::path prefix = built.parent_path().parent_path();
  const std::filesystem::path copy = root / "installed";
  for (const char* file :
       {ZEPPRTADMIN_EXECUTABLE, ZEPPRTADMIN_VN4CORE_LIBRARY,
        ZEPPRTADMIN_AUTOMATION_INTERFACES_LIBRARY, ZEPPRTADMIN_COMPONENT_LIBRARY}) {
    const std::filesystem::path relative = std::filesystem::path(file).lexically_relative(prefix);
    // A path outside the prefix starts with "..", and joined to `copy` it could land outside the
    // copied tree.
    if (relative.empty() || *relative.begin() == "..") {
      whyNot = std::string(file) + " is not below " + prefix.string();
      return {};
    }
    const std::filesystem::path target = copy / relative;
    std::filesystem::create_directories(target.parent_path(), error);
    // copy_file refuses a target that exists, so a second call within one test returns nothing,
    // with the reason set.
    if (!error) std::filesystem::copy_file(file, target, error);
    if (error) {
      whyNot =
          "cannot copy " + std::string(file) + " to " + target.string() + ": " + error.message();
      return {};
    }
    std::filesystem::permissions(target, std::filesystem::perms(0755), error);
    // New directories get their mode from the umask, so each one between the file and the root is
    // opened explicitly.
    for (std::filesystem::path each = target.parent_path(); each != root; each = each.parent_path())
      std::filesystem::permissions(each, std::filesystem::perms(0755), error);
  }
  // Switched only once every file is in place; an earlier return leaves the tool as it was.
  _tool = copy / built.lexically_relative(prefix);
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

ToolRun ToolTest::Run(const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& prefix) {
  // The temporary stream is closed at the end of this statement, so the input is on disk before
  // the child opens it.
  std::ofstream(root / "stdin", std::ios::binary) << input;
  return Wait(Start(arguments, "", prefix), "", arguments.empty() ? "" : arguments.at(0));
}

ToolRun ToolTest::RunProgram(const std::vector<std::string>& command, const std::string& input) {
  std::ofstream(root / "stdin", std::ios::binary) << input;
  return Wait(Start(command, "", {}, false), "", command.at(0));
}

std::string ToolTest::Succeed(const std::vector<std::string>& arguments, const std::string& input) {
  const ToolRun run = Run(arguments, input);
  // These expectations do not stop the test, so the output is returned even after a failure.
  EXPECT_EQ(run.status, 0) << arguments.at(0) << ": " << run.err;
  EXPECT_EQ(run.err, "") << arguments.at(0);
  return run.out;
}

void LevelToolTest::SetUp() {
  ToolTest::SetUp();
  // Only the path is set here; the directory is not created.
  level = root / "site";
  environment["ZEPReferenceSettingPath"] = level.string();
}

// Assigned whole: GCC 12 at -O3 warns wrongly (-Wrestrict) on a literal
// assigned to a map's string.
void LevelToolTest::AsAdministrator() {
  environment["ZEPSettingAdministrationMode"] = std::string("1");
}
// The empty value makes Start leave the variable out altogether.
void LevelToolTest::AsUser() { environment["ZEPSettingAdministrationMode"] = std::string(); }

std::string LevelToolTest::LevelFile() const { return (level / "Printers.zepsettings").string(); }

long long LevelToolTest::LevelVersion() {
  const nlohmann::json info = nlohmann::json::parse(Succeed({"info", "--json"}));
  for (const auto& layer : info["layers"]) {
    // A null version counts as 0, while -1 below means that level 0 was not listed at all.
    if (layer["level"] == 0)
      return layer["version"].is_null() ? 0 : layer["version"].get<long long>();
  }
  ADD_FAILURE() << "no level 0 in " << info.dump();
  return -1;
}

}  // namespace zepprtadmin::testing

#include "PersistenceFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "ChildProcess.h"
#include "ZEPSettingStorage.h"

namespace prtpersistence {

void PersistenceTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "prtpersistence-XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  _root = pattern;
  _userDirectory = _root + "/user";
  _adminDirectory = _root + "/admin";
  // The level's directory exists before any user reads it, as a site's
  // share does: a level directory that cannot be found is one whose locks
  // cannot be checked.
  ASSERT_TRUE(std::filesystem::create_directory(_adminDirectory));
  setenv("ZEPUserSettingPath", _userDirectory.c_str(), 1);
  setenv("ZEPReferenceSettingPath", _adminDirectory.c_str(), 1);
  unsetenv("ZEPSettingAdministrationMode");
  unsetenv("ZEPPrintersPath");
}

void PersistenceTest::TearDown() {
  if (_root.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(_root, ignored);
}

void PersistenceTest::AsUser(const char* what, const Body& body, const std::string& userDirectory) {
  RunAs(false, what, body, userDirectory);
}

void PersistenceTest::AsAdministrator(const char* what, const Body& body) {
  RunAs(true, what, body, "");
}

void PersistenceTest::RunAs(bool administrator, const char* what, const Body& body,
                            const std::string& userDirectory) {
  RunInChildProcess(what, [&] {
    // The repository reads the environment when the controller is first made.
    if (administrator) setenv("ZEPSettingAdministrationMode", "1", 1);
    if (!userDirectory.empty()) setenv("ZEPUserSettingPath", userDirectory.c_str(), 1);
    ComponentSession session;
    ASSERT_TRUE(session.IsOpen()) << what;
    body(session);
  });
}

HRESULT PersistenceTest::ReadPrintersFile(const std::string& directory,
                                          ZEPSettingLayerContent* content) const {
  return ZEPMakeSQLiteSettingStorage()->Read(directory, "Printers", content);
}

}  // namespace prtpersistence

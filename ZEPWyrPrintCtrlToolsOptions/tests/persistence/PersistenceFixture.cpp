#include "PersistenceFixture.h"

#include <filesystem>

#include "ChildProcess.h"
#include "ZEPSettingStorage.h"
#include "ZEPTestingEnvironment.h"

namespace prtpersistence {

PersistenceTest::PersistenceTest()
    : _userDirectory(_temporary.Sub("user")),
      _adminDirectory(_temporary.Sub("admin")),
      _environment(_userDirectory, _adminDirectory) {}

void PersistenceTest::SetUp() {
  // The level's directory exists before any user reads it, as a site's
  // share does: a level directory that cannot be found is one whose locks
  // cannot be checked.
  ASSERT_TRUE(std::filesystem::create_directory(_adminDirectory));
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
    if (administrator) zeptesting::SetEnvironment("ZEPSettingAdministrationMode", "1");
    if (!userDirectory.empty()) {
      zeptesting::SetEnvironment("ZEPUserSettingPath", userDirectory.c_str());
    }
    ComponentSession session;
    ASSERT_TRUE(session.IsOpen()) << what;
    body(session);
  });
}

HRESULT PersistenceTest::ReadPrintersFile(const std::string& directory,
                                          ZEPSettingLayerContent* content) const {
  return ZEPMakeSettingStorage()->Read(directory, "Printers", content);
}

}  // namespace prtpersistence

// The fixture of the persistence tests: a fresh temporary directory holding
// the user's settings directory and one administration level, the
// environment that names them, and child processes acting as the user or as
// the administrator.
#ifndef PersistenceFixture_h
#define PersistenceFixture_h

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PrtComponentSession.h"
#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPTestingEnvironment.h"
#include "ZEPTestingTemporaryDirectory.h"

namespace prtpersistence {

using prttest::ComponentSession;

class PersistenceTest : public ::testing::Test {
 protected:
  using Body = std::function<void(ComponentSession&)>;

  // Makes the directory and sets ZEPUserSettingPath and
  // ZEPReferenceSettingPath (one level); unsets ZEPSettingAdministrationMode
  // and ZEPPrintersPath. The directory goes, with everything in it, and the
  // variables are restored at the end.
  PersistenceTest();
  // Makes the level's directory, empty.
  void SetUp() override;

  // Runs `body` in a child process that opens the component as the user,
  // with `userDirectory` (when not empty) as its settings directory instead
  // of the fixture's.
  void AsUser(const char* what, const Body& body, const std::string& userDirectory = "");
  // The same in administration mode: the child's writes, locks and saves go
  // to the administration level's file.
  void AsAdministrator(const char* what, const Body& body);

  // What the printer settings file in `directory` holds, read with the
  // repository's own storage: S_OK, or S_FALSE when there is no file.
  HRESULT ReadPrintersFile(const std::string& directory, ZEPSettingLayerContent* content) const;

  zeptesting::TemporaryDirectory _temporary{"prtpersistence"};
  const std::string _userDirectory;
  const std::string _adminDirectory;

 private:
  void RunAs(bool administrator, const char* what, const Body& body,
             const std::string& userDirectory);

  zeptesting::ScopedSettingsEnvironment _environment;
};

}  // namespace prtpersistence

#endif

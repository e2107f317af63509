// Test seam: environment variables set for a test and put back afterwards.
//
// For tests only. The settings read their environment when a repository is
// first made (ZEPLayeredSettingRepository.h), so a test sets the variables
// before it makes its first controller. setenv is not safe while another
// thread reads the environment: set variables while the test runs alone.
//
//   zeptesting::TemporaryDirectory directory;
//   zeptesting::ScopedSettingsEnvironment settings(directory.Path());
//   ... controllers made here save into the directory ...
#ifndef ZEPTestingEnvironment_h
#define ZEPTestingEnvironment_h

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeptesting {

// Sets `name` to `value`, or unsets it when `value` is null.
void SetEnvironment(const char* name, const char* value);

// Sets (or, with nullopt, unsets) variables and gives each back the value it
// had, or its absence, at the end of the scope.
class ScopedEnvironment {
 public:
  using Variable = std::pair<const char*, std::optional<std::string>>;

  ScopedEnvironment(const char* name, std::optional<std::string> value);
  explicit ScopedEnvironment(std::initializer_list<Variable> variables);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Set(const char* name, const std::optional<std::string>& value);

  // Each variable set, with what it held before, in the order set.
  std::vector<std::pair<std::string, std::optional<std::string>>> _previous;
};

// The environment the settings read, for a test: ZEPUserSettingPath names
// `userDirectory` and ZEPReferenceSettingPath `referencePath` (each unset
// for nullopt); ZEPSettingAdministrationMode and the component's
// ZEPPrintersPath are unset. All restored at the end of the scope.
class ScopedSettingsEnvironment : public ScopedEnvironment {
 public:
  explicit ScopedSettingsEnvironment(std::optional<std::string> userDirectory,
                                     std::optional<std::string> referencePath = std::nullopt);
};

}  // namespace zeptesting

#endif

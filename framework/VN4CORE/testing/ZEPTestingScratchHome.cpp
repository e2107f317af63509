#include "ZEPTestingScratchHome.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace zeptesting {

ScratchHome::ScratchHome()
    : _directory(std::make_unique<TemporaryDirectory>("zep-test-home")), _maker(getpid()) {
  for (const auto& [variable, name] :
       {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"},
        std::pair{"XDG_CACHE_HOME", "cache"}}) {
    const std::string path = _directory->Sub(name);
    if (mkdir(path.c_str(), 0700) != 0) {
      throw std::system_error(errno, std::generic_category(), "mkdir " + path);
    }
    setenv(variable, path.c_str(), 1);
  }
}

ScratchHome::~ScratchHome() {
  // A child of a test that ends through here must not take the directory
  // from the tests still running in the program.
  if (getpid() != _maker) static_cast<void>(_directory.release());
}

}  // namespace zeptesting

// Test seam: a fresh directory for a test, removed with everything in it at
// the end.
//
// For tests only. Every test that touches files works in one, so that no
// test sees another's files or the user's own settings.
#ifndef ZEPTestingTemporaryDirectory_h
#define ZEPTestingTemporaryDirectory_h

#include <string>

namespace zeptesting {

class TemporaryDirectory {
 public:
  // Makes "<$TMPDIR or /tmp>/<prefix>-XXXXXX" with mkdtemp (owner-only);
  // throws std::system_error when it cannot be made.
  explicit TemporaryDirectory(const std::string& prefix = "zep-test");
  // Removes the directory and everything below it; links are removed, never
  // followed.
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& Path() const { return _path; }
  // "<Path()>/<name>"; nothing is made.
  std::string Sub(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

}  // namespace zeptesting

#endif

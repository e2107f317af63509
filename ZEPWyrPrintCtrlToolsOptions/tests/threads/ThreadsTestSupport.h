// What the threaded tests share: the printer settings written into a
// repository, their file written and read with the real storage, and a
// record of what went wrong, safe to add to from any thread.
#ifndef ThreadsTestSupport_h
#define ThreadsTestSupport_h

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PrtGenerationValues.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPSettingRepository.h"

namespace prtthreads {

// The printer settings of write `tag` written into `repository`'s working
// set, "Version" first, as the component stores them: S_OK when every write
// was stored, else E_FAIL.
long WriteSettings(ZEPSettingRepository& repository, const prtgen::Tag& tag,
                   const prtgen::Shape& shape);

// The printer settings of write `tag` saved into the user's file named by the
// environment, with a repository of its own (outside the registry), as
// another process would have left them: the result of the save.
long SaveSettingsFile(const prtgen::Tag& tag, const prtgen::Shape& shape);

// What the user's file in `directory` holds, read with the real storage.
// S_OK, S_FALSE when there is no file, or the storage's failure.
long ReadSettingsFile(const std::string& directory, ZEPSettingLayerContent* content);

// What went wrong, from any thread: a count, a count per kind (what comes
// before the first ':' of each text), and the first examples.
class Findings {
 public:
  void Add(std::string what);
  long Count() const { return _count.load(); }
  // The counts per kind, then the examples, one per line.
  std::string Examples() const;

 private:
  std::atomic<long> _count{0};
  mutable std::mutex _mutex;
  std::map<std::string, long> _kinds;
  std::vector<std::string> _examples;
};

}  // namespace prtthreads

#endif

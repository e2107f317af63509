// What the fuzz targets share: a check that reports and aborts (libFuzzer
// then keeps the input as a crash artifact), and the one scratch directory
// of a target's process.
#ifndef ZEPFuzzSupport_h
#define ZEPFuzzSupport_h

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ZEPResultCodes.h"

namespace zepfuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line,
                              const std::string& detail) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s%s%s\n", file, line, what,
               detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// "0x800A0001 ZEP_E_REPOSITORY_CORRUPT", for messages.
inline std::string CodeText(HRESULT code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  const char* name = ZEPResultCodeName(code);
  return std::string(hex) + " " + (name != nullptr ? name : "(unknown code)");
}

// A directory made once per process under $TMPDIR (else /tmp) and removed
// when the process exits normally. Sub() names a folder in it; Reset()
// empties it between inputs.
class ScratchDirectory {
 public:
  static ScratchDirectory& Instance() {
    static ScratchDirectory* scratch = new ScratchDirectory;
    return *scratch;
  }

  const std::string& Root() const { return _root; }
  std::string Sub(const char* name) const { return _root + "/" + name; }

  void Reset() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(_root, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/zepfuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    _root = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Instance()._root, ignored);
    });
  }

  std::string _root;
};

}  // namespace zepfuzz

#define ZEPFUZZ_CHECK(condition, detail)                                         \
  do {                                                                           \
    if (!(condition)) ::zepfuzz::Fail(#condition, __FILE__, __LINE__, (detail)); \
  } while (false)

#endif

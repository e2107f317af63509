// Fuzzes the administration tool's command line (ParseCommandLine): the
// input split into arguments at NUL bytes, after a fixed program name.
//
// Checked for every input: no crash; a parse that fails says why in one
// line; the usage text is never empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HelpText.h"
#include "ZEPFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"zepprtadmin"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) arguments.push_back(std::move(current));

  const zepprtadmin::ParseResult result = zepprtadmin::ParseCommandLine(arguments);
  if (!result.ok) {
    ZEPFUZZ_CHECK(!result.error.empty(), "a refused command line without a reason");
    ZEPFUZZ_CHECK(result.error.find('\n') == std::string::npos, "a reason of more than one line");
  }
  ZEPFUZZ_CHECK(!zepprtadmin::UsageText().empty(), "no usage text");
  return 0;
}

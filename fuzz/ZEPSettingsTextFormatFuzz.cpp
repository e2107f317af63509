// Fuzzes the administration tool's import format (ParseSettingsDocument)
// with arbitrary text.
//
// Checked for every input: a document that parses writes back
// (WriteSettingsDocument) as text that parses to an equal document and
// writes back the same again, and holds only storable text; a document
// that does not parse has at least one error, every error names a line of
// the input and says something, and the caller's document is left as it
// was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SettingsTextFormat.h"
#include "ZEPFuzzSupport.h"
#include "ZEPUtf8.h"

namespace {

using zepprtadmin::SettingsDocument;

bool Equal(const SettingsDocument& a, const SettingsDocument& b) { return a == b; }

// The lines the parser counts: one more after every line feed, except after
// the last byte.
int LineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

void CheckStorable(const SettingsDocument& document) {
  auto check = [](const std::string& text) {
    ZEPFUZZ_CHECK(zeputf::IsValidUtf8(text.data(), text.size()),
                  "a parsed text that cannot be stored");
  };
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    const std::optional<zepprtadmin::SettingValue>& value = document[row.id];
    if (!value) continue;
    ZEPPrtVisitKind(
        row, [&](const ZEPPrtPathKind&) { check(value->path); },
        [&](const ZEPPrtListKind& list) {
          for (const zepprtadmin::ListEntry& entry : value->entries) {
            check(entry.first);
            check(entry.second);
            if (list.stateWords.empty()) continue;
            bool known = false;
            for (const char* word : list.stateWords) known = known || entry.second == word;
            ZEPFUZZ_CHECK(known, "state \"" + entry.second + "\"");
          }
        });
  }
}

// What a caller's document holds before a parse that must leave it alone.
SettingsDocument Untouched() {
  SettingsDocument document;
  document[ZEPPrtSettingId::NewPrinterDirectory].emplace().path = "untouched";
  document[ZEPPrtSettingId::PrinterGroups].emplace().entries.push_back({"untouched", "p1"});
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SettingsDocument document = Untouched();
  std::vector<zepprtadmin::FormatError> errors;
  const bool parsed = zepprtadmin::ParseSettingsDocument(text, document, errors);
  if (!parsed) {
    ZEPFUZZ_CHECK(!errors.empty(), "a refused document without an error");
    // A text without a header is reported on line 1, even an empty one.
    const int lines = LineCount(text) > 0 ? LineCount(text) : 1;
    for (const auto& error : errors) {
      ZEPFUZZ_CHECK(error.line >= 1 && error.line <= lines,
                    "line " + std::to_string(error.line) + " of " + std::to_string(lines));
      ZEPFUZZ_CHECK(!error.message.empty(), "an error without a message");
    }
    ZEPFUZZ_CHECK(Equal(document, Untouched()), "a refused document changed the caller's");
    return 0;
  }
  ZEPFUZZ_CHECK(errors.empty(), "a parsed document with errors");
  CheckStorable(document);

  const std::string written = zepprtadmin::WriteSettingsDocument(document);
  SettingsDocument again;
  std::vector<zepprtadmin::FormatError> againErrors;
  const bool reparsed = zepprtadmin::ParseSettingsDocument(written, again, againErrors);
  ZEPFUZZ_CHECK(reparsed, againErrors.empty() ? std::string("no error")
                                              : "line " + std::to_string(againErrors[0].line) +
                                                    ": " + againErrors[0].message);
  ZEPFUZZ_CHECK(Equal(again, document), "what was written parses to another document");
  ZEPFUZZ_CHECK(zepprtadmin::WriteSettingsDocument(again) == written,
                "writing the document again gives another text");
  return 0;
}

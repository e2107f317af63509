/*
 * Lets a run that was asked for JSON report its failure as JSON too. Output and error text pass
 * through buffers that forward it to the real streams while counting it and, for errors, keeping a
 * copy. Finish comes last: it sorts the copied error lines into messages and warnings and writes
 * them as one document to the output. AsksForJson works on the raw arguments, so it needs no
 * parsed request.
 */
#include "JsonErrorReport.h"

#include <string_view>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Commands.h"
#include "SettingReport.h"

namespace zepprtadmin {
namespace {

constexpr std::string_view kPrefix = "zepprtadmin: ";
constexpr std::string_view kWarning = "warning: ";

// Whether getopt_long reads `argument` as --json: the whole name or a prefix
// no other long option starts with, before any "=".
bool IsJsonOption(std::string_view argument, const std::vector<std::string>& longOptions) {
  if (argument.size() < 3 || argument.substr(0, 2) != "--") return false;
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  // The exact name wins at once, and so does "--json=x", since the part from "=" on is already cut
  // off.
  if (name == "json") return true;
  if (std::string_view("json").substr(0, name.size()) != name) return false;
  for (const std::string& option : longOptions) {
    // Compares the two dashes and the typed letters: for "--js" that is 4 characters, and another
    // option beginning with them makes the prefix ambiguous.
    if (option != "--json" && option.compare(0, name.size() + 2, argument, 0, name.size() + 2) == 0)
      return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // A newline at the end adds no entry, while an empty line in the middle becomes an empty string.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool AsksForJson(const std::vector<std::string>& arguments) {
  // Every long option: those that stand anywhere and every command's own.
  std::vector<std::string> longOptions;
  std::string commands;
  ListNames("commands", commands);
  // Asks for the general options first, then for each command's by its name; an option found twice
  // does no harm, as the list is only searched.
  for (const std::string& what : Lines("options\n" + commands)) {
    std::string words;
    ListNames(what, words);
    for (std::string& word : Lines(words))
      if (word.rfind("--", 0) == 0) longOptions.push_back(std::move(word));
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") return false;
    if (IsJsonOption(arguments[i], longOptions)) return true;
  }
  return false;
}

// Statuses without a word of their own are "failure"; the number beside it in the document still
// tells them apart.
const char* ExitStatusKind(int status) {
  switch (status) {
    case kExitUsage:
      return "usage";
    case kExitUnreadable:
      return "unreadable";
    default:
      return "failure";
  }
}

JsonErrorReport::CountingBuffer::int_type JsonErrorReport::CountingBuffer::overflow(
    int_type character) {
  // End-of-file is no character to write; not_eof reports success without counting or forwarding
  // anything.
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  ++_count;
  return _target->sputc(traits_type::to_char_type(character));
}

std::streamsize JsonErrorReport::CountingBuffer::xsputn(const char* text, std::streamsize size) {
  // Counts what was offered, even if the target takes less.
  _count += static_cast<std::size_t>(size);
  return _target->sputn(text, size);
}

JsonErrorReport::CopyingBuffer::int_type JsonErrorReport::CopyingBuffer::overflow(
    int_type character) {
  if (!traits_type::eq_int_type(character, traits_type::eof()))
    _text += traits_type::to_char_type(character);
  return CountingBuffer::overflow(character);
}

std::streamsize JsonErrorReport::CopyingBuffer::xsputn(const char* text, std::streamsize size) {
  _text.append(text, static_cast<std::size_t>(size));
  return CountingBuffer::xsputn(text, size);
}

JsonErrorReport::JsonErrorReport(std::ostream& out, std::ostream& err)
    : _outBuffer(out.rdbuf()),
      _errBuffer(err.rdbuf()),
      _outStream(&_outBuffer),
      _errStream(&_errBuffer) {
  // Said at once, as on standard error itself.
  _errStream.setf(std::ios::unitbuf);
}

int JsonErrorReport::Finish(int status) {
  if (!_asked || status == kExitSuccess || status == kExitNotSet) return status;
  // Output already printed as a single document must not be followed by a second one, so the error
  // text alone tells of the failure.
  if (_outBuffer.Count() > 0 && !_documentsAreLines) return status;
  Json messages = Json::array();
  Json warnings = Json::array();
  const std::string& text = _errBuffer.Text();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // The prefix goes first, so "zepprtadmin: warning: x" reaches the warning test as "warning: x"
    // and is stored as "x".
    if (line.substr(0, kPrefix.size()) == kPrefix) line.remove_prefix(kPrefix.size());
    if (line.empty()) continue;
    if (line.substr(0, kWarning.size()) == kWarning) {
      warnings.push_back(std::string(line.substr(kWarning.size())));
    } else {
      messages.push_back(std::string(line));
    }
  }
  const Json document = {
      {"error", {{"status", status}, {"kind", ExitStatusKind(status)}, {"messages", messages}}},
      {"warnings", warnings}};
  // One line after documents one a line, else indented as the documents are.
  _outStream << DumpJson(document, _documentsAreLines ? -1 : 2) << '\n';
  _outStream.flush();
  return status;
}

}  // namespace zepprtadmin

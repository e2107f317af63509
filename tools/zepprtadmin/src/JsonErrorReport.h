// What a --json command prints on standard output when it fails before it
// could print its own document: an error document, so that a script reading
// standard output (jq, say) always gets JSON, with the exit status beside it.
//
//   {"error": {"status": 5, "kind": "unreadable",
//              "messages": ["cannot read the settings repository ...", "... restore it ..."]},
//    "warnings": []}
//
// `messages` are the lines the tool wrote on standard error, without the
// "zepprtadmin: " they start with; `warnings` the level warnings among them.
//
//   JsonErrorReport report(std::cout, std::cerr);
//   int status = RunSomething(report.Out(), report.Err());
//   status = report.Finish(status);
#ifndef ZEPPRTADMIN_JSON_ERROR_REPORT_H
#define ZEPPRTADMIN_JSON_ERROR_REPORT_H

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace zepprtadmin {

// True when the command line asks for JSON: an argument before "--" that
// getopt_long reads as --json (the name, or a prefix that no other option
// shares, with or without "=VALUE"). For a command line that does not parse,
// whose Request is not there to ask.
bool AsksForJson(const std::vector<std::string>& arguments);

// What an error document's status is: "usage" (2), "unreadable" (5), else
// "failure".
const char* ExitStatusKind(int status);

class JsonErrorReport {
 public:
  // Out() writes into `out`, Err() into `err`, which the report keeps a
  // copy of.
  JsonErrorReport(std::ostream& out, std::ostream& err);
  JsonErrorReport(const JsonErrorReport&) = delete;
  JsonErrorReport& operator=(const JsonErrorReport&) = delete;

  std::ostream& Out() { return _outStream; }
  std::ostream& Err() { return _errStream; }

  // The command prints its documents one a line (watch): a failure is
  // reported by an error document after them.
  void DocumentsAreLines() { _documentsAreLines = true; }
  // The command line turned out not to ask for JSON: Finish prints nothing.
  void NotAsked() { _asked = false; }

  // Prints the error document on `out` when `status` is a failure (neither
  // 0 nor get's "not set") and no document was printed (for documents one
  // a line: at all events). Returns `status`.
  int Finish(int status);

 private:
  // Passes everything on to `target`; counts the characters.
  class CountingBuffer : public std::streambuf {
   public:
    explicit CountingBuffer(std::streambuf* target) : _target(target) {}
    std::size_t Count() const { return _count; }

   protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override { return _target->pubsync(); }

    std::streambuf* _target;
    std::size_t _count = 0;
  };
  // Passes everything on to `target`, keeping a copy.
  class CopyingBuffer : public CountingBuffer {
   public:
    explicit CopyingBuffer(std::streambuf* target) : CountingBuffer(target) {}
    const std::string& Text() const { return _text; }

   protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;

   private:
    std::string _text;
  };

  CountingBuffer _outBuffer;
  CopyingBuffer _errBuffer;
  std::ostream _outStream;
  std::ostream _errStream;
  bool _asked = true;
  bool _documentsAreLines = false;
};

}  // namespace zepprtadmin

#endif

// zepprtadmin: shows and changes the printer settings (see `zepprtadmin help`).
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ComponentLoader.h"
#include "ComponentPrinterSettings.h"
#include "Environment.h"
#include "HelpText.h"
#include "JsonErrorReport.h"
#include "Watch.h"

namespace {

int Finish(int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (!out && status == zepprtadmin::kExitSuccess) {
    err << "zepprtadmin: cannot write to standard output\n";
    return zepprtadmin::kExitFailure;
  }
  return status;
}

// `json`: the report of a command line that asks for JSON, else null.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        zepprtadmin::JsonErrorReport* json) {
  const zepprtadmin::ParseResult parsed = zepprtadmin::ParseCommandLine(arguments);
  if (!parsed.ok) {
    err << "zepprtadmin: " << parsed.error << "\n"
        << "Try 'zepprtadmin --help'.\n";
    return zepprtadmin::kExitUsage;
  }
  const zepprtadmin::Request& request = parsed.request;
  if (json != nullptr && !request.json) json->NotAsked();
  if (json != nullptr && request.command == zepprtadmin::CommandKind::Watch)
    json->DocumentsAreLines();
  // Help, --version and --list-names never touch the settings.
  if (const std::optional<std::string> text = zepprtadmin::TextWithoutSettings(request)) {
    out << *text;
    return Finish(zepprtadmin::kExitSuccess, out, err);
  }
  // The repository reads the variables when it is made, as the component
  // loads: they are set first.
  zepprtadmin::ApplyEnvironment(request);
  // watch reads SIGINT and SIGTERM from a descriptor: no thread the
  // component may start can take them first.
  if (request.command == zepprtadmin::CommandKind::Watch && !zepprtadmin::BlockEndingSignals()) {
    err << "zepprtadmin: cannot block SIGINT and SIGTERM\n";
    return zepprtadmin::kExitFailure;
  }
  zepprtadmin::LoadedComponent component;
  std::string error;
  if (!component.Load(request.componentPath, error)) {
    err << "zepprtadmin: " << error << '\n';
    if (component.UsageProblem()) return zepprtadmin::kExitUsage;
    return component.RepositoryUnreadable() ? zepprtadmin::kExitUnreadable
                                            : zepprtadmin::kExitFailure;
  }
  zepprtadmin::ComponentPrinterSettings settings(component.Settings(), component.Controller());
  return Finish(zepprtadmin::RunCommand(request, settings, {std::cin, out, err}), out, err);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing may escape main: a failure is reported and exits with 1. A
  // command line that asks for JSON gets a JSON document on standard output
  // whatever fails.
  int status = zepprtadmin::kExitFailure;
  std::optional<zepprtadmin::JsonErrorReport> json;
  std::ostream* err = &std::cerr;
  try {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (zepprtadmin::AsksForJson(arguments)) json.emplace(std::cout, std::cerr);
    std::ostream& out = json ? json->Out() : std::cout;
    err = json ? &json->Err() : &std::cerr;
    status = Run(arguments, out, *err, json ? &*json : nullptr);
  } catch (const std::bad_alloc&) {
    *err << "zepprtadmin: out of memory\n";
  } catch (const std::exception& exception) {
    *err << "zepprtadmin: internal error: " << exception.what() << '\n';
  } catch (...) {
    *err << "zepprtadmin: internal error\n";
  }
  if (json) {
    try {
      status = json->Finish(status);
    } catch (...) {
      // The messages were said on standard error; the status tells the rest.
    }
  }
  return status;
}

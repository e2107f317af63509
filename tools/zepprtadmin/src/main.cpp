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
#include "Watch.h"

namespace {

int Finish(int status) {
  std::cout.flush();
  if (!std::cout && status == zepprtadmin::kExitSuccess) {
    std::cerr << "zepprtadmin: cannot write to standard output\n";
    return zepprtadmin::kExitFailure;
  }
  return status;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const zepprtadmin::ParseResult parsed = zepprtadmin::ParseCommandLine(arguments);
  if (!parsed.ok) {
    std::cerr << "zepprtadmin: " << parsed.error << "\n"
              << "Try 'zepprtadmin --help'.\n";
    return zepprtadmin::kExitUsage;
  }
  const zepprtadmin::Request& request = parsed.request;
  // Help, --version and --list-names never touch the settings.
  if (const std::optional<std::string> text = zepprtadmin::TextWithoutSettings(request)) {
    std::cout << *text;
    return Finish(zepprtadmin::kExitSuccess);
  }
  // The repository reads the variables when it is made, as the component
  // loads: they are set first.
  zepprtadmin::ApplyEnvironment(request);
  // watch reads SIGINT and SIGTERM from a descriptor: no thread the
  // component may start can take them first.
  if (request.command == zepprtadmin::CommandKind::Watch && !zepprtadmin::BlockEndingSignals()) {
    std::cerr << "zepprtadmin: cannot block SIGINT and SIGTERM\n";
    return zepprtadmin::kExitFailure;
  }
  zepprtadmin::LoadedComponent component;
  std::string error;
  if (!component.Load(request.componentPath, error)) {
    std::cerr << "zepprtadmin: " << error << '\n';
    if (component.UsageProblem()) return zepprtadmin::kExitUsage;
    return component.RepositoryUnreadable() ? zepprtadmin::kExitUnreadable
                                            : zepprtadmin::kExitFailure;
  }
  zepprtadmin::ComponentPrinterSettings settings(component.Settings(), component.Controller());
  zepprtadmin::SelfInvocation self;
  self.componentPath = request.componentPath;
  return Finish(zepprtadmin::RunCommand(request, settings, {std::cin, std::cout, std::cerr}, self));
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing may escape main: a failure is reported and exits with 1.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "zepprtadmin: out of memory\n";
  } catch (const std::exception& exception) {
    std::cerr << "zepprtadmin: internal error: " << exception.what() << '\n';
  } catch (...) {
    std::cerr << "zepprtadmin: internal error\n";
  }
  return zepprtadmin::kExitFailure;
}

// zepprtadmin: shows and changes the printer settings (see `zepprtadmin help`).
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ComponentLoader.h"
#include "ComponentPrinterSettings.h"
#include "Environment.h"
#include "Watch.h"

namespace {

bool NeedsNoComponent(zepprtadmin::CommandKind command) {
  return command == zepprtadmin::CommandKind::Help ||
         command == zepprtadmin::CommandKind::Version ||
         command == zepprtadmin::CommandKind::ListNames;
}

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
  if (NeedsNoComponent(request.command)) {
    // These commands never touch the settings.
    std::string text;
    if (request.command == zepprtadmin::CommandKind::Help) {
      text = request.helpTopic ? zepprtadmin::CommandHelpText(*request.helpTopic)
                               : zepprtadmin::UsageText();
    } else if (request.command == zepprtadmin::CommandKind::Version) {
      text = zepprtadmin::VersionText();
    } else {
      zepprtadmin::ListNames(request.listNames, text);
    }
    std::cout << text;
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
  return Finish(zepprtadmin::RunCommand(request, settings, {std::cin, std::cout, std::cerr}));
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

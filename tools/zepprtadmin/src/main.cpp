// zepprtadmin: shows and changes the printer settings (see `zepprtadmin help`).
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ComponentLoader.h"
#include "ComponentPrinterSettings.h"

namespace {

int Run(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const zepprtadmin::ParseResult parsed = zepprtadmin::ParseCommandLine(arguments);
  if (!parsed.ok) {
    std::cerr << "zepprtadmin: " << parsed.error << "\n"
              << "Try 'zepprtadmin help'.\n";
    return zepprtadmin::kExitUsage;
  }
  if (parsed.request.command == zepprtadmin::CommandKind::Help) {
    std::cout << zepprtadmin::UsageText();
    return zepprtadmin::kExitSuccess;
  }
  zepprtadmin::LoadedComponent component;
  std::string error;
  if (!component.Load(parsed.request.componentPath, error)) {
    std::cerr << "zepprtadmin: " << error << '\n';
    return zepprtadmin::kExitFailure;
  }
  zepprtadmin::ComponentPrinterSettings settings(component.Settings(), component.Controller());
  const int status =
      zepprtadmin::RunCommand(parsed.request, settings, {std::cin, std::cout, std::cerr});
  std::cout.flush();
  if (!std::cout && status == zepprtadmin::kExitSuccess) {
    std::cerr << "zepprtadmin: cannot write to standard output\n";
    return zepprtadmin::kExitFailure;
  }
  return status;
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

// What the tool prints about itself: the usage (`help`, `--help`, from which
// help2man makes the manual page), each command's help, the version, and the
// words for completion scripts (--list-names). None of them needs the
// settings, so they are answered before the component is loaded.
#ifndef ZEPPRTADMIN_HELP_TEXT_H
#define ZEPPRTADMIN_HELP_TEXT_H

#include <optional>
#include <string>
#include <string_view>

#include "CommandLine.h"

namespace zepprtadmin {

// The text printed by `help` and `--help`.
std::string UsageText();
// The text printed by `help COMMAND` and `COMMAND --help`.
std::string CommandHelpText(std::string_view command);
// "zepprtadmin 1.0.0" and a line of what it is, printed by --version.
std::string VersionText();

// What a help, --version or --list-names request prints (the one place that
// answers them); nullopt for every command that works on the settings.
std::optional<std::string> TextWithoutSettings(const Request& request);

}  // namespace zepprtadmin

#endif

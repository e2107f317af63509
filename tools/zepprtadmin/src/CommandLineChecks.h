// The checks of a parsed command line: which options a command takes, the
// directory options, --list-names, and every argument of a command (arity,
// setting names, the PATH:STATE and NAME=PRINTERS forms of list entries, UTF-8), so that a
// command that starts has nothing left to refuse.
//
// Each answers false with the reason in `error`: one line that names the
// argument it is about.
#ifndef ZEPPRTADMIN_COMMAND_LINE_CHECKS_H
#define ZEPPRTADMIN_COMMAND_LINE_CHECKS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "CommandTable.h"

namespace zepprtadmin {

// `given`: the bits of the options on the command line.
bool CheckOptionsOf(const CommandEntry& command, unsigned given, std::string& error);

// --settings-dir and --reference-dir (`option` without "--").
bool CheckDirectoryOption(const char* option, const std::string& directory, std::string& error);

bool CheckListNamesTopic(std::string_view what, std::string& error);

// --reason TEXT: one short line (ZEPIsStorableLockReason), not empty.
bool CheckLockReason(const std::string& reason, std::string& error);

// --at=N: a position in a list, from 1.
bool ParsePosition(const std::string& text, std::optional<std::size_t>& position,
                   std::string& error);

// --max-count=N: a number of records from 1.
bool ParseMaxCount(const std::string& text, std::optional<std::size_t>& count, std::string& error);

// The longest a publish waits for a level's lock: what --wait alone asks,
// and the most --wait=SECONDS takes (the repository's own bound, a day).
inline constexpr double kLongestWaitSeconds = 86400;

// --wait=SECONDS: a number of seconds from 0 to kLongestWaitSeconds.
bool ParseWaitSeconds(const std::string& text, std::optional<double>& seconds, std::string& error);

// Checks the command's arguments (`values`, after the command's name; `none`:
// --none was given) and fills the request from them.
bool CheckArguments(const CommandEntry& command, const std::vector<std::string>& values, bool none,
                    Request& request, std::string& error);

}  // namespace zepprtadmin

#endif

// watch: prints each change of the settings as it lands.
//
// The repository is read once per process, so each new state is read by a
// fresh run of the tool itself (`show --json`, with the same options and
// variables) and compared with the last one. A new state is looked for when
// inotify reports the repository's file written, replaced or removed in the
// user's settings directory or in an administration directory (directories
// that do not exist yet are waited for through their nearest parent), after
// the events have been quiet for a moment; a state whose files did not
// change (same inode, size and times) is not read again. SIGINT and SIGTERM
// end it with exit status 0.
#ifndef ZEPPRTADMIN_WATCH_H
#define ZEPPRTADMIN_WATCH_H

#include "Commands.h"

namespace zepprtadmin {

// Blocks SIGINT and SIGTERM in the calling thread, so that they are read
// from a descriptor. Called before anything starts a thread (before the
// component is loaded): threads take the mask of their creator.
bool BlockEndingSignals();

// Prints, once it watches, "zepprtadmin: watching DIR, ..." on standard
// error; then one line per changed setting on standard output (with
// --json one JSON document a line), and each new level warning on standard
// error.
int RunWatch(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams,
             const SelfInvocation& self);

}  // namespace zepprtadmin

#endif

// watch: prints each change of the settings as it lands.
//
// Built on the settings' change notification (ZEPSettingChangeNotification.h):
// a callback on the component's controller, the notification's descriptor
// polled with SIGINT and SIGTERM's, and a dispatch when it is readable. The
// repository takes up what changed on disk (the user's file saved by another
// process, a level published, appearing, going away or coming back) before
// the callback; the state is then read in this process, as show --json reads
// it, and compared with the last one. SIGINT and SIGTERM end it with exit
// status 0.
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
int RunWatch(const Request& request, PrinterSettingsAccess& settings, CommandStreams streams);

}  // namespace zepprtadmin

#endif

// Who saves, where and when: what a save's record and a publish's lock file
// say of the process making them.
#ifndef ZEPSaveIdentity_h
#define ZEPSaveIdentity_h

#include <string>

// Now, in UTC: "2026-12-24T10:15:00Z".
std::string ZEPCurrentTimeUtc();
// A file's last change, in the same form; empty when it cannot be had.
std::string ZEPFileTimeUtc(const std::string& path);
// The login name of the process's effective user, or its number.
std::string ZEPCurrentUserName();
// The machine's host name ("unknown" when it cannot be had).
std::string ZEPCurrentHostName();
// "process 1234 on host h, user u, since 2026-12-24T10:15:00Z".
std::string ZEPDescribeCurrentProcess();
// Whether `holder`, a text ZEPDescribeCurrentProcess made, names a process
// of this host (by its host name) that no longer runs. False when it names
// another host, a process that runs (or whose number another process has
// taken since), or is not such a text.
bool ZEPHolderHasEnded(const std::string& holder);

#endif

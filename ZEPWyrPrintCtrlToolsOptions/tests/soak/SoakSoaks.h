// The two soaks of prtoptions_soak; each prints its figures and answers the
// program's exit status (0: no violation; 1: a violation; 2: bad options).
#ifndef SoakSoaks_h
#define SoakSoaks_h

#include "SoakSupport.h"

namespace prtsoak {

int RunKillSoak(const Options& options);
int RunWritersSoak(const Options& options);

}  // namespace prtsoak

#endif

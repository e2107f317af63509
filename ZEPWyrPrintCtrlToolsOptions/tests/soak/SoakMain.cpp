// prtoptions_soak: runs one soak and prints its figures.
//
//   prtoptions_soak kill --mode user|admin (--seconds S | --rounds N)
//                        [--fresh-every N] [--entries N] [--seed N]
//   prtoptions_soak writers --mode user|admin --writers N (--seconds S | --operations N)
//                           [--seed N]
//
// Exit status: 0 when nothing went wrong, 1 on any violation, 2 on bad
// arguments.
#include <cstdio>
#include <cstring>

#include "SoakSoaks.h"

int main(int argc, char** argv) {
  const char* usage =
      "usage: prtoptions_soak kill --mode user|admin (--seconds S | --rounds N)"
      " [--fresh-every N] [--entries N] [--seed N]\n"
      "       prtoptions_soak writers --mode user|admin --writers N"
      " (--seconds S | --operations N) [--seed N]\n";
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const prtsoak::Options options(argc, argv, 2);
  const bool kill = std::strcmp(argv[1], "kill") == 0;
  const bool writers = std::strcmp(argv[1], "writers") == 0;
  if (!kill && !writers) {
    std::fputs(usage, stderr);
    return 2;
  }
  const auto problems =
      kill ? options.Problems({"mode", "seconds", "rounds", "fresh-every", "entries", "seed"},
                              {"seconds", "rounds", "fresh-every", "entries", "seed"})
           : options.Problems({"mode", "writers", "seconds", "operations", "seed"},
                              {"writers", "seconds", "operations", "seed"});
  if (!problems.empty()) {
    for (const std::string& problem : problems)
      std::fprintf(stderr, "prtoptions_soak: %s\n", problem.c_str());
    std::fputs(usage, stderr);
    return 2;
  }
  return kill ? prtsoak::RunKillSoak(options) : prtsoak::RunWritersSoak(options);
}

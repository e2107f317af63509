// The paired runner every in-process benchmark program uses: each case (our
// operation or a floor) runs in blocks of a fixed number of iterations, and
// the blocks of all cases alternate within the one process run, round after
// round. A ratio is then taken per round, between two blocks a fraction of
// a second apart, so that a change in the machine's load or the disk's
// latency falls on both sides of it; bench/run-all takes the median of the
// ratios and shows their spread.
//
// Each round runs one block of every case, in the order given on even
// rounds and in the reverse order on odd ones, so that neither side of a
// pair always runs first (list a case beside the floor it is compared with).
// Before the rounds, every case is calibrated once (which also warms it up):
// the number of iterations that fills one block, kept for every round.
//
// Options of a program built on it:
//   --rounds=R      rounds (default 30)
//   --block-ms=M    target length of one block in milliseconds (default 10)
//   --filter=REGEX  only the cases whose name REGEX finds (ECMAScript)
//   --out=FILE      the per-round figures as JSON (see RunPaired)
//   --quick         one round of one iteration per case, uncalibrated: proves
//                   that every case runs; the figures mean nothing
//   --list          the case names, one a line
#ifndef PairedRun_h
#define PairedRun_h

#include <functional>
#include <string>
#include <vector>

namespace zepbench {

struct Case {
  std::string name;
  // Runs `iterations` iterations of the measured work; false, with `error`
  // set, when one failed. The block's wall and thread CPU time is what it
  // takes.
  std::function<bool(long iterations, std::string& error)> run;
  // Runs before every block of the case, untimed (say, putting the working
  // set in the state the case measures); may be empty.
  std::function<bool(std::string& error)> prepare;
  // The most iterations a block may have (0: no bound), for a case whose
  // prepare makes what each iteration uses up.
  long maxIterations = 0;
};

// Runs the cases as told above; prints one line per case (its iterations per
// block and the median, minimum and maximum time per iteration) and, with
// --out, writes
//   {"rounds": R, "block_seconds": B, "quick": false,
//    "cases": [{"name": ..., "iterations": K, "error": null,
//               "wall": [seconds per iteration, one per round],
//               "cpu": [thread CPU seconds per iteration, one per round]}]}
// A case that fails is reported with its error and its figures dropped; the
// others go on. Answers 0 when every case ran, 1 when one failed, 2 for a
// bad option or filter.
int RunPaired(int argc, char** argv, const std::vector<Case>& cases);

}  // namespace zepbench

#endif

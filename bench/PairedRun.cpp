/*
 * Times a set of benchmark cases in interleaved rounds, so that a slow drift in the machine's
 * speed is spread over the cases instead of falling on one. The cases that match the filter are
 * first calibrated to an iteration count that fills a block; each round then times one block per
 * case, and the results are reported as medians per iteration. A case's error is kept in its own
 * record: once set, later rounds pass over that case while the others go on.
 */
#include "PairedRun.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zepbench {
namespace {

// The defaults give 30 blocks of 10 ms, about 0.3 s of timed work per case beside calibration and
// preparation.
struct Options {
  long rounds = 30;
  double blockSeconds = 0.010;
  std::string filter;
  std::string out;
  bool quick = false;
  bool list = false;
};

// The value of `--name=VALUE` in `argument`, or null.
const char* ValueOf(const char* argument, const char* name) {
  const std::size_t length = std::strlen(name);
  // The equals sign must follow the name directly, so "--rounds=5" gives "5" and "--roundsX=5"
  // gives null. "--out=" gives an empty string, not null.
  if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return nullptr;
  return argument + length + 1;
}

bool PositiveNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  // strtod also accepts "nan" and "inf"; the comparison with 0 turns away the first and isfinite
  // the second.
  return end != text && *end == '\0' && value > 0 && std::isfinite(value);
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const char* value = nullptr;
    double number = 0;
    if (std::strcmp(argument, "--quick") == 0) {
      options.quick = true;
    } else if (std::strcmp(argument, "--list") == 0) {
      options.list = true;
    } else if ((value = ValueOf(argument, "--rounds")) != nullptr) {
      // Any notation for a whole number will do: "1e2" means 100 rounds, while "2.5" is rejected.
      if (!PositiveNumber(value, number) || number != std::floor(number)) return false;
      options.rounds = static_cast<long>(number);
    } else if ((value = ValueOf(argument, "--block-ms")) != nullptr) {
      if (!PositiveNumber(value, number)) return false;
      options.blockSeconds = number / 1000;
    } else if ((value = ValueOf(argument, "--filter")) != nullptr) {
      options.filter = value;
    } else if ((value = ValueOf(argument, "--out")) != nullptr) {
      options.out = value;
    } else {
      return false;
    }
  }
  return true;
}

// Counts the calling thread alone, so work that a case hands to other threads shows in the wall
// time but not here.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// `source` points into the caller's list of cases, which must outlive this record. `wall` and
// `cpu` grow together, one entry per successful round, and an empty `error` is what marks the case
// as still running.
struct Measured {
  const Case* source = nullptr;
  long iterations = 1;
  std::string error;
  std::vector<double> wall;  // seconds per iteration, one per round
  std::vector<double> cpu;

  bool failed() const { return !error.empty(); }
};

// One block: prepared untimed, then timed. False when the case failed.
bool RunBlock(Measured& measured, long iterations, double& wall, double& cpu) {
  const Case& work = *measured.source;
  if (work.prepare && !work.prepare(measured.error)) {
    // A failure needs some text, because failed() looks only at whether `error` is empty; without
    // it the case would be run again in the next round.
    if (measured.error.empty()) measured.error = "preparation failed";
    return false;
  }
  // The CPU clock is read outside the two wall clock readings, so its own cost stays out of the
  // wall time.
  const double cpuStart = ThreadCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  const bool ok = work.run(iterations, measured.error);
  const auto wallEnd = std::chrono::steady_clock::now();
  const double cpuEnd = ThreadCpuSeconds();
  if (!ok) {
    if (measured.error.empty()) measured.error = "failed";
    return false;
  }
  wall = std::chrono::duration<double>(wallEnd - wallStart).count();
  cpu = cpuEnd - cpuStart;
  return true;
}

// The iterations that fill one block, found by growing a trial block until
// it lasts at least a fifth of the target. The first trial is a warm-up
// whatever it lasts (a first save, say, may read a whole file that the next
// ones do not); of the later ones the fastest time per iteration counts, so
// that one slow disk sync does not shrink every block.
void Calibrate(Measured& measured, double blockSeconds) {
  // A case without a limit of its own gets 2^40. Reaching the limit ends the calibration even when
  // the block is still too short.
  const long most = measured.source->maxIterations > 0 ? measured.source->maxIterations : 1L << 40;
  long iterations = 1;
  double fastest = 0;
  for (int trial = 1;; ++trial) {
    double wall = 0, cpu = 0;
    if (!RunBlock(measured, iterations, wall, cpu)) return;
    const double perIteration = wall / static_cast<double>(iterations);
    if (trial >= 2 && (fastest == 0 || perIteration < fastest)) fastest = perIteration;
    if (trial >= 2 && (wall >= blockSeconds / 5 || iterations >= most)) {
      // With a 10 ms block and a fastest time of 4 us this gives 2500 iterations. At 50 ms per
      // iteration the quotient 0.2 rounds to 0 and is raised to 1. If the clock saw no time pass,
      // the trial's own count is kept.
      measured.iterations =
          fastest > 0 ? std::max(1L, static_cast<long>(std::llround(blockSeconds / fastest)))
                      : iterations;
      measured.iterations = std::min(measured.iterations, most);
      return;
    }
    // A quarter of a block next, at most ten times more at a step, so a slow
    // first iteration cannot overshoot by much.
    const double wanted =
        perIteration > 0 ? blockSeconds / 4 / perIteration : static_cast<double>(iterations) * 10;
    // At 1 us per iteration and a 10 ms block, 2500 are wanted, but the trials go 1, 10, 100,
    // 1000, 2500; the last takes 2.5 ms, over the 2 ms needed, and ends the search. After the
    // first trial the count grows by at least one, short of the limit, so the search cannot stall.
    iterations = std::min(most, std::clamp(static_cast<long>(wanted),
                                           trial == 1 ? 1L : iterations + 1, iterations * 10));
  }
}

// Takes a copy because it sorts, which leaves the caller's values in round order. An even count
// averages the middle two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Numbers(const std::vector<double>& values) {
  std::string text = "[";
  char number[32];
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.6g", i == 0 ? "" : ", ", values[i]);
    text += number;
  }
  return text + "]";
}

bool WriteJson(const std::string& path, const Options& options,
               const std::vector<Measured>& measured) {
  // An open that fails is not tested here: the stream stays in its failed state, the writes do
  // nothing, and the final return gives false.
  std::ofstream out(path, std::ios::trunc);
  out << "{\"rounds\": " << options.rounds << ", \"block_seconds\": " << options.blockSeconds
      << ", \"quick\": " << (options.quick ? "true" : "false") << ",\n \"cases\": [";
  for (std::size_t i = 0; i < measured.size(); ++i) {
    // A failed case is written with its error and empty arrays, even if some of its rounds had
    // been measured before it failed.
    const Measured& m = measured[i];
    out << (i == 0 ? "\n" : ",\n") << "  {\"name\": " << Quoted(m.source->name)
        << ", \"iterations\": " << m.iterations
        << ", \"error\": " << (m.failed() ? Quoted(m.error) : "null")
        << ",\n   \"wall\": " << Numbers(m.failed() ? std::vector<double>{} : m.wall)
        << ",\n   \"cpu\": " << Numbers(m.failed() ? std::vector<double>{} : m.cpu) << "}";
  }
  out << "\n ]}\n";
  out.flush();
  return static_cast<bool>(out);
}

// Picks the largest unit that leaves at least 1 before rounding, so 0.00025 prints as "250 us";
// anything under a microsecond is given in ns.
std::string TimeText(double seconds) {
  char text[32];
  if (seconds >= 1)
    std::snprintf(text, sizeof text, "%.3g s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
  return text;
}

}  // namespace

// The result serves as an exit code: 2 for bad arguments or a bad filter, 1 when a case failed or
// the output file could not be written, otherwise 0.
int RunPaired(int argc, char** argv, const std::vector<Case>& cases) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--rounds=R] [--block-ms=M] [--filter=REGEX] [--out=FILE] [--quick] "
                 "[--list]\n",
                 argv[0]);
    return 2;
  }
  std::regex filter;
  try {
    filter = std::regex(options.filter);
  } catch (const std::regex_error&) {
    std::fprintf(stderr, "%s: not a regular expression: %s\n", argv[0], options.filter.c_str());
    return 2;
  }
  std::vector<Measured> measured;
  for (const Case& work : cases) {
    // regex_search accepts a match anywhere in the name, so part of a name is enough to select a
    // case.
    if (options.filter.empty() || std::regex_search(work.name, filter)) {
      measured.push_back(Measured{&work, 1, {}, {}, {}});
    }
  }
  if (options.list) {
    for (const Measured& m : measured) std::printf("%s\n", m.source->name.c_str());
    return 0;
  }
  // Overrides --rounds. As calibration is skipped too, each case runs a single block of one
  // iteration.
  if (options.quick) options.rounds = 1;

  if (!options.quick) {
    for (Measured& m : measured) Calibrate(m, options.blockSeconds);
  }
  for (long round = 0; round < options.rounds; ++round) {
    for (std::size_t step = 0; step < measured.size(); ++step) {
      // Odd rounds go backwards: three cases run as 0, 1, 2 and then 2, 1, 0, so no case gains
      // from a fixed place in the round or a fixed predecessor.
      Measured& m = measured[round % 2 == 0 ? step : measured.size() - 1 - step];
      if (m.failed()) continue;
      double wall = 0, cpu = 0;
      if (!RunBlock(m, m.iterations, wall, cpu)) continue;
      m.wall.push_back(wall / static_cast<double>(m.iterations));
      m.cpu.push_back(cpu / static_cast<double>(m.iterations));
    }
  }

  bool allRan = true;
  for (const Measured& m : measured) {
    if (m.failed()) {
      allRan = false;
      std::printf("%-56s ERROR: %s\n", m.source->name.c_str(), m.error.c_str());
      continue;
    }
    // The iterators can be dereferenced because there is at least one round, and a case that has
    // not failed has a sample from each.
    const auto [least, most] = std::minmax_element(m.wall.begin(), m.wall.end());
    std::printf("%-56s %10ld it/block  wall %-9s (%s to %s)  cpu %s\n", m.source->name.c_str(),
                m.iterations, TimeText(Median(m.wall)).c_str(), TimeText(*least).c_str(),
                TimeText(*most).c_str(), TimeText(Median(m.cpu)).c_str());
  }
  // Written even when some cases failed, so the results of the others are kept.
  if (!options.out.empty() && !WriteJson(options.out, options, measured)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], options.out.c_str());
    return 1;
  }
  return allRan ? 0 : 1;
}

}  // namespace zepbench

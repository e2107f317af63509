// The writers soak: several processes write one repository file at once
// (user mode: the user's file, changed in place under SQLite's write lock;
// administration mode: the level, published whole under its lock file),
// each its own settings beside the component's, some of the component's
// settings shared by all, values and locks, saving now and then; a refused
// save (busy, the level's lock held) is counted and retried. At the end the
// file must hold each writer's last saved value and lock of its own
// settings, the shared settings as the last save that wrote them left them,
// every setting whole, and one record per save.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "SoakSoaks.h"
#include "SoakSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPResultCodes.h"
#include "ZEPSettingStorage.h"
#include "ZEPSysParamMap.h"
#include "ZEPSysSettingController.h"

namespace prtsoak {
namespace {

// Positions in ZEPPrtSettingTable of the two settings that every writer writes. OwnedPathOf hands
// out positions 1 and 2, so the shared settings and the owned ones do not overlap.
constexpr std::size_t kDirectories = 0;
constexpr std::size_t kGroups = 3;

// Writer 2 with "Count" gives "Soak2Count". The number in the key is what keeps the writers' own
// settings apart in the one repository.
std::string KeyOf(long writer, const char* part) {
  return Join({"Soak", std::to_string(writer), part});
}

// A writer's own settings, in the same repository as the printer settings:
// a list (a count and two arrays, as the component keeps its lists) and a
// value, each a setting of the controller's parameter maps, so that a save
// writes each whole.
class SoakController : public ZEPSysSettingController {
 public:
  explicit SoakController(long writer) : ZEPSysSettingController("Printers") {
    _texts.reserve(6);
    for (const std::string& text :
         {KeyOf(writer, "List"), KeyOf(writer, "Count"), KeyOf(writer, "Names"),
          KeyOf(writer, "Marks"), KeyOf(writer, "Setting"), KeyOf(writer, "Value")})
      _texts.push_back(text);
    // These arrays point into the strings' own buffers, so _texts must not change once they are
    // filled. In each array the first text names the setting, the ones after it are the keys that
    // get written and locked, and a null pointer ends it.
    for (int i = 0; i < 4; ++i) _list[i] = _texts[static_cast<std::size_t>(i)].data();
    _list[4] = nullptr;
    _value[0] = _texts[4].data();
    _value[1] = _texts[5].data();
    _value[2] = nullptr;
    _listMap = std::make_unique<ZEPSysParamMap>(&_head, _list);
    _valueMap = std::make_unique<ZEPSysParamMap>(&_head, _value);
    // Both maps are built on the address of _head, so it is passed on to the controller only after
    // the second one exists.
    _ParamMapList = _head;
  }

  // Count, names and marks all come from one tag. ExamineOwnList relies on that: it takes the tag
  // from the first name and rejects the list if any of the three parts belongs to another write.
  long WriteList(const Tag& tag, const prtgen::Shape& shape) {
    const prtgen::Strings names = Names(tag, shape), marks = Marks(tag, shape);
    int count = static_cast<int>(names.size());
    if (WriteAttr(_list[1], &count, 1) != 1) return E_FAIL;
    return WriteStrings(_list[2], names) && WriteStrings(_list[3], marks) ? S_OK : E_FAIL;
  }
  long WriteValue(const Tag& tag) {
    ZEPUnicodeString value(prtgen::Entry("value", tag, 0, prtgen::Shape{}).c_str());
    return WriteAttr(_value[1], &value) == 1 ? S_OK : E_FAIL;
  }
  long LockList(bool lock) {
    long result = S_OK;
    // Goes through all three keys even after a refusal and reports the failure at the end. The
    // list has one lock in the soak's eyes, and keys that differ are reported as locked apart.
    for (int k = 1; k <= 3; ++k)
      if ((lock ? Lock(_list[k]) : Unlock(_list[k])) != S_OK) result = E_FAIL;
    return result;
  }
  long LockValue(bool lock) { return lock ? Lock(_value[1]) : Unlock(_value[1]); }

  // Names and Marks depend on nothing but the tag and the shape, so the check at the end can
  // rebuild the exact list a writer wrote without its having been stored anywhere.
  static prtgen::Strings Names(const Tag& tag, const prtgen::Shape& shape) {
    prtgen::Strings list;
    for (int i = 1; i <= Length(tag, shape); ++i)
      list.push_back(prtgen::Entry("soak", tag, i, shape));
    return list;
  }
  static prtgen::Strings Marks(const Tag& tag, const prtgen::Shape& shape) {
    prtgen::Strings list;
    for (int i = 1; i <= Length(tag, shape); ++i)
      list.push_back(prtgen::Entry("mark", tag, i, shape));
    return list;
  }

 private:
  // The length varies from write to write but is fixed for a given tag, between base and base +
  // spread - 1. With base 1 and spread 40, a mix of 85 gives 1 + 85 % 40 = 6 entries. Spread must
  // not be 0, and base must be at least 1, since ExamineOwnList takes an empty list of names for a
  // broken one.
  static int Length(const Tag& tag, const prtgen::Shape& shape) {
    return shape.base +
           static_cast<int>(prtgen::Mix(tag, 5) % static_cast<std::uint64_t>(shape.spread));
  }
  bool WriteStrings(const char* key, const prtgen::Strings& items) {
    std::vector<ZEPUnicodeString> strings;
    strings.reserve(items.size());
    for (const std::string& item : items) strings.emplace_back(item.c_str());
    std::vector<ZEPUnicodeString*> pointers;
    // The addresses are taken only once `strings` is complete, because a vector that grows moves
    // its elements.
    for (ZEPUnicodeString& each : strings) pointers.push_back(&each);
    return WriteAttr(key, pointers.data(), static_cast<long>(pointers.size())) == 1;
  }

  std::vector<std::string> _texts;
  char* _list[5];
  char* _value[3];
  ZEPSysParamMap* _head = nullptr;
  std::unique_ptr<ZEPSysParamMap> _listMap, _valueMap;
};

// A writer's own list and value as a file holds them.
prtgen::FoundSetting ExamineOwnList(const ZEPSettingLayerContent& content, long writer,
                                    const prtgen::Shape& shape) {
  prtgen::FoundSetting found;
  const std::string keys[3] = {KeyOf(writer, "Count"), KeyOf(writer, "Names"),
                               KeyOf(writer, "Marks")};
  const ZEPSettingValue* values[3];
  int present = 0;
  // The first key's lock stands for the whole list, and a key that differs from it sets lockMixed.
  // Locks are looked at before the values, so a list that was locked but never written still
  // reports its lock.
  found.locked = prtgen::LockOf(content, keys[0].c_str());
  for (int k = 0; k < 3; ++k) {
    values[k] = prtgen::ValueOf(content, keys[k].c_str());
    present += values[k] != nullptr ? 1 : 0;
    if (prtgen::LockOf(content, keys[k].c_str()) != found.locked) found.lockMixed = true;
  }
  // None of the three keys holding a value means the list was never written, which is a valid
  // state; one or two of them holding a value is a torn write.
  if (present == 0) return found;
  found.found = prtgen::Found::Broken;
  if (present != 3 || values[0]->integers.size() != 1 || values[1]->strings.empty()) {
    found.why = "its keys do not all hold a value";
    return found;
  }
  int position = 0;
  // The tag is read from the first name alone, then the complete lists for that tag are generated
  // and compared. If the file held names of generation 7 beside marks of generation 9, the names
  // would match and the marks would not.
  if (!prtgen::ParseEntry(values[1]->strings.front(), "soak", &found.tag, &position) ||
      values[0]->integers[0] != static_cast<int>(values[1]->strings.size()) ||
      values[1]->strings != SoakController::Names(found.tag, shape) ||
      values[2]->strings != SoakController::Marks(found.tag, shape)) {
    found.why = "not one write's list";
    return found;
  }
  found.found = prtgen::Found::Whole;
  return found;
}

prtgen::FoundSetting ExamineOwnValue(const ZEPSettingLayerContent& content, long writer) {
  prtgen::FoundSetting found;
  const std::string key = KeyOf(writer, "Value");
  found.locked = prtgen::LockOf(content, key.c_str());
  const ZEPSettingValue* value = prtgen::ValueOf(content, key.c_str());
  if (value == nullptr) return found;
  found.found = prtgen::IsWholePath(value->strings.empty() ? "" : value->strings[0], "value",
                                    &found.tag, &found.why)
                    ? prtgen::Found::Whole
                    : prtgen::Found::Broken;
  return found;
}

// The component setting writer `writer` alone writes, if any: the new
// printer directory for writer 0, the driver configuration path for writer 1.
int OwnedPathOf(long writer) { return writer == 0 ? 1 : writer == 1 ? 2 : -1; }

// Which write each of a writer's settings holds, and its lock. A default Tag stands for a setting
// never written, and Expect uses the same value for one that is absent from the file.
struct State {
  Tag list, value, path;
  bool listLocked = false, valueLocked = false, pathLocked = false;
};

// What one writer process is given. When `operations` is above 0 it alone ends the run; otherwise
// `deadline` does, a time on the clock of Now().
struct WriterSetup {
  long writer = 0;
  bool administrator = false;
  double deadline = 0;
  long operations = 0;
  unsigned seed = 0;
  std::string results;
  prtgen::Shape shape;
};

// One writer process: waits for the start, then writes, locks and saves
// until its time or its operations are up, and leaves what it saved last in
// its results file.
int Writer(int go, const SoakDirectories& directories, const WriterSetup& setup) {
  char byte;
  // Nothing is ever written to this pipe. The read blocks until the last copy of the write end is
  // closed, which the parent does once all the writers are forked, and then answers 0.
  while (read(go, &byte, 1) > 0) {
  }
  close(go);
  // Must come before the session and the controller below are made, so that they work in the
  // soak's directories.
  directories.SetEnvironment(setup.administrator);
  std::ofstream results(setup.results);
  Session session;
  SoakController soak(setup.writer);
  if (!session.IsOpen()) {
    results << "problem no-interface 0\n";
    return 3;
  }
  std::mt19937_64 random(setup.seed);
  const int ownedPath = OwnedPathOf(setup.writer);
  long long generation = 0;
  // `pending` is what this process has set so far, `committed` what its last successful commit
  // covered. The file is checked against `committed` alone, so values whose save never went
  // through are not expected there.
  State pending, committed;
  // Tags of the shared settings written since the last save. They are kept out of State because
  // other writers overwrite these settings, so only the order of the saves can tell whose value
  // must survive.
  std::map<std::size_t, Tag> sharedPending;
  bool valuesPending = false;
  long operations = 0, commits = 0, saves = 0, busy = 0, levelLocked = 0, lockChanges = 0,
       valueWrites = 0, readerChecks = 0;
  auto problem = [&](const char* kind, long long detail) {
    results << "problem " << kind << ' ' << detail << '\n';
  };

  // Saves through either the component's controller or the soak's own. Both work on the same
  // repository, and whichever is used, the success is taken to cover everything pending in this
  // process.
  auto commit = [&](bool throughComponent) {
    // Commit can succeed without adding a record when nothing has changed. Comparing the version
    // before and after tells such a call from a real save.
    const long long before = OwnSaveVersion();
    HRESULT saved = E_FAIL;
    // A refusal by another writer's lock is retried for up to a minute; any
    // other failure ends the attempts (retrying it would only repeat it).
    const double giveUp = Now() + 60;
    for (;;) {
      saved = throughComponent ? session.Controller().Commit(1) : soak.Commit(1);
      if (saved == S_OK) break;
      if (saved == ZEP_E_REPOSITORY_BUSY) {
        ++busy;
      } else if (saved == ZEP_E_LEVEL_LOCKED) {
        ++levelLocked;
      } else {
        problem("save-failed", saved);
        break;
      }
      // Checked after an attempt, so at least one is made. The random pause of 200 to 4199
      // microseconds keeps refused writers from coming back in step with each other.
      if (Now() >= giveUp) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 4000));
    }
    // `committed` and the pending marks stay as they were, so a later commit still has these
    // values to cover. A failure other than busy or locked has by now been noted twice, as
    // save-failed and as never-saved.
    if (saved != S_OK) {
      problem("never-saved", saved);
      return;
    }
    ++commits;
    const long long after = OwnSaveVersion();
    if (after > before) {
      ++saves;
      // One line per save: the version, then setting, writer and generation for each shared
      // setting it carried. "save 12 0 2 7 3 2 9" says that version 12 holds directories of writer
      // 2, generation 7, and groups of its generation 9. ReadResults depends on this order.
      results << "save " << after;
      for (const auto& [setting, tag] : sharedPending)
        results << ' ' << setting << ' ' << tag.writer << ' ' << tag.generation;
      results << '\n';
    } else if (valuesPending) {
      problem("values-not-saved", after);
    }
    committed = pending;
    sharedPending.clear();
    valuesPending = false;
    // The save took up what the others saved: every setting reads whole.
    ++readerChecks;
    const prtgen::FoundSettings read = ReadAllSettings(session.Settings(), setup.shape);
    for (const prtgen::FoundSetting& each : read.settings)
      if (each.found == prtgen::Found::Broken) problem("read-not-whole", after);
  };
  auto refused = [&](long result, const char* what) {
    if (result != S_OK) problem(what, result);
  };

  while (setup.operations > 0 ? operations < setup.operations : Now() < setup.deadline) {
    ++operations;
    const unsigned choice = static_cast<unsigned>(random() % 100);
    // The generation rises with every operation, also with locks and saves, so no two writes of a
    // writer share a tag; gaps in the numbers are normal.
    const Tag tag{setup.writer, ++generation};
    // The draw of 0 to 99 sets the mix: 70 and above saves, 58 to 69 changes a lock, the rest
    // writes a value. A writer without a path of its own writes its list for 50 to 57 as well,
    // which guarantees that the path branch further down never sees an index of -1: a draw of 53
    // is a path for writer 1 and a list for writer 3.
    if (choice < 22 || (choice >= 50 && choice < 58 && ownedPath < 0)) {
      refused(soak.WriteList(tag, setup.shape), "own-list-write-refused");
      pending.list = tag;
      valuesPending = true;
      ++valueWrites;
    } else if (choice < 32) {
      refused(soak.WriteValue(tag), "own-value-write-refused");
      pending.value = tag;
      valuesPending = true;
      ++valueWrites;
    } else if (choice < 50) {
      const std::size_t setting = random() % 2 ? kDirectories : kGroups;
      refused(WriteSetting(session.Settings(), setting, tag, setup.shape), "shared-write-refused");
      sharedPending[setting] = tag;
      valuesPending = true;
      ++valueWrites;
    } else if (choice < 58) {
      refused(
          WriteSetting(session.Settings(), static_cast<std::size_t>(ownedPath), tag, setup.shape),
          "owned-path-write-refused");
      pending.path = tag;
      valuesPending = true;
      ++valueWrites;
    } else if (choice < 70) {
      const bool lock = random() % 2 != 0;
      ++lockChanges;
      switch (random() % 4) {
        case 0:
          refused(soak.LockList(lock), "own-list-lock-refused");
          pending.listLocked = lock;
          break;
        case 1:
          refused(soak.LockValue(lock), "own-value-lock-refused");
          pending.valueLocked = lock;
          break;
        case 2:
          // A writer that owns no path goes on to the shared locks, so for it half of the lock
          // changes hit shared settings instead of a quarter.
          if (ownedPath >= 0) {
            refused(LockSetting(session.Settings(), static_cast<std::size_t>(ownedPath), lock),
                    "owned-path-lock-refused");
            pending.pathLocked = lock;
            break;
          }
          [[fallthrough]];
        default:
          // Not noted in `pending`: any writer may flip this lock afterwards, so no single writer
          // can say how it must end.
          refused(LockSetting(session.Settings(), random() % 2 ? kDirectories : kGroups, lock),
                  "shared-lock-refused");
          break;
      }
    } else {
      commit(random() % 2 != 0);
    }
  }
  // Saves what the loop left pending, so the lines written next describe the final state of this
  // writer's settings.
  commit(true);
  auto tagLine = [&](const char* what, const Tag& tag, bool locked) {
    results << what << ' ' << tag.writer << ' ' << tag.generation << ' ' << (locked ? 1 : 0)
            << '\n';
  };
  tagLine("list", committed.list, committed.listLocked);
  tagLine("value", committed.value, committed.valueLocked);
  tagLine("path", committed.path, committed.pathLocked);
  // The order of these eight numbers must match kCountNames in RunWritersSoak, which labels them
  // by position.
  results << "counts " << operations << ' ' << valueWrites << ' ' << lockChanges << ' ' << commits
          << ' ' << saves << ' ' << busy << ' ' << levelLocked << ' ' << readerChecks << '\n';
  // Written last, so a results file without this line comes from a writer that did not get to its
  // end.
  results << "end\n";
  return 0;
}

struct WriterResults {
  bool complete = false;
  State committed;
  std::vector<std::pair<long long, std::map<std::size_t, Tag>>> saves;
  std::vector<std::pair<std::string, long long>> problems;
  long counts[8] = {};
};

// Sorts each line by its first word and ignores words it does not know. A file that cannot be
// opened yields default results with `complete` false, which is reported as a writer that left
// none.
WriterResults ReadResults(const std::string& path) {
  WriterResults results;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "save") {
      long long version = 0;
      words >> version;
      std::map<std::size_t, Tag> shared;
      std::size_t setting;
      Tag tag;
      while (words >> setting >> tag.writer >> tag.generation) shared[setting] = tag;
      results.saves.emplace_back(version, shared);
    } else if (what == "list" || what == "value" || what == "path") {
      Tag tag;
      int locked = 0;
      words >> tag.writer >> tag.generation >> locked;
      State& state = results.committed;
      (what == "list" ? state.list : what == "value" ? state.value : state.path) = tag;
      (what == "list"    ? state.listLocked
       : what == "value" ? state.valueLocked
                         : state.pathLocked) = locked != 0;
    } else if (what == "counts") {
      for (long& count : results.counts) words >> count;
    } else if (what == "problem") {
      std::string kind;
      long long detail = 0;
      words >> kind >> detail;
      results.problems.emplace_back(kind, detail);
    } else if (what == "end") {
      results.complete = true;
    }
  }
  return results;
}

// The violation a writer's problem stands for; the writer names it by a word.
std::string WriterProblem(const std::string& word) {
  if (word == "values-not-saved") return "lost update: a save wrote none of the values it had";
  if (word == "read-not-whole") return "a read after a save was not whole";
  if (word == "save-failed") return "a save failed otherwise than busy or locked";
  if (word == "never-saved") return "a save never went through";
  return Join({"a write or lock was refused: ", word});
}

// Compares what a setting holds in the file with what should be there.
void Expect(Violations& violations, const char* kind, const std::string& what,
            const prtgen::FoundSetting& found, const Tag& tag, std::optional<bool> locked) {
  if (found.found == prtgen::Found::Broken) {
    violations.Add("a setting in the file is not whole", Join({what, ": ", found.why}));
    return;
  }
  const Tag held = found.found == prtgen::Found::Whole ? found.tag : Tag{};
  if (!(held == tag))
    violations.Add(kind, Join({what, ": the file holds ", prtgen::TagText(held),
                               ", the last save wrote ", prtgen::TagText(tag)}));
  if (found.lockMixed) violations.Add("a setting's keys are locked apart", what);
  if (locked && found.locked != *locked)
    violations.Add(kind, Join({what, ": lock ", found.locked ? "on" : "off",
                               ", the last save left it ", *locked ? "on" : "off"}));
}

}  // namespace

int RunWritersSoak(const Options& options) {
  const std::string mode = options.Text("mode", "user");
  const bool administrator = mode == "admin";
  const long writers = options.Number("writers", 4);
  const long seconds = options.Number("seconds", 0);
  // With neither --seconds nor --operations each writer does 400 operations. When both are given,
  // the number of operations decides and the time is not looked at.
  const long operations = options.Number("operations", seconds > 0 ? 0 : 400);
  const unsigned seed =
      static_cast<unsigned>(options.Number("seed", static_cast<long>(std::random_device{}() >> 1)));
  if ((mode != "user" && mode != "admin") || writers < 2 || writers > 8 || seconds < 0 ||
      operations < 0 || (seconds == 0 && operations == 0)) {
    std::fprintf(
        stderr,
        "prtoptions_soak writers: bad --mode, --writers (2 to 8), --seconds or --operations\n");
    return 2;
  }
  const prtgen::Shape shape{1, 40, 0};
  SoakDirectories directories;
  int go[2];
  if (pipe(go) != 0) return 1;
  // Taken before the first fork, so all writers share one deadline and the time spent starting
  // them counts towards it.
  const double began = Now();
  std::vector<Child> children;
  for (long writer = 0; writer < writers; ++writer) {
    WriterSetup setup;
    setup.writer = writer;
    setup.administrator = administrator;
    setup.deadline = began + static_cast<double>(seconds);
    setup.operations = operations;
    // Each writer gets its own random sequence, yet all follow from the one seed that is printed:
    // seed 5 gives writer 2 the value 5 + 2 * 7919 = 15843.
    setup.seed = seed + static_cast<unsigned>(writer) * 7919u;
    setup.results = directories.Sub(Join({"writer-", std::to_string(writer), ".results"}));
    setup.shape = shape;
    children.push_back(StartChild([&, setup](int fd) {
      // A writer reports through its results file, so the message pipe is not needed.
      close(fd);
      // The child inherits a copy of the write end as well. If it kept it, the read at the start
      // of Writer would wait for ever, and so would those of the other writers.
      close(go[1]);
      return Writer(go[0], directories, setup);
    }));
  }
  close(go[0]);
  close(go[1]);  // all start at once

  Figures figures;
  Violations violations;
  violations.Declare({"lost update of a writer's own setting",
                      "lost update of a shared setting (by save order)",
                      WriterProblem("values-not-saved"), "two saves made the same record",
                      "the file's records do not count the saves", "the file was refused",
                      "a setting in the file is not whole", "a setting's keys are locked apart",
                      WriterProblem("read-not-whole"), WriterProblem("save-failed"),
                      WriterProblem("never-saved"), "the getters and the file disagree"});
  for (long writer = 0; writer < writers; ++writer) {
    // All writers are waited for before the file is read, so the checks below see its final state.
    // A writer killed by a signal counts as failed just like one with a non-zero status.
    const int status = FinishChild(children[static_cast<std::size_t>(writer)]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      violations.Add("a writer failed", Join({"writer ", std::to_string(writer), ", status ",
                                              std::to_string(status)}));
  }
  const double took = Now() - began;

  // The file as the storage reads it.
  ZEPSettingLayerContent content;
  long long version = 0;
  const long read = ReadSettingsFile(
      administrator, administrator ? directories.Level() : directories.User(), &content, &version);
  // S_FALSE, no file at all, is counted here too. The checks go on regardless, and settings
  // missing from the content then show up as lost updates.
  if (read != S_OK) violations.Add("the file was refused", CodeText(read));
  figures.Add("files checked");

  // Versions the writers say they saved. Records are taken to be numbered from 1 without gaps, so
  // the number of distinct versions, the highest of them and the file's newest record must agree:
  // 40 saves with a last record of 41 means a record that no writer reported.
  std::set<long long> versions;
  std::map<std::size_t, std::pair<long long, Tag>> lastShared;  // by save order
  static const char* const kCountNames[8] = {
      "operations",
      "value writes",
      "lock changes",
      "commits (Commit(1) that succeeded)",
      "saves written (records added to the file)",
      "refused saves retried: busy (user mode)",
      "refused saves retried: level locked (administration mode)",
      "reads after a save, every setting whole"};
  for (long writer = 0; writer < writers; ++writer) {
    const WriterResults results =
        ReadResults(directories.Sub(Join({"writer-", std::to_string(writer), ".results"})));
    const std::string who = Join({"writer ", std::to_string(writer)});
    if (!results.complete) violations.Add("a writer left no results", who);
    for (const auto& [kind, detail] : results.problems)
      violations.Add(WriterProblem(kind), Join({who, ", ", CodeText(detail)}));
    for (int c = 0; c < 8; ++c) figures.Add(kCountNames[c], results.counts[c]);
    for (const auto& [saved, shared] : results.saves) {
      if (!versions.insert(saved).second)
        violations.Add("two saves made the same record", Join({"version ", std::to_string(saved)}));
      for (const auto& [setting, tag] : shared) {
        auto& last = lastShared[setting];
        // The highest version wins, whatever order the results files are read in. If writer 1
        // saved the groups in version 15 and writer 0 in version 12, the file must hold writer 1's
        // tag.
        if (saved > last.first) last = {saved, tag};
      }
    }
    // Its own settings: what its last save left, value and lock.
    Expect(violations, "lost update of a writer's own setting", Join({who, " list"}),
           ExamineOwnList(content, writer, shape), results.committed.list,
           results.committed.listLocked);
    Expect(violations, "lost update of a writer's own setting", Join({who, " value"}),
           ExamineOwnValue(content, writer), results.committed.value,
           results.committed.valueLocked);
    figures.Add("own settings checked", 2);
    const int path = OwnedPathOf(writer);
    if (path >= 0) {
      const prtgen::FoundSettings found = prtgen::Examine(content, shape);
      Expect(violations, "lost update of a writer's own setting",
             Join({who, " ", ZEPPrtSettingTable[path].name}), found.settings[path],
             results.committed.path, results.committed.pathLocked);
      figures.Add("own settings checked");
    }
  }
  // The shared settings: as the last save that wrote them left them.
  const prtgen::FoundSettings found = prtgen::Examine(content, shape);
  // The lock is left out of this comparison because the writers do not record their changes to
  // shared locks. A shared setting that no save carried is expected to be absent.
  for (std::size_t setting : {kDirectories, kGroups}) {
    auto last = lastShared.find(setting);
    Expect(violations, "lost update of a shared setting (by save order)",
           ZEPPrtSettingTable[setting].name, found.settings[setting],
           last != lastShared.end() ? last->second.second : Tag{}, std::nullopt);
    figures.Add("shared settings checked");
  }
  // One record per save, none lost or made twice.
  if (static_cast<long long>(versions.size()) != version ||
      (!versions.empty() && *versions.rbegin() != version))
    violations.Add(
        "the file's records do not count the saves",
        Join({std::to_string(versions.size()), " saves, last record ", std::to_string(version)}));

  // And a user's next process reads the same through the component.
  Child checker = StartChild([&](int fd) {
    // The checker runs as a plain user in both modes, so after an administration run it reads the
    // published level the way a user's process does.
    directories.SetEnvironment(false);
    Session session;
    if (ZEPSettingRepositoryLoadResult("Printers") != S_OK || !session.IsOpen()) {
      // The second number tells the parent what went wrong: 1 for a repository that did not load,
      // 2 for a setting that differs, with its index in the third. The exit status stays 0,
      // because a failed comparison is not a failed checker.
      Send(fd, 'E', 1);
      return 0;
    }
    const prtgen::FoundSettings got = ReadAllSettings(session.Settings(), shape);
    for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
      // `found` came from the file in the parent before the fork, so the child has its own copy to
      // compare with. State and tag must both agree; locks are not compared here.
      if (got.settings[s].found != found.settings[s].found ||
          !(got.settings[s].tag == found.settings[s].tag))
        Send(fd, 'E', 2, static_cast<long long>(s));
    }
    return 0;
  });
  Message message;
  // Ends when the checker closes its pipe, or after a minute without a message. Draining the pipe
  // before FinishChild lets the checker finish however much it has to report.
  while (Receive(checker.messages, &message, 60000) == 1) {
    violations.Add(message.a == 1 ? "the next process could not load the file"
                                  : "the getters and the file disagree",
                   Join({"setting ", std::to_string(message.b)}));
  }
  const int checked = FinishChild(checker);
  if (!WIFEXITED(checked) || WEXITSTATUS(checked) != 0)
    violations.Add("the checker failed", Join({"status ", std::to_string(checked)}));

  std::printf("writers soak, %s mode (%s): %ld writers for %.1f s, seed %u\n", mode.c_str(),
              administrator ? "each save publishes the level under its lock file"
                            : "each save changes the user's file in a write transaction",
              writers, took, seed);
  figures.Print(stdout);
  violations.Print(stdout);
  return violations.Count() == 0 ? 0 : 1;
}

}  // namespace prtsoak

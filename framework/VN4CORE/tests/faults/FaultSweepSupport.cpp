/*
 * Builds two setting contents, an old and a new one, and gives the sweeps the means to get from
 * one to the other and to check where a file or repository ended up. The step between them is
 * either a list of changes for a storage or a series of calls on a repository. What came of it is
 * read back through a newly made storage or through the repository's own reads, and compared as
 * whole content, value and lock. The text helpers turn codes and contents into messages, and
 * SweepFigures gathers outcomes and problems during a sweep until Report prints the totals.
 */
#include "FaultSweepSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "ZEPSettingInfo.h"
#include "ZEPSettingStorage.h"
#include "ZEPUnicodeString.h"

namespace faultsweep {

namespace {

// A level is read on a thread of its own when its wait is bounded; the
// file faults are armed for the calling thread alone. Every program of the
// sweeps reads levels on the calling thread, so that each of their calls
// is counted and failed in turn.
[[maybe_unused]] const bool kLevelsReadOnTheCallingThread =
    setenv("ZEPLevelReadTimeout", "0", 1) == 0;

// With 300 bytes in each, the old fillers alone hold 7200 bytes of text.
constexpr int kFillers = 24;

// "<prefix><name><number>": appended, which GCC 12 at -O3 does not misread
// as an overlapping copy (-Wrestrict).
std::string Key(const std::string& prefix, const char* name, int number = -1) {
  // A negative number adds nothing, while 0 is a number like the others: Key("p", "Filler", 0)
  // gives "pFiller0", Key("p", "Gone") gives "pGone".
  std::string key = prefix;
  key += name;
  if (number >= 0) key += std::to_string(number);
  return key;
}

std::string Filler(const char* what, int number, std::size_t length) {
  std::string text = what;
  text += std::to_string(number);
  // Pads with dots to exactly `length`, so the size does not depend on the digits of the number:
  // "old 7" is 5 characters and gets 295 dots to make 300.
  text.resize(length, '.');
  return text;
}

}  // namespace

ZEPSettingEntry Integers(std::vector<int> values, bool locked) {
  return {ZEPSettingValue::OfIntegers(std::move(values)), locked};
}

ZEPSettingEntry Strings(std::vector<std::string> values, bool locked) {
  return {ZEPSettingValue::OfStrings(std::move(values)), locked};
}

// An entry without a value that exists for its lock alone. It differs from an entry with an empty
// list, which would hold a value.
ZEPSettingEntry LockOnly() { return {std::nullopt, true}; }

ZEPSettingLayerContent OldContent(const std::string& prefix) {
  ZEPSettingLayerContent content{
      {Key(prefix, "Copies"), Integers({1, 2, 3})},
      {Key(prefix, "Trays"), Strings({"upper", "lower"}, true)},
      {Key(prefix, "Names"), Strings({"north", "south", "east", "west"})},
      {Key(prefix, "Gone"), Integers({9})},
      {Key(prefix, "LockOnly"), LockOnly()},
      {Key(prefix, "Stays"), Integers({5})},
  };
  for (int i = 0; i < kFillers; ++i) {
    content[Key(prefix, "Filler", i)] = Strings({Filler("old ", i, 300)});
  }
  return content;
}

ZEPSettingLayerContent NewContent(const std::string& prefix) {
  ZEPSettingLayerContent content{
      {Key(prefix, "Copies"), Integers({1, 2, 3, 4, 5})},
      {Key(prefix, "Trays"), Strings({"manual"})},
      {Key(prefix, "Names"), Strings({"north", "south"}, true)},
      {Key(prefix, "Stays"), Integers({5})},
      {Key(prefix, "Added"), Integers({7, 8})},
      {Key(prefix, "AddedLock"), LockOnly()},
  };
  // Every other filler changes, to a list of another length.
  for (int i = 0; i < kFillers; ++i) {
    // The odd fillers must stay equal to those of OldContent, or they would count as changes too.
    // The 12 even ones go from one string of 300 bytes to two, of 200 and 150.
    content[Key(prefix, "Filler", i)] =
        i % 2 == 0 ? Strings({Filler("new ", i, 200), Filler("more ", i, 150)})
                   : Strings({Filler("old ", i, 300)});
  }
  return content;
}

// From OldContent to NewContent this gives 19 changes: Copies, Trays, Names, Added, AddedLock and
// 12 fillers are set, Gone and LockOnly are dropped. Stays is equal in both and is left out.
std::vector<ZEPSettingChange> ChangesBetween(const ZEPSettingLayerContent& before,
                                             const ZEPSettingLayerContent& after) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, entry] : after) {
    auto was = before.find(key);
    if (was == before.end() || !(was->second == entry)) changes.push_back({key, entry});
  }
  for (const auto& [key, entry] : before) {
    // A change without an entry stands for a key that is to go, value and lock together.
    if (after.count(key) == 0) changes.push_back({key, std::nullopt});
  }
  return changes;
}

std::string ChangeRepository(ZEPSettingRepository& repository, const ZEPSettingLayerContent& before,
                             const ZEPSettingLayerContent& after) {
  std::string refused;
  auto note = [&](const std::string& what, const std::string& key) {
    refused += what + " " + key + "; ";
  };
  // The keys of both sides, each once and in sorted order, so the calls come in the same order on
  // every run.
  std::set<std::string> keys;
  for (const auto& item : before) keys.insert(item.first);
  for (const auto& item : after) keys.insert(item.first);
  for (const std::string& key : keys) {
    const auto was = before.find(key);
    const auto will = after.find(key);
    // A key missing on one side is compared as a default entry, so coming and going need no cases
    // of their own.
    const ZEPSettingEntry old = was != before.end() ? was->second : ZEPSettingEntry();
    const ZEPSettingEntry next = will != after.end() ? will->second : ZEPSettingEntry();
    // Value and lock are compared apart, and the value goes first. From old to new, Names is
    // written and then locked, Trays is written while its old lock still stands and then unlocked,
    // and AddedLock takes a lock call alone.
    if (old.value != next.value) {
      if (!next.value) {
        char* names[] = {const_cast<char*>(key.c_str())};
        if (repository.ResetToAdminValues(nullptr, names, 1) != S_OK) note("reset", key);
      } else if (next.value->kind == ZEPSettingValue::Kind::Integers) {
        const std::vector<int>& values = next.value->integers;
        if (repository.WriteIntegers(nullptr, key.c_str(), values.data(),
                                     static_cast<long>(values.size())) != 1) {
          note("write", key);
        }
      } else {
        // `owned` keeps the strings alive while the call uses the bare pointers; both lists have
        // the same order.
        std::vector<std::unique_ptr<ZEPUnicodeString>> owned;
        std::vector<ZEPUnicodeString*> pointers;
        for (const std::string& text : next.value->strings) {
          owned.push_back(std::make_unique<ZEPUnicodeString>(text.c_str()));
          pointers.push_back(owned.back().get());
        }
        if (repository.WriteStrings(nullptr, key.c_str(), pointers.data(),
                                    static_cast<long>(pointers.size())) != 1) {
          note("write", key);
        }
      }
    }
    // Reached even when the value was refused, so one key can add two notes to the result.
    if (old.locked != next.locked) {
      const long result = next.locked ? repository.Lock(nullptr, key.c_str())
                                      : repository.Unlock(nullptr, key.c_str());
      if (result != S_OK) note(next.locked ? "lock" : "unlock", key);
    }
  }
  return refused;
}

std::optional<ZEPSettingValue> VisibleValue(ZEPSettingRepository& repository,
                                            const std::string& key) {
  // Well above the longest list of the contents here, the five integers of Copies.
  constexpr long kMost = 64;
  int integers[kMost];
  long count = repository.ReadIntegers(nullptr, key.c_str(), integers, kMost);
  // A count of 0 or less means there are no integers to show, and the key is then tried as
  // strings. When neither read gives anything, as for a key that is only locked, the answer is no
  // value.
  if (count > 0) {
    return ZEPSettingValue::OfIntegers(std::vector<int>(integers, integers + count));
  }
  std::vector<std::unique_ptr<ZEPUnicodeString>> owned;
  std::vector<ZEPUnicodeString*> pointers;
  // The read fills strings the caller supplies, so all 64 must exist before it is called.
  for (long i = 0; i < kMost; ++i) {
    owned.push_back(std::make_unique<ZEPUnicodeString>(""));
    pointers.push_back(owned.back().get());
  }
  count = repository.ReadStrings(nullptr, key.c_str(), pointers.data(), kMost);
  if (count > 0) {
    std::vector<std::string> strings;
    for (long i = 0; i < count; ++i) {
      strings.emplace_back(owned[static_cast<std::size_t>(i)]->ConvertToChar());
    }
    return ZEPSettingValue::OfStrings(std::move(strings));
  }
  return std::nullopt;
}

bool ReportsLocked(ZEPSettingRepository& repository, const std::string& key) {
  ZEPSettingInfo info;
  repository.GetInfo(nullptr, key.c_str(), &info, 0);
  return info.LockLevel != ZEPSettingLevelNone;
}

std::string ShowsContent(ZEPSettingRepository& repository, const ZEPSettingLayerContent& expected,
                         const std::vector<std::string>& absentKeys) {
  std::string differs;
  for (const auto& [key, entry] : expected) {
    // Both sides are optional: a key that is only locked matches when the repository shows no
    // value for it.
    if (VisibleValue(repository, key) != entry.value) differs += "value of " + key + "; ";
    if (ReportsLocked(repository, key) != entry.locked) differs += "lock of " + key + "; ";
  }
  for (const std::string& key : absentKeys) {
    // Only a value counts here; a lock reported for an absent key is not looked at.
    if (VisibleValue(repository, key)) differs += "a value for " + key + "; ";
  }
  return differs;
}

FileState ReadUserFile(const std::string& directory) {
  FileState state;
  ZEPSettingFileRecord last;
  state.read = ZEPMakeSettingStorage()->Read(directory, kName, &state.content, &last);
  state.version = last.version;
  return state;
}

FileState ReadLevelFile(const std::string& directory) {
  FileState state;
  if (!Exists(directory)) {
    state.read = S_FALSE;  // no level yet (ReadLevel calls that unreadable)
    return state;
  }
  ZEPSettingLevelRead read;
  state.read = ZEPMakeSettingStorage()->ReadLevel(directory, kName, "", &state.content, &read);
  // A missing file reads as S_OK with source Absent. It is turned into S_FALSE, so that callers
  // can test for "no file" in the same way as after ReadUserFile.
  if (state.read == S_OK && read.source == ZEPSettingLevelSource::Absent) state.read = S_FALSE;
  state.version = read.record.version;
  return state;
}

bool IsIoFailure(HRESULT code) {
  return code == ZEP_E_REPOSITORY_READ || code == ZEP_E_REPOSITORY_WRITE || code == ZEP_E_DISK_FULL;
}

std::string CodeText(HRESULT code) {
  char text[32];
  // The code is printed as unsigned, so that failure codes, which are negative, show as eight hex
  // digits.
  std::snprintf(text, sizeof text, "0x%08X ", static_cast<unsigned>(code));
  const char* name = ZEPResultCodeName(code);
  return std::string(text) + (name != nullptr ? name : "?");
}

// Every list item is followed by a comma, the last one too: "2 keys: A=[1,2,] B=- locked", where
// "-" marks a key without a value.
std::string ContentText(const ZEPSettingLayerContent& content) {
  std::string text = std::to_string(content.size());
  text += " keys:";
  for (const auto& [key, entry] : content) {
    text += " " + key + "=";
    if (!entry.value) {
      text += "-";
    } else if (entry.value->kind == ZEPSettingValue::Kind::Integers) {
      text += "[";
      for (int value : entry.value->integers) text += std::to_string(value) + ",";
      text += "]";
    } else {
      text += "{";
      // Cut to 8 characters, which still tells old fillers from new: "old 7..." against "new
      // 8...".
      for (const std::string& value : entry.value->strings) text += value.substr(0, 8) + ",";
      text += "}";
    }
    if (entry.locked) text += " locked";
  }
  return text;
}

std::string StateText(HRESULT code, std::int64_t version, const ZEPSettingLayerContent& content) {
  std::string text = CodeText(code);
  text += ", version ";
  text += std::to_string(version);
  text += ", ";
  text += ContentText(content);
  return text;
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat looks at the name itself, so a symbolic link whose target is gone still exists here. Any
  // failure of the call counts as missing.
  return lstat(path.c_str(), &status) == 0;
}

unsigned Mode(const std::string& path) {
  struct stat status;
  // The mask keeps set-id and sticky bits along with the permissions. No masked mode can equal
  // ~0u, so a missing file is never taken for a mode.
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : ~0u;
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code passed, a directory that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is not fixed, so the names are sorted to compare and print alike.
  std::sort(names.begin(), names.end());
  return names;
}

void SweepFigures::Count(const std::string& outcome, const std::string& injectedCall) {
  // ZEP_FAULT_SWEEP_RUNS=1 prints what each run came to.
  static const bool printRuns = std::getenv("ZEP_FAULT_SWEEP_RUNS") != nullptr;
  if (printRuns) std::printf("[ run      ] %s: %s\n", injectedCall.c_str(), outcome.c_str());
  ++outcomes[outcome];
  // Keeps the name before the parenthesis, so "open(/a, write)" counts under "open"; a text
  // without one, such as "none", is kept whole.
  ++functions[injectedCall.substr(0, injectedCall.find('('))];
}

// Leaves `functions` alone, so the outcomes can add up to more than the runs counted.
void SweepFigures::Note(const std::string& outcome) { ++outcomes[outcome]; }

void SweepFigures::Problem(std::size_t run, const std::string& injectedCall,
                           const std::string& what) {
  std::string line = "fault point ";
  line += std::to_string(run);
  line += " (" + injectedCall + "): " + what;
  problems.push_back(std::move(line));
}

void SweepFigures::Report(const std::string& sweep) const {
  // Appended piece by piece: GCC 12 at -O3 misreads "literal" +
  // std::to_string(...) as an overlapping copy (-Wrestrict).
  std::string line = "[ sweep    ] " + sweep + ": ";
  line += std::to_string(points);
  line += " fault points;";
  for (const auto& [outcome, runs] : outcomes) {
    line += ' ';
    line += std::to_string(runs);
    line += ' ';
    line += outcome;
    line += ';';
  }
  std::printf("%s\n", line.c_str());
  std::string calls = "[ sweep    ]   failed calls:";
  for (const auto& [function, runs] : functions) {
    calls += ' ';
    calls += function;
    calls += ' ';
    calls += std::to_string(runs);
  }
  std::printf("%s\n", calls.c_str());
  std::fflush(stdout);
  ::testing::Test::RecordProperty("fault_points", static_cast<int>(points));
  // Property names become attributes in the XML report, where a space is not allowed. A second
  // Report within one test replaces properties of the same name.
  for (const auto& [outcome, runs] : outcomes) {
    std::string property = outcome;
    std::replace(property.begin(), property.end(), ' ', '_');
    ::testing::Test::RecordProperty(property, static_cast<int>(runs));
  }
}

}  // namespace faultsweep

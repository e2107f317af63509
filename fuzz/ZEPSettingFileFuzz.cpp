// Fuzzes the repository file loader: arbitrary bytes as a repository file,
// read through the real SQLite storage and the layered repository.
//
// Input: the file's bytes, optionally followed by kJournalMarker and the
// bytes of a rollback journal that stands beside the file
// ("Printers.zepsettings-journal") where the user's own file is read.
//
// Each input is written to fresh folders of the process's scratch directory
// and read as:
// - the user's own file, changed in place (Read, which rolls the journal
//   back), then saved over with one more key (Write), as the next save does;
// - an administration level, read as a snapshot of its bytes with a copies
//   directory (ReadLevel), also with the journal beside it as a rollback
//   journal and as a write-ahead log;
// - the history of both (History);
// - a layered repository loaded over a directory holding it, as the user's
//   own file and as level 0; every key it holds is read back.
// Every operation must answer one of its documented codes, with empty
// out-arguments on failure. What a read gives must survive a round trip: a
// Write and a Publish of it to other directories read back equal, and so do
// a save over the file, the level's last good copy and the repository's
// reads of every key. A level read leaves its directory as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ZEPFuzzSupport.h"
#include "ZEPLayeredSettingRepository.h"
#include "ZEPSQLiteSettingBackend.h"
#include "ZEPSettingRepository.h"
#include "ZEPSettingStorage.h"
#include "ZEPUnicodeString.h"

namespace {

using zepfuzz::CodeText;

constexpr char kName[] = "Printers";
constexpr std::string_view kJournalMarker = "\nZEP-JOURNAL\n";
constexpr std::size_t kHistoryLimit = 1000;  // more than a file keeps

// The last 8 bytes of a journal that names a super-journal. SQLite deletes
// the file a journal names as its super-journal once no journal refers to
// it any more: a fuzzed journal must never name one, or fuzzing could
// delete files anywhere.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

struct Input {
  std::string file;
  std::optional<std::string> journal;
};

Input Split(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  Input input;
  const std::size_t marker = all.find(kJournalMarker);
  if (marker == std::string_view::npos) {
    input.file = std::string(all);
    return input;
  }
  input.file = std::string(all.substr(0, marker));
  std::string journal(all.substr(marker + kJournalMarker.size()));
  if (journal.size() >= sizeof kJournalMagic &&
      std::memcmp(journal.data() + journal.size() - sizeof kJournalMagic, kJournalMagic,
                  sizeof kJournalMagic) == 0) {
    journal.back() = static_cast<char>(~kJournalMagic[7]);
  }
  input.journal = std::move(journal);
  return input;
}

std::shared_ptr<ZEPSettingStorage>& Storage() {
  static auto* storage = new std::shared_ptr<ZEPSettingStorage>(ZEPMakeSettingStorage());
  return *storage;
}

std::string FolderOf(const char* name) {
  const std::string folder = zepfuzz::ScratchDirectory::Instance().Sub(name);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ZEPFUZZ_CHECK(out.good(), path);
}

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a file holds, to compare it with itself later: its bytes, or its
// size alone when it is large (rolling a journal back makes the file as
// large as the journal says it was, gigabytes for a fuzzed one).
std::optional<std::string> Fingerprint(const std::string& path) {
  constexpr std::uintmax_t kComparedBytes = 16u << 20;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  if (size > kComparedBytes) return "a file of " + std::to_string(size) + " bytes";
  return ReadBytes(path);
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Puts the repository file (and its journal) alone into an emptied folder.
std::string PutFile(const std::string& folder, const std::string& file,
                    const std::optional<std::string>& journal) {
  EmptyFolder(folder);
  const std::string path = ZEPSQLiteSettingFilePath(folder, kName);
  WriteBytes(path, file);
  if (journal) WriteBytes(path + "-journal", *journal);
  return path;
}

bool OneOf(HRESULT code, std::initializer_list<HRESULT> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// What reading a regular file may answer (it exists, and nothing but
// regular files stand beside it).
bool IsReadOutcome(HRESULT code) {
  return OneOf(code, {S_OK, ZEP_E_REPOSITORY_CORRUPT, ZEP_E_REPOSITORY_SCHEMA,
                      ZEP_E_REPOSITORY_READ, E_OUTOFMEMORY});
}

std::vector<ZEPSettingChange> EntriesOf(const ZEPSettingLayerContent& content) {
  std::vector<ZEPSettingChange> entries;
  for (const auto& [key, entry] : content) entries.emplace_back(key, entry);
  return entries;
}

// Keeps the limits a read promises: what a read gives can always be saved.
void CheckWithinLimits(const ZEPSettingLayerContent& content) {
  for (const auto& [key, entry] : content) {
    ZEPFUZZ_CHECK(!entry.IsEmpty(), "an empty entry under \"" + key + "\"");
    ZEPFUZZ_CHECK(key.find('\0') == std::string::npos, "a NUL in a key");
    if (!entry.value) continue;
    const ZEPSettingValue& value = *entry.value;
    const std::size_t size = value.kind == ZEPSettingValue::Kind::Integers ? value.integers.size()
                                                                           : value.strings.size();
    ZEPFUZZ_CHECK(size <= static_cast<std::size_t>(ZEPSettingMaxValuesPerKey), key);
    for (const std::string& text : value.strings) {
      ZEPFUZZ_CHECK(text.find('\0') == std::string::npos, "a NUL in a value of " + key);
      ZEPFUZZ_CHECK(ZEPIsStorableSettingText(text.size()), key);
    }
  }
}

// A Write and a Publish of `content` to folders of their own read back equal.
void CheckRoundTrip(const ZEPSettingLayerContent& content) {
  ZEPSettingStorage& storage = *Storage();
  const std::vector<ZEPSettingChange> entries = EntriesOf(content);

  const std::string own = FolderOf("round-trip-own");
  EmptyFolder(own);
  ZEPSettingLayerContent written;
  ZEPSettingFileRecord recorded;
  HRESULT hr = storage.Write(own, kName, entries, true, &written, &recorded);
  ZEPFUZZ_CHECK(hr == S_OK, "Write of what was read: " + CodeText(hr));
  ZEPFUZZ_CHECK(written == content, "Write hands out other content");
  ZEPFUZZ_CHECK(recorded.version == 1, "the first save of a new file");
  ZEPSettingLayerContent again;
  ZEPSettingFileRecord last;
  hr = storage.Read(own, kName, &again, &last);
  ZEPFUZZ_CHECK(hr == S_OK, "Read of what was written: " + CodeText(hr));
  ZEPFUZZ_CHECK(again == content, "what was written reads back otherwise");
  ZEPFUZZ_CHECK(last == recorded, "the record read back is not the one made");

  const std::string level = FolderOf("round-trip-level");
  EmptyFolder(level);
  ZEPSettingLayerContent published;
  std::string holder;
  hr = storage.Publish(level, kName, entries, true, &published, &recorded, &holder);
  ZEPFUZZ_CHECK(hr == S_OK, "Publish of what was read: " + CodeText(hr));
  ZEPFUZZ_CHECK(published == content, "Publish hands out other content");
  ZEPSettingLevelRead read;
  hr = storage.ReadLevel(level, kName, "", &again, &read);
  ZEPFUZZ_CHECK(hr == S_OK && read.source == ZEPSettingLevelSource::File,
                "ReadLevel of what was published: " + CodeText(hr));
  ZEPFUZZ_CHECK(again == content, "what was published reads back otherwise");
  ZEPFUZZ_CHECK(read.record == recorded, "the level's record is not the one made");
}

// Saving over the user's file just read, as the next save does: one key
// more. It saves, and reads back as what was read with the key, or it fails
// and leaves the file as it was.
void CheckSaveOver(const std::string& folder, const ZEPSettingLayerContent& content,
                   const ZEPSettingFileRecord& last, HRESULT historyBefore) {
  ZEPSettingStorage& storage = *Storage();
  const std::string path = ZEPSQLiteSettingFilePath(folder, kName);
  const std::optional<std::string> before = Fingerprint(path);
  const ZEPSettingChange change =
      ZEPSettingChange::OfValue("zepfuzz.saved", ZEPSettingValue::OfIntegers({7, -7}));
  ZEPSettingLayerContent expected = content;
  expected["zepfuzz.saved"].value = change.value;

  ZEPSettingLayerContent after;
  ZEPSettingFileRecord recorded;
  const HRESULT hr = storage.Write(folder, kName, {change}, false, &after, &recorded);
  ZEPFUZZ_CHECK(OneOf(hr, {S_OK, ZEP_E_REPOSITORY_CORRUPT, ZEP_E_REPOSITORY_SCHEMA,
                           ZEP_E_REPOSITORY_WRITE, ZEP_E_REPOSITORY_READ, E_OUTOFMEMORY}),
                "Write over the file read: " + CodeText(hr));
  if (hr != S_OK) {
    ZEPFUZZ_CHECK(Fingerprint(path) == before, "a failed save changed the file: " + CodeText(hr));
    return;
  }
  ZEPFUZZ_CHECK(after == expected, "a save over the file hands out other content");
  ZEPFUZZ_CHECK(recorded.version == last.version + 1, "the save's version does not follow");
  ZEPSettingLayerContent again;
  ZEPSettingFileRecord newest;
  const HRESULT reread = storage.Read(folder, kName, &again, &newest);
  ZEPFUZZ_CHECK(reread == S_OK, "Read after a save: " + CodeText(reread));
  ZEPFUZZ_CHECK(again == expected, "the saved file reads back otherwise");
  ZEPFUZZ_CHECK(newest == recorded, "the saved file's newest record is not the save's");
  // A history that read before the save reads after it, the save first; an
  // older record that cannot be read stays so (until a save drops it).
  std::vector<ZEPSettingFileRecord> records;
  const HRESULT history = storage.History(folder, kName, false, kHistoryLimit, &records);
  ZEPFUZZ_CHECK(history == S_OK || (historyBefore != S_OK && IsReadOutcome(history)),
                "History after a save: " + CodeText(history));
  if (history == S_OK) {
    ZEPFUZZ_CHECK(!records.empty() && records.front() == recorded,
                  "History does not start with the save");
  }
}

HRESULT CheckHistory(const std::string& folder, bool level, HRESULT readResult,
                     const ZEPSettingFileRecord& newest) {
  std::vector<ZEPSettingFileRecord> records;
  const HRESULT hr = Storage()->History(folder, kName, level, kHistoryLimit, &records);
  ZEPFUZZ_CHECK(IsReadOutcome(hr), "History: " + CodeText(hr));
  if (hr != S_OK) {
    ZEPFUZZ_CHECK(records.empty(), "History failed with records: " + CodeText(hr));
    return hr;
  }
  ZEPFUZZ_CHECK(records.size() <= static_cast<std::size_t>(ZEPSettingKeptRecords),
                "more records than a file keeps");
  for (std::size_t i = 1; i < records.size(); ++i) {
    ZEPFUZZ_CHECK(records[i - 1].version >= records[i].version, "records not newest first");
  }
  for (const ZEPSettingFileRecord& record : records) {
    ZEPFUZZ_CHECK(record.keys.size() <= static_cast<std::size_t>(ZEPSettingRecordedKeys),
                  "a record names more keys than a record holds");
  }
  if (readResult == S_OK) {
    ZEPFUZZ_CHECK(records.empty() ? newest.version == 0 : records.front() == newest,
                  "History's newest record is not the one the read gave");
  }
  return hr;
}

// Reads every key of `expected` back through `repository`, whose visible
// values they all are, and asks for its information.
void CheckKeysRead(ZEPSettingRepository& repository, const ZEPSettingLayerContent& expected,
                   HRESULT valueInfo) {
  for (const auto& [key, entry] : expected) {
    const char* name = key.c_str();
    std::vector<int> integers(1);
    std::vector<ZEPUnicodeString> strings(1);
    std::vector<ZEPUnicodeString*> slots{&strings[0]};
    long expectedIntegers = 0;
    long expectedStrings = 0;
    if (entry.value && entry.value->kind == ZEPSettingValue::Kind::Integers) {
      expectedIntegers = static_cast<long>(entry.value->integers.size());
      integers.assign(entry.value->integers.size() + 1, 0);
    } else if (entry.value) {
      expectedStrings = static_cast<long>(entry.value->strings.size());
      strings.assign(entry.value->strings.size() + 1, ZEPUnicodeString());
      slots.clear();
      for (ZEPUnicodeString& slot : strings) slots.push_back(&slot);
    }
    // One slot more than the key holds: a read fills what there is.
    const long integersRead =
        repository.ReadIntegers(nullptr, name, integers.data(), static_cast<long>(integers.size()));
    ZEPFUZZ_CHECK(integersRead == expectedIntegers, "ReadIntegers of \"" + key + "\"");
    for (long i = 0; i < expectedIntegers; ++i) {
      ZEPFUZZ_CHECK(integers[static_cast<std::size_t>(i)] ==
                        entry.value->integers[static_cast<std::size_t>(i)],
                    "ReadIntegers of \"" + key + "\" gives another value");
    }
    const long stringsRead =
        repository.ReadStrings(nullptr, name, slots.data(), static_cast<long>(slots.size()));
    ZEPFUZZ_CHECK(stringsRead == expectedStrings, "ReadStrings of \"" + key + "\"");
    for (long i = 0; i < expectedStrings; ++i) {
      const ZEPUnicodeString stored(entry.value->strings[static_cast<std::size_t>(i)].c_str());
      ZEPFUZZ_CHECK(strings[static_cast<std::size_t>(i)] == stored,
                    "ReadStrings of \"" + key + "\" gives another value");
    }
    ZEPUnicodeString first("unchanged");
    const long stringRead = repository.ReadString(nullptr, name, &first);
    ZEPFUZZ_CHECK(stringRead == (expectedStrings > 0 ? 1 : 0), "ReadString of \"" + key + "\"");
    if (expectedStrings > 0) {
      ZEPFUZZ_CHECK(first == ZEPUnicodeString(entry.value->strings.front().c_str()),
                    "ReadString of \"" + key + "\" gives another value");
    }
    ZEPSettingInfo info;
    const long described = repository.GetInfo(nullptr, name, &info, 0);
    ZEPFUZZ_CHECK(described == (entry.value ? valueInfo : ZEP_S_DEFAULT_VALUE),
                  "GetInfo of \"" + key + "\": " + CodeText(static_cast<HRESULT>(described)));
    ZEPFUZZ_CHECK(info.Locked == (entry.locked ? 1 : 0), "GetInfo's lock of \"" + key + "\"");
  }
}

void SetEnvironment(const char* name, const std::string* value) {
  if (value != nullptr) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// A repository loaded with the file as the user's own: the load result is
// what reading the file gave, and every key reads back.
void CheckRepositoryOverOwnFile(const Input& input, HRESULT ownRead,
                                const ZEPSettingLayerContent& own) {
  const std::string folder = FolderOf("repository-own");
  PutFile(folder, input.file, input.journal);
  SetEnvironment("ZEPUserSettingPath", &folder);
  SetEnvironment("ZEPReferenceSettingPath", nullptr);
  const std::shared_ptr<ZEPSettingRepository> repository =
      ZEPMakeLayeredSettingRepository(kName, Storage());
  const HRESULT load = ZEPSettingRepositoryLoadResultOf(*repository);
  ZEPFUZZ_CHECK(load == (ownRead == S_OK ? S_OK : ownRead),
                "the load gives " + CodeText(load) + ", the read " + CodeText(ownRead));
  CheckKeysRead(*repository, ownRead == S_OK ? own : ZEPSettingLayerContent(), S_OK);
}

// A repository loaded with the file as level 0 and no file of the user's:
// every key of the level reads back as the administrator's.
void CheckRepositoryOverLevel(const Input& input, HRESULT levelRead,
                              const ZEPSettingLayerContent& level) {
  const std::string folder = FolderOf("repository-level");
  PutFile(folder, input.file, std::nullopt);
  const std::string user = FolderOf("repository-user");
  EmptyFolder(user);
  EmptyFolder(FolderOf("cache"));
  SetEnvironment("ZEPUserSettingPath", &user);
  SetEnvironment("ZEPReferenceSettingPath", &folder);
  const std::shared_ptr<ZEPSettingRepository> repository =
      ZEPMakeLayeredSettingRepository(kName, Storage());
  const HRESULT load = ZEPSettingRepositoryLoadResultOf(*repository);
  ZEPFUZZ_CHECK(load == S_OK, "a level failed the load: " + CodeText(load));
  const std::vector<ZEPSettingLayerStatus> layers = ZEPSettingRepositoryLayersOf(*repository);
  ZEPFUZZ_CHECK(layers.size() == 2, "a level and the user's file");
  const ZEPSettingLevelSource expected =
      levelRead == S_OK ? ZEPSettingLevelSource::File : ZEPSettingLevelSource::Unavailable;
  ZEPFUZZ_CHECK(layers[0].source == expected, "the level's status");
  ZEPFUZZ_CHECK(layers[0].problem == (levelRead == S_OK ? S_OK : levelRead),
                "the level's problem: " + CodeText(layers[0].problem));
  CheckKeysRead(*repository, levelRead == S_OK ? level : ZEPSettingLayerContent(),
                ZEP_S_ADMIN_VALUE);
  SetEnvironment("ZEPReferenceSettingPath", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Levels read on the calling thread: one input, one thread.
  setenv("ZEPLevelReadTimeout", "0", 1);
  const zepfuzz::ScratchDirectory& scratch = zepfuzz::ScratchDirectory::Instance();
  // A repository in user mode keeps the levels' copies under the cache
  // directory: the scratch directory's, never the user's.
  const std::string cache = scratch.Sub("cache");
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  unsetenv("ZEPSettingAdministrationMode");
  Storage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = Split(data, size);
  ZEPSettingStorage& storage = *Storage();
  zepfuzz::ScratchDirectory::Instance().Reset();

  // The user's own file, changed in place: its journal is rolled back.
  const std::string own = FolderOf("own");
  const std::string ownPath = PutFile(own, input.file, input.journal);
  ZEPSettingLayerContent ownContent;
  ZEPSettingFileRecord ownLast;
  const HRESULT ownRead = storage.Read(own, kName, &ownContent, &ownLast);
  ZEPFUZZ_CHECK(IsReadOutcome(ownRead), "Read: " + CodeText(ownRead));
  if (!input.journal) {
    ZEPFUZZ_CHECK(ReadBytes(ownPath) == input.file, "a read without a journal changed the file");
  }
  if (ownRead == S_OK) {
    CheckWithinLimits(ownContent);
    CheckRoundTrip(ownContent);
    const HRESULT history = CheckHistory(own, false, ownRead, ownLast);
    CheckSaveOver(own, ownContent, ownLast, history);
  } else {
    ZEPFUZZ_CHECK(ownContent.empty(), "a failed Read gave content: " + CodeText(ownRead));
  }

  // The same bytes as an administration level, read as a snapshot with a
  // copies directory.
  const std::string level = FolderOf("level");
  const std::string levelPath = PutFile(level, input.file, std::nullopt);
  const std::string copies = FolderOf("copies");
  EmptyFolder(copies);
  ZEPSettingLayerContent levelContent;
  ZEPSettingLevelRead levelInfo;
  const HRESULT levelRead = storage.ReadLevel(level, kName, copies, &levelContent, &levelInfo);
  ZEPFUZZ_CHECK(IsReadOutcome(levelRead), "ReadLevel: " + CodeText(levelRead));
  ZEPFUZZ_CHECK(Listing(level) == std::set<std::string>{"Printers.zepsettings"},
                "a level read left something beside the file");
  ZEPFUZZ_CHECK(ReadBytes(levelPath) == input.file, "a level read changed the file");
  if (levelRead == S_OK) {
    ZEPFUZZ_CHECK(levelInfo.source == ZEPSettingLevelSource::File, "a level read from its file");
    CheckWithinLimits(levelContent);
    CheckRoundTrip(levelContent);
    // Its last good copy serves once the file is gone.
    std::filesystem::remove(levelPath);
    ZEPSettingLayerContent copied;
    ZEPSettingLevelRead copyInfo;
    const HRESULT copyRead = storage.ReadLevel(level, kName, copies, &copied, &copyInfo);
    ZEPFUZZ_CHECK(copyRead == S_OK && copyInfo.source == ZEPSettingLevelSource::Copy,
                  "the copy of a level read whole: " + CodeText(copyRead));
    ZEPFUZZ_CHECK(copied == levelContent, "the level's copy reads otherwise");
    ZEPFUZZ_CHECK(copyInfo.record == levelInfo.record, "the level's copy has another record");
    WriteBytes(levelPath, input.file);
  } else {
    ZEPFUZZ_CHECK(levelContent.empty(), "a failed ReadLevel gave content");
    ZEPFUZZ_CHECK(
        levelInfo.source == ZEPSettingLevelSource::Unavailable && levelInfo.problem == levelRead,
        "a level that cannot be read, without a copy");
  }
  CheckHistory(level, true, levelRead, levelInfo.record);
  // Without a journal, the file and a snapshot of its bytes read alike
  // (the code of a failure may differ: the file's connection, a writer's,
  // loads the schema before it reads the schema version, the snapshot's
  // after).
  if (!input.journal) {
    ZEPFUZZ_CHECK(
        (levelRead == S_OK) == (ownRead == S_OK),
        "the file reads " + CodeText(ownRead) + ", a snapshot of it " + CodeText(levelRead));
    ZEPFUZZ_CHECK(levelContent == ownContent && levelInfo.record == ownLast,
                  "the file and a snapshot of it read otherwise");
  }

  // With the journal beside it, a level that reads is one changed in place.
  if (input.journal && !input.journal->empty()) {
    PutFile(level, input.file, input.journal);
    ZEPSettingLayerContent ignored;
    ZEPSettingLevelRead changed;
    const HRESULT hr = storage.ReadLevel(level, kName, "", &ignored, &changed);
    ZEPFUZZ_CHECK(hr == (levelRead == S_OK ? ZEP_E_LEVEL_CHANGED_IN_PLACE : levelRead),
                  "ReadLevel beside a journal: " + CodeText(hr));
    ZEPFUZZ_CHECK(ignored.empty(), "a level beside a journal gave content");
    // The same bytes as a write-ahead log beside it: a change in place too.
    PutFile(level, input.file, std::nullopt);
    WriteBytes(levelPath + "-wal", *input.journal);
    const HRESULT besideLog = storage.ReadLevel(level, kName, "", &ignored, &changed);
    ZEPFUZZ_CHECK(besideLog == (levelRead == S_OK ? ZEP_E_LEVEL_CHANGED_IN_PLACE : levelRead),
                  "ReadLevel beside a write-ahead log: " + CodeText(besideLog));
    ZEPFUZZ_CHECK(ignored.empty(), "a level beside a write-ahead log gave content");
  }

  CheckRepositoryOverOwnFile(input, ownRead, ownContent);
  CheckRepositoryOverLevel(input, levelRead, levelContent);
  return 0;
}

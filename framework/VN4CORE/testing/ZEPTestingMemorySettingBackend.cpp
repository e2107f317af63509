/*
 * Writes settings layers and their save records as length-prefixed bytes, reads such bytes back
 * strictly, and keeps a map of files in memory. Parse and Serialise work only on what they are
 * given; the reads and changes of the map hold one mutex. EntryBody, Side and Serialise must emit
 * fields in the order in which ParseEntryBody, ParseSide and ParseRecord take them, so a change to
 * a writer needs the same change in its reader. Records run oldest first in the bytes and in the
 * map, and newest first in the lists handed out.
 */
#include "ZEPTestingMemorySettingBackend.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "ZEPSettingLimits.h"
#include "ZEPUtf8.h"

namespace zeptesting {

namespace {

constexpr char kMagic[] = "zep-memory-settings 2\n";
constexpr char kEntry[] = "entry";
constexpr char kRecord[] = "record";

// What the SQLite backend binds, it refuses beyond ZEPSettingMaxValueBytes:
// a key or a text. A removal binds its key only when the file is not
// replaced whole.
bool Storable(const ZEPSettingChange& change, bool replaceAll) {
  // With `replaceAll`, a change that sets no value and no lock skips the key check, however long
  // its key; the same change to a file that is kept is refused.
  const bool bindsKey =
      !replaceAll || (change.setsValue && change.value) || (change.setsLock && change.locked);
  if (bindsKey && !ZEPIsStorableSettingText(change.key.size())) return false;
  if (change.setsValue && change.value) {
    for (const std::string& text : change.value->strings) {
      if (!ZEPIsStorableSettingText(text.size())) return false;
    }
  }
  return true;
}

// Every field is "<length>:<bytes>", so that any byte may be in it.
void Field(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out.append(field.data(), field.size());
}

// Reads the fields of a file back; false for bytes that are not one.
class Fields {
 public:
  // Holds a view, not a copy: the bytes must outlive this object.
  explicit Fields(std::string_view bytes) : _rest(bytes) {}

  bool AtEnd() const { return _rest.empty(); }

  // Takes the next field off the front and copies it out. On failure nothing is consumed and
  // `*field` keeps what it had.
  bool Next(std::string* field) {
    std::size_t length = 0;
    std::size_t at = 0;
    // Stopping after 12 digits keeps the length below 10^12, so the multiplication cannot overflow
    // a 64-bit size. A thirteenth digit then fails the test for the colon.
    while (at < _rest.size() && at < 12 && _rest[at] >= '0' && _rest[at] <= '9') {
      length = length * 10 + static_cast<std::size_t>(_rest[at] - '0');
      ++at;
    }
    // The subtraction cannot wrap, since `at` is already known to be below the size. For "5:entry"
    // it gives 7 - 1 - 1 = 5, just enough; "6:entry" leaves 5 bytes where 6 are announced and is
    // refused.
    if (at == 0 || at >= _rest.size() || _rest[at] != ':' || _rest.size() - at - 1 < length) {
      return false;
    }
    field->assign(_rest.data() + at + 1, length);
    _rest.remove_prefix(at + 1 + length);
    return true;
  }

  // A decimal number from `least` to `most`.
  bool Number(long long least, long long most, long long* number) {
    std::string text;
    // The longest number a long long can need is 19 digits and a sign, which makes 20 characters.
    if (!Next(&text) || text.empty() || text.size() > 20) return false;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return false;
    long long value = 0;
    for (; at < text.size(); ++at) {
      if (text[at] < '0' || text[at] > '9') return false;
      const int digit = text[at] - '0';
      // Tests before multiplying, because signed overflow is undefined. At 922337203685477580 a
      // further 7 still fits, but an 8 lowers the limit to 922337203685477579 and is refused. As
      // the sign is applied afterwards, the smallest long long cannot be read either.
      if (value > (std::numeric_limits<long long>::max() - digit) / 10) return false;
      value = value * 10 + digit;
    }
    if (text[0] == '-') value = -value;
    if (value < least || value > most) return false;
    *number = value;
    return true;
  }

 private:
  std::string_view _rest;
};

// A text as a repository hands it out: valid UTF-8, U+FFFD for each
// ill-formed part.
std::string WellFormed(const std::string& text) {
  if (zeputf::IsValidUtf8(text.data(), text.size())) return text;
  std::string formed;
  // Steps by the length DecodeUtf8 reports, for ill-formed parts as well, and builds the repaired
  // text beside the original.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t c = zeputf::DecodeUtf8(text.data() + at, text.size() - at, length);
    zeputf::AppendUtf8(formed, c == zeputf::kIllFormed ? zeputf::kReplacement : c);
    at += length;
  }
  return formed;
}

// An entry's body: its kind, lock, lock reason, count and values; its
// foreign bytes spent when `foreign` is not null.
HRESULT ParseEntryBody(Fields& fields, ZEPSettingForeignBytes* foreign, ZEPSettingEntry* entry) {
  std::string kind;
  long long locked = 0, count = 0;
  if (!fields.Next(&kind) || !fields.Number(0, 1, &locked) || !fields.Next(&entry->lockReason) ||
      !fields.Number(0, ZEPSettingMaxValuesPerKey, &count)) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  entry->locked = locked == 1;
  // A reason only with a lock, and one that is storable.
  if (!entry->lockReason.empty() &&
      (!entry->locked ||
       !ZEPIsStorableLockReason(entry->lockReason.c_str(), entry->lockReason.size()))) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  if (foreign != nullptr && !foreign->SpendText(entry->lockReason.size())) {
    return ZEP_E_LEVEL_FOREIGN_KEYS;
  }
  if (kind == "integers") {
    std::vector<int> integers;
    for (long long i = 0; i < count; ++i) {
      long long number = 0;
      // The bounds are those of int, so the narrowing cast below loses nothing.
      if (!fields.Number(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                         &number)) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      if (foreign != nullptr && !foreign->SpendInteger()) return ZEP_E_LEVEL_FOREIGN_KEYS;
      integers.push_back(static_cast<int>(number));
    }
    entry->value = ZEPSettingValue::OfIntegers(std::move(integers));
  } else if (kind == "strings") {
    std::vector<std::string> strings;
    for (long long i = 0; i < count; ++i) {
      std::string text;
      // The format could carry a zero byte, as its fields are counted, but a text with one is
      // treated as corrupt.
      if (!fields.Next(&text) || !ZEPIsStorableSettingText(text.size()) ||
          std::memchr(text.data(), '\0', text.size()) != nullptr) {
        return ZEP_E_REPOSITORY_CORRUPT;
      }
      if (foreign != nullptr && !foreign->SpendText(text.size())) return ZEP_E_LEVEL_FOREIGN_KEYS;
      // Size and foreign bytes are measured on the text as stored. U+FFFD takes three bytes in
      // UTF-8, so the repaired text may be longer than what was measured.
      strings.push_back(WellFormed(text));
    }
    entry->value = ZEPSettingValue::OfStrings(std::move(strings));
  } else if (kind != "none" || count != 0) {
    // An unknown kind ends here, and so does "none" with a count: its values would stay unread and
    // be mistaken for the fields that follow. "none" with 0 leaves the value unset, as for an
    // entry that holds only a lock.
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  return S_OK;
}

// Unlocked integers 3 and 5 come out as "8:integers", "1:0", "0:", "1:2", "1:3", "1:5", run
// together: kind, lock, empty reason, count, values.
void EntryBody(std::string& out, const ZEPSettingEntry& entry) {
  const ZEPSettingValue* value = entry.value ? &*entry.value : nullptr;
  const bool integers = value != nullptr && value->kind == ZEPSettingValue::Kind::Integers;
  Field(out, value == nullptr ? "none" : integers ? "integers" : "strings");
  Field(out, entry.locked ? "1" : "0");
  // A reason left on an unlocked entry is dropped, because ParseEntryBody refuses a reason without
  // a lock.
  Field(out, entry.locked ? entry.lockReason : std::string());
  Field(out, std::to_string(value == nullptr ? 0
                            : integers       ? value->integers.size()
                                             : value->strings.size()));
  if (value == nullptr) return;
  // The count above covers only the list that matches the kind. The other list must be empty, or
  // its fields would put the reader out of step.
  for (int number : value->integers) Field(out, std::to_string(number));
  for (const std::string& text : value->strings) Field(out, text);
}

HRESULT ParseEntry(Fields& fields, ZEPSettingForeignBytes& foreign,
                   ZEPSettingLayerContent* content) {
  std::string key;
  // A key may appear once; a second entry for it makes the file corrupt rather than replacing the
  // first.
  if (!fields.Next(&key) || content->count(key) != 0) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  const bool isForeign = foreign.IsForeign(key);
  if (isForeign && !foreign.SpendKey(key)) return ZEP_E_LEVEL_FOREIGN_KEYS;
  ZEPSettingEntry entry;
  // Only a foreign key passes the budget on, so the texts and integers of other keys are not
  // charged to it.
  const HRESULT hr = ParseEntryBody(fields, isForeign ? &foreign : nullptr, &entry);
  if (hr != S_OK) return hr;
  // An entry holding nothing is never written.
  if (entry.IsEmpty()) return ZEP_E_REPOSITORY_CORRUPT;
  content->emplace(std::move(key), std::move(entry));
  return S_OK;
}

// One side of a recorded change: "0" for a key the layer did not hold, or
// "1" and the entry's body.
HRESULT ParseSide(Fields& fields, std::optional<ZEPSettingEntry>* side) {
  long long held = 0;
  if (!fields.Number(0, 1, &held)) return ZEP_E_REPOSITORY_CORRUPT;
  if (held == 0) return S_OK;
  ZEPSettingEntry entry;
  // Recorded values are read with no foreign budget, whatever key they belong to.
  const HRESULT hr = ParseEntryBody(fields, nullptr, &entry);
  if (hr != S_OK) return hr;
  *side = std::move(entry);
  return S_OK;
}

void Side(std::string& out, const std::optional<ZEPSettingEntry>& side) {
  Field(out, side ? "1" : "0");
  if (side) EntryBody(out, *side);
}

HRESULT ParseRecord(Fields& fields, std::vector<ZEPSettingFileRecord>* records) {
  ZEPSettingFileRecord record;
  long long version = 0, keyCount = 0, keys = 0, kept = 0;
  // Versions grow from 1, each with a next.
  const long long after = records->empty() ? 0 : records->back().version;
  // After version 4 the next record needs at least 5; gaps are accepted, repeats and steps back
  // are not. The upper bound leaves room to add 1. A record beyond ZEPSettingKeptRecords is
  // refused, which matches the cut Serialise makes.
  if (!fields.Number(after + 1, std::numeric_limits<long long>::max() - 1, &version) ||
      !fields.Next(&record.time) || !fields.Next(&record.user) || !fields.Next(&record.host) ||
      !fields.Number(0, std::numeric_limits<long long>::max(), &keyCount) ||
      !fields.Number(0, ZEPSettingRecordedKeys, &keys) ||
      records->size() == static_cast<std::size_t>(ZEPSettingKeptRecords)) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  record.version = version;
  record.keyCount = keyCount;
  for (long long i = 0; i < keys; ++i) {
    std::string key;
    if (!fields.Next(&key)) return ZEP_E_REPOSITORY_CORRUPT;
    record.keys.push_back(std::move(key));
  }
  // A record that keeps its values keeps one change per key, and names
  // every key it changed.
  if (!fields.Number(0, 1, &kept) || (kept == 1 && keyCount != keys)) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  record.valuesKept = kept == 1;
  for (long long i = 0; record.valuesKept && i < keys; ++i) {
    ZEPSettingRecordedChange change;
    HRESULT hr = ParseSide(fields, &change.before);
    if (hr == S_OK) hr = ParseSide(fields, &change.after);
    if (hr != S_OK) return hr;
    long long sharedStart = 0, sharedEnd = 0;
    if (!fields.Number(0, ZEPSettingMaxValuesPerKey, &sharedStart) ||
        !fields.Number(0, ZEPSettingMaxValuesPerKey, &sharedEnd)) {
      return ZEP_E_REPOSITORY_CORRUPT;
    }
    change.sharedStart = sharedStart;
    change.sharedEnd = sharedEnd;
    record.changes.push_back(std::move(change));
  }
  records->push_back(std::move(record));
  return S_OK;
}

HRESULT ParseFields(const std::string& bytes, const std::set<std::string>* keysInUse,
                    std::size_t recordLimit, ZEPSettingParsedFile* file) {
  if (bytes.empty()) return S_OK;  // a file holding nothing
  // Leaves out the terminating zero of the array, which is not in the file. The magic is raw text,
  // not a length-prefixed field.
  const std::size_t magic = sizeof kMagic - 1;
  if (bytes.size() < magic || bytes.compare(0, magic, kMagic) != 0) {
    return ZEP_E_REPOSITORY_CORRUPT;
  }
  Fields fields(std::string_view(bytes).substr(magic));
  // One budget serves the whole file, so foreign entries draw on it together.
  ZEPSettingForeignBytes foreign(keysInUse);
  std::vector<ZEPSettingFileRecord> records;  // oldest first
  while (!fields.AtEnd()) {
    std::string tag;
    if (!fields.Next(&tag)) return ZEP_E_REPOSITORY_CORRUPT;
    // Stays in force for an unknown tag and for an entry that follows a record: entries must come
    // first.
    HRESULT hr = ZEP_E_REPOSITORY_CORRUPT;
    if (tag == kEntry && records.empty()) {
      hr = ParseEntry(fields, foreign, &file->content);
    } else if (tag == kRecord) {
      hr = ParseRecord(fields, &records);
    }
    if (hr != S_OK) return hr;
  }
  // The newest record is reported even when `recordLimit` is 0.
  if (!records.empty()) file->last = records.back();
  // Versions 3, 4, 5 with a limit of 2 give 5, then 4. The limit trims only what is handed out:
  // older records were parsed too, and damage in one has already failed the file.
  for (auto it = records.rbegin(); it != records.rend() && file->records.size() < recordLimit;
       ++it) {
    file->records.push_back(*it);
  }
  return S_OK;
}

}  // namespace

MemorySettingBackend::MemorySettingBackend() {}

MemorySettingBackend::~MemorySettingBackend() {}

std::string MemorySettingBackend::FileName(const std::string& name) const {
  return name + ".zepmemory";
}

// Running out of memory becomes a result code here; other exceptions pass through.
HRESULT MemorySettingBackend::Parse(const std::string& bytes,
                                    const std::set<std::string>* keysInUse, std::size_t recordLimit,
                                    ZEPSettingParsedFile* file) {
  *file = ZEPSettingParsedFile();
  HRESULT hr;
  try {
    hr = ParseFields(bytes, keysInUse, recordLimit, file);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // ParseFields fills the content as it goes, so entries read before a failure must be cleared
  // away.
  if (hr != S_OK) *file = ZEPSettingParsedFile();
  return hr;
}

// Expects `records` oldest first, with rising versions, or ParseRecord will not read them back.
// `*bytes` is assigned only once everything is written, so a refused key or text leaves it as it
// was.
HRESULT MemorySettingBackend::Serialise(const ZEPSettingLayerContent& content,
                                        const std::vector<ZEPSettingFileRecord>& records,
                                        std::string* bytes) {
  try {
    std::string out = kMagic;
    for (const auto& [key, entry] : content) {
      // ParseEntry takes an empty entry for corruption, so none may be written.
      if (entry.IsEmpty()) continue;
      if (!Storable(ZEPSettingChange(key, entry), true)) return ZEP_E_REPOSITORY_WRITE;
      Field(out, kEntry);
      Field(out, key);
      EntryBody(out, entry);
    }
    const std::size_t kept = static_cast<std::size_t>(ZEPSettingKeptRecords);
    // Skips the oldest records: 12 of them with a limit of 10 would start at index 2.
    const std::size_t from = records.size() > kept ? records.size() - kept : 0;
    for (std::size_t i = from; i < records.size(); ++i) {
      const ZEPSettingFileRecord& record = records[i];
      Field(out, kRecord);
      Field(out, std::to_string(record.version));
      Field(out, record.time);
      Field(out, record.user);
      Field(out, record.host);
      Field(out, std::to_string(record.keyCount));
      Field(out, std::to_string(record.keys.size()));
      for (const std::string& key : record.keys) Field(out, key);
      // This flag hides the limit of the same name above. Values are written only when changes,
      // names and `keyCount` agree, as ParseRecord demands; otherwise the record is still written,
      // without them.
      const bool kept = record.valuesKept && record.changes.size() == record.keys.size() &&
                        record.keyCount == static_cast<std::int64_t>(record.keys.size());
      Field(out, kept ? "1" : "0");
      for (std::size_t c = 0; kept && c < record.changes.size(); ++c) {
        Side(out, record.changes[c].before);
        Side(out, record.changes[c].after);
        Field(out, std::to_string(record.changes[c].sharedStart));
        Field(out, std::to_string(record.changes[c].sharedEnd));
      }
    }
    *bytes = std::move(out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT MemorySettingBackend::ReadInPlace(const std::string& directory, const std::string& name,
                                          ZEPSettingLayerContent* content,
                                          ZEPSettingFileRecord* last, ZEPSettingFileStamp* stamp) {
  std::lock_guard<std::mutex> guard(_mutex);
  content->clear();
  if (stamp != nullptr) *stamp = ZEPSettingFileStamp();
  auto it = _files.find({directory, name});
  if (it == _files.end()) {
    return S_FALSE;  // *last is left as it was, as the SQLite backend leaves it
  }
  *content = it->second.content;
  // A file made by PutFile alone has no records, and then `*last` becomes a default record.
  if (last != nullptr) {
    *last = it->second.records.empty() ? ZEPSettingFileRecord() : it->second.records.back();
  }
  return S_OK;
}

// `changes` is only checked for what can be stored; what gets applied is the list of entries that
// `plan` returns.
HRESULT MemorySettingBackend::ChangeInPlace(const std::string& directory, const std::string& name,
                                            const std::vector<ZEPSettingChange>& changes,
                                            bool replaceAll, const ZEPSettingSavePlan& plan,
                                            ZEPSettingLayerContent* held,
                                            ZEPSettingFileStamp* stamp, bool* reread) {
  for (const ZEPSettingChange& change : changes) {
    if (!Storable(change, replaceAll)) return ZEP_E_REPOSITORY_WRITE;
  }
  std::lock_guard<std::mutex> guard(_mutex);
  // Changed on a copy, put in place whole: a plan that throws changes nothing.
  auto it = _files.find({directory, name});
  StoredFile file = it != _files.end() ? it->second : StoredFile();
  const ZEPSettingLayerContent before = file.content;
  const ZEPSettingFileRecord last =
      file.records.empty() ? ZEPSettingFileRecord() : file.records.back();
  // Runs with the mutex held, and the mutex is not recursive: the plan must not call back into
  // this backend's file operations.
  const ZEPSettingSave& save = plan(before, last);
  if (replaceAll) file.content.clear();
  for (const ZEPSettingChange& change : save.entries) {
    // Applied to nothing rather than to the entry in the file, so a planned entry must describe
    // the complete outcome for its key.
    ZEPSettingEntry entry = change.AppliedTo(nullptr);
    if (entry.IsEmpty()) {
      file.content.erase(change.key);
    } else {
      file.content[change.key] = std::move(entry);
    }
  }
  file.records.push_back(save.record);
  // One record was added, so removing one is enough to return to the limit.
  if (file.records.size() > static_cast<std::size_t>(ZEPSettingKeptRecords)) {
    file.records.erase(file.records.begin());
  }
  // The save takes effect here. `*held` then receives the content from before it, not the new
  // content.
  _files[{directory, name}] = std::move(file);
  *held = before;
  *stamp = ZEPSettingFileStamp();
  *reread = true;
  return S_OK;
}

HRESULT MemorySettingBackend::RecordsInPlace(const std::string& directory, const std::string& name,
                                             std::size_t limit,
                                             std::vector<ZEPSettingFileRecord>* records,
                                             ZEPSettingLayerContent* content) {
  std::lock_guard<std::mutex> guard(_mutex);
  records->clear();
  if (content != nullptr) content->clear();
  auto it = _files.find({directory, name});
  if (it == _files.end()) {
    return S_FALSE;
  }
  // Walks back from the newest record. A limit of 0 yields no records, yet the content is still
  // handed out.
  for (auto record = it->second.records.rbegin();
       record != it->second.records.rend() && records->size() < limit; ++record) {
    records->push_back(*record);
  }
  if (content != nullptr) *content = it->second.content;
  return S_OK;
}

// Returns a copy made under the lock, so later saves do not alter it.
std::optional<ZEPSettingLayerContent> MemorySettingBackend::File(const std::string& directory,
                                                                 const std::string& name) const {
  std::lock_guard<std::mutex> guard(_mutex);
  auto it = _files.find({directory, name});
  return it != _files.end() ? std::optional<ZEPSettingLayerContent>(it->second.content)
                            : std::nullopt;
}

void MemorySettingBackend::PutFile(const std::string& directory, const std::string& name,
                                   std::optional<ZEPSettingLayerContent> content) {
  std::lock_guard<std::mutex> guard(_mutex);
  if (content) {
    ZEPNormalizeSettingLayer(*content);
    // Only the content is replaced. Records already there stay, and the next save is planned after
    // the last of them.
    _files[{directory, name}].content = std::move(*content);
  } else {
    _files.erase({directory, name});
  }
}

}  // namespace zeptesting

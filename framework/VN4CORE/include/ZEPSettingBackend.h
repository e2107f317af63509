// ZEPSettingBackend: what a settings repository's files look like inside,
// beneath the storage that keeps them.
//
// The storage (ZEPSettingStorage.h) keeps every rule that holds whatever the
// files look like inside: a level published whole (its lock file, the new
// file written, synced and renamed over the old one, the directory synced,
// its publish record), a level read as a snapshot of its bytes, proven whole
// and read again when it is not, within a bounded wait, each user's last
// good copy of a level and when it serves, a level changed in place, the
// bounds on what a level costs its reader, and what each save records. A
// backend gives it three things:
// - bytes in: the bytes of a whole file parsed into a layer's content and
//   its records (Parse);
// - bytes out: a content and its records serialised into the bytes of a
//   whole file (Serialise);
// - the transaction: the user's own file, which is changed in place, read,
//   changed and its records read, each in one transaction of the backend's
//   own (ReadInPlace, ChangeInPlace, RecordsInPlace), with what the backend
//   keeps beside the file while it changes it (FilesBeside).
//
//   class TextSettingBackend final : public ZEPSettingBackend { ... };
//   auto storage = ZEPMakeSettingStorage(std::make_shared<TextSettingBackend>());
//   auto repository = ZEPMakeLayeredSettingRepository("Printers", storage);
//
// The stand-in's backend is SQLite's (ZEPSQLiteSettingBackend.h); the
// testing library's memory backend keeps the user's own files in memory.
//
// Every operation must be safe to call from several threads at once and,
// for files that other processes share, from several processes. An
// operation holds nothing open once it returns, so nothing outlives a
// fork().
#ifndef ZEPSettingBackend_h
#define ZEPSettingBackend_h

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZEPResultCodes.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPVN4COREExport.h"

// How many records of saves a file keeps, and how many changed keys each
// record names.
enum : long { ZEPSettingKeptRecords = 100, ZEPSettingRecordedKeys = 100 };

// How many bytes the values kept by a file's records may take, 4 MiB (a
// text counts its bytes, an integer 8, a lock reason its bytes): the newest
// records keep their values within it, older ones are kept without. A
// record keeps what its save changed, not whole values: a publish that
// changes one directory of a list keeps that directory (see
// ZEPSettingRecordedChange).
enum : long long { ZEPSettingKeptHistoryBytes = 4LL * 1024 * 1024 };

// One key a save changed, as its record keeps it: the key's entry before
// and after the save (none: the layer did not hold it). Of the two values,
// when both are of one kind, the first `sharedStart` and the last
// `sharedEnd` values are the same and kept in neither: `before->value` and
// `after->value` hold only what lies between. Whole entries
// (ZEPSettingKeyHistory) are had by walking the history back from the
// file's content (ZEPSettingHistoryVisitor).
struct ZEPSettingRecordedChange {
  std::optional<ZEPSettingEntry> before;
  std::optional<ZEPSettingEntry> after;
  std::int64_t sharedStart = 0;
  std::int64_t sharedEnd = 0;

  bool operator==(const ZEPSettingRecordedChange& other) const = default;
};

// One save or publish, as recorded in the file it made.
struct ZEPSettingFileRecord {
  std::int64_t version = 0;       // 1 for the first save, one more for each; 0: none recorded
  std::string time;               // UTC, "2026-12-24T10:15:00Z"
  std::string user;               // the saving process's user: login name, or its number
  std::string host;               // the saving machine's host name
  std::int64_t keyCount = 0;      // how many keys it changed
  std::vector<std::string> keys;  // the first ZEPSettingRecordedKeys of them
  // Whether the record keeps what it changed: then `changes` holds one
  // change per key of `keys`, in their order, and `keys` are all of them.
  // False for a record of an older schema, one that changed more keys than
  // a record names, and one whose values no longer fit in
  // ZEPSettingKeptHistoryBytes.
  bool valuesKept = false;
  std::vector<ZEPSettingRecordedChange> changes;

  bool operator==(const ZEPSettingFileRecord& other) const = default;
};

// One state of a user's file, as its backend tells it: which file it is and
// how many write transactions it has seen, and the version of the newest
// record it holds in that state (0: none). A save given the stamp of the
// content its caller holds need not read the file again when the file is
// still in that state.
struct ZEPSettingFileStamp {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t changes = 0;
  std::int64_t newestRecord = 0;

  bool operator==(const ZEPSettingFileStamp& other) const = default;
};

// What the bytes of a whole file hold.
struct ZEPSettingParsedFile {
  ZEPSettingLayerContent content;
  ZEPSettingFileRecord last;                  // the newest record (version 0: none)
  std::vector<ZEPSettingFileRecord> records;  // newest first, as many as asked for
};

// What a level holds under keys that no setting of the process uses, counted
// as a backend parses it, against ZEPSettingMaxLevelForeignBytes: key names,
// texts, 8 bytes per integer and 16 per key. Every backend counts alike, so
// each reader spends a bounded amount on a level whatever holds it.
class ZEP_VN4CORE_API ZEPSettingForeignBytes {
 public:
  // `keysInUse` null or empty: no key is foreign.
  explicit ZEPSettingForeignBytes(const std::set<std::string>* keysInUse);

  bool IsForeign(const std::string& key) const;
  // Each answers false once more than the bound was spent: the parse then
  // ends with ZEP_E_LEVEL_FOREIGN_KEYS.
  bool SpendKey(const std::string& key);
  bool SpendInteger();
  bool SpendText(std::size_t bytes);

 private:
  bool Spend(std::size_t bytes);

  const std::set<std::string>* _keys;
  std::size_t _spent = 0;
};

// What a save of the user's own file writes, as the storage decides it from
// what the file holds: each changed key's whole entry (its change merged
// with the file's entry; none: the key goes) and the save's record.
struct ZEPSettingSave {
  std::vector<ZEPSettingChange> entries;
  ZEPSettingFileRecord record;
};

// Decides a save inside the backend's transaction from `held`, what the file
// holds for the changed keys (every entry when the file was read whole),
// and `last`, its newest record. The save answered stays valid until the
// ChangeInPlace that asked for it returns. May throw std::bad_alloc.
using ZEPSettingSavePlan = std::function<const ZEPSettingSave&(const ZEPSettingLayerContent& held,
                                                               const ZEPSettingFileRecord& last)>;

class ZEP_VN4CORE_API ZEPSettingBackend {
 public:
  virtual ~ZEPSettingBackend();

  // The name of repository `name`'s file in a directory ("Printers.zepsettings").
  // The storage names what it keeps beside a level after it: "<file>.lock",
  // "<file>.published", "<file>.new". `name` is a plain name (no '/').
  virtual std::string FileName(const std::string& name) const = 0;

  // What the backend keeps beside a file while it changes it in place, by
  // the suffix added to the file's path. One there as anything but a
  // regular file (a link, a directory, a pipe) makes the file refused with
  // ZEP_E_REPOSITORY_NOT_A_FILE, as the same in the file's own place does.
  // One that `tellsChange` (a journal, a log) and is there, not empty, says
  // that the file is being changed in place, or was when its writer
  // stopped: a level is then not read (its bytes may be half written, or its
  // newest pages beside it), and a publish first has it settled
  // (SettleInPlace). The default: nothing.
  struct BesideFile {
    std::string suffix;
    bool tellsChange = false;
  };
  virtual std::vector<BesideFile> FilesBeside() const;

  // Bytes in: parses `bytes`, the whole of a file as one read found it, into
  // file->content, its newest record into file->last and, when
  // `recordLimit` > 0, its records, newest first, at most `recordLimit`,
  // into file->records. No bytes at all are a file holding nothing. What is
  // held under keys foreign to `keysInUse` is counted as it is parsed
  // (ZEPSettingForeignBytes). S_OK; ZEP_E_REPOSITORY_CORRUPT for bytes that
  // are not a file of this backend's, or a damaged one;
  // ZEP_E_REPOSITORY_SCHEMA for a format this build does not know;
  // ZEP_E_LEVEL_FOREIGN_KEYS; E_OUTOFMEMORY. What a repository hands out
  // is valid UTF-8: an ill-formed text is parsed with U+FFFD for each
  // ill-formed part. On failure *file is empty.
  virtual HRESULT Parse(const std::string& bytes, const std::set<std::string>* keysInUse,
                        std::size_t recordLimit, ZEPSettingParsedFile* file) = 0;

  // Bytes out: the bytes of a whole file holding `content` and the newest
  // ZEPSettingKeptRecords of `records` (oldest first) into *bytes, which
  // Parse reads back as the same (but for the values of the records, which
  // the newest keep within ZEPSettingKeptHistoryBytes). ZEP_E_REPOSITORY_WRITE for a key or a
  // text longer than ZEPSettingMaxValueBytes; E_OUTOFMEMORY. On failure
  // *bytes is left as it was.
  virtual HRESULT Serialise(const ZEPSettingLayerContent& content,
                            const std::vector<ZEPSettingFileRecord>& records,
                            std::string* bytes) = 0;

  // The transaction. The user's own file of repository `name` in
  // `directory`, changed in place: each operation below is one transaction
  // on it, which other processes' transactions on the same file do not
  // interleave with.

  // Reads the file into *content, its newest record into *last and its state
  // into *stamp (each when not null; the state unknown when the backend
  // cannot tell it). What an interrupted change left (a journal beside the
  // file after a crash) is taken in first: the file reads as its last
  // committed change. S_OK; S_FALSE when there is no such file (*content
  // empty, *last and *stamp as they were); ZEP_E_REPOSITORY_CORRUPT,
  // ZEP_E_REPOSITORY_SCHEMA as Parse; ZEP_E_REPOSITORY_NOT_A_FILE (a link or
  // a special file in the file's place or beside it: nothing is opened);
  // ZEP_E_REPOSITORY_BUSY (another process kept it locked too long);
  // ZEP_E_REPOSITORY_READ (it could not be opened or read); E_OUTOFMEMORY.
  // On failure *content is empty and *last and *stamp are as they were.
  virtual HRESULT ReadInPlace(const std::string& directory, const std::string& name,
                              ZEPSettingLayerContent* content, ZEPSettingFileRecord* last,
                              ZEPSettingFileStamp* stamp) = 0;

  // Changes the file in one transaction taken as a writer: reads what it
  // holds (creating the directory, owner-only, and the file, owner
  // read/write only, when they do not exist), asks `plan` what to write,
  // writes the plan's entries (after emptying the file when `replaceAll`)
  // and its record, keeping the newest ZEPSettingKeptRecords records, and
  // commits. The plan's entries are `changes` (each giving a key's value,
  // its lock, or both) merged with `held`: a backend that writes the parts
  // of an entry apart may write `changes` over `held` instead, to the same
  // effect.
  // What is read: every entry; but when *stamp is known, the file is still
  // in that state (no other writer since) and not `replaceAll`, only the
  // entries of the changed keys (the newest record then has the version
  // stamp->newestRecord). On success *held receives what was read, *reread
  // whether that was the whole file, and *stamp the file's state after the
  // commit (unknown when the backend cannot tell).
  // Fails with the codes of ReadInPlace for a file it would not read (it
  // writes nothing then), ZEP_E_REPOSITORY_WRITE when the directory or the
  // file cannot be written or a key or a text is longer than
  // ZEPSettingMaxValueBytes, ZEP_E_DISK_FULL, ZEP_E_REPOSITORY_BUSY when
  // the write lock cannot be had in time, E_OUTOFMEMORY. On failure the file
  // keeps what it held and the out-arguments are left as they were.
  virtual HRESULT ChangeInPlace(const std::string& directory, const std::string& name,
                                const std::vector<ZEPSettingChange>& changes, bool replaceAll,
                                const ZEPSettingSavePlan& plan, ZEPSettingLayerContent* held,
                                ZEPSettingFileStamp* stamp, bool* reread) = 0;

  // The file's records, newest first, at most `limit`, into *records, and
  // what it holds into *content (when not null), read in one transaction
  // (never in the middle of a change). S_FALSE with none when there is no
  // file; the failure codes of ReadInPlace, with none.
  virtual HRESULT RecordsInPlace(const std::string& directory, const std::string& name,
                                 std::size_t limit, std::vector<ZEPSettingFileRecord>* records,
                                 ZEPSettingLayerContent* content) = 0;

  // The file's state as it stands now, told cheaply (by its identity and
  // header alone: nothing is read as a repository, no lock is taken, nothing
  // written). S_OK with a known *stamp (its newestRecord 0: not told);
  // S_FALSE with an unknown one when there is no file, when its state cannot
  // be told so (a change in place under way or stopped, another kind of
  // file), or the backend cannot tell it cheaply; the caller then reads the
  // file. The default answers S_FALSE.
  virtual HRESULT StampInPlace(const std::string& directory, const std::string& name,
                               ZEPSettingFileStamp* stamp);

  // Takes in what a change in place left beside the file (a journal rolled
  // back, a log taken into the file), as the file's owner does when it reads
  // it, so that the file's bytes are whole; the storage asks for it before
  // a publish reads the level, and when the administrator's own level is
  // found changed in place. S_OK when the file is whole now (nothing was
  // left, or it was taken in); the failure codes of ReadInPlace. The
  // default (a backend that leaves nothing beside its files) answers S_OK.
  virtual HRESULT SettleInPlace(const std::string& directory, const std::string& name);

  // Whether `bytes`, a whole file of this backend's, say that its file keeps
  // changes beside it which the bytes may not hold (a write-ahead log): a
  // copy of such a level is never taken for the level without reading it.
  // The default: false.
  virtual bool KeepsChangesBeside(const std::string& bytes) const;
};

#endif

// Reading a level's file as a snapshot of its bytes, for every backend: once
// with its publish record, again until it reads whole, and within the time
// its file system is waited for.
#ifndef ZEPLevelSnapshot_h
#define ZEPLevelSnapshot_h

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ZEPResultCodes.h"
#include "ZEPSettingBackend.h"
#include "storage/ZEPLevelCopySource.h"

// A level's file as one read of it found it.
struct ZEPLevelSnapshot {
  std::string bytes;
  ZEPSettingParsedFile file;       // records when asked for
  bool recorded = false;           // a publish record named the bytes
  bool current = false;            // ... as the file it puts in place
  std::int64_t recordVersion = 0;  // the version the publish record names (0: none)
  std::string besideFile;          // the journal or log that stopped the read
  std::string recordText;          // the publish record as read ("" when none)
  // The level's file and its record look as when the user's copy was taken
  // from them: nothing was read, the copy is the level.
  bool unchanged = false;
  // The bytes read are of the file and record that look so: they looked
  // alike before and after the read.
  bool looked = false;
  ZEPFileLook recordLook;
  ZEPFileLook levelLook;
};

// How often a level is read before it is judged, by a reader with a copy to
// serve meanwhile, and by one without (a publisher, the administrator, a
// machine that never read the level).
inline constexpr int kZEPLevelReadAttempts = 5;
inline constexpr int kZEPPatientLevelReadAttempts = 9;

// Reads the level's file at `path` until it reads whole, at most `attempts`
// times: its publish record first, then its bytes, which must be one of the
// files the record names (when there is one) and parse as a repository of
// `backend`'s. A read that may be the file read while a publish replaced
// it (not the file as it is) is read again, with this machine's cached
// pages dropped; a fresh read that finds the same damaged bytes and record
// as the one before ends the tries. `checkBeside`: a journal or a log of
// the backend's beside the file fails the read
// (ZEP_E_LEVEL_CHANGED_IN_PLACE, snapshot->besideFile naming it).
// `recordLimit`: how many records to read (0: none). S_OK, S_FALSE (no
// file) or the failure; on failure snapshot->file is empty.
HRESULT ZEPReadWholeLevel(ZEPSettingBackend& backend, const std::string& path,
                          std::size_t recordLimit, ZEPLevelSnapshot* snapshot, bool checkBeside,
                          const std::set<std::string>* keysInUse, int attempts);

// ZEPReadWholeLevel (checking beside, no records) within the bound that
// ZEPLevelReadTimeout sets, on a thread of its own that owns what it works
// on: ZEP_E_LEVEL_NOT_ANSWERING when it did not end in time (the thread then
// ends whenever the file system answers, or with the process).
// *directoryThere: whether the level's `directory` exists (looked at by the
// same thread, for a file that is missing).
// With `source` (what the user's copy was taken from): when the level's
// file and its record look as they did then and the record names the
// copy's bytes, the level's file is not read at all (snapshot->unchanged).
// The record (looked at and read through one open) and the file's look are
// all that is asked of the file system then: nothing beside the file is
// looked for, since nothing of the file is taken (a change made in place
// writes the file, which changes its look). A file read whole and proven by
// its record gets the looks of the file and the record kept in the
// snapshot when they did not change while it was read (snapshot->looked).
HRESULT ZEPReadWholeLevelInTime(std::shared_ptr<ZEPSettingBackend> backend, const std::string& path,
                                const std::string& directory,
                                std::shared_ptr<const std::set<std::string>> keysInUse,
                                int attempts, const std::optional<ZEPLevelCopySource>& source,
                                ZEPLevelSnapshot* snapshot, bool* directoryThere);

// How long a publish waits for another publish's lock of the level
// (ZEPLevelLockWait seconds, from the environment at each call; unset or
// not a number from 0 to a day: not at all).
std::chrono::milliseconds ZEPLevelLockWait();

// Reads the whole file at `path` (a level's copy) as a snapshot: S_FALSE
// when there is none; larger than ZEPSettingMaxFileBytes,
// ZEP_E_REPOSITORY_TOO_LARGE before it is read.
HRESULT ZEPReadSnapshotFile(ZEPSettingBackend& backend, const std::string& path,
                            const std::set<std::string>* keysInUse, ZEPSettingParsedFile* file);

#endif

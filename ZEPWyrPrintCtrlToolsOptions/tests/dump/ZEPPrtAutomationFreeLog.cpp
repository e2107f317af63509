/*
 * Keeps a ledger of the values that must be freed and checks the frees passing through the two
 * replaced functions against it. Tracking adds or revives an entry, a free retires it, and the
 * final report adds whatever is still live to the faults collected on the way. The ledger is one
 * object for the whole process and takes no lock, so tracking and freeing must not overlap between
 * threads; only the nesting counter is per thread.
 */
#include "ZEPPrtAutomationFreeLog.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ZEPAutomationTypes.h"

namespace zepprtdump {

namespace {

// Set while libVN4CORE's FreeVariantSafeArray runs, whose element frees may
// come back through ZEPFreeString below.
thread_local int insideArrayFree = 0;

template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT searches the objects after the one containing this code, so it finds the library's
  // function and not the replacement, which would call itself forever.
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "the library's %s cannot be found\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

std::string Describe(const char* what, const void* value) {
  std::ostringstream text;
  text << what << " " << value;
  return text.str();
}

}  // namespace

AutomationFreeLog& AutomationFreeLog::Instance() {
  static AutomationFreeLog log;
  return log;
}

AutomationFreeLog::Entry* AutomationFreeLog::Find(const void* value, bool isArray) {
  for (Entry& entry : _entries) {
    // The kind is part of the key, so a string and an array at the same address are separate
    // entries.
    if (entry.value == value && entry.isArray == isArray) {
      return &entry;
    }
  }
  return nullptr;
}

void AutomationFreeLog::Track(const void* value, bool isArray) {
  if (value == nullptr) {
    return;
  }
  // A freed address may be handed out again by the allocator.
  if (Entry* entry = Find(value, isArray)) {
    if (entry->live) {
      _faults.push_back(Describe(isArray ? "array tracked twice" : "string tracked twice", value));
    }
    // Reviving the entry keeps one per address and kind. With a second entry, Find would stop at
    // the old dead one and report a valid free as a double free.
    entry->live = true;
    return;
  }
  _entries.push_back(Entry{value, isArray, true});
}

void AutomationFreeLog::TrackString(const void* str) { Track(str, false); }
void AutomationFreeLog::TrackArray(const void* array) { Track(array, true); }

void AutomationFreeLog::Clear() {
  _entries.clear();
  _faults.clear();
  _freedStrings = 0;
  _freedArrays = 0;
}

void AutomationFreeLog::OnFreed(const void* value, bool isArray) {
  if (value == nullptr) {
    return;
  }
  Entry* entry = Find(value, isArray);
  if (entry == nullptr) {
    _faults.push_back(
        Describe(isArray ? "free of an untracked array" : "free of an untracked string", value));
    return;
  }
  if (!entry->live) {
    _faults.push_back(Describe(isArray ? "double free of array" : "double free of string", value));
    return;
  }
  // The entry stays in the list after the free; that is how a second free is told from one of an
  // untracked value.
  entry->live = false;
  ++(isArray ? _freedArrays : _freedStrings);
}

void AutomationFreeLog::OnStringFreed(const void* str) { OnFreed(str, false); }
void AutomationFreeLog::OnArrayFreed(const void* array) { OnFreed(array, true); }

std::vector<std::string> AutomationFreeLog::Faults() const {
  // Works on a copy, so asking twice does not report the live values twice.
  std::vector<std::string> faults = _faults;
  for (const Entry& entry : _entries) {
    if (entry.live) {
      faults.push_back(
          Describe(entry.isArray ? "array never freed" : "string never freed", entry.value));
    }
  }
  return faults;
}

}  // namespace zepprtdump

// The executable's definitions, found before libVN4CORE's by every caller.
void ZEPFreeString(BSTR str) {
  static const auto next = zepprtdump::Next<void (*)(BSTR)>("ZEPFreeString");
  if (zepprtdump::insideArrayFree == 0) {
    zepprtdump::AutomationFreeLog::Instance().OnStringFreed(str);
  }
  next(str);
}

long FreeVariantSafeArray(SAFEARRAY* array) {
  static const auto next = zepprtdump::Next<long (*)(SAFEARRAY*)>("FreeVariantSafeArray");
  if (zepprtdump::insideArrayFree == 0) {
    zepprtdump::AutomationFreeLog::Instance().OnArrayFreed(array);
  }
  // A counter, not a flag, because the call may nest: an inner array takes it from 1 to 2 and back
  // to 1, and the outer array's remaining frees are still left out.
  ++zepprtdump::insideArrayFree;
  const long result = next(array);
  --zepprtdump::insideArrayFree;
  return result;
}

/*
 * Turns a result code into its symbol or into a readable message by looking it up in one constant
 * table. Both lookups share the same linear search, so a new code needs a single record to gain
 * both texts. They part ways only for a code the table lacks: the symbol lookup answers null, the
 * message lookup a fixed fallback text.
 */
#include "ZEPResultCodes.h"

#include <cstddef>

namespace {

struct ResultCodeRecord {
  // The search compares this field only. The first match wins, so a second record with the same
  // code would never be reached.
  HRESULT code;
  const char* symbol;
  const char* message;
};

// Every code the stand-in knows, once.
constexpr ResultCodeRecord kResultCodes[] = {
    {S_OK, "S_OK", "success"},
    {S_FALSE, "S_FALSE", "success, with nothing done"},
    {E_NOTIMPL, "E_NOTIMPL", "operation not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "interface not supported"},
    {E_POINTER, "E_POINTER", "null pointer argument"},
    {E_FAIL, "E_FAIL", "unspecified failure"},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "access denied"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    {E_INVALIDARG, "E_INVALIDARG", "invalid argument"},
    {ZEP_S_ADMIN_VALUE, "ZEP_S_ADMIN_VALUE", "the value comes from an administration level"},
    {ZEP_S_DEFAULT_VALUE, "ZEP_S_DEFAULT_VALUE", "the value is the built-in default"},
    {ZEP_E_REPOSITORY_CORRUPT, "ZEP_E_REPOSITORY_CORRUPT",
     "repository file unreadable: not a repository, or corrupt"},
    {ZEP_E_REPOSITORY_SCHEMA, "ZEP_E_REPOSITORY_SCHEMA",
     "repository file has an unknown schema version"},
    {ZEP_E_REPOSITORY_WRITE, "ZEP_E_REPOSITORY_WRITE",
     "repository file or directory could not be written"},
    {ZEP_E_NO_SETTINGS_DIRECTORY, "ZEP_E_NO_SETTINGS_DIRECTORY",
     "no user settings directory: ZEPUserSettingPath is unset or empty"},
    {ZEP_E_BAD_REPOSITORY_NAME, "ZEP_E_BAD_REPOSITORY_NAME",
     "repository name is not a plain name"},
    {ZEP_E_REPOSITORY_BUSY, "ZEP_E_REPOSITORY_BUSY",
     "repository file is locked by another process"},
    {ZEP_E_REPOSITORY_READ, "ZEP_E_REPOSITORY_READ", "a repository file could not be read"},
    {ZEP_E_REPOSITORY_NOT_A_FILE, "ZEP_E_REPOSITORY_NOT_A_FILE",
     "a link or a special file stands where a repository file or its journal belongs"},
};

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it.
const ResultCodeRecord* FindRecord(HRESULT code) {
  for (const ResultCodeRecord& record : kResultCodes) {
    if (record.code == code) return &record;
  }
  return nullptr;
}

}  // namespace

// Null tells the caller that the code is unknown, so test the result before printing it.
const char* ZEPResultCodeName(HRESULT code) {
  const ResultCodeRecord* record = FindRecord(code);
  return record != nullptr ? record->symbol : nullptr;
}

// Never null, so the result can go straight into a log line or a dialog.
const char* ZEPResultCodeMessage(HRESULT code) {
  const ResultCodeRecord* record = FindRecord(code);
  return record != nullptr ? record->message : "unknown result code";
}

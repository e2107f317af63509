/*
 * Turns a result code into its symbol or message by linear search of a compile-time table.
 */
#include "ZEPResultCodes.h"

#include <cstddef>

namespace {

struct ResultCodeRecord {
  HRESULT code;
  const char* symbol;
  const char* message;
};

// Each list entry expands to one row; its value argument is dropped, since the symbol itself
// supplies the code.
constexpr ResultCodeRecord kResultCodes[] = {
#define ZEP_RESULT_CODE(symbol, value, message) {symbol, #symbol, message},
#include "ZEPResultCodeList.h"
#undef ZEP_RESULT_CODE
};

const ResultCodeRecord* FindRecord(HRESULT code) {
  for (const ResultCodeRecord& record : kResultCodes) {
    // Where symbols share a value, the first listed wins.
    if (record.code == code) return &record;
  }
  return nullptr;
}

}  // namespace

// Gives null for an unlisted code, whereas the message lookup gives a fixed text.
const char* ZEPResultCodeName(HRESULT code) {
  const ResultCodeRecord* record = FindRecord(code);
  return record != nullptr ? record->symbol : nullptr;
}

const char* ZEPResultCodeMessage(HRESULT code) {
  const ResultCodeRecord* record = FindRecord(code);
  return record != nullptr ? record->message : "unknown result code";
}

// Result codes as the tool prints them.
#ifndef ZEPPRTADMIN_RESULT_CODE_TEXT_H
#define ZEPPRTADMIN_RESULT_CODE_TEXT_H

#include <string>

#include "ZEPResultCodes.h"

namespace zepprtadmin {

// "0x80004005 E_FAIL: unspecified failure"; a code the table does not know
// shows "unknown" as its symbol.
std::string DescribeResultCode(HRESULT code);

}  // namespace zepprtadmin

#endif

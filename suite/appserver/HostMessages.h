// The texts of the host's message table ADMMM as the suite's servers show them to a user.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace suite::appserver {

class TSqlDatabase;

// The message of type Kind ("E", "W", ...) and Code with each "%s" taken by the next argument (an
// empty text when they run out); the Chinese text, or the English one when English is set. A code the
// table lacks gives Code followed by " %s" filled the same way.
xkv::AnsiString MessageText(TSqlDatabase& db, const xkv::AnsiString& Kind, const xkv::AnsiString& Code,
                            const std::vector<xkv::AnsiString>& Args, bool English = false);

}  // namespace suite::appserver

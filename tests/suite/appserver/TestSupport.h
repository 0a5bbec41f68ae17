// Fixtures of the application server tests: the demo database.
#pragma once

#include "platform/rtl/Types.h"

namespace suite::appserver::test {

using xkv::AnsiString;

// Creates the demo database (schema and seed of suite/demo) as the file and answers its name.
AnsiString MakeDemoDatabase(const AnsiString& fileName);

}  // namespace suite::appserver::test

// Fixtures of the application server tests.
#include "tests/suite/appserver/TestSupport.h"

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver::test {

// Builds the demo database by running the schema script before the seed script, and returns the
// file name so that callers can initialise members with it.
AnsiString MakeDemoDatabase(const AnsiString& fileName) {
  TSqlDatabase db(fileName, TSqlDatabase::dmReadWrite);
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/schema.sql");
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/seed.sql");
  return fileName;
}

}  // namespace suite::appserver::test

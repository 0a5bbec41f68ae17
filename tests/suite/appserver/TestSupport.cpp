// Fixtures of the application server tests.
#include "tests/suite/appserver/TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver::test {

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "xkv-appserver-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

AnsiString MakeDemoDatabase(const AnsiString& fileName) {
  TSqlDatabase db(fileName, TSqlDatabase::dmReadWrite);
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/schema.sql");
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/seed.sql");
  return fileName;
}

}  // namespace suite::appserver::test

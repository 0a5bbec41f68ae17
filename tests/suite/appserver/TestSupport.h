// Fixtures of the application server tests: temporary folders and the demo database.
#pragma once

#include "platform/rtl/Types.h"

namespace suite::appserver::test {

using xkv::AnsiString;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  ~TTempDir();
  const AnsiString& Path() const { return path_; }
  AnsiString File(const AnsiString& name) const { return path_ + "/" + name; }

private:
  AnsiString path_;
};

// Creates the demo database (schema and seed of suite/demo) as the file and answers its name.
AnsiString MakeDemoDatabase(const AnsiString& fileName);

}  // namespace suite::appserver::test

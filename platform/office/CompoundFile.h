// A compound document (the structured-storage container of .xls files) written to a file through
// libgsf. The file takes its name only when committed: a file that is freed uncommitted, or whose
// writing fails, leaves nothing behind, not even a half-written file.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/Types.h"

namespace xkv {

class TCompoundFile {
public:
  // Starts the file; EFCreateError when it cannot be created (missing folder, no write right).
  explicit TCompoundFile(const AnsiString& fileName);
  ~TCompoundFile();
  TCompoundFile(const TCompoundFile&) = delete;
  TCompoundFile& operator=(const TCompoundFile&) = delete;

  const AnsiString& FileName() const { return fileName_; }
  // Adds a stream with its whole content. EInOutError when writing fails.
  void WriteStream(const AnsiString& name, const std::string& bytes);
  // Finishes the container and gives the file its name. EInOutError when that fails.
  void Commit();

private:
  struct Impl;
  AnsiString fileName_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xkv

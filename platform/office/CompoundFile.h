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
  // Adds a stream whose content follows in Write calls until EndStream; one stream at a time.
  // EInOutError when the file is closed, a stream is still open, or writing fails.
  void BeginStream(const AnsiString& name);
  void Write(const char* data, size_t size);
  void EndStream();
  // Finishes the container and gives the file its name. EInOutError when a stream is still open or
  // writing fails.
  void Commit();

private:
  struct Impl;
  AnsiString fileName_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xkv

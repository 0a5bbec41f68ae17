// The attachments of one document: files kept under the installation's server folder, in
// Annex/<company>/<program>/<document key>/ (each part written with every byte but letters, digits,
// "_" and "-" as %XX, so no part can name another folder), and listed in table ATTACH (Parent,
// CompanyID, KeyValues, FileName, ...). A file is attached under its own name (no folder), once.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "suite/appserver/SqlDatabase.h"

namespace suite::annex {

using xkv::AnsiString;

// The largest file attached.
inline constexpr xkv::Int64 kMaxAttachmentBytes = 64 * 1024 * 1024;

struct TAttachment {
  AnsiString FileName;
  xkv::Int64 Size = 0;
  AnsiString Creator;
  AnsiString CreateDate;  // YYYYMMDDhhnnsszzz
};

struct TDocumentKey {
  AnsiString Company, Program, KeyValues, KeyFields;
};

class TAttachmentStore {
public:
  // The database file and the server folder (with a trailing delimiter).
  TAttachmentStore(AnsiString databaseFile, AnsiString serverFolder, TDocumentKey key);
  ~TAttachmentStore();
  TAttachmentStore(const TAttachmentStore&) = delete;
  TAttachmentStore& operator=(const TAttachmentStore&) = delete;

  // The document's attachments by name.
  std::vector<TAttachment> List();
  // Copies the file in and lists it; answers its name. Names are texts of the code page, kept on
  // disk in UTF-8. Raises EOleException with the reason (no such file or a name already attached:
  // the message table's E 000001 or E 000002 with the name; too large; a name that is no plain file
  // name); nothing changes then.
  AnsiString Add(const AnsiString& sourceFile, const AnsiString& user);
  // Removes the attachment and its file; raises EOleException when the document has none of that name
  // or the name leads outside the folder (FilePath), and then nothing is removed.
  void Remove(const AnsiString& fileName);
  // Deletes the files of the document's folder that are no longer listed (their rows went with a
  // deleted document).
  void Sweep();
  // The folder of the document's files (a text of the code page, as the names).
  const AnsiString& Folder() const { return folder_; }

private:
  // The path of the document's file of that name. Raises EOleException, touching nothing, unless
  // the name is a plain file name whose path, with every symbolic link resolved, stays inside the
  // installation's attachment folder.
  std::filesystem::path FilePath(const AnsiString& name) const;
  appserver::TSqlStatement Prepare(const char* sql);

  appserver::TSqlDatabase db_;
  TDocumentKey key_;
  AnsiString root_;    // the attachment folder of the installation
  AnsiString folder_;
};

// The file name part of a path ("/" and "\" both end a folder); '' when it is no plain name.
AnsiString PlainFileName(const AnsiString& path);

}  // namespace suite::annex

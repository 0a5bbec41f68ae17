// The attachment files and their rows.
#include "suite/servers/annex/AttachmentStore.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/HostMessages.h"

namespace suite::annex {

namespace {

// Keeps a document's attachments as files in a folder derived from its key, with one ATTACH row
// for each file. The committed row decides what counts as attached: Add commits it only once the
// file is copied, and Remove deletes it before the file. A file left without a row is therefore
// harmless to the listing, and Sweep deletes it later. Rows hold names in the code page while the
// disk holds UTF-8, so every path goes through DiskPath.
constexpr const char* kServerName = "AnnexC.Class1";
constexpr const char* kAnnexFolder = "Annex";

[[noreturn]] void Refuse(const AnsiString& reason) { throw xkv::EOleException(reason, 0, kServerName); }

// Names reach the store as texts of the code page; the file system keeps its names in UTF-8.
std::filesystem::path DiskPath(const AnsiString& name) { return std::filesystem::path(xkv::AnsiToUtf8(name)); }

// A folder name that stands for the text and for nothing else.
AnsiString FolderPart(const AnsiString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  AnsiString out;
  // Unsigned, because std::isalnum must not get a negative value and c >> 4 has to stay within
  // 0..15 for bytes from 0x80 up. For example "A 1" becomes "A%201".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // An empty text still needs a folder level of its own. A lone "%" cannot clash with another
  // text, as an escaped byte always has two digits after its "%".
  return out.empty() ? AnsiString("%") : out;
}

}  // namespace

AnsiString PlainFileName(const AnsiString& path) {
  // The second byte of a double-byte character may be a backslash: only whole characters end a folder.
  size_t start = 0;
  // start ends up just after the last delimiter: "C:\docs\a.txt" gives 8 and so "a.txt". A path
  // that ends in a delimiter leaves an empty name, which is refused below.
  for (size_t i = 0; i < path.size(); ++i) {
    if (xkv::IsDBCSLeadByte(static_cast<xkv::Byte>(path[i]))) ++i;
    else if (path[i] == '/' || path[i] == '\\') start = i + 1;
  }
  AnsiString name = path.substr(start);
  bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return name.empty() || name == "." || name == ".." || control ? AnsiString() : name;
}

TAttachmentStore::TAttachmentStore(AnsiString databaseFile, AnsiString serverFolder, TDocumentKey key)
    : db_(databaseFile, appserver::TSqlDatabase::dmReadWrite), key_(std::move(key)) {
  root_ = xkv::IncludeTrailingPathDelimiter(serverFolder) + kAnnexFolder + xkv::PathDelim;
  // Built from key_, since key has been moved from by now. The folder is not created here but by
  // the first Add.
  folder_ = root_ + FolderPart(key_.Company) + xkv::PathDelim + FolderPart(key_.Program) + xkv::PathDelim +
            FolderPart(key_.KeyValues) + xkv::PathDelim;
}

TAttachmentStore::~TAttachmentStore() = default;

std::filesystem::path TAttachmentStore::FilePath(const AnsiString& name) const {
  // A name holding a delimiter differs from its own last part, and ".", ".." and names with
  // control characters come back empty, so all of them stop here.
  if (PlainFileName(name) != name) Refuse("\"" + name + "\" is no file name of the attachment folder");
  std::error_code rootError, fileError;
  const std::filesystem::path root = std::filesystem::weakly_canonical(DiskPath(root_), rootError);
  const std::filesystem::path file = DiskPath(folder_ + name);
  // weakly_canonical also accepts a file that does not exist yet, as Add needs for its target.
  // With the root /srv/Annex, /srv/Annex/C/P/K/a.txt gives C/P/K/a.txt, while /srv/other gives
  // ../other and is refused.
  const std::filesystem::path relative = std::filesystem::weakly_canonical(file, fileError).lexically_relative(root);
  if (rootError || fileError || relative.empty() || *relative.begin() == "..")
    Refuse("\"" + name + "\" leads outside the attachment folder " + root_);
  return file;
}

// Every statement prepared here must use ?1 for the program, ?2 for the company and ?3 for the key
// values; its own parameters start at ?4.
appserver::TSqlStatement TAttachmentStore::Prepare(const char* sql) {
  appserver::TSqlStatement st = db_.Prepare(sql);
  st.Bind(1, key_.Program);
  st.Bind(2, key_.Company);
  st.Bind(3, key_.KeyValues);
  return st;
}

std::vector<TAttachment> TAttachmentStore::List() {
  appserver::TSqlStatement st = Prepare(
      "SELECT FileName, FileSize, Creator, CreateDate FROM ATTACH WHERE Parent = ?1 AND CompanyID = ?2 "
      "AND KeyValues = ?3 ORDER BY FileName");
  std::vector<TAttachment> list;
  while (st.Step()) list.push_back({st.Text(0), st.Integer(1), st.Text(2), st.Text(3)});
  return list;
}

AnsiString TAttachmentStore::Add(const AnsiString& sourceFile, const AnsiString& user) {
  AnsiString name = PlainFileName(sourceFile);
  if (name.empty()) Refuse("\"" + sourceFile + "\" names no file");
  std::error_code error;
  std::filesystem::path source = DiskPath(sourceFile);
  if (!std::filesystem::is_regular_file(source, error)) Refuse(appserver::MessageText(db_, "E", "000001", {sourceFile}));
  xkv::Int64 size = static_cast<xkv::Int64>(std::filesystem::file_size(source, error));
  // error is tested first because file_size answers no usable size when it fails. A file of
  // exactly 67108864 bytes is still accepted.
  if (error || size > kMaxAttachmentBytes)
    Refuse(sourceFile + " is larger than " + xkv::IntToStr(kMaxAttachmentBytes) + " bytes");
  for (const TAttachment& a : List())
    if (a.FileName == name) Refuse(appserver::MessageText(db_, "E", "000002", {name}));
  if (!xkv::ForceDirectories(xkv::AnsiToUtf8(folder_))) Refuse("The folder " + folder_ + " cannot be made");
  const std::filesystem::path target = FilePath(name);
  // The row is inserted before the copy but committed after it, so a copy that fails throws before
  // Commit and no row is left pointing to a missing file.
  appserver::TSqlTransaction transaction(db_);
  appserver::TSqlStatement insert = Prepare(
      "INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName, KeyFields, FileSize, Creator, CreateDate) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  insert.Bind(4, name);
  insert.Bind(5, key_.KeyFields);
  insert.Bind(6, size);
  insert.Bind(7, user);
  // Seventeen digits, from the year down to milliseconds, so that the texts sort in order of time.
  insert.Bind(8, xkv::FormatDateTime("yyyymmddhhnnsszzz", xkv::Now()));
  insert.Step();
  // Overwriting is right here: a listed name was refused above, so a file already in the way is an
  // unlisted leftover.
  if (!std::filesystem::copy_file(source, target,
                                  std::filesystem::copy_options::overwrite_existing, error))
    Refuse(sourceFile + " cannot be copied: " + error.message());
  transaction.Commit();
  return name;
}

void TAttachmentStore::Remove(const AnsiString& fileName) {
  const std::filesystem::path file = FilePath(fileName);
  appserver::TSqlTransaction transaction(db_);
  appserver::TSqlStatement del =
      Prepare("DELETE FROM ATTACH WHERE Parent = ?1 AND CompanyID = ?2 AND KeyValues = ?3 AND FileName = ?4");
  del.Bind(4, fileName);
  del.Step();
  // No row deleted means no such attachment; throwing here comes before the file is touched.
  if (db_.Changes() == 0) Refuse("The document has no attachment " + fileName);
  transaction.Commit();
  std::error_code error;
  // A failure is ignored on purpose: the row is gone already, and a later Sweep tries the file
  // again.
  std::filesystem::remove(file, error);
}

void TAttachmentStore::Sweep() {
  std::error_code error;
  const std::filesystem::path folder = DiskPath(folder_);
  if (!std::filesystem::is_directory(folder, error)) return;
  std::set<std::filesystem::path> listed;
  // The whole set is read before the first deletion, so a failing query deletes nothing. Names are
  // converted as Add converts them, or names beyond ASCII would not match their files.
  for (const TAttachment& a : List()) listed.insert(DiskPath(a.FileName));
  // If the folder cannot be read, the error overload yields an empty iteration. The removal does
  // not descend, so a subfolder with content stays.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (!listed.count(entry.path().filename())) std::filesystem::remove(entry.path(), error);
}

}  // namespace suite::annex

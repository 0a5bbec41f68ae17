// Page images of a document sent for sign-off.
#include "framework/forms/SignOffImages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/data/HostServices.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// The job number of the host's page-image rendering, and the resolution asked for.
constexpr int kRenderImagesJob = 11;
constexpr int kImageResolution = 96;
constexpr int kJpgKind = 1;
constexpr int kGifKind = 2;

AnsiString ImageExtension(bool Jpg) { return Jpg ? ".JPG" : ".GIF"; }

// A file-name part that stays in its folder.
AnsiString SafeNamePart(const AnsiString& Text) {
  // Separators go first, then double dots: "a/../b" ends as "a____b", a single name without folder
  // steps.
  AnsiString out = ReplaceAll(ReplaceAll(Text, "/", "_", false), "\\", "_", false);
  return ReplaceAll(out, "..", "__", false);
}

// Whether Name is one of the images the host writes under Prefix: Prefix "_P" page number extension.
bool IsImageOf(const AnsiString& Name, const AnsiString& Prefix, bool Jpg) {
  AnsiString head = Prefix + "_P", ext = ImageExtension(Jpg);
  // At least one character must remain for the page number, because all_of would accept an empty
  // one. For prefix "A-1", "A-1_P12.JPG" leaves "12".
  if (Name.size() <= head.size() + ext.size() || Name.compare(0, head.size(), head) != 0) return false;
  // The extension may be in either case, whereas the prefix must match exactly.
  if (!xkv::SameText(Name.substr(Name.size() - ext.size()), ext)) return false;
  AnsiString page = Name.substr(head.size(), Name.size() - head.size() - ext.size());
  return std::all_of(page.begin(), page.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void DeleteImages(const TSignOffImageSpec& Spec) {
  for (const AnsiString& file : SignOffImageFiles(Spec)) xkv::DeleteFile(file);
}

Variant KeyValues(const AnsiString& KeyText, int Count) {
  std::vector<Variant> keys;
  // GetToken counts from 1; the array has Count elements, in key order.
  for (int i = 1; i <= Count; ++i) keys.push_back(GetToken(KeyText, "||", i));
  return xkv::VarArrayOf(keys);
}

}  // namespace

// The key text "A||1" gives "A-1". A "*" becomes a blank, as Windows file names cannot hold it.
AnsiString SignOffImagePrefix(const AnsiString& KeyText) {
  return SafeNamePart(ReplaceAll(ReplaceAll(KeyText, "||", "-", false), "*", " ", false));
}

// Prepares a folder per company, has the host render the page images into it and returns the spec
// by which SignOffImageFiles and CollectSignOffImages find them again.
TSignOffImageSpec MakeSignOffImages(const TSignOffImageJob& Job) {
  TSignOffImageSpec spec{SignOffImagePrefix(Job.KeyText), xkv::IncludeTrailingPathDelimiter(Job.IniFolder) + "c_temp",
                         Job.Jpg};
  AnsiString path;
  if (!xkv::DirectoryExists(spec.Folder)) xkv::ForceDirectories(spec.Folder);
  AnsiString company = xkv::IncludeTrailingPathDelimiter(spec.Folder) + SafeNamePart(Job.CompanyID);
  if (xkv::DirectoryExists(spec.Folder) && !xkv::DirectoryExists(company)) xkv::CreateDir(company);
  if (xkv::DirectoryExists(company)) {
    spec.Folder = xkv::IncludeTrailingPathDelimiter(company);
    path = spec.Folder + spec.Prefix;
    // Pages of an earlier rendering must go first: if that one had five pages and the new one
    // three, the last two would be collected with them.
    DeleteImages(spec);
  } else {
    // The empty folder tells SignOffImageFiles that there is nothing to list. The path in the
    // options stays empty too, though the job is still run.
    spec.Folder.clear();
  }
  Variant options = xkv::VarArrayOf({KeyValues(Job.KeyText, Job.KeyCount), Job.Jpg ? kJpgKind : kGifKind, path,
                                     kImageResolution, Job.Format});
  Variant start = xkv::VarArrayOf({Job.UserID, Job.CompanyID, Job.PrintProgramID}), extra,
          work = xkv::VarArrayOf({kRenderImagesJob, 0, options}), mode(0), result;
  ExecWork(Job.Manager, start, extra, work, mode, result);
  // The job may hand back an object, which is told to quit once the rendering call has returned.
  if (!VarIsEmptyOrNull(result)) result.Call("Quit", {0});
  return spec;
}

std::vector<AnsiString> SignOffImageFiles(const TSignOffImageSpec& Spec) {
  std::vector<AnsiString> files;
  if (Spec.Folder.empty()) return files;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(Spec.Folder), error)) {
    AnsiString name = entry.path().filename().string();
    if (entry.is_regular_file(error) && IsImageOf(name, Spec.Prefix, Spec.Jpg)) files.push_back(Spec.Folder + name);
  }
  // Directory iteration has no fixed order; sorting makes the stream and its size list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

void CollectSignOffImages(const TSignOffImageSpec& Spec, AnsiString& Sizes, bool Delete, std::string& Stream) {
  std::vector<AnsiString> files = SignOffImageFiles(Spec);
  // An unreadable image throws here, before the deletion, so the files stay on disk.
  AppendFilesToStream(files, Stream, Sizes);
  if (Delete)
    for (const AnsiString& file : files) xkv::DeleteFile(file);
}

// Joins the files without separators; the sizes are what allows them to be cut apart again. Files
// of 1200 and 800 bytes give 2000 bytes and "1200;800".
void AppendFilesToStream(const std::vector<AnsiString>& Names, std::string& Stream, AnsiString& Sizes) {
  Stream.clear();
  Sizes.clear();
  for (const AnsiString& name : Names) {
    std::ifstream in(name, std::ios::binary);
    // At this point Stream and Sizes already hold the files before the failing one.
    if (!in) throw xkv::Exception("The page image " + name + " cannot be read");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Stream += bytes;
    if (!Sizes.empty()) Sizes += ';';
    Sizes += xkv::IntToStr(static_cast<int>(bytes.size()));
  }
}

Variant StreamToByteArray(const std::string& Stream) { return xkv::VarByteArray(Stream); }

}  // namespace vorn

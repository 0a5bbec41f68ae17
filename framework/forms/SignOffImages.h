// The page images of a document sent for sign-off: the host renders them as GIF or JPG files into the
// user's temporary image folder under a prefix made of the document's key values; they are gathered
// back to back into one buffer with the list of their sizes. The prefix never leaves that folder and
// only the images of the document itself are matched.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Variant;

struct TSignOffImageSpec {
  AnsiString Prefix;  // file-name prefix of the document's images
  AnsiString Folder;  // with a trailing delimiter; '' when the folder could not be made
  bool Jpg = false;
};

// Who renders and what: the host's Manager and the document's identity.
struct TSignOffImageJob {
  Variant Manager;
  AnsiString UserID;
  AnsiString CompanyID;
  AnsiString PrintProgramID;
  AnsiString KeyText;  // key values joined by "||"
  int KeyCount = 0;
  AnsiString Format;   // print format
  AnsiString IniFolder;
  bool Jpg = false;
};

// The prefix of the document's image files: the key values joined by "-", "*" as a blank, and
// characters that would name another folder ("/", "\", "..") replaced by "_".
AnsiString SignOffImagePrefix(const AnsiString& KeyText);

// Removes the document's old images and has the host render new ones (its job 11).
TSignOffImageSpec MakeSignOffImages(const TSignOffImageJob& Job);

// The document's image files in name order, as full paths.
std::vector<AnsiString> SignOffImageFiles(const TSignOffImageSpec& Spec);

// Appends the document's images to Stream, their sizes to Sizes; with Delete the files go afterwards.
void CollectSignOffImages(const TSignOffImageSpec& Spec, AnsiString& Sizes, bool Delete, std::string& Stream);

// Stream := the files back to back; Sizes := their sizes in decimal, ";" between. Raises when a file
// cannot be read.
void AppendFilesToStream(const std::vector<AnsiString>& Names, std::string& Stream, AnsiString& Sizes);

// A variant array of the bytes.
Variant StreamToByteArray(const std::string& Stream);

}  // namespace vorn

// Language packages parsed once per file and code page and kept while the file stays unchanged, with
// the "Msg" attribute of the first element of each name that has one, so that messages are looked up
// in memory. A change of the file on disk is seen at the next look-up.
#pragma once

#include <map>
#include <memory>

#include "platform/xml/XmlDocument.h"

namespace vorn {

using xkv::AnsiString;

struct TLangPackage {
  xkv::TXmlDocument Document;  // shared by every reader: read it only
  std::map<AnsiString, AnsiString> Messages;
};

// The package in the file as it is now (a document with its parse error when it cannot be read).
std::shared_ptr<const TLangPackage> LangPackageOf(const AnsiString& FileName);
// How often the file was parsed under the current code page.
size_t LangPackageParses(const AnsiString& FileName);

}  // namespace vorn

// Language packages parsed once: the document as the loader reads the file, the table of its messages
// made once, both kept by the file's stamp.
#include "framework/base/LangPackages.h"

#include "framework/base/LangController.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileCache.h"

namespace vorn {
namespace {

// The "Msg" attribute of the node and of every element below it, the first of each name in document
// order.
void CollectMessages(const xkv::TXmlNode& node, std::map<AnsiString, AnsiString>& messages) {
  if (xkv::TXmlNode msg = node.Attributes().GetNamedItem("Msg")) messages.emplace(node.NodeName(), NodeText(msg));
  for (const xkv::TXmlNode& child : xkv::ChildElements(node)) CollectMessages(child, messages);
}

// The texts depend on the code page they are converted to, so each code page has its own entry.
xkv::TFileCache<TLangPackage>& Packages() {
  static xkv::TFileCache<TLangPackage> cache([](const AnsiString& fileName, const std::string&) {
    TLangPackage package{LangDocFromFile(fileName), {}};
    if (xkv::TXmlNode root = package.Document.DocumentElement()) CollectMessages(root, package.Messages);
    return package;
  });
  return cache;
}

}  // namespace

std::shared_ptr<const TLangPackage> LangPackageOf(const AnsiString& FileName) {
  return Packages().Get(FileName, xkv::GetACP());
}

size_t LangPackageParses(const AnsiString& FileName) { return Packages().Parses(FileName, xkv::GetACP()); }

}  // namespace vorn

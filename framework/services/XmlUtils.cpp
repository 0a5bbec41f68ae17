// XML text helpers over the platform's DOM.
#include "framework/services/XmlUtils.h"

#include "platform/rtl/SysUtils.h"

namespace vorn {

TXmlDocument NewXmlDocument() {
  TXmlDocument doc = TXmlDocument::New();
  doc.SetValidateOnParse(false);
  return doc;
}

TXmlDocument LoadXmlText(const AnsiString& Text) {
  TXmlDocument doc = NewXmlDocument();
  doc.LoadXML(Text);
  return doc;
}

void ReadXmlAttr(const AnsiString& XmlText, const AnsiString& NodePath, const AnsiString& AttrName,
                 AnsiString& Value, const AnsiString& Default) {
  Value = Default;
  try {
    AnsiString query = xkv::Trim(AttrName).empty() ? NodePath : NodePath + "/@" + AttrName;
    xkv::TXmlNode node = LoadXmlText(XmlText).SelectSingleNode(query);
    if (node) Value = node.Text();
  } catch (const xkv::EOleError&) {
    // Text that is no XML document, or a path that is no XPath, reads as the default.
    Value = Default;
  }
}

bool ReadXmlBoolNode(const xkv::TXmlNode& Node, const AnsiString& Name, bool Default) {
  xkv::TXmlNode child = Node.SelectSingleNode(Name);
  if (!child || child.NodeType() != xkv::NODE_ELEMENT) return Default;
  return xkv::SameText(child.Text(), "True");
}

}  // namespace vorn

// XML text helpers over the platform's DOM.
#include "framework/services/XmlUtils.h"

#include "platform/rtl/SysUtils.h"

namespace vorn {

// Creates, loads and queries XML documents through the DOM, and escapes or restores markup by
// plain text scanning. ReadXmlAttr loads through LoadXmlText, which starts from NewXmlDocument, so
// parsing runs without validation throughout. The two markup routines share one entity table.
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
  // Value is overwritten before XmlText is parsed, so the two must not be the same variable.
  Value = Default;
  try {
    // Path "/a/b" with attribute "id" queries "/a/b/@id"; with a blank attribute name it queries
    // "/a/b" itself.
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
  // Default covers only a missing element: one that is empty or holds "1" gives false even when
  // Default is true.
  return xkv::SameText(child.Text(), "True");
}

namespace {

// The apostrophe is listed twice: EscapeMarkup takes the first match and writes "&#39;", while
// UnescapeMarkup accepts both spellings.
const std::pair<char, const char*> kEntities[] = {
    {'&', "&amp;"}, {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&#39;"}, {'\'', "&apos;"}};

}  // namespace

AnsiString EscapeMarkup(const AnsiString& Text) {
  AnsiString out;
  for (size_t i = 0; i < Text.size();) {
    // Only one-byte characters are compared with the table, so a byte inside a longer character is
    // never taken for markup.
    size_t len = xkv::CharLength(Text, i);
    const char* entity = nullptr;
    for (const auto& [c, e] : kEntities)
      if (!entity && len == 1 && Text[i] == c) entity = e;
    out += entity ? AnsiString(entity) : Text.substr(i, len);
    i += len;
  }
  return out;
}

AnsiString UnescapeMarkup(const AnsiString& Text) {
  AnsiString out;
  for (size_t i = 0; i < Text.size();) {
    bool replaced = false;
    for (const auto& [c, e] : kEntities) {
      AnsiString entity(e);
      if (Text.compare(i, entity.size(), entity) == 0) {
        // The restored character goes straight to the output and is not scanned again, so
        // "&amp;lt;" becomes "&lt;" and not "<".
        out += c;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += Text[i++];
  }
  return out;
}

}  // namespace vorn

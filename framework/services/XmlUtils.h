// XML texts read through the platform's DOM: new documents, documents loaded from texts, one value
// picked out of a text by an XPath, a Boolean setting of an element, and values escaped for XML and
// HTML texts built by hand.
#pragma once

#include "platform/xml/XmlDocument.h"

namespace vorn {

using xkv::AnsiString;
using xkv::TXmlDocument;

// A new, empty document that does not validate when it parses.
TXmlDocument NewXmlDocument();
// A new document loaded from the text; a text that does not parse leaves it empty (no root element).
TXmlDocument LoadXmlText(const AnsiString& Text);
// Value := the text of the node NodePath + "/@" + AttrName selects (NodePath alone when AttrName is
// blank); Default when the text does not load, nothing is selected or anything fails.
void ReadXmlAttr(const AnsiString& XmlText, const AnsiString& NodePath, const AnsiString& AttrName,
                 AnsiString& Value, const AnsiString& Default);
// The first child of Node that Name selects: Default when there is none or it is no element, else
// whether its text is "True" (ignoring case).
bool ReadXmlBoolNode(const xkv::TXmlNode& Node, const AnsiString& Name, bool Default);

// Text for an XML or HTML element or attribute: & " < > ' as entities; double-byte characters stay
// whole.
AnsiString EscapeMarkup(const AnsiString& Text);
// The entities of EscapeMarkup back as characters; any other "&" stays as it is.
AnsiString UnescapeMarkup(const AnsiString& Text);

}  // namespace vorn

// Reading the data-import XML into plain texts (ImportXml.h).
#include "framework/forms/ImportXml.h"

#include "framework/data/dmRadical.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"

namespace vorn {

namespace {

// The names of a field list of the import ("A|B|C") without the system columns.
std::vector<AnsiString> FieldList(const xkv::TXmlNode& Node, const char* Attribute) {
  std::vector<AnsiString> names;
  const Variant list = Node.GetAttribute(Attribute);
  // A missing attribute means no fields, so the rows are later read without values.
  if (list.IsNull()) return names;
  for (const AnsiString& name : SplitNonEmpty(list.ToStr(), "|"))
    if (!TdmRadical::IsSystemField(name)) names.push_back(name);
  return names;
}

// An attribute that is present but empty is kept as an empty text; only an absent one is left out.
TImportRow RowValues(const xkv::TXmlNode& Row, const std::vector<AnsiString>& Names) {
  TImportRow values;
  for (const AnsiString& name : Names) {
    const Variant value = Row.GetAttribute(name);
    if (!value.IsNull()) values.emplace_back(name, value.ToStr());
  }
  return values;
}

TImportDocument ReadDocument(const xkv::TXmlNode& Element, const std::vector<AnsiString>& Head,
                             const std::vector<AnsiString>& Body) {
  TImportDocument document;
  // Without a head/row element Head stays unset, which differs from a row that carries none of the
  // named fields.
  if (const xkv::TXmlNode row = Element.SelectSingleNode("head/row")) document.Head = RowValues(row, Head);
  for (const xkv::TXmlNode& line : Element.SelectNodes("body/*")) document.Lines.push_back(RowValues(line, Body));
  return document;
}

}  // namespace

TImportXml ParseImportXml(const AnsiString& Xml) {
  TImportXml result;
  TXmlDocument document = LoadXmlText(Xml);
  // Text that does not parse has no root element, and the parser's reason is passed on.
  if (!document.DocumentElement()) {
    result.Fault = TImportXml::ifNotXml;
    result.Reason = document.ParseError().Reason;
    return result;
  }
  const xkv::TXmlNode settings = document.SelectSingleNode("//dataimport");
  if (!settings) {
    result.Fault = TImportXml::ifNoSettings;
    return result;
  }
  // The field lists come from the first dataimport element and apply to the documents of every
  // such element.
  const std::vector<AnsiString> head = FieldList(settings, "headfields");
  const std::vector<AnsiString> body = FieldList(settings, "bodyfields");
  // Each child element counts as a document whatever its name, and all dataimport elements feed
  // one list in document order.
  for (const xkv::TXmlNode& list : document.SelectNodes("//dataimport"))
    for (const xkv::TXmlNode& element : xkv::ChildElements(list)) result.Documents.push_back(ReadDocument(element, head, body));
  return result;
}

}  // namespace vorn

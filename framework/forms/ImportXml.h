// The data-import XML the host hands a document form in open mode homImport, read into plain texts:
// the field lists of its dataimport element and, per document element, the head row's and each
// detail row's values of those fields. Reading adds nothing; the form adds and saves the documents.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

namespace vorn {

using xkv::AnsiString;

// The values a row carries of the named fields, as attribute texts, in the order of the field list;
// fields the row has no attribute for are left out.
using TImportRow = std::vector<std::pair<AnsiString, AnsiString>>;

struct TImportDocument {
  std::optional<TImportRow> Head;   // none when the document has no head/row element
  std::vector<TImportRow> Lines;    // the elements under body, in document order
};

struct TImportXml {
  enum TFault { ifNone, ifNotXml, ifNoSettings };
  TFault Fault = ifNone;
  AnsiString Reason;   // the XML parser's reason when Fault is ifNotXml
  std::vector<TImportDocument> Documents;
};

// Reads the import text. System columns in the field lists are dropped: the session stamps them.
TImportXml ParseImportXml(const AnsiString& Xml);

}  // namespace vorn

// A document as the host prints it: the plain text rendering of a document of the program that a
// print program prints (table ADMMB: the program whose print program it is), found by its key values
// in the program's master table (server parameters M11_TABLE, M11_KEY) and the company, with its
// lines from the detail table (D11_TABLE, D11_KEY: the lines whose first key fields hold the master
// key). A title line, then one line per filled master column "NAME: value", then the lines, one a
// line, as "NAME=value" pairs. Only the company's own documents are found.
#pragma once

#include <vector>

#include "suite/appserver/HostDatabase.h"

namespace suite {

struct TPrintedDocument {
  AnsiString Program;             // the program whose document it is
  std::vector<AnsiString> Lines;  // the rendering
};

// Raises EOleException naming the reason when the print program prints no program, its tables are
// not configured or the document does not exist.
TPrintedDocument RenderDocument(THostDatabase& db, const AnsiString& company, const AnsiString& printProgram,
                                const std::vector<Variant>& keys);

}  // namespace suite

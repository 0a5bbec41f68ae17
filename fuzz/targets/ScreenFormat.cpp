// The screen-format document of the server: loaded from arbitrary text and its settings read.
#include "framework/data/MT_Doc.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {

int FuzzScreenFormat(const std::uint8_t* data, std::size_t size) {
  try {
    vorn::TMT_Doc doc(Text(data, size));
    xkv::AnsiString text;
    doc.GetComponentProperty("edtMB001", "Caption", text);
    doc.GetFieldProperty("Grid", "MB001", "Width", text);
    doc.ListIdSuffixes("//Components/*", text);
    doc.Xml();
  } catch (const xkv::Exception&) {
  }
  return 0;
}

}  // namespace fuzz

// Language packages: an arbitrary package applied to a small form, and its messages read.
#include "framework/base/LangController.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/xml/XmlDocument.h"

namespace fuzz {

// Writes the input to a file, reads one message from it, then loads it as a document and applies
// that to a form of named controls. Input that does not load as XML ends before the form is built.
int FuzzLanguagePackage(const std::uint8_t* data, std::size_t size) {
  std::string file = WriteInput("package.xml", Text(data, size));
  vorn::ReadPackageMessage(file, "Msg1", "");
  xkv::TXmlDocument document = vorn::LangDocFromFile(file);
  if (!document.Assigned() || document.ParseError().ErrorCode != 0) return 0;
  auto* form = xkv::New<xkv::TForm>(nullptr);
  form->SetName("frmFuzz");
  for (const char* name : {"Label1", "Button1"}) {
    auto* label = xkv::New<xkv::TLabel>(form);
    label->SetName(name);
  }
  auto* combo = xkv::New<xkv::TComboBox>(form);
  combo->SetName("ComboBox1");
  // A refused package must still reach the Free below, or each such input would leak the form.
  try {
    vorn::TLangReader reader(document);
    reader.Apply(form);
  } catch (const xkv::Exception&) {
  }
  form->Free();
  return 0;
}

}  // namespace fuzz

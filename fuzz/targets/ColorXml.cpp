// The colour-manager XML: read by the server into its colour columns and, in edition 9, by the
// client into the colour components of a form.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "suite/appserver/DocumentProvider.h"
#if XKV_EDITION >= 9
#include "framework/data/libColormanage.h"
#endif

namespace fuzz {

int FuzzColorXml(const std::uint8_t* data, std::size_t size) {
  std::string xml = Text(data, size);
  for (const char* area : {"head", "body"}) {
    try {
      suite::appserver::ReadColorColumns(xml, area);
    } catch (const xkv::Exception&) {
    }
  }
#if XKV_EDITION >= 9
  auto* form = xkv::New<xkv::TForm>(nullptr);
  auto* edit = xkv::New<xkv::TEdit>(form);
  edit->SetName("Edit1");
  for (const char* area : {"head", "body"}) {
    try {
      vorn::TColorComponents* colors = vorn::TColorComponents::CreateFromXml(form, area, xml);
      if (colors) colors->Free();
    } catch (const xkv::Exception&) {
    }
  }
  form->Free();
#endif
  return 0;
}

}  // namespace fuzz

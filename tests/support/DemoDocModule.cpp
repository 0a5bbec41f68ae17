// The workbench's test module: the framework's units with the demo document form as the main form.
// Its file is named like the program's, so it reads that program's parameters from the demo server.
#include "framework/host/DLLMTCtrller.h"
#include "program/Units.h"
#include "support/DemoDocForm.h"

namespace demodoc {

XKV_DEFINE_CLASS(TdmDemoDoc, vorn::TdmBase)
XKV_DEFINE_CLASS(TfrmDemoDoc, vorn::TfrmBase, meta.Handler("miSaveClick", &TfrmDemoDoc::miSaveClick))

namespace {

__attribute__((constructor)) void LibraryLoad() {
  if (!vorn::LibraryUnits().Initialize()) {
    vorn::LibraryLoadFailed = true;
    return;
  }
  vorn::frmRadicalClass = TfrmDemoDoc::StaticClass();
}
__attribute__((destructor)) void LibraryUnload() { vorn::LibraryUnits().Finalize(); }

}  // namespace
}  // namespace demodoc

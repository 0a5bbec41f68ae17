// The workbench's single-table test module: the framework's units with the demo settings form on the
// single-table form as the main form. Its file is named like the program's, so it reads that
// program's parameters from the demo server.
#include "framework/host/DLLMTCtrller.h"
#include "program/Units.h"
#include "support/DemoSingleForm.h"

namespace demosingle {

XKV_DEFINE_CLASS(TfrmDemoSingle, vorn::TfrmSingle)

namespace {

__attribute__((constructor)) void LibraryLoad() {
  if (!vorn::LibraryUnits().Initialize()) {
    vorn::LibraryLoadFailed = true;
    return;
  }
  vorn::frmRadicalClass = TfrmDemoSingle::StaticClass();
}
__attribute__((destructor)) void LibraryUnload() { vorn::LibraryUnits().Finalize(); }

}  // namespace
}  // namespace demosingle

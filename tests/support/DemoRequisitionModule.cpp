// The workbench's requisition module: the framework's units with the stock requisitions' master-detail
// form as the main form. Its file is named like the program's (INVN01C.so), so it reads that program's
// parameters and rights from the demo server.
#include "framework/host/DLLMTCtrller.h"
#include "program/Units.h"
#include "support/DemoRequisitionForm.h"

XKV_DEFINE_CLASS(demorequisition::TdmRequisition, vorn::TdmDouble)
XKV_DEFINE_CLASS(demorequisition::TfrmRequisition, vorn::TfrmDouble)

namespace demorequisition {
namespace {

__attribute__((constructor)) void LibraryLoad() {
  if (!vorn::LibraryUnits().Initialize()) {
    vorn::LibraryLoadFailed = true;
    return;
  }
  vorn::frmRadicalClass = TfrmRequisition::StaticClass();
}
__attribute__((destructor)) void LibraryUnload() { vorn::LibraryUnits().Finalize(); }

}  // namespace
}  // namespace demorequisition

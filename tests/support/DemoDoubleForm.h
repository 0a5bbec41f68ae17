// A master-detail form over the demo company's journal-entry settings (VORMB with its department
// lines VORMC), derived from TfrmDouble with the settings data module: edits of the document type,
// voucher type and remark on the first head page, a second head page with the department split, and
// the lines in gdBody1. Tests of the master-detail form and of the services joining it start it as
// the host does and drive it in process.
#pragma once

#include "framework/forms/DoubleCF.h"
#include "program/Vorn74CD.h"
#include "suite/host/Manager.h"
#include "tests/support/DemoHeadEdits.h"

namespace demodouble {

using xkv::AnsiString;
using xkv::Variant;

class TfrmDemoDouble : public vorn::TfrmDouble {
public:
  explicit TfrmDemoDouble(xkv::TComponent* owner) : vorn::TfrmDouble(owner) {
    SetModuleFileName("/opt/host/VORN74C.so");
    Module = xkv::New<vorn::TdmVorn74>(this);
    DataModule = Module;
    tbsHead2 = demoforms::AddHeadPage(this, pgHead);
    demoforms::AddHeadEdits(this, Module->dsMain,
                            {{tbsHead1, "MB002"}, {tbsHead1, "MB003"}, {tbsHead1, "MB019"}, {tbsHead2, "MB005"}});
    FirstAddControl = Edit("MB002");
  }

  // Starts the form of User as the host does, then shows it.
  void Start(const AnsiString& User = "U01", vorn::THostOpenMode Mode = vorn::homNormal,
             const AnsiString& Condition = "") {
    Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, AnsiString(), Printer)));
    StartFromHost(xkv::VarArrayOf({User, "DEMO", "DEMO", 0, xkv::VarArrayOf({})}));
    OpenMode = Mode;
    StartCondition = Condition;
    Show();
  }

  // The department is the lines' key, not a line number.
  void InitFormSettings() override {
    vorn::TfrmDouble::InitFormSettings();
    Module->SetDetailAutoKey(false);
  }

  vorn::TXkBtnDBEdit* Edit(const char* field) const {
    return static_cast<vorn::TXkBtnDBEdit*>(FindComponent(AnsiString("edt") + field));
  }
  xkv::TField* Head(const char* field) const { return Module->cdsMain->FieldByName(field); }
  xkv::TField* Line(const char* field) const { return Module->cdsBody1->FieldByName(field); }

  vorn::TdmVorn74* Module;
  xkv::TTabSheet* tbsHead2;
  suite::THostPrinter Printer;  // what the host's Manager does, when set before Start
};

}  // namespace demodouble

// A single-table form over the demo company's journal-entry settings (table VORMB): a second header
// page after the first, edits of the document type and number on the first page and of the remark
// and the amount field UDF51 on the second. The form tests derive from it; the workbench's
// single-table test module runs it as its main form.
#pragma once

#include <tuple>
#include <vector>

#include "framework/data/dmSingle.h"
#include "framework/forms/SingleCF.h"
#include "platform/db/FieldClasses.h"
#include "tests/support/DemoHeadEdits.h"

namespace demosingle {

using xkv::AnsiString;

// A single data module over the settings whose fields are declared before the first query, as a
// designed data module declares them, so the module's field set-up sees them.
class TdmDemoSingle : public vorn::TdmSingle {
public:
  explicit TdmDemoSingle(xkv::TComponent* owner) : vorn::TdmSingle(owner) { cdsMain->SetProviderName("pvdMain"); }
  bool OpenData() override {
    if (cdsMain->FieldCount() == 0) DeclareFields();
    return vorn::TdmSingle::OpenData();
  }

private:
  void DeclareFields() {
    auto beforeOpen = cdsMain->BeforeOpen;
    cdsMain->BeforeOpen = nullptr;
    cdsMain->Open();
    std::vector<std::tuple<AnsiString, xkv::TFieldType, int>> columns;
    for (xkv::TField* f : cdsMain->FieldList()) columns.emplace_back(f->FieldName(), f->DataType(), f->Size());
    cdsMain->Close();
    cdsMain->BeforeOpen = beforeOpen;
    for (const auto& [name, type, size] : columns) {
      xkv::TField* field = xkv::CreateField(type, this);
      field->SetFieldName(name);
      if (size > 0) field->SetSize(size);
      field->SetDataSet(cdsMain);
    }
  }
};

class TfrmDemoSingle : public vorn::TfrmSingle {
  XKV_CLASS(TfrmDemoSingle, vorn::TfrmSingle)
public:
  explicit TfrmDemoSingle(xkv::TComponent* owner) : vorn::TfrmSingle(owner) {
    SetName("frmDemoSingle");
    Module = xkv::New<TdmDemoSingle>(this);
    DataModule = Module;
    tbsHead2 = demoforms::AddHeadPage(this, pgHead);
    tbsHead2->SetCaption("其他字段");
    Edits = demoforms::AddHeadEdits(
        this, Module->dsMain, {{tbsHead1, "MB001"}, {tbsHead1, "MB002"}, {tbsHead2, "MB019"}, {tbsHead2, "UDF51"}});
    FirstAddControl = Edits[0];
  }

  TdmDemoSingle* Module;
  xkv::TTabSheet* tbsHead2;
  std::vector<vorn::TXkBtnDBEdit*> Edits;
};

}  // namespace demosingle

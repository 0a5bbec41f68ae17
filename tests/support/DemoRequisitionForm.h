// A master-detail form over the demo company's stock requisitions (program INVN01: heads INVTA with
// their status, lines INVTB), derived from TfrmDouble: the document status in TA006 and the lines'
// in TB006, the document date TA003 as the default confirm date. The status tests drive it in
// process; the workbench's requisition module runs it as its main form.
#pragma once

#include "framework/data/HostServices.h"
#include "framework/forms/DoubleCF.h"
#include "platform/db/FieldClasses.h"

namespace demorequisition {

using xkv::AnsiString;
using xkv::Variant;

struct Column {
  const char* Name;
  int Size;  // 0: a number
};
constexpr Column kHeadColumns[] = {{"TA001", 4},  {"TA002", 11}, {"TA003", 8},    {"TA004", 6},
                                   {"TA005", 255}, {"TA006", 1}, {"TA007", 8},    {"TA008", 10},    {"TA009", 1},
                                   {"COMPANY", 10}, {"CREATOR", 10}, {"USR_GROUP", 10}, {"CREATE_DATE", 17},
                                   {"MODIFIER", 10}, {"MODI_DATE", 17}, {"FLAG", 0}};
constexpr Column kLineColumns[] = {{"TB001", 4},    {"TB002", 11},  {"TB003", 4},        {"TB004", 20},
                                   {"TB005", 0},    {"TB006", 1},   {"COMPANY", 10},     {"CREATOR", 10},
                                   {"USR_GROUP", 10}, {"CREATE_DATE", 17}, {"MODIFIER", 10}, {"MODI_DATE", 17},
                                   {"FLAG", 0}};

inline void AddColumns(xkv::TComponent* owner, xkv::TDataSet* dataSet, const Column* first, const Column* last) {
  for (const Column* c = first; c != last; ++c) {
    xkv::TField* field = xkv::CreateField(c->Size ? xkv::ftString : xkv::ftFloat, owner);
    field->SetFieldName(c->Name);
    if (c->Size) field->SetSize(c->Size);
    field->SetDataSet(dataSet);
  }
}

// The stock requisitions' data module: heads with their lines nested as cdsBody1.
class TdmRequisition : public vorn::TdmDouble {
  XKV_CLASS(TdmRequisition, vorn::TdmDouble)
public:
  explicit TdmRequisition(xkv::TComponent* owner) : vorn::TdmDouble(owner) {
    MIDAS->ServerName = vorn::progid::AppServer;
    MIDAS->Address = "127.0.0.1";
    cdsMain->SetProviderName("pvdMain");
    AddColumns(this, cdsMain, std::begin(kHeadColumns), std::end(kHeadColumns));
    auto* lines = new xkv::TDataSetField(this);
    lines->SetFieldName("qryBody");
    lines->SetVisible(false);
    lines->SetDataSet(cdsMain);
    cdsBody1->SetDataSetField(lines);
    AddColumns(this, cdsBody1, std::begin(kLineColumns), std::end(kLineColumns));
  }
};

// The requisition form: its status in TA006 (lines TB006), its sign-off state in TA009, the document
// date TA003 as the default confirm date.
class TfrmRequisition : public vorn::TfrmDouble {
  XKV_CLASS(TfrmRequisition, vorn::TfrmDouble)
public:
  explicit TfrmRequisition(xkv::TComponent* owner) : vorn::TfrmDouble(owner) {
    SetModuleFileName("/opt/host/INVN01C.so");
    Module = xkv::New<TdmRequisition>(this);
    DataModule = Module;
    StatusField = Head("TA006");
    SignOffField = Head("TA009");
  }
  void InitFormSettings() override {
    vorn::TfrmDouble::InitFormSettings();
    StatusFieldName = "TA006";
    SignOffFieldName = "TA009";
    BodyStatusFieldName = "TB006";
    ConfirmDateFieldName = "TA003";
  }
  xkv::TField* Head(const char* field) const { return Module->cdsMain->FieldByName(field); }
  // Moves to the document of that number; false when the form does not show it.
  bool GoTo(const AnsiString& number) {
    return Module->cdsMain->Locate("TA002", Variant(number), {});
  }
  TdmRequisition* Module;
};

}  // namespace demorequisition

// A small document form over the demo company's journal-entry settings (table VORMB), derived from
// TfrmBase: edits of three master columns, a grid of the masters, save on F12 and the query dialog
// on F6. The workbench's test module runs it as its main form; the demo tests drive it in process.
#pragma once

#include "framework/dialogs/QBEForm.h"
#include "framework/forms/BaseCF.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/rtl/Exceptions.h"

namespace demodoc {

using xkv::AnsiString;

class TdmDemoDoc : public vorn::TdmBase {
  XKV_CLASS(TdmDemoDoc, vorn::TdmBase)
public:
  explicit TdmDemoDoc(xkv::TComponent* owner) : vorn::TdmBase(owner) { cdsMain->SetProviderName("pvdMain"); }
};

class TfrmDemoDoc : public vorn::TfrmBase {
  XKV_CLASS(TfrmDemoDoc, vorn::TfrmBase)
public:
  explicit TfrmDemoDoc(xkv::TComponent* owner) : vorn::TfrmBase(owner) {
    SetName("frmDemoDoc");
    Module = new TdmDemoDoc(this);
    DataModule = Module;
    edMB001 = Edit("edMB001", "MB001", 40);
    edMB002 = Edit("edMB002", "MB002", 70);
    edMB003 = Edit("edMB003", "MB003", 100);
    edMB019 = Edit("edMB019", "MB019", 130);
    gdHead = xkv::New<xkv::TwwDBGrid>(this);
    gdHead->SetName("gdHead");
    gdHead->SetParent(this);
    gdHead->SetBounds(0, 160, 400, 200);
    gdHead->SetDataSource(Module->dsMain);
    miSave = xkv::New<xkv::TMenuItem>(this);
    miSave->SetName("miSave");
    miSave->SetCaption("保存(&S)");
    miSave->SetShortCut(xkv::VK_F12);
    miSave->OnClick = xkv::Bind(this, &TfrmDemoDoc::miSaveClick);
    MenuItem1->Add(miSave);
    Module->cdsMain->OnReconcileError = xkv::Bind(this, &TfrmDemoDoc::cdsMainReconcileError);
  }

  // Posts and applies; a refused save shows E 000008 with the server's reason and stays editable.
  bool DoSave() override {
    AnsiString reason;
    refusal_.clear();
    bool saved = false;
    try {
      saved = Module->ApplyDataSet(Module->cdsMain);
    } catch (const xkv::EAbort&) {
      return false;  // a blank required field, already shown
    } catch (const xkv::Exception& e) {
      reason = e.Message();
    }
    if (!saved) {
      LastSaveFailed = true;
      Brokers->ShowMsg("E", "000008", {reason.empty() ? refusal_ : reason});
      return false;
    }
    SetEditState(vorn::esBrowse);
    ApplyRecordRights(Module->cdsMain);
    return true;
  }

  // The query dialog over the master; its condition reopens the masters.
  bool DoQuery() override {
    if (!QBEForm) {
      QBEForm = xkv::New<vorn::TQBEForm>(this);
      QBEForm->SetupMaster(Module->cdsMain, Module->MasterTable, Module->KeyFields, Module->MasterSelect, false);
    }
    AnsiString where, order, adjusted;
    if (!QBEForm->AskCondition(where, order)) return false;
    AdjustCondition(where, adjusted);
    OpenQuery(Module->cdsMain, adjusted, order);
    SetEditState(vorn::esBrowse);
    ApplyRecordRights(Module->cdsMain);
    return true;
  }

  // The grid shows the edited columns only.
  void InitDataBinding() override {
    vorn::TfrmBase::InitDataBinding();
    ShowGridColumns();
  }
  void OpenQuery(xkv::TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) override {
    vorn::TfrmBase::OpenQuery(DataSet, Where, Order);
    ShowGridColumns();
  }

  void miSaveClick(xkv::TObject*) { DoSave(); }
  void cdsMainReconcileError(xkv::TCustomClientDataSet*, xkv::EReconcileError* E, xkv::TUpdateKind,
                             xkv::TReconcileAction&) {
    refusal_ = E->Message();
  }

  TdmDemoDoc* Module;
  xkv::TDBEdit* edMB001;
  xkv::TDBEdit* edMB002;
  xkv::TDBEdit* edMB003;
  xkv::TDBEdit* edMB019;
  xkv::TwwDBGrid* gdHead;
  xkv::TMenuItem* miSave;

private:
  AnsiString refusal_;
  void ShowGridColumns() {
    for (int i = 0; i < Module->cdsMain->FieldCount(); ++i) {
      xkv::TField* field = Module->cdsMain->Fields(i);
      const AnsiString& name = field->FieldName();
      field->SetVisible(name == "MB001" || name == "MB002" || name == "MB003" || name == "MB019");
    }
  }
  xkv::TDBEdit* Edit(const AnsiString& name, const AnsiString& field, int top) {
    auto* edit = xkv::New<xkv::TDBEdit>(this);
    edit->SetName(name);
    edit->SetParent(this);
    edit->SetBounds(10, top, 200, 21);
    edit->SetDataSource(Module->dsMain);
    edit->SetDataField(field);
    return edit;
  }
};

}  // namespace demodoc

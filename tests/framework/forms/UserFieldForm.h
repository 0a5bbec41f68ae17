// A single-table settings form over the demo company for the user-field and colour-condition tests:
// the inventory account MB006 on the first page (a colour-managed header control of the demo's
// colour settings), the user-field editors of the form's own page, and a change handler of its own
// on MB006 that the user-field hook must keep.
#pragma once

#include <gtest/gtest.h>

#include "framework/forms/SingleCF.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/suite/host/DemoInstallation.h"

namespace udftest {

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

// The settings module; MB006 has a change handler of the program's own once the fields exist.
class TUserFieldModule : public hosttest::TDemoSingleModule {
public:
  using demosingle::TdmDemoSingle::TdmDemoSingle;
  bool OpenData() override {
    bool opened = hosttest::TDemoSingleModule::OpenData();
    cdsMain->FieldByName("MB006")->OnChange = xkv::Bind(this, &TUserFieldModule::InventoryChange);
    return opened;
  }
  void InventoryChange(xkv::TField*) { ++InventoryChanges; }
  int InventoryChanges = 0;
};

class TfrmUserFields : public vorn::TfrmSingle {
public:
  explicit TfrmUserFields(xkv::TComponent* owner) : vorn::TfrmSingle(owner) {
    SetModuleFileName("/opt/host/VORN74C.so");
    Module = xkv::New<TUserFieldModule>(this);
    DataModule = Module;
    for (const char* field : {"MB001", "MB002", "MB006"}) {
      auto* edit = xkv::New<vorn::TXkBtnDBEdit>(this);
      edit->SetName(AnsiString("ed") + field);
      edit->SetParent(tbsHead1);
      edit->SetDataSource(Module->dsMain);
      edit->SetDataField(field);
    }
  }
  xkv::TField* Field(const AnsiString& name) const { return Module->cdsMain->FieldByName(name); }
  vorn::TXkBtnDBEdit* Editor(const AnsiString& name) const {
    return static_cast<vorn::TXkBtnDBEdit*>(FindComponent(name));
  }
  TUserFieldModule* Module;
};

class UserFieldFormTest : public hosttest::DemoServerTest {
protected:
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::Application()->ClearModalDrivers();
    DemoServerTest::TearDown();
  }
  // Starts U01's form as the host does, then shows it in the open mode.
  TfrmUserFields* Open(vorn::THostOpenMode mode, const AnsiString& start = "") {
    form = xkv::New<TfrmUserFields>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(VarArrayOf({"U01", "DEMO", "DEMO", 0, VarArrayOf({})}));
    form->OpenMode = mode;
    form->StartCondition = start;
    form->Show();
    return form;
  }
  // A statement on the test's demo database (before the form starts).
  void Execute(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }

  TfrmUserFields* form = nullptr;
};

}  // namespace udftest

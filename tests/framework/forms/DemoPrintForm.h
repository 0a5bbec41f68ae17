// A single-table form over the demo company's journal-entry settings for the print, attachment, link
// and import tests: served by the in-process application server, the host's Manager printing what it
// does into Host, the attachment server registered over the same installation.
#pragma once

#include <filesystem>

#include "framework/forms/SingleCF.h"
#include "platform/com/ComObj.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "suite/servers/annex/Annex.h"
#include "suite/servers/annex/AnnexForm.h"
#include "tests/suite/host/DemoInstallation.h"

namespace printtest {

using xkv::AnsiString;
using xkv::Variant;

class TfrmPrintDemo : public vorn::TfrmSingle {
public:
  explicit TfrmPrintDemo(xkv::TComponent* owner) : vorn::TfrmSingle(owner) {
    SetModuleFileName("/opt/host/VORN74C.so");
    Module = xkv::New<hosttest::TDemoSingleModule>(this);
    DataModule = Module;
  }
  bool DoPrint() override {
    Printed.push_back(Field("MB002")->AsString() + (PrintPreview ? " preview" : " print"));
    return true;
  }
  xkv::TField* Field(const char* name) const { return Module->cdsMain->FieldByName(name); }
  // Makes the document of the type current.
  void GoTo(const AnsiString& type) const {
    ASSERT_TRUE(Module->cdsMain->Locate("MB002", Variant(type))) << type;
  }

  hosttest::TDemoSingleModule* Module;
  std::vector<AnsiString> Printed;
};

class PrintFormTest : public hosttest::DemoServerTest {
protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    const AnsiString db = database, server = folder / "server/";
    xkv::RegisterComServer(suite::annex::kAnnexProgId, [db, server] {
      return xkv::DispatchPtr(std::make_shared<suite::annex::TAnnex>(db, server));
    });
  }
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::RegisterComServer(suite::annex::kAnnexProgId, nullptr);
    DemoServerTest::TearDown();
  }
  // Starts the form of the user as the host does, then shows it in the open mode.
  TfrmPrintDemo* Open(vorn::THostOpenMode mode, const AnsiString& start, const AnsiString& user = "U01") {
    form = xkv::New<TfrmPrintDemo>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(
        std::make_shared<suite::TManager>(8000, AnsiString(), [this](const AnsiString& line) { Host.push_back(line); })));
    form->StartFromHost(xkv::VarArrayOf({user, "DEMO", "DEMO", 0, xkv::VarArrayOf({})}));
    form->OpenMode = mode;
    form->StartCondition = start;
    form->Show();
    return form;
  }
  std::vector<AnsiString> Rows(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    std::vector<AnsiString> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    return rows;
  }
  void Execute(const AnsiString& sql) {
    suite::appserver::TSqlDatabase(database, suite::appserver::TSqlDatabase::dmReadWrite).Execute(sql);
  }
  // The texts of the message boxes shown so far; cleared.
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }
  bool Closed() const {
    for (int i = 0; i < xkv::Screen()->FormCount(); ++i)
      if (xkv::Screen()->Forms(i) == form) return !form->Visible();
    return true;
  }

  TfrmPrintDemo* form = nullptr;
  std::vector<AnsiString> Host;  // what the host's Manager did
};

}  // namespace printtest

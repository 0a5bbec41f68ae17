// A single-table form over the demo company's journal-entry settings for the print, attachment, link
// and import tests: served by the in-process application server, the host's Manager printing what it
// does into the fixture's Host, the attachment server registered over the same installation.
#pragma once

#include <filesystem>

#include "framework/forms/SingleCF.h"
#include "suite/servers/annex/AnnexForm.h"
#include "tests/support/DemoFormTest.h"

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

class PrintFormTest : public hosttest::DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    RegisterAnnex();
  }
  // Starts the form of the user as the host does, then shows it in the open mode.
  TfrmPrintDemo* Open(vorn::THostOpenMode mode, const AnsiString& start, const AnsiString& user = "U01") {
    form = xkv::New<TfrmPrintDemo>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, AnsiString(), HostPrinter())));
    form->StartFromHost(xkv::VarArrayOf({user, "DEMO", "DEMO", 0, xkv::VarArrayOf({})}));
    form->OpenMode = mode;
    form->StartCondition = start;
    form->Show();
    return form;
  }
  bool Closed() const { return IsClosed(form); }

  TfrmPrintDemo* form = nullptr;
};

}  // namespace printtest

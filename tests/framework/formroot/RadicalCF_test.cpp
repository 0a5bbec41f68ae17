// The form root against a recording fake host: the start from the host's parameters, the program ID
// and help topics, keys and look-up messages, look-up routines writing into fields, rebinding, the
// look-up combo protocol and the owner-form interface as the broker sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/controls/F2Button.h"
#include "framework/data/HostFakes.h"
#include "framework/data/HostServices.h"
#include "framework/data/dmRadical.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/services/CodeTables.h"
#include "framework/services/Installation.h"
#include "platform/com/ComObj.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/wwClientDataSet.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/ShellAPI.h"

using namespace vorn;
using fakes::FakeHost;
using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// A data module with one client data set cdsMain [MB001, MB002, MB003, UDF01, AMT] and its source.
class TProbeModule : public TdmRadical {
  XKV_CLASS(TProbeModule, TdmRadical)
public:
  // The field definitions must stand before CreateDataSet turns them into fields. The data set is
  // created in memory, so the tests append and read records without a server.
  explicit TProbeModule(xkv::TComponent* owner) : TdmRadical(owner) {
    cdsMain = xkv::New<xkv::TwwClientDataSet>(this);
    cdsMain->SetName("cdsMain");
    cdsMain->FieldDefs().Add("MB001", xkv::ftString, 10);
    cdsMain->FieldDefs().Add("MB002", xkv::ftString, 20);
    cdsMain->FieldDefs().Add("MB003", xkv::ftString, 20);
    cdsMain->FieldDefs().Add("UDF01", xkv::ftString, 20);
    cdsMain->FieldDefs().Add("AMT", xkv::ftFloat);
    cdsMain->CreateDataSet();
    dsMain = xkv::New<xkv::TDataSource>(this);
    // The name matters: RebindDataSource matches sources by name, and its test brings in a second
    // source that is also called dsMain.
    dsMain->SetName("dsMain");
    dsMain->SetDataSet(cdsMain);
  }
  bool IsLocalServer() override { return true; }
  xkv::TwwClientDataSet* cdsMain;
  xkv::TDataSource* dsMain;
};

// A document form: a data module made before the creation chain, a few controls, and records of
// the hooks the form root calls. Its F2 look-up fills MB002 and MB003 from table T1 number 01.
class TfrmProbe : public TfrmRadical {
  XKV_CLASS(TfrmProbe, TfrmRadical)
public:
  // The default module file ends in .so and so counts as hosted. StandAloneTest passes an .Exe
  // path instead, which makes the form create its own Manager and start during creation.
  explicit TfrmProbe(xkv::TComponent* owner, const AnsiString& moduleFile = "/opt/host/ABCI05C.so")
      : TfrmRadical(owner) {
    // Has to be set in the constructor body, because the later part of the creation chain asks
    // whether the form is hosted and reads the program ID from this name.
    SetModuleFileName(moduleFile);
    Module = new TProbeModule(this);
    // Both pointers refer to one object: DataModule is what the form root works with, Module keeps
    // the probe's own type so that tests reach cdsMain and dsMain directly. It must exist before
    // the Edit calls below, which bind to its source.
    DataModule = Module;
    edCode = Edit("edMB002", "MB002", 10);
    edName = Edit("edMB003", "MB003", 40);
    edUdf = Edit("edUDF01", "UDF01", 70);
#if XKV_EDITION >= 9
    combo = xkv::New<xkv::TXkBtnDBCombo>(this);
    combo->SetName("cbMB002");
    combo->SetParent(this);
    combo->SetTop(130);
    // These two handlers let the combo use the form's own look-up: the first collects the
    // parameters, the second hands back the chosen rows.
    combo->OnGetBaseClassParam = xkv::Bind(this, &TfrmRadical::GetBaseClassParam);
    combo->OnSetReturn = xkv::Bind(this, &TfrmRadical::SetReturn);
#endif
    grid = xkv::New<xkv::TStringGrid>(this);
    grid->SetName("gdHead");
    grid->SetParent(this);
    grid->SetTop(100);
  }
  void InitFormSettings() override { hooks.push_back("InitFormSettings " + Brokers->UserID); }
  void InitDataBinding() override { hooks.push_back("InitDataBinding " + Brokers->ProgramID); }
  void ApplySettings() override { hooks.push_back("ApplySettings " + Caption()); }
  // The call is logged before anything else, then passed to the base. A look-up opens for edCode
  // and the combo; for edName, for example, the log entry is the whole effect, so a test can check
  // the dispatch without a window.
  void OpenF2Lookup(xkv::Word& Key, xkv::TWinControl* Control) override {
    hooks.push_back("F2 " + (Control ? Control->Name() : AnsiString("nil")));
    TfrmRadical::OpenF2Lookup(Key, Control);
    if (Control == edCode || Control == combo) OpenLookupForFields(Field("MB002"), "MB002,MB003", "T1", "01", VarArrayOf({}), false, false);
  }
  // Unlike the F2 hook, this one and the two below do not call the base and read the control's
  // name directly, so they need a control that is not null.
  void OpenF3Lookup(xkv::Word&, xkv::TWinControl* Control) override { hooks.push_back("F3 " + Control->Name()); }
  void OpenF4Lookup(xkv::Word&, xkv::TWinControl* Control) override { hooks.push_back("F4 " + Control->Name()); }
  void OpenF11Picker(xkv::Word&, xkv::TWinControl* Control) override { hooks.push_back("F11 " + Control->Name()); }
  void AfterMessage() override { hooks.push_back("AfterMessage"); }

  xkv::TField* Field(const AnsiString& name) const { return Module->cdsMain->FieldByName(name); }

  TProbeModule* Module;
  xkv::TDBEdit* edCode;
  xkv::TDBEdit* edName;
  xkv::TDBEdit* edUdf;
  xkv::TStringGrid* grid;
  // Stays null in editions below 9, where the constructor does not create it.
  xkv::TXkBtnDBCombo* combo = nullptr;
  // Calls in the order they arrived, with a value captured at that moment. Tests compare the
  // complete vector, so the three entries of the start are included unless a test clears it first.
  std::vector<AnsiString> hooks;

private:
  xkv::TDBEdit* Edit(const AnsiString& name, const AnsiString& field, int top) {
    auto* edit = xkv::New<xkv::TDBEdit>(this);
    edit->SetName(name);
    edit->SetParent(this);
    edit->SetTop(top);
    edit->SetDataSource(Module->dsMain);
    edit->SetDataField(field);
    return edit;
  }
};

class FormRootTest : public Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    // Dialog records and shell requests are kept outside the fixture, so leftovers of an earlier
    // test would upset checks such as exactly one dialog box.
    xkv::DialogService().Reset();
    xkv::ClearShellRequests();
    host.Manager->On("CallHelp", [](xkv::VariantArgs&) { return Variant(); });
    // Stands for the program table: it answers through its fifth argument, which is written in
    // place, and reports success just for ADMMB with a program info present. The info is read at
    // call time, so a test may change programInfo before it starts a form.
    host.Validator->On("CheckValue", [this](xkv::VariantArgs& a) {
      a[4] = programInfo;
      return Variant(a[0].ToStr() == "ADMMB" && !programInfo.IsEmpty());
    });
    // A table of two columns and one row. Its second column, the company name, is what appears in
    // brackets at the end of the form's caption.
    host.Counter->On("GetSysInfo", [](xkv::VariantArgs&) {
      Variant info = xkv::VarArrayCreate({{0, 1}, {0, 0}});
      info.At({0, 0}) = "XKV002";
      info.At({1, 0}) = "DEMO Co.";
      return info;
    });
  }
  // Forms are freed from the end of the screen's list, which shrinks with every Free, until none
  // is left. The base teardown comes last, after the forms that use the installation are gone.
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    // Drains messages still in the queue, such as the WM_CLOSE that a start without context posts,
    // so that they do not reach the next test.
    xkv::Application()->ProcessMessages();
    xkv::DialogService().Reset();
    Installation::TearDown();
  }
  // Creates the form without starting it. The Manager is assigned after creation, which works for
  // a hosted module name, and has to be there before StartFromHost is called.
  TfrmProbe* NewForm(const AnsiString& moduleFile = "/opt/host/ABCI05C.so") {
    auto* form = static_cast<TfrmProbe*>(xkv::New<TfrmProbe>(nullptr, moduleFile));
    form->Brokers->Manager = host.ManagerV();
    return form;
  }
  TfrmProbe* StartedForm(const AnsiString& moduleFile = "/opt/host/ABCI05C.so") {
    TfrmProbe* form = NewForm(moduleFile);
    form->StartFromHost(Params());
    return form;
  }
  // User, company, database, host window and context, in the order StartFromHost reads them.
  // Leaving out the fifth element gives a warning; leaving out the fourth as well makes the start
  // throw.
  static Variant Params() { return VarArrayOf({"U1", "C1", "DB1", 77, VarArrayOf({"ctx"})}); }
  // The help requests the host received, as "PREFIX CONTEXT".
  std::vector<std::string> HelpCalls() const {
    std::vector<std::string> out;
    for (const auto& call : host.Manager->CallsOf("CallHelp"))
      out.push_back(call.Args[0][0].ToStr() + " " + call.Args[0][1].ToStr());
    return out;
  }
  // Keys sent through Input go to the active form, so tests that type or press function keys call
  // this first.
  static void Activate(TfrmProbe* form) {
    form->Show();
    xkv::Screen()->SetActiveForm(form);
  }

  FakeHost host;
  // The first element becomes the caption's title and the second the print program ID. The blanks
  // around PRN01 are deliberate: the form must trim them.
  Variant programInfo = VarArrayOf({"Settings", " PRN01 ", "", "", "", "", "", "N", "W"});
};

}  // namespace

XKV_DEFINE_CLASS(TProbeModule, TdmRadical)
XKV_DEFINE_CLASS(TfrmProbe, TfrmRadical)

TEST_F(FormRootTest, CreationSetsTheRightsMaskModesAndHintPauses) {
  TfrmProbe* form = NewForm();
  // Bits 15 to 21 and 60 to 63 are clear, which is 11 bits; the other 53 are set. This is the
  // state before any rights text has been read.
  for (int bit = 0; bit < 64; ++bit)
    EXPECT_EQ(form->PowerRights.test(bit), !((bit >= 15 && bit <= 21) || bit >= 60)) << bit;
  EXPECT_EQ(form->HostMask, 511);
  EXPECT_EQ(form->OpenMode, homNormal);
  EXPECT_FALSE(form->StartFailed);
  EXPECT_EQ(xkv::Application()->HintPause(), 100);
  EXPECT_EQ(xkv::Application()->HintHidePause(), 500000);
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_EQ(form->Font()->Charset(), xkv::ANSI_CHARSET);
  EXPECT_EQ(form->Brokers->Owner(), form);
}

TEST_F(FormRootTest, ProgramIdComesFromTheModuleFileName) {
  // The ID is the upper-cased file name up to its digits: abcq07c.so gives ABCQ07, and a1b.c.so
  // gives A1. A name without a digit or without an extension gives an empty ID.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/host/VORN74C.dll", "VORN74"}, {"/opt/host/ABCI05C.so", "ABCI05"}, {"/opt/host/abcq07c.so", "ABCQ07"},
      {"/opt/a1b.c.so", "A1"},           {"/opt/host/NODIGIT.so", ""},       {"/opt/host/VORN74C", ""},
      {"", ""},
  };
  TfrmProbe* form = NewForm();
  for (const auto& [file, id] : cases) {
    form->SetModuleFileName(file);
    // The preset text shows that GetProgramID overwrites its argument even when there is no ID,
    // instead of leaving the old value.
    AnsiString got = "unset";
    form->GetProgramID(got);
    EXPECT_EQ(got, id) << file;
  }
}

TEST_F(FormRootTest, HostedByTheModuleExtensionOrTheHostFolder) {
  TfrmProbe* form = NewForm();
  // Exe and EXE are both recognised, so the extension is compared without regard to case.
  const std::pair<const char*, bool> cases[] = {
      {"/opt/host/VORN74C.dll", true}, {"/opt/host/VORN74C.so", true}, {"/opt/run/VORN74C.Exe", false},
      {"/opt/run/VORN74C.EXE", false},
  };
  for (const auto& [file, hosted] : cases) {
    form->SetModuleFileName(file);
    EXPECT_EQ(form->IsHosted(), hosted) << file;
  }
  // Before the module's name is known the executable's path decides: the tests run from the host's folder.
  form->SetModuleFileName("");
  EXPECT_TRUE(form->IsHosted());
  // Falling back to the executable's path leaves the stored name empty, so a module name that is
  // set later still decides.
  EXPECT_TRUE(form->ModuleFileName.empty());
}

TEST_F(FormRootTest, StartFromHostTakesTheIdentityAndRunsItsStepsInOrder) {
  // Set before the start, because the form reads the product code from the host while starting and
  // passes it on to the validator, as the last check shows.
  host.ProductID = 4;
  TfrmProbe* form = StartedForm();
  TBrokers* b = form->Brokers;
  EXPECT_EQ(b->UserID, "U1");
  EXPECT_EQ(b->CompanyID, "C1");
  EXPECT_EQ(b->DatabaseName, "DB1");
  EXPECT_EQ(b->ProgramID, "ABCI05");
  EXPECT_EQ(form->ProductCode, 4);
  EXPECT_EQ(form->Caption(), "Settings[DEMO Co.]");
  EXPECT_EQ(form->HostWindow, 77u);
  EXPECT_EQ(form->PrintProgramID, "PRN01");
  EXPECT_EQ(form->DatabaseName, "DB1");
  EXPECT_FALSE(form->Visible());
  // The logged values prove the order. InitFormSettings still sees an empty user ID, so it runs
  // before the identity is taken; InitDataBinding already has the program ID; ApplySettings sees
  // the finished caption.
  EXPECT_EQ(form->hooks, (std::vector<AnsiString>{"InitFormSettings ", "InitDataBinding ABCI05",
                                                  "ApplySettings Settings[DEMO Co.]"}));
  EXPECT_TRUE(xkv::DialogService().Records().empty());
  // The validator heard the form's product code.
  EXPECT_EQ(host.Validator->Props["ProductID"].AsInteger(), 4);
}

TEST_F(FormRootTest, ProductCodeIsThreeWhenTheHostFailsAndFiveMarksThePublicEdition) {
  host.ProductID = 5;
  EXPECT_EQ(StartedForm()->Caption(), "Settings-普及版[DEMO Co.]");
  // Reading the property now raises an error. The start must survive that and fall back to product
  // code 3.
  host.Manager->Raises("ProductID");
  EXPECT_EQ(StartedForm()->ProductCode, 3);
}

TEST_F(FormRootTest, HostedStartWithoutTheContextWarnsAndClosesTheForm) {
  TfrmProbe* form = NewForm();
  // Four elements are enough to read the host window, here 0, but the context is missing. The call
  // still returns true, since the warning does not stop the start.
  EXPECT_TRUE(form->StartFromHost(VarArrayOf({"U1", "C1", "DB1", 0})));
  ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
  EXPECT_EQ(xkv::DialogService().Records()[0].Text.substr(0, 7), "E000038");
  EXPECT_EQ(form->hooks.back(), "ApplySettings Settings[DEMO Co.]") << "the start goes on";
  // The form is shown first so that the check below means something: a started form is hidden
  // anyway, and the close is posted, so it takes effect when messages are processed.
  form->Show();
  xkv::Application()->ProcessMessages();
  EXPECT_FALSE(form->Visible()) << "the posted WM_CLOSE closed the form";

  // Fewer than four elements: the host window cannot be read.
  EXPECT_THROW(NewForm()->StartFromHost(VarArrayOf({"U1", "C1", "DB1"})), xkv::Exception);
}

TEST_F(FormRootTest, HelpTopicsFollowTheFourthCharacterOfTheProgramId) {
  struct Case {
    const char* file;
    const char* help;  // "" when no help is asked
  };
#if XKV_EDITION >= 9
  const Case cases[] = {
      {"ABCI05C.so", "ABC 11050000"}, {"ABCQ07C.so", "ABC 14070000"}, {"ABCA12C.so", "ABC 64120000"},
      {"ABCM03C.so", "ABC 84030000"}, {"ABCX01C.so", ""},             {"AB1C.so", ""},
  };
#else
  // In these editions A and M map to 61 and 81 instead of 64 and 84, and Q has no topic.
  const Case cases[] = {
      {"ABCI05C.so", "ABC 11050000"}, {"ABCQ07C.so", ""}, {"ABCA12C.so", "ABC 61120000"},
      {"ABCM03C.so", "ABC 81030000"}, {"ABCX01C.so", ""}, {"AB1C.so", ""},
  };
#endif
  TfrmProbe* form = NewForm();
  for (const Case& c : cases) {
    // Clears the recorded calls so that the comparison sees this case alone; otherwise earlier
    // help requests would still be in the list.
    host.Manager->Forget();
    form->SetModuleFileName(AnsiString("/opt/host/") + c.file);
    form->ShowHelp();
    EXPECT_EQ(HelpCalls(), *c.help ? std::vector<std::string>{c.help} : std::vector<std::string>{}) << c.file;
  }
}

TEST_F(FormRootTest, HelpContextComesFromTheFocusedControl) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  struct Case {
    xkv::TWinControl* control;
    const char* help;
  };
#if XKV_EDITION >= 9
  // From edition 9 on a UDF field falls back to the program's own topic; before that its last four
  // characters are 1F01.
  const char* udf = "ABC 11050000";
#else
  const char* udf = "ABC 11051F01";
#endif
  form->edName->SetHelpContext(4321);
  // The program's part, 1105, is followed by the control's: 1002 for edMB002 and 0000 for the
  // grid. A help context set on the control itself, 4321 for edName, replaces the whole number.
  const Case cases[] = {{form->edCode, "ABC 11051002"}, {form->edUdf, udf}, {form->edName, "ABC 4321"},
                        {form->grid, "ABC 11050000"}};
  for (const Case& c : cases) {
    host.Manager->Forget();
    xkv::Application()->Input().Focus(c.control);
    xkv::Application()->Input().KeyDown(xkv::VK_F1);
    EXPECT_EQ(HelpCalls(), std::vector<std::string>{c.help}) << c.control->Name();
  }
}

TEST_F(FormRootTest, FunctionKeysAndLookupMessagesReachTheFormsLookups) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  // Keys act on the focused control, while the messages below carry their control as a pointer in
  // the last parameter. That is why the first three entries name edMB003 and the next three
  // edUDF01 although the focus never moves.
  xkv::Application()->Input().Focus(form->edName);
  for (xkv::Word key : {xkv::VK_F3, xkv::VK_F4, xkv::VK_F11}) xkv::Application()->Input().KeyDown(key);
  for (xkv::UINT msg : {WM_OPENF3, WM_OPENF4, WM_OPENF11})
    xkv::SendMessage(form->Handle(), msg, 0, reinterpret_cast<intptr_t>(form->edUdf));
  EXPECT_EQ(form->hooks, (std::vector<AnsiString>{"InitFormSettings ", "InitDataBinding ABCI05",
                                                  "ApplySettings Settings[DEMO Co.]", "F3 edMB003", "F4 edMB003",
                                                  "F11 edMB003", "F3 edUDF01", "F4 edUDF01", "F11 edUDF01"}));
}

TEST_F(FormRootTest, F2OnAReadOnlyControlOpensItsLookupAndFocusesIt) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  form->edName->SetReadOnly(true);
  auto* button = xkv::New<TF2Button>(form);
  button->SetParent(form);
  button->SetF2Control(form->edName);
  // The focus starts elsewhere, so the check after the click proves that the look-up moved it to
  // the read-only edit.
  xkv::Application()->Input().Focus(form->edCode);
  form->hooks.clear();
  xkv::Application()->Input().Click(button);
  EXPECT_EQ(form->hooks, std::vector<AnsiString>{"F2 edMB003"});
  EXPECT_TRUE(form->edName->Focused());

  // A control inside a grid is not focused by its look-up.
  auto* inGrid = xkv::New<xkv::TEdit>(form);
  // The parent is what counts here: the look-up message names an edit inside the grid, and the
  // focus must stay on edName.
  inGrid->SetParent(form->grid);
  xkv::SendMessage(form->Handle(), WM_OPENF2, 0, reinterpret_cast<intptr_t>(inGrid));
  EXPECT_TRUE(form->edName->Focused());
}

TEST_F(FormRootTest, EnterMovesToTheNextControlExceptInAGrid) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  xkv::Application()->Input().Focus(form->edCode);
  xkv::Application()->Input().KeyDown(xkv::VK_RETURN);
  EXPECT_TRUE(form->edName->Focused());
  xkv::Application()->Input().Focus(form->grid);
  xkv::Application()->Input().KeyDown(xkv::VK_RETURN);
  EXPECT_TRUE(form->grid->Focused());
}

TEST_F(FormRootTest, CtrlAltVShowsTheModulesFileProperties) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  // The shift state must match exactly: Ctrl alone and Ctrl+Alt+Shift do nothing.
  xkv::Application()->Input().KeyDown('V', {xkv::ssCtrl});
  xkv::Application()->Input().KeyDown('V', {xkv::ssCtrl, xkv::ssAlt, xkv::ssShift});
  EXPECT_TRUE(xkv::ShellRequests().empty());
  xkv::Application()->Input().KeyDown('V', {xkv::ssCtrl, xkv::ssAlt});
  ASSERT_EQ(xkv::ShellRequests().size(), 1u);
  EXPECT_EQ(xkv::ShellRequests()[0].lpVerb, "properties");
  EXPECT_EQ(xkv::ShellRequests()[0].lpFile, "/opt/host/ABCI05C.so");
}

TEST_F(FormRootTest, ALookupOfSeveralRowsFillsARecordEachAndLeavesANewOneOpen) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  // Each inner array is one chosen row, its values in the order of the field list "MB002,MB003".
  host.Pickwin->Returns("F2GetData", VarArrayOf({VarArrayOf({"A1", "Name 1"}), VarArrayOf({"A2", "Name 2"}),
                                                 VarArrayOf({"A3", "Name 3"})}));
  xkv::TClientDataSet* data = form->Module->cdsMain;
  // The look-up writes into this open record first. For three rows it posts A1, A2 and A3 and
  // opens a new record after each, which leaves the fourth one in insert state.
  data->Append();
  xkv::Application()->Input().Focus(form->edCode);
  xkv::Application()->Input().TypeText("A");
  xkv::Application()->Input().KeyDown(xkv::VK_F2);

  ASSERT_EQ(host.Pickwin->CallsOf("F2GetData").size(), 1u);
  const Variant params = host.Pickwin->CallsOf("F2GetData")[0].Args[0];
  EXPECT_EQ(params[0].ToStr(), "T1");
  EXPECT_EQ(params[4].ToStr(), "A") << "the edit's text";
  EXPECT_EQ(data->State(), xkv::dsInsert);
  EXPECT_TRUE(form->Field("MB002")->IsNull()) << "a fourth, empty record is open";
  // Drops the open empty record so that the walk below reads just the three posted ones.
  data->Cancel();
  std::vector<std::string> rows;
  for (data->First(); !data->Eof(); data->Next())
    rows.push_back(form->Field("MB002")->AsString() + " " + form->Field("MB003")->AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"A1 Name 1", "A2 Name 2", "A3 Name 3"}));
}

TEST_F(FormRootTest, ALookupRowFillsTheListedFieldsByColumnAndTheEditFirst) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  host.Pickwin->Returns("F2GetData", VarArrayOf({VarArrayOf({"B1", "skipped", "Name B"})}));
  xkv::TClientDataSet* data = form->Module->cdsMain;
  data->Append();
  // A plain edit without a data field, so its text can change only through the look-up writing to
  // the focused edit.
  auto* free = xkv::New<xkv::TEdit>(form);
  free->SetParent(form);
  xkv::Application()->Input().Focus(free);
  // Columns are matched by position in the list, and blanks around names are ignored: MB002 takes
  // "B1", NOPE uses up "skipped", MB003 takes "Name B". Dropping NOPE from the count would put
  // "skipped" into MB003.
  form->OpenLookupForFields(form->Field("MB002"), "MB002, NOPE, MB003", "T1", "02", VarArrayOf({}), false, false);
  EXPECT_EQ(data->State(), xkv::dsInsert) << "one row posts nothing";
  EXPECT_EQ(form->Field("MB002")->AsString(), "B1");
  EXPECT_EQ(form->Field("MB003")->AsString(), "Name B") << "the missing field still counts its column";
  EXPECT_EQ(free->Text(), "B1") << "the focused edit shows the first value written";
#if XKV_EDITION >= 9
  EXPECT_EQ(free->SelLength(), 2);
#endif

  // A nothing-chosen answer changes nothing.
  host.Pickwin->Returns("F2GetData", Variant());
  form->OpenLookupForField(form->Field("MB002"), "T1", "02", VarArrayOf({}));
  EXPECT_EQ(form->Field("MB002")->AsString(), "B1");
}

TEST_F(FormRootTest, ALookupValueReachesTheComboDialogEditorThatTheFieldsControlTypeNames) {
  TfrmProbe* form = StartedForm();
  Activate(form);
  // The editors are found by the names given here. Neither is bound to a data source, so any text
  // in them was put there by the look-up.
  auto* dialogEditor = xkv::New<xkv::TwwDBComboDlg>(form);
  dialogEditor->SetName("cboDlgMB003");
  auto* comboEditor = xkv::New<xkv::TwwDBComboBox>(form);
  comboEditor->SetName("cboMB002");
  // MB003 is edited in a combo dialog, MB002 in a combo box, UDF01 names a dialog editor as a check box.
  form->Module->cdsMain->ControlType()->SetText(
      "MB003;CustomEdit;cboDlgMB003\r\nMB002;CustomEdit;cboMB002\r\nUDF01;CheckBox;cboDlgMB003");
  host.Pickwin->Returns("F2GetData", VarArrayOf({VarArrayOf({"B1", "Name B", "Y"})}));
  form->Module->cdsMain->Append();
  form->OpenLookupForFields(form->Field("MB002"), "MB002,MB003,UDF01", "T1", "02", VarArrayOf({}), false, false);
  // UDF01 is written after MB003 and names the same editor, but as a check box. If the control
  // type were ignored, the text would end as "Y".
  EXPECT_EQ(dialogEditor->Text(), "Name B");
  EXPECT_EQ(comboEditor->Text(), "") << "only a combo dialog takes the value";
  EXPECT_EQ(form->Field("MB003")->AsString(), "Name B");
  EXPECT_EQ(form->Field("UDF01")->AsString(), "Y");
}

TEST_F(FormRootTest, AValueAFieldRefusesIsLoggedAndRaised) {
  TfrmProbe* form = StartedForm();
  host.Pickwin->Returns("F2GetData", VarArrayOf({VarArrayOf({"not a number"})}));
  form->Module->cdsMain->Append();
  // AMT is a float field, so the text cannot be converted, and the exception must reach the caller
  // rather than be swallowed.
  EXPECT_THROW(form->OpenLookupForField(form->Field("AMT"), "T1", "03", VarArrayOf({})), xkv::Exception);
}

TEST_F(FormRootTest, APickedPhraseIsWrittenAndACancelledOneChangesNothing) {
  TfrmProbe* form = StartedForm();
  form->Module->cdsMain->Append();
  form->Field("MB003")->SetAsString("old");
  // Captured by reference, so the test switches from picked to cancelled without registering the
  // fake again.
  int answer = 0;
  host.Pickwin->On("GetPhrase2", [&answer](xkv::VariantArgs& a) {
    // The argument brings the field's present text and takes back the new one. The fake changes it
    // even when it answers -1, so the return value alone decides; otherwise the second call would
    // leave "old phrase phrase".
    a[3] = a[3].ToStr() + " phrase";
    return Variant(answer);
  });
  form->PickPhraseIntoField(form->Field("MB003"));
  EXPECT_EQ(form->Field("MB003")->AsString(), "old phrase");
  answer = -1;
  form->PickPhraseIntoField(form->Field("MB003"));
  EXPECT_EQ(form->Field("MB003")->AsString(), "old phrase");
}

TEST_F(FormRootTest, RebindingPointsControlsAtTheDataSourceOfTheSameName) {
  TfrmProbe* form = NewForm();
  // Both sources have no owner, so the test frees them itself, after the form whose controls point
  // at them.
  auto* running = xkv::New<xkv::TDataSource>(nullptr);
  running->SetName("dsMain");
  auto* other = xkv::New<xkv::TDataSource>(nullptr);
  other->SetName("dsOther");
  // A control on a source with another name must keep it, which shows that rebinding goes by name
  // and does not move every control.
  form->edUdf->SetDataSource(other);
  form->RebindDataSource(running);
  EXPECT_EQ(form->edCode->DataSource(), running);
  EXPECT_EQ(form->edName->DataSource(), running);
  EXPECT_EQ(form->edUdf->DataSource(), other);
  form->Free();
  running->Free();
  other->Free();
}

TEST_F(FormRootTest, LaunchProgramStartsThroughTheHostAndShowsItsFailure) {
  TfrmProbe* form = StartedForm();
  host.Manager->Returns("ExecWork", Variant(-5));
  // The failure message looks up the program's title through this call and shows it in brackets.
  host.Counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"Other program"})}));
  // The host's negative code is returned to the caller unchanged, besides being shown in a message
  // box.
  EXPECT_EQ(form->LaunchProgram("XYZI01", "P1"), -5);
  const auto call = host.Manager->CallsOf("ExecWork").at(0);
  EXPECT_EQ(call.Args[0][2].ToStr(), "XYZI01");
  EXPECT_EQ(call.Args[1].ToStr(), "P1");
  EXPECT_EQ(call.Args[2].HighBound(1), 2);
  EXPECT_EQ(call.Args[2][1].AsInteger(), 0);
  ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
  EXPECT_NE(xkv::DialogService().Records()[0].Text.find("[Other program]"), AnsiString::npos);
}

#if XKV_EDITION >= 9
TEST_F(FormRootTest, ToolBarButtonsAreLaidOutFromTheLeftWithoutGaps) {
  TfrmProbe* form = NewForm();
  auto* bar = xkv::New<xkv::TToolBar>(form);
  bar->SetParent(form);
  // The indent must have no effect: the first button is still expected at 0.
  bar->SetIndent(12);
  std::vector<xkv::TToolButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(xkv::New<xkv::TToolButton>(form));
    buttons.back()->SetParent(bar);
  }
  // A hidden button takes no room, so the third one starts directly where the first one ends.
  buttons[1]->SetVisible(false);
  form->LayoutToolBar(bar);
  EXPECT_EQ(buttons[0]->Left(), 0);
  EXPECT_EQ(buttons[2]->Left(), buttons[0]->Width());
}

TEST_F(FormRootTest, TheLookupComboCollectsTheParametersAndAppliesItsRow) {
  TfrmProbe* form = StartedForm();
  // These two cleared rights together hide group A and leave group B visible in the collected
  // parameters.
  form->PowerRights.reset(32);
  form->PowerRights.reset(34);
  form->FastInputEnabled = true;
  Activate(form);
  form->Module->cdsMain->Append();
  xkv::TInteraParam param;
  // Runs the form's ordinary F2 look-up in collecting mode: the parameters that would open the
  // window go into param instead, F2GetData is not called, and the mode is back to f2mOpen
  // afterwards.
  form->GetBaseClassParam(form->edCode, param);
  EXPECT_TRUE(host.Pickwin->CallsOf("F2GetData").empty());
  ASSERT_TRUE(param.F2OpenParam.IsArray());
  EXPECT_EQ(param.F2OpenParam.HighBound(1), 13);
  EXPECT_EQ(param.F2OpenParam[0].ToStr(), "T1");
  EXPECT_EQ(param.F2OpenParam[13].ToStr(), "9");
  EXPECT_FALSE(param.GroupAVisible);
  EXPECT_TRUE(param.GroupBVisible);
  EXPECT_TRUE(param.FastInput);
  EXPECT_EQ(param.Caption, form->Caption());
  EXPECT_EQ(param.UICodePage, "936");
  EXPECT_EQ(form->F2Mode, f2mOpen);
  Variant text("x");
  param.ConvertForDisplay(text);
  EXPECT_EQ(text.ToStr(), "x");

  // The same look-up runs again with these rows as its answer, so the field list in OpenF2Lookup
  // decides where the values go, and again no window opens.
  form->SetReturn(form->edCode, VarArrayOf({VarArrayOf({"C7", "Name C"})}));
  EXPECT_TRUE(host.Pickwin->CallsOf("F2GetData").empty());
  EXPECT_EQ(form->Field("MB002")->AsString(), "C7");
  EXPECT_EQ(form->Field("MB003")->AsString(), "Name C");
  EXPECT_EQ(form->F2Mode, f2mOpen);

  // The combo's own look-up runs between the two calls.
  form->combo->Items()->Add("C8;Name D");
  form->combo->Items()->Add("C9;Name E");
  // The answer is queued before the click, because the click collects the parameters, lets the
  // user choose and applies the row in one go. "C9" picks the item whose first part matches.
  xkv::DialogService().QueueChoice("C9");
  form->combo->ButtonClick();
  EXPECT_EQ(form->combo->LastParam().F2OpenParam[1].ToStr(), "01");
  EXPECT_EQ(form->Field("MB002")->AsString(), "C9");
  EXPECT_EQ(form->Field("MB003")->AsString(), "Name E");
  EXPECT_TRUE(host.Pickwin->CallsOf("F2GetData").empty());

  // A look-up message in the middle of a combo call opens the window again.
  host.Pickwin->Returns("F2GetData", Variant());
  // Imitates a combo call still in progress. The message must reset the mode; otherwise it would
  // collect parameters and F2GetData would not be called.
  form->F2Mode = f2mCollect;
  xkv::SendMessage(form->Handle(), WM_OPENF2, 0, reinterpret_cast<intptr_t>(form->edCode));
  EXPECT_EQ(form->F2Mode, f2mOpen);
  EXPECT_EQ(host.Pickwin->CallsOf("F2GetData").size(), 1u);
}
#endif

TEST_F(FormRootTest, TheBrokerAsksTheFormForProductCodeRightsAndTheHook) {
  host.ProductID = 6;
  TfrmProbe* form = StartedForm();
  form->PowerRights.reset();
  // One single right is set, so the two flags checked below must differ, which shows that they
  // come from the form's rights and not from a default.
  form->PowerRights.set(35);
  host.Pickwin->Returns("F2GetData", Variant());
  Variant rows;
  // The look-up is started on the broker, not on the form, so the product code and the rights in
  // the parameters can only come from the broker asking its form.
  form->Brokers->F2Lookup("T1", "01", VarArrayOf({}), "", false, false, 0, "", "", "", rows);
  const Variant params = host.Pickwin->CallsOf("F2GetData").at(0).Args[0];
  EXPECT_EQ(params[10].AsInteger(), 6);
  EXPECT_TRUE(params[15].AsBoolean());
  EXPECT_FALSE(params[16].AsBoolean());
  form->hooks.clear();
  form->Brokers->ShowMsg("I", "000001", {});
  EXPECT_EQ(form->hooks, std::vector<AnsiString>{"AfterMessage"});
}

TEST_F(FormRootTest, ABig5UsersMessageIsConvertedByTheFormsMode) {
  // The conversion library, the code pages and the language table must all be in place before the
  // form starts, as the mode is checked straight afterwards.
  std::filesystem::copy_file(XKV_BINARY_DIR "/Lingvale.so", Client() + "Lingvale.so");
  WriteClientIni("[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
  vorn::LoadLanguageTableFile(std::string(XKV_BINARY_DIR) + "/Language");
  host.Messages["E 000009"] = "数据不存在 %s";
  TfrmProbe* form = StartedForm();
  ASSERT_EQ(form->GetUIMode(), 2);
  form->Brokers->ShowMsg("E", "000009", {"X"});
  ASSERT_FALSE(xkv::DialogService().Records().empty());
  // The fixed text is expected in Big5, followed by the argument padded to six characters and six
  // more blanks.
  EXPECT_EQ(xkv::DialogService().Records().back().Text, vorn::GBToBig5Text("数据不存在 ") + "X     " + "      ");
}

// Outside the host (the module is an executable): the form makes its own Manager and starts with the
// identity of the client settings.
class StandAloneTest : public FormRootTest {
protected:
  void SetUp() override {
    FormRootTest::SetUp();
    // A stand-alone form connects its Manager itself, so the fake has to answer this call as well.
    host.Manager->On("Connect", [](xkv::VariantArgs&) { return Variant(); });
    // Creating the Manager by its program ID now yields the fake, which lets the form create its
    // own and the test still see the calls.
    xkv::RegisterComServer(progid::Manager, [this] { return xkv::DispatchPtr(host.Manager); });
  }
  void TearDown() override {
    // The registration outlives the fixture and its function captures this, so it is removed
    // before the fixture is destroyed.
    xkv::RegisterComServer(progid::Manager, nullptr);
    FormRootTest::TearDown();
  }
  // The keys are appended straight after the section header and so belong to [StandAlone]. Call
  // this before NewStandAlone, because the form reads the settings while it is being created.
  void WriteIdentity(const std::string& keys) {
    WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n\r\n[StandAlone]\r\n" + keys);
  }
  static TfrmProbe* NewStandAlone() {
    return static_cast<TfrmProbe*>(xkv::New<TfrmProbe>(nullptr, "/opt/run/ABCI05C.Exe"));
  }
};

TEST_F(StandAloneTest, TheFormConnectsItsOwnManagerAndStartsWithTheConfiguredIdentity) {
  WriteIdentity("UserID=DS\r\nCompanyID=DEMO\r\nDatabaseName=DEMODB\r\n");
  TfrmProbe* form = NewStandAlone();
  EXPECT_FALSE(form->StartFailed);
  EXPECT_EQ(host.Manager->CallsOf("Connect").size(), 1u);
  EXPECT_EQ(form->Brokers->UserID, "DS");
  EXPECT_EQ(form->Brokers->CompanyID, "DEMO");
  EXPECT_EQ(form->Brokers->DatabaseName, "DEMODB");
  EXPECT_EQ(form->Brokers->ProgramID, "ABCI05");
  EXPECT_EQ(form->Caption(), "Settings[DEMO Co.]");
  EXPECT_TRUE(xkv::DialogService().Records().empty());
}

TEST_F(StandAloneTest, AFailedStartShowsTheErrorBoxAndClosesTheFormAtItsFirstPaint) {
  // DatabaseName is left out on purpose; the error box must name the missing key.
  WriteIdentity("UserID=DS\r\nCompanyID=DEMO\r\n");
  TfrmProbe* form = NewStandAlone();
  EXPECT_TRUE(form->StartFailed);
  ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
  const xkv::TDialogRecord& box = xkv::DialogService().Records()[0];
  EXPECT_EQ(box.Caption, "Error!!");
  EXPECT_EQ(box.Type, xkv::mtError);
  EXPECT_NE(box.Text.find("DatabaseName"), AnsiString::npos);
  // The failed form still exists after creation and closes itself when painted, so it has to be
  // shown and then painted before the check.
  form->Show();
  xkv::PaintInvalidWindows();
  EXPECT_FALSE(form->Visible());
}

TEST_F(StandAloneTest, WithoutAManagerToCreateTheFormCannotBeCreated) {
  // Takes back the registration made in SetUp, so creating the Manager fails, and this failure
  // leaves the constructor call as an exception instead of setting StartFailed.
  xkv::RegisterComServer(progid::Manager, nullptr);
  EXPECT_THROW(NewStandAlone(), xkv::Exception);
}

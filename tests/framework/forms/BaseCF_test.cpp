// The document form: the edit states through the commands with their questions, the rule that enables
// the commands, the refused delete, Esc and closing while editing, the required-field list and its
// check, and the user's stored options.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "DocForm.h"
#include "platform/ui/Forms.h"

using namespace formtest;
using vorn::TEditState;
using vorn::esAdd;
using vorn::esBrowse;
using vorn::esModify;

// Runs the form's commands against a small set of server documents and compares four things
// afterwards: the form's edit state, the data set's state, the rows left on the server and the
// message boxes shown. The larger tests are tables whose rows each start a fresh form, prepare it,
// queue the answers to the expected questions, run one action and free the form. Answers must be
// queued before the action, since the question comes up inside it. The remaining tests cover
// single rules: refused saves and deletes, enabling, required fields and stored options.
XKV_DEFINE_CLASS(TDocModule, vorn::TdmBase)
XKV_DEFINE_CLASS(TfrmDoc, vorn::TfrmBase)

namespace {

using Ids = std::vector<AnsiString>;

// Writes straight into the data set, so the form must already be adding or modifying.
void SetName(TfrmDoc* f, const char* name) { f->Module->cdsMain->FieldByName("NAME")->SetAsString(name); }
AnsiString Name(TfrmDoc* f) { return f->Module->cdsMain->FieldByName("NAME")->AsString(); }

TEST_F(DocFormTest, AStartShowsTheBrowseStateTheRecordPositionAndTheServer) {
  Start();
  EXPECT_EQ(form->EditState, esBrowse);
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "浏览");
  // The first of the three documents Start puts on the server by default.
  EXPECT_EQ(form->Status->Panels()->Items(3)->Text(), "1/3");
  EXPECT_EQ(form->Status->Panels()->Items(4)->Text(), "127.0.0.1 - 211");
  EXPECT_EQ(form->Brokers->UserGroup, "G01");
  EXPECT_EQ(form->GroupList, "'G01','G02'");
  EXPECT_TRUE(form->CanAdd && form->CanQuery && form->CanModify && form->CanDelete && form->CanPrint);
  EXPECT_FALSE(form->Module->cdsMain->FieldByName("CREATOR")->Visible()) << "system fields hidden";
  EXPECT_EQ(form->ViewByItem, 1);
  EXPECT_TRUE(form->btnEdit->Enabled());
}

// ------------------------------------------------------------------ the edit-state table

struct StateRow {
  const char* Name;
  // May be nullptr, which gives an empty std::function; the loop tests for that before calling it.
  std::function<void(TfrmDoc*)> Prepare;
  // Answers for the boxes in the order they come up; a row that expects no question leaves this
  // empty.
  std::vector<const char*> Answers;
  std::function<bool(TfrmDoc*)> Command;
  bool Result;
  TEditState State;
  xkv::TDataSetState DataSetState;
  const char* CurrentName;  // NAME of the current record afterwards; nil: not looked at
  // Read from the server, so a change that stayed in the form's own data set does not count.
  Ids ServerIds;
  std::vector<AnsiString> Boxes;
};

TEST_F(DocFormTest, TheCommandsMoveThroughTheEditStates) {
  auto add = [](TfrmDoc* f) { f->DoAdd(true); };
  auto modify = [](TfrmDoc* f) { f->DoModify(); };
  auto modifyName = [](TfrmDoc* f) {
    f->DoModify();
    SetName(f, "changed");
  };
  // What the server holds when a row deletes nothing; a cancelled add must leave no trace in it.
  const Ids all = {"D1", "D2", "D3"};
  // After D1 is deleted the next document, D2, becomes current. The argument of DoDelete and
  // DoCancel decides whether a question may be asked: with false the same result comes without a
  // box. Even with true, an untouched add is dropped unasked, while a modify does ask.
  const StateRow rows[] = {
      {"add", nullptr, {}, [](TfrmDoc* f) { return f->DoAdd(true); }, true, esAdd, xkv::dsInsert, "", all, {}},
      {"modify", nullptr, {}, [](TfrmDoc* f) { return f->DoModify(); }, true, esModify, xkv::dsEdit, "Name D1", all, {}},
      {"delete asked, OK", nullptr, {"OK"}, [](TfrmDoc* f) { return f->DoDelete(true); }, true, esBrowse,
       xkv::dsBrowse, "Name D2", {"D2", "D3"}, {"C000001 -> OK"}},
      {"delete asked, Cancel", nullptr, {"Cancel"}, [](TfrmDoc* f) { return f->DoDelete(true); }, false, esBrowse,
       xkv::dsBrowse, "Name D1", all, {"C000001 -> Cancel"}},
      {"delete unasked", nullptr, {}, [](TfrmDoc* f) { return f->DoDelete(false); }, true, esBrowse, xkv::dsBrowse,
       "Name D2", {"D2", "D3"}, {}},
      {"cancel an untouched add", add, {}, [](TfrmDoc* f) { return f->DoCancel(true); }, true, esBrowse,
       xkv::dsBrowse, nullptr, all, {}},
      {"cancel a changed add, OK", [](TfrmDoc* f) { f->DoAdd(true); SetName(f, "new"); }, {"OK"},
       [](TfrmDoc* f) { return f->DoCancel(true); }, true, esBrowse, xkv::dsBrowse, nullptr, all, {"C000004 -> OK"}},
      {"cancel a changed add, Cancel", [](TfrmDoc* f) { f->DoAdd(true); SetName(f, "new"); }, {"Cancel"},
       [](TfrmDoc* f) { return f->DoCancel(true); }, false, esAdd, xkv::dsInsert, "new", all, {"C000004 -> Cancel"}},
      // The modifier's stamp counts as a change.
      {"cancel an untouched modify", modify, {"OK"}, [](TfrmDoc* f) { return f->DoCancel(true); }, true, esBrowse,
       xkv::dsBrowse, "Name D1", all, {"C000002 -> OK"}},
      {"cancel a changed modify, OK", modifyName, {"OK"}, [](TfrmDoc* f) { return f->DoCancel(true); }, true,
       esBrowse, xkv::dsBrowse, "Name D1", all, {"C000002 -> OK"}},
      {"cancel unasked", modifyName, {}, [](TfrmDoc* f) { return f->DoCancel(false); }, true, esBrowse,
       xkv::dsBrowse, "Name D1", all, {}},
      {"save a modify", modifyName, {}, [](TfrmDoc* f) { return f->DoSave(); }, true, esBrowse, xkv::dsBrowse,
       "changed", all, {}},
      {"refresh while browsing", nullptr, {}, [](TfrmDoc* f) { f->RefreshQuery(); return true; }, true, esBrowse,
       xkv::dsBrowse, "Name D1", all, {}},
  };
  for (const StateRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Start has to bring back the full set of documents: the first delete row leaves D2 and D3,
    // and the row after it expects D1 again.
    Start();
    if (row.Prepare) row.Prepare(form);
    // Queued after Prepare, so that the answers are left for the command under test.
    for (const char* answer : row.Answers) Answer(answer);
    EXPECT_EQ(row.Command(form), row.Result);
    EXPECT_EQ(form->EditState, row.State);
    EXPECT_EQ(form->Module->cdsMain->State(), row.DataSetState);
    if (row.CurrentName) {
      EXPECT_EQ(Name(form), row.CurrentName);
    }
    EXPECT_EQ(server->Ids(), row.ServerIds);
    EXPECT_EQ(TakeBoxes(), row.Boxes);
    // An answer nobody asked for would stay in the queue and be given to a question of the next
    // row.
    EXPECT_EQ(xkv::DialogService().PendingAnswers(), 0u);
    form->Free();
  }
}

TEST_F(DocFormTest, AddingReopensTheMasterEmptyAndShowsTheInsertState) {
  Start();
  ASSERT_TRUE(form->DoAdd(true));
  // The condition matches no row, so the master opens empty and the insert does not load existing
  // documents.
  EXPECT_EQ(server->Docs->Where, "1=2");
  EXPECT_EQ(server->Docs->Order, "ID");
#if XKV_EDITION >= 9
  EXPECT_EQ(form->LastWhere, "1=2");
#endif
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsInsert);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("CREATOR")->AsString(), "U01") << "stamped as new";
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "新增");
  // The new record needs its key before the save; D9 then appears on the server behind the three
  // old ones.
  form->Module->cdsMain->FieldByName("ID")->SetAsString("D9");
  ASSERT_TRUE(form->DoSave());
  EXPECT_EQ(server->Ids(), (Ids{"D1", "D2", "D3", "D9"}));
}

TEST_F(DocFormTest, AModifyWithoutADocumentOrRightsDoesNotStart) {
  Start(kAllRights, {});
  EXPECT_FALSE(form->DoModify()) << "no current document";
  // With no document to delete even DoDelete(true) asks nothing, which the empty box list below
  // confirms.
  EXPECT_FALSE(form->DoDelete(true));
  EXPECT_EQ(form->EditState, esBrowse);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(DocFormTest, AFailedSaveKeepsTheEditsWhenTheUserDoesNotDropThem) {
  Start();
  // A returned text makes the server refuse the change, with that text as the reason.
  server->Docs->Refuse = [](const Variant&, const std::vector<int>&) { return AnsiString("row locked"); };
  form->DoModify();
  SetName(form, "mine");
  EXPECT_FALSE(form->DoSave());
  EXPECT_TRUE(form->LastSaveFailed);
  // Answers the question whether to drop the edits. Cancel makes DoCancel return false, and the
  // typed name stays.
  Answer("Cancel");
  EXPECT_FALSE(form->DoCancel(true));
  EXPECT_EQ(form->EditState, esModify);
  EXPECT_EQ(Name(form), "mine");
  // The user corrects nothing but the server lets the save through now.
  server->Docs->Refuse = nullptr;
  // Nothing was typed again, so this succeeds only if the failed save left the change pending.
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(server->Docs->Rows()[0][1].ToStr(), "mine");
}

TEST_F(DocFormTest, ARefusedDeleteShowsTheReasonAndLeavesTheDocumentInPlace) {
  Start();
  // The refused delete happens on the second document, so a form that fell back to the first
  // record after restoring it would be noticed.
  form->Module->cdsMain->Next();
  server->Docs->Refuse = [](const Variant&, const std::vector<int>&) { return AnsiString("no delete right"); };
  EXPECT_FALSE(form->DoDelete(false));
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"E000007 no delete right -> OK"}));
  EXPECT_EQ(form->Id(), "D2");
  EXPECT_EQ(form->Module->cdsMain->RecordCount(), 3);
  // A delete left pending would be sent along with the next one; the accepted delete below must
  // remove D2 and nothing else.
  EXPECT_EQ(form->Module->cdsMain->ChangeCount(), 0) << "nothing pending";
  EXPECT_EQ(server->Ids(), (Ids{"D1", "D2", "D3"}));
  EXPECT_EQ(form->EditState, esBrowse);
  // A later delete the server accepts removes only that document.
  server->Docs->Refuse = nullptr;
  EXPECT_TRUE(form->DoDelete(false));
  EXPECT_EQ(server->Ids(), (Ids{"D1", "D3"}));
}

TEST_F(DocFormTest, AFailedQueryIsShownAndAddingStillWorks) {
  Start();
  form->Module->cdsMain->Close();
  // A provider name the server does not know makes the opening fail. The data set is closed before
  // the name is changed.
  form->Module->cdsMain->SetProviderName("pvdNone");
  EXPECT_THROW(form->OpenQuery(form->Module->cdsMain, "ID='D1'", "ID"), xkv::EAbort);
  // OpenQuery reports the failure itself and then raises EAbort, so a caller need not show it a
  // second time.
  EXPECT_EQ(TakeBoxes().size(), 1u) << "the failure is shown";
  EXPECT_FALSE(form->Module->cdsMain->Active());
#if XKV_EDITION >= 9
  EXPECT_EQ(form->LastWhere, "ID='D1'") << "the condition asked for is kept";
#endif
  form->Module->cdsMain->SetProviderName("pvdMain");
  // The failed query must not leave the form stuck: with the provider restored, adding opens the
  // master again.
  EXPECT_TRUE(form->DoAdd(true));
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsInsert);
}

// ------------------------------------------------------------------ Esc and closing while editing

struct CloseRow {
  const char* Name;
  std::function<void(TfrmDoc*)> Prepare;
  const char* Answer;  // nil: no question expected
  bool UseEsc;         // Esc instead of closing the window
  bool Closed;
  TEditState State;
  std::vector<AnsiString> Boxes;
  // Read from the form's own counter, which belongs to a fresh form in each row.
  int Saves;
};

TEST_F(DocFormTest, EscAndClosingWhileEditingAskFirst) {
  auto add = [](TfrmDoc* f) { f->DoAdd(true); };
  // Filling in the ID turns the untouched add into one that has something to lose, so leaving it
  // raises a question.
  auto changedAdd = [](TfrmDoc* f) {
    f->DoAdd(true);
    f->Module->cdsMain->FieldByName("ID")->SetAsString("D7");
  };
  auto modify = [](TfrmDoc* f) {
    f->DoModify();
    SetName(f, "changed");
  };
  // Esc closes the window when browsing, but while editing it just cancels the edit and the window
  // stays. Closing while editing has three ways out: Yes saves once and closes, No closes without
  // saving, and Cancel keeps both the window and the edit state.
  const CloseRow rows[] = {
      {"Esc browsing closes", nullptr, nullptr, true, true, esBrowse, {}, 0},
      {"Esc on an untouched add cancels", add, nullptr, true, false, esBrowse, {}, 0},
      {"Esc on a changed add asks", changedAdd, "OK", true, false, esBrowse, {"C000004 -> OK"}, 0},
      {"Esc on a changed add, kept", changedAdd, "Cancel", true, false, esAdd, {"C000004 -> Cancel"}, 0},
      {"close browsing", nullptr, nullptr, false, true, esBrowse, {}, 0},
      {"close a modify, Yes saves", modify, "Yes", false, true, esBrowse, {"D000002 %s -> Yes"}, 1},
      {"close a modify, No drops", modify, "No", false, true, esBrowse, {"D000002 %s -> No"}, 0},
      {"close a modify, Cancel stays", modify, "Cancel", false, false, esModify, {"D000002 %s -> Cancel"}, 0},
      {"close an add, Cancel stays", changedAdd, "Cancel", false, false, esAdd, {"D000001 %s -> Cancel"}, 0},
  };
  for (const CloseRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Start();
    form->Show();
    // Esc is sent through the application's input and not to the form directly, so the form has to
    // be the active one.
    xkv::Screen()->SetActiveForm(form);
    if (row.Prepare) row.Prepare(form);
    if (row.Answer) Answer(row.Answer);
    if (row.UseEsc) xkv::Application()->Input().KeyDown(xkv::VK_ESCAPE);
    else form->Close();
    // Lets messages that are still waiting run before the form's visibility is checked.
    xkv::Application()->ProcessMessages();
    EXPECT_EQ(!form->Visible(), row.Closed);
    EXPECT_EQ(form->EditState, row.State);
    EXPECT_EQ(TakeBoxes(), row.Boxes);
    EXPECT_EQ(form->Saves, row.Saves);
    form->Free();
  }
  EXPECT_EQ(server->Docs->Rows()[0][1].ToStr(), "Name D1") << "the last form dropped its change";
}

// ------------------------------------------------------------------ commands by state, rights and host

struct CommandRow {
  const char* Name;
  bool Editing;
  bool Empty;
  // Copied to the five flags CanAdd, CanQuery, CanModify, CanDelete and CanPrint together.
  bool Can;  // every permission flag
  vorn::THostOperations HostMask;
  // btnAdd, btnQuery, btnEdit, btnDelete, btnPrint, btnFirst, miExit
  std::array<bool, 7> Enabled;
};

TEST_F(DocFormTest, TheCommandsAreEnabledByStateRightsAndHostMask) {
  // A command needs both the right and the host's bit. 256 alone allows none of the five, 256 | 1
  // | 16 = 273 allows add and print, 256 | 2 | 4 | 8 = 270 allows query, edit and delete, and 511
  // has all nine bits set. Navigation and exit depend on neither: an empty set disables btnFirst,
  // and editing disables both.
  const CommandRow rows[] = {
      {"browsing, all allowed", false, false, true, 511, {true, true, true, true, true, true, true}},
      {"browsing, no rights", false, false, false, 511, {false, false, false, false, false, true, true}},
      {"browsing, host allows nothing", false, false, true, 256, {false, false, false, false, false, true, true}},
      {"browsing, host allows add and print", false, false, true, 256 | 1 | 16,
       {true, false, false, false, true, true, true}},
      {"browsing, host allows modify, query, delete", false, false, true, 256 | 2 | 4 | 8,
       {false, true, true, true, false, true, true}},
      {"browsing an empty set", false, true, true, 511, {true, true, false, false, false, false, true}},
      {"editing", true, false, true, 511, {false, false, false, false, false, false, false}},
  };
  for (const CommandRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Start(kAllRights, row.Empty ? std::vector<DocRow>{} : std::vector<DocRow>{{"D1", "U01", "G01"}});
    form->HostMask = row.HostMask;
    // Set after Start, which was given full rights and would otherwise decide the flags.
    form->CanAdd = form->CanQuery = form->CanModify = form->CanDelete = form->CanPrint = row.Can;
    // The data set is put into edit mode directly, without going through DoModify.
    if (row.Editing) form->Module->cdsMain->Edit();
    // The mask, the flags and the state were changed by hand, so the rule has to be run again.
    form->EnableCommands();
    const std::array<bool, 7> enabled = {form->btnAdd->Enabled(),    form->btnQuery->Enabled(),
                                         form->btnEdit->Enabled(),   form->btnDelete->Enabled(),
                                         form->btnPrint->Enabled(),  form->btnFirst->Enabled(),
                                         form->miExit->Enabled()};
    EXPECT_EQ(enabled, row.Enabled);
    // Menu items are compared with their buttons' actual state, so the two ways to a command
    // cannot drift apart.
    EXPECT_EQ(form->miAdd->Enabled(), enabled[0]);
    EXPECT_EQ(form->miEdit->Enabled(), enabled[2]);
    EXPECT_EQ(form->miLast->Enabled(), enabled[5]);
    form->Free();
  }
}

TEST_F(DocFormTest, TheUsersComponentPermissionsOverrideEveryRule) {
  // Holds the odd entries too: a component the form lacks, a lower-case y, an entry without a name
  // and empty ones. None of them may disturb the entries around it, and the y counts as a refusal.
  ExPower = "btnDelete=N;miExit=Y;btnNobody=N;btnAdd=y;=Y;;";
  Start();
  form->DoModify();
  EXPECT_FALSE(form->btnDelete->Enabled());
  EXPECT_TRUE(form->miExit->Enabled()) << "even while editing";
  form->DoCancel(false);
  EXPECT_FALSE(form->btnAdd->Enabled()) << "only Y enables";
  // A component without an entry keeps following the normal rule.
  EXPECT_TRUE(form->btnQuery->Enabled());
}

TEST_F(DocFormTest, TheViewItemShowsOnlyWithRecordsAndAnItemField) {
  Start();
  EXPECT_FALSE(form->miViewItem->Visible());
  form->ItemFieldList = "cdsMain:ID";
  // Setting the list does not refresh the menu by itself here, so the commands are evaluated
  // again.
  form->EnableCommands();
  EXPECT_TRUE(form->miViewItem->Visible());
  EXPECT_TRUE(form->miViewItem->Enabled());
  // DoAdd opens the master empty, so the record being inserted is the only one there.
  form->DoAdd(true);
  EXPECT_TRUE(form->miViewItem->Visible()) << "the new record counts";
}

// ------------------------------------------------------------------ required fields

TEST_F(DocFormTest, RequiredFieldListsAreNormalised) {
  struct Case {
    const char* Current;
    const char* List;
    const char* Result;
  };
  // Data set names are matched without regard to case. In the first row the later CDSMAIN entry
  // takes over the earlier one, keeps its own spelling and place, and gets A,B joined with B,D as
  // A,B,D. The second row drops entries that lack a field or a data set name. The last row shows
  // that an empty list clears what was set before.
  const Case cases[] = {
      {"", "cdsMain:A, B;cdsBody1:C;CDSMAIN:B,D", "cdsBody1:C;CDSMAIN:A,B,D"},
      {"", " cdsMain : A ;cdsBody1:;:X; ;cdsBody2:E", "cdsMain:A;cdsBody2:E"},
      {"cdsMain:A", "cdsMain:A", "cdsMain:A"},
      {"cdsMain:A", "", ""},
  };
  Start();
  for (const Case& c : cases) {
    form->RequiredFields = c.Current;
    form->AddRequiredFields(c.List);
    EXPECT_EQ(form->RequiredFields, c.Result) << c.List;
  }
  form->RequiredFields = "cdsMain:A";
  // Appending keeps the present list: B joins the existing cdsMain entry and cdsBody1 gets a new
  // one.
  form->AppendRequiredFields("cdsMain:B;cdsBody1:C");
  EXPECT_EQ(form->RequiredFields, "cdsMain:A,B;cdsBody1:C");
  AnsiString merged;
  vorn::TfrmBase::MergeCommaList(" A , ,B,A ", merged);
  EXPECT_EQ(merged, "A,B");
  // The variable still holds A,B from the call above, so the empty result shows that the output is
  // overwritten and not added to.
  vorn::TfrmBase::MergeCommaList("  ", merged);
  EXPECT_EQ(merged, "");
  AnsiString name;
  vorn::TfrmBase::QualifyFieldName(" VORMB ", "MB001", name);
  EXPECT_EQ(name, "VORMB.MB001");
  // A blank qualifier leaves the bare field name, without a leading dot.
  vorn::TfrmBase::QualifyFieldName("  ", "MB001", name);
  EXPECT_EQ(name, "MB001");
}

TEST_F(DocFormTest, ABlankRequiredFieldStopsTheSaveAndIsNamed) {
  Start();
  form->AddRequiredFields("cdsMain:ID,NAME");
  // The box must name the field by this label and not by NAME.
  form->Module->cdsMain->FieldByName("NAME")->SetDisplayLabel("Document name");
  form->Show();
  // The focus starts on another control; otherwise finding it on edName later would prove nothing.
  form->edID->SetFocus();
  form->DoModify();
  SetName(form, "");
  EXPECT_FALSE(form->DoSave());
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"E000003 Document name -> OK"}));
  EXPECT_EQ(form->ActiveControl(), form->edName) << "the field's control gets the focus";
  EXPECT_EQ(form->EditState, esModify);
  EXPECT_EQ(server->Docs->Rows()[0][1].ToStr(), "Name D1");
  // Browsing never checks.
  EXPECT_TRUE(form->DoCancel(false));
  EXPECT_TRUE(form->CheckRequired(form->Module->cdsMain));
}

// ------------------------------------------------------------------ user options

TEST_F(DocFormTest, UserOptionsAreTrueOnlyForTheExactText) {
  // The second value differs from the accepted text in the case of its first letter alone.
  UserDefine["Input"] = "<Settings><IsFocusPageOne>True</IsFocusPageOne><IsKeepOnAdd>true</IsKeepOnAdd>"
                        "<Group><Deep>True</Deep></Group></Settings>";
  UserDefine["Broken"] = "<Settings><IsFocusPageOne>True";
  Start();
  struct Case {
    const char* Section;
    const char* Key;
    bool Default;
    bool Result;
  };
  // A value that is present but not exactly True gives false even when the default is true, as
  // IsKeepOnAdd shows. The default is returned for a missing key, a missing section, a text that
  // does not parse and a key that is no valid path. A slash in the key reaches a nested element.
  const Case cases[] = {
      {"Input", "IsFocusPageOne", false, true}, {"Input", "IsKeepOnAdd", true, false},
      {"Input", "Missing", true, true},         {"Input", "Group/Deep", false, true},
      {"Broken", "IsFocusPageOne", false, false}, {"Nothing", "IsFocusPageOne", true, true},
      {"Input", "@bad[", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(form->GetUserSettingBool(c.Section, c.Key, c.Default), c.Result) << c.Section << " " << c.Key;
  // With the counter failing, both defaults come back unchanged. The second call would return true
  // if the value read in the loop had been kept.
  CounterFails = true;
  EXPECT_TRUE(form->GetUserSettingBool("Input", "IsFocusPageOne", true));
  EXPECT_FALSE(form->GetUserSettingBool("Input", "IsFocusPageOne", false));
}

}  // namespace

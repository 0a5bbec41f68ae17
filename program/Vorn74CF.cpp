// The journal-entry settings form: its window, look-ups, summary-source input, required fields and
// checks, and the department split.
#include "program/Vorn74CF.h"

#include "framework/base/CompUtils.h"
#include "framework/data/HostServices.h"
#include "framework/services/PropUtils.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"

namespace vorn {

namespace {

// The lines of memolng: the names of the summary sources.
#if XKV_EDITION >= 9
constexpr const char* kSummarySourceNames[] = {"单别单号", "异动日期", "工厂名称", "备    注", "部门名称", "项目名称"};
// Sets the highest digit accepted by IsSourceDigit and the length of the pick list. It must not
// exceed the entries of kSummarySourceNames or kSummarySourceCodes, as PickSummarySource indexes
// both up to it.
constexpr int kSummarySources = 6;
#else
constexpr const char* kSummarySourceNames[] = {"单别单号", "异动日期", "工厂名称", "备    注", "部门名称", ""};
// The sixth name is an empty filler: memolng gets six lines in this edition too, but the count of
// 5 keeps the pick list and the accepted digits off the last one.
constexpr int kSummarySources = 5;
#endif

constexpr char kBackspace = '\b';
constexpr int kFormHeight = 640;
constexpr int kHeadPageHeight = 318;

// The codes of the summary-source pick list.
constexpr const char* kSummarySourceCodes[] = {"1", "2", "3", "4", "5", "6"};

// An edit of the header page.
struct THeadEdit {
  // Points to the form's member for this edit: BuildHeadPage stores the new control through it,
  // and FormCreate reaches the control through it again to connect the data source.
  TXkBtnDBEdit* TfrmVorn74::*Edit;
  const char* Name;
  const char* Field;
  const char* Caption;
  const char* Hint;
  int Glyph;  // 0 keeps the edit's own glyph
  int Left, Top;
};

// Rows are 28 apart, with a gap after MB003 where BuildHeadPage places the radio group and the
// check boxes. The button hints name the look-ups that OpenHeadLookup runs by field name, so a new
// entry here needs a branch there.
constexpr THeadEdit kHeadEdits[] = {
    {&TfrmVorn74::edMB002, "edMB002", "MB002", "单别", "[F2]单别信息查询", 0, 90, 12},
    {&TfrmVorn74::edMB003, "edMB003", "MB003", "凭证单别", "[F2]单别信息查询", 0, 90, 40},
    {&TfrmVorn74::edMB006, "edMB006", "MB006", "存货会计科目", "[F2]会计科目信息查询", 84, 130, 124},
    {&TfrmVorn74::edMB007, "edMB007", "MB007", "对方会计科目(借方)", "[F2] 会计科目信息查询", 84, 130, 152},
    {&TfrmVorn74::edMB012, "edMB012", "MB012", "对方会计科目(贷方)", "[F2] 会计科目信息查询", 84, 130, 180},
    {&TfrmVorn74::edMB018, "edMB018", "MB018", "借方摘要来源", "[F2]摘要来源查询", 0, 130, 208},
    {&TfrmVorn74::edMB022, "edMB022", "MB022", "贷方摘要来源", "[F2]摘要来源查询", 0, 130, 236},
    {&TfrmVorn74::edMB019, "edMB019", "MB019", "备注", "[F2]常用语查询", 11, 130, 264},
};

// A read-only name beside a header edit.
struct THeadName {
  xkv::TDBEdit* TfrmVorn74::*Edit;
  const char* Name;
  const char* Field;
  int Top;
};

// Top repeats the row of the account edit in kHeadEdits, for example 152 for MB007 and MB007C;
// move them together.
constexpr THeadName kHeadNames[] = {
    {&TfrmVorn74::edMB006C, "edMB006C", "MB006C", 124},
    {&TfrmVorn74::edMB007C, "edMB007C", "MB007C", 152},
    {&TfrmVorn74::edMB012C, "edMB012C", "MB012C", 180},
};

// An editor of the detail grid.
struct TBodyEditor {
  xkv::TwwDBComboDlg* TfrmVorn74::*Editor;
  const char* Name;
  const char* Hint;
};

// The names have to match those in the data module's control types, by which the grid finds the
// editor of a column.
constexpr TBodyEditor kBodyEditors[] = {
    {&TfrmVorn74::cboMC003G, "cboMC003G", "[F2]部门信息查询"},
    {&TfrmVorn74::cboMC004G, "cboMC004G", "[F2]会计科目信息查询"},
    {&TfrmVorn74::cboMC005G, "cboMC005G", "[F2]常用语查询"},
};

// The account look-ups of the header: every detail account.
const Variant& HeadAccountFilter() {
  // Built at the first call and shared by the later ones, hence the const reference.
  static const Variant filter = xkv::VarArrayOf({"ACTMA", "09", ""});
  return filter;
}

bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

xkv::TStringList* Lines(std::initializer_list<const char*> Texts) {
  // The caller owns the list; the build methods hold it in a unique_ptr that frees it when they
  // end.
  auto* list = new xkv::TStringList();
  for (const char* text : Texts) list->Add(text);
  return list;
}

// The upper bound is exclusive: with five sources '1' + 5 is '6', so '1' to '5' pass; with six,
// '6' passes as well.
bool IsSourceDigit(char Key) { return Key >= '1' && Key < '1' + kSummarySources; }

}  // namespace

// ------------------------------------------------------------------ summary sources

std::span<const char* const> SummarySourceNames() { return kSummarySourceNames; }

int SummarySourceCount() { return kSummarySources; }

bool SummarySourceKeyAccepted(const AnsiString& Text, char Key) {
  // A source may appear once. With "13" in the edit, '3' is refused and '2' accepted. Backspace
  // passes the second test, as otherwise nothing could be deleted by key.
  if (Text.find(Key) != AnsiString::npos) return false;
  return Key == kBackspace || IsSourceDigit(Key);
}

bool AppendSummarySource(AnsiString& Text, const AnsiString& Code) {
  // An empty code means that nothing was picked, and Text then stays unchanged. Codes are added at
  // the end, so the text keeps the order of picking: "13" and "2" give "132", while "13" and "3"
  // are refused.
  if (Code.empty() || Text.find(Code) != AnsiString::npos) return false;
  Text += Code;
  return true;
}

// ------------------------------------------------------------------ account tree

AnsiString ShowAccountTree(const TBrokers& Brokers, const AnsiString& Current, const Variant& Filter) {
  // A new tree object is created for each call and let go with the variant. The parameters travel
  // as one array passed by reference, and the answer is the chosen account code, which PickAccount
  // takes as no choice when it is empty.
  Variant tree = xkv::CreateOleObjectV(progid::AccountTree);
  Variant params = xkv::VarArrayOf({"ACTMA", Brokers.CompanyID, Brokers.DatabaseName, Current, Filter, Brokers.UserID});
  return CallByRef(tree, "ShowTree", {&params}).ToStr();
}

// ------------------------------------------------------------------ the form

XKV_DEFINE_CLASS(TfrmVorn74, TfrmDouble,
                 meta.Handler("FormCreate", &TfrmVorn74::FormCreate)
                     .Handler("FormKeyPress", &TfrmVorn74::FormKeyPress)
                     .Handler("chkMB005Click", &TfrmVorn74::chkMB005Click)
                     .Handler("edMB018KeyPress", &TfrmVorn74::edMB018KeyPress)
                     .Handler("edMB022KeyPress", &TfrmVorn74::edMB022KeyPress))

TfrmVorn74::TfrmVorn74(xkv::TComponent* owner) : TfrmDouble(owner) {
  SetName("frmVorn74");
  BuildHeadPage();
  BuildBrowseEditor();
  BuildBodyEditors();
  // Comes last because it attaches handlers to chkMB005, edMB018 and edMB022, which BuildHeadPage
  // has to create first. The data sources are still open at this point and follow in FormCreate.
  BindHandlers();
}

void TfrmVorn74::BuildHeadPage() {
  // The header page holds the settings down to the remark; the department lines fill the rest.
  SetHeight(kFormHeight);
  pgHead->SetHeight(kHeadPageHeight);
  for (const THeadEdit& e : kHeadEdits) {
    auto* edit = xkv::New<TXkBtnDBEdit>(this);
    edit->SetName(e.Name);
    edit->SetParent(tbsHead1);
    edit->SetBounds(e.Left, e.Top, 100, 21);
    edit->SetDataField(e.Field);
    edit->SetCaption(e.Caption);
    edit->SetHint(e.Hint);
    edit->SetShowHint(true);
    if (e.Glyph) edit->SetGlyphIndex(e.Glyph);
    this->*e.Edit = edit;
  }
  edMB002->SetButtonHint("单别信息查询");
  // Overrides the width of 100 that the loop gave to all header edits.
  edMB019->SetWidth(400);
  for (const THeadName& n : kHeadNames) {
    auto* edit = xkv::New<xkv::TDBEdit>(this);
    edit->SetName(n.Name);
    edit->SetParent(tbsHead1);
    edit->SetBounds(260, n.Top, 260, 21);
    edit->SetDataField(n.Field);
    // The names are filled by the data module's account checks, so the user can neither type in
    // them nor reach them with Tab.
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    edit->SetColor(xkv::clBtnFace);
    this->*n.Edit = edit;
  }
  auto nameLabel = [this](const char* name, const char* field, int top) {
    auto* label = xkv::New<xkv::TDBText>(this);
    label->SetName(name);
    label->SetParent(tbsHead1);
    // Centres the 13 high text on its 21 high edit: (21 - 13) / 2 = 4.
    label->SetBounds(220, top + 4, 80, 13);
    label->SetDataField(field);
    label->SetAutoSize(true);
    return label;
  };
  txtMB002C = nameLabel("txtMB002C", "MB002C", 12);
  txtMB003C = nameLabel("txtMB003C", "MB003C", 40);

  rdgMB048 = xkv::New<TXkDBRadioGroup>(this);
  rdgMB048->SetName("rdgMB048");
  rdgMB048->SetParent(tbsHead1);
  rdgMB048->SetBounds(10, 66, 220, 50);
  rdgMB048->SetCaption("凭证开立方式");
  rdgMB048->SetColumns(2);
  // Captions and values pair up by position: the first button stores "1", which is also the
  // default of a new setting, and the second "2". The browse combo in BuildBrowseEditor spells out
  // the same pairs and has to change with them.
  std::unique_ptr<xkv::TStringList> items(Lines({"逐张", "汇总"})), values(Lines({"1", "2"}));
  rdgMB048->SetItems(items.get());
  rdgMB048->SetValues(values.get());
  rdgMB048->SetDataField("MB048");

  auto checkBox = [this](const char* name, const char* field, const char* caption, int left) {
    auto* box = xkv::New<TFDbCheckBox>(this);
    box->SetName(name);
    box->SetParent(tbsHead1);
    box->SetBounds(left, 84, 120, 17);
    box->SetCaption(caption);
    // The stored values are those that the data module compares with and writes as defaults.
    box->SetValueChecked("Y");
    box->SetValueUnchecked("N");
    box->SetDataField(field);
    return box;
  };
  chkMB005 = checkBox("chkMB005", "MB005", "区分部门", 250);
  chkMB021 = checkBox("chkMB021", "MB021", "同单号科目汇总", 380);

  // Stays hidden and merely holds the source names, line i belonging to code i + 1.
  // PickSummarySource reads them back from here, so the lines must keep this order.
  memolng = xkv::New<xkv::TMemo>(this);
  memolng->SetName("memolng");
  memolng->SetParent(tbsHead1);
  memolng->SetVisible(false);
  for (const char* name : kSummarySourceNames) memolng->Lines()->Add(name);
}

void TfrmVorn74::BuildBrowseEditor() {
  cboMB048G = xkv::New<xkv::TwwDBComboBox>(this);
  cboMB048G->SetName("cboMB048G");
  cboMB048G->SetParent(tbsBrowse);
  cboMB048G->SetVisible(false);
  cboMB048G->SetStyle(xkv::csDropDownList);
  // The text before the tab is shown in the list, the part after it is the value of MB048.
  std::unique_ptr<xkv::TStringList> items(Lines({"1:逐张\t1", "2:汇总\t2"}));
  cboMB048G->SetItems(items.get());
}

void TfrmVorn74::BuildBodyEditors() {
  gdBody1->SetFixedCols(0);
  for (const TBodyEditor& e : kBodyEditors) {
    auto* editor = xkv::New<xkv::TwwDBComboDlg>(this);
    editor->SetName(e.Name);
    // The grid as parent is also what OpenF2Lookup goes by to tell that an editor belongs to the
    // lines.
    editor->SetParent(gdBody1);
    editor->SetVisible(false);
    editor->SetHint(e.Hint);
    editor->SetShowHint(true);
    editor->OnCustomDlg = xkv::Bind(static_cast<TfrmDouble*>(this), &TfrmDouble::BodyCustomDlg);
    this->*e.Editor = editor;
  }
}

void TfrmVorn74::BindHandlers() {
  OnCreate = xkv::Bind(this, &TfrmVorn74::FormCreate);
  OnKeyPress = xkv::Bind(this, &TfrmVorn74::FormKeyPress);
  chkMB005->OnClick = xkv::Bind(this, &TfrmVorn74::chkMB005Click);
  edMB018->OnKeyPress = xkv::Bind(this, &TfrmVorn74::edMB018KeyPress);
  edMB022->OnKeyPress = xkv::Bind(this, &TfrmVorn74::edMB022KeyPress);
}

// The data module comes first, so every inherited creation step finds it.
void TfrmVorn74::FormCreate(xkv::TObject* Sender) {
  // The form is passed as the owner, which is where the module's SettingsForm looks for the split
  // check box and the controls to switch.
  Module = xkv::New<TdmVorn74>(this);
  DataModule = Module;
  for (const THeadEdit& e : kHeadEdits) (this->*e.Edit)->SetDataSource(Module->dsMain);
  for (const THeadName& n : kHeadNames) (this->*n.Edit)->SetDataSource(Module->dsMain);
  for (xkv::TDBText* label : {txtMB002C, txtMB003C}) label->SetDataSource(Module->dsMain);
  rdgMB048->SetDataSource(Module->dsMain);
  chkMB005->SetDataSource(Module->dsMain);
  chkMB021->SetDataSource(Module->dsMain);
  cboMB048G->SetDataSource(Module->dsMain);
  // The grid's editors work on the lines, while the controls above are connected to the master
  // record.
  for (const TBodyEditor& e : kBodyEditors) (this->*e.Editor)->SetDataSource(Module->dsBody1);
  TfrmDouble::FormCreate(Sender);
}

void TfrmVorn74::InitFormSettings() {
  TfrmDouble::InitFormSettings();
  // A new setting starts at its document type; a modified one starts past it, at the voucher type.
  FirstAddControl = edMB002;
  FirstModifyControl = edMB003;
  Module->SetDetailAutoKey(false);
  // MB007 and MB012 are missing here because they are required only without the department split;
  // CheckRequired adds them in that case.
  AddRequiredFields("CdsMain:MB003,MB006;cdsBody1:MC004,MC006");
}

// ------------------------------------------------------------------ commands

bool TfrmVorn74::DoAdd(bool WithDefaults) {
  const bool result = TfrmDouble::DoAdd(WithDefaults);
  // Runs after the inherited add, when the new record's defaults are in place, and whatever the
  // result: if the add was refused and nothing is being edited, it only adjusts the controls and
  // leaves the data alone.
  Module->ApplyDepartmentMode();
  return result;
}

bool TfrmVorn74::DoModify() {
  const bool result = TfrmDouble::DoModify();
  // Has to follow the inherited step, since the module empties accounts or deletes lines only once
  // the setting is in edit state.
  Module->ApplyDepartmentMode();
  return result;
}

// The query dialog offers no key filter here.
bool TfrmVorn74::DoQuery() {
  // The controls are looked up by name before the dialog is used, and a missing dialog or control
  // is passed over.
  if (QBEForm)
    for (const char* name : {"lblKeyField1", "cboKeyFilter1", "edKeyValue1"})
      if (auto* control = dynamic_cast<xkv::TControl*>(QBEForm->FindComponent(name))) control->SetVisible(false);
  return TfrmDouble::DoQuery();
}

void TfrmVorn74::chkMB005Click(xkv::TObject*) { Module->ApplyDepartmentMode(); }

// ------------------------------------------------------------------ required fields and checks

bool TfrmVorn74::CheckRequired(TDataSet* DataSet) {
  // The general list of required fields is checked first; the tests below add what depends on the
  // department or the split. These do not answer false on a failure but show their message and
  // leave by Abort.
  if (!TfrmDouble::CheckRequired(DataSet)) return false;
  if (DataSet == Module->cdsBody1) {
    CheckLineAccount("MC004");
    CheckLineAccount("MC006");
  } else if (DataSet == Module->cdsMain && !chkMB005->Checked()) {
    CheckHeadAccount("MB007");
    CheckHeadAccount("MB012");
  }
  return true;
}

// Repeats the check made when the account was entered, because the line's department may have
// changed since. The found name is not used here, only the verdict.
void TfrmVorn74::CheckLineAccount(const char* Name) {
  TField* account = Module->cdsBody1->FieldByName(Name);
  Variant found;
  const Variant params = xkv::VarArrayOf({account->AsString(), Module->cdsBody1->FieldByName("MC003")->AsString()});
  if (Module->CheckQuietCounted(account, "ACTMA", "07", params, found)) return;
  Brokers->ShowMsg("E", "100009", {""});
  xkv::Abort();
}

void TfrmVorn74::CheckHeadAccount(const char* Name) {
  TField* account = Module->cdsMain->FieldByName(Name);
  // Tests for presence alone; whether the code exists was checked when it was entered.
  if (!account->AsString().empty()) return;
  Brokers->ShowMsg("E", "000003", {account->DisplayLabel()});
  xkv::Abort();
}

// ------------------------------------------------------------------ keys

void TfrmVorn74::FormKeyPress(xkv::TObject* Sender, char& Key) {
  // Without the split the remark ends the input, so Enter there saves the setting. With the split
  // on, the department lines are still to come and Enter keeps its inherited meaning.
  if (Key == '\r' && ActiveControl() == edMB019 && !chkMB005->Checked()) DoSave();
  TfrmDouble::FormKeyPress(Sender, Key);
}

void TfrmVorn74::edMB018KeyPress(xkv::TObject*, char& Key) {
  // Setting the key to 0 drops the character before it reaches the edit.
  if (!SummarySourceKeyAccepted(edMB018->Text(), Key)) Key = 0;
}

void TfrmVorn74::edMB022KeyPress(xkv::TObject*, char& Key) {
  if (!SummarySourceKeyAccepted(edMB022->Text(), Key)) Key = 0;
}

// ------------------------------------------------------------------ look-ups

// A browsed setting is never changed by a look-up in its lines: F2 there is swallowed before the
// inherited look-up would put the lines into edit state.
void TfrmVorn74::OpenF2Lookup(Word& Key, xkv::TWinControl* Control) {
  // Focus may be on the grid itself or in one of its cell editors, whose parent is the grid. The
  // test below looks at the master's state, as the lines are nested in it and may change only
  // along with it.
  const bool inBody = Control && (Control == gdBody1 || Control->Parent() == gdBody1);
  if (inBody && !IsEditingState(Module->cdsMain)) {
    Key = 0;
    return;
  }
  TfrmDouble::OpenF2Lookup(Key, Control);
  // The inherited look-up has run by now; without a control there is no field to pick a value for.
  if (!Control) return;
  if (inBody) return OpenBodyLookup(Key);
  OpenHeadLookup(Control);
}

void TfrmVorn74::OpenBodyLookup(Word& Key) {
  TDataSet* lines = Module->cdsBody1;
  // Reached only while the master is edited, so putting the line into edit state does not open a
  // browsed setting.
  if (!IsEditingState(lines)) lines->Edit();
  TField* field = gdBody1->SelectedField();
  if (!field) return;
  // The name columns follow from their codes, so F2 there is used up without a look-up.
  if (field->ReadOnly()) {
    Key = 0;
    return;
  }
  const AnsiString& name = field->FieldName();
  if (name == "MC003") {
    OpenLookupForField(field, "CMSME", "01", DepartmentLookupParams());
  } else if (name == "MC004" || name == "MC006") {
    // The department of the line goes into the filter, so the tree is asked for accounts in that
    // department's context, unlike the header's fixed filter.
    PickAccount(field, field->Text(), xkv::VarArrayOf({"ACTMA", "10", lines->FieldByName("MC003")->AsString()}));
  } else if (name == "MC005") {
    PickPhraseIntoField(field);
  } else {
    // Other columns have no look-up here, and the key is left as it is for further handling.
    return;
  }
  // The look-up has answered the key: the grid keeps the focus on its cell instead of opening the
  // cell's own editor as well.
  Key = 0;
}

Variant TfrmVorn74::DepartmentLookupParams() {
  TLimitedValues limits;
  // Collects the permitted values by field name. Without an entry for MC003 a single empty text is
  // passed; otherwise the codes are joined by commas, so "A1" and "B2" become "A1,B2".
  Module->BaseLimitedValues("D11", limits);
  auto departments = limits.find("MC003");
  if (departments == limits.end()) return Variant("");
  AnsiString list;
  for (const AnsiString& code : departments->second) list += (list.empty() ? "" : ",") + code;
  return xkv::VarArrayOf({"", list});
}

void TfrmVorn74::OpenHeadLookup(xkv::TWinControl* Control) {
  // The field is found through the control's DataField property, so one method serves the
  // different header controls without knowing their classes.
  const AnsiString name = xkv::Trim(GetStrPropByName(Control, "DataField"));
  TField* field = Module->cdsMain->FieldByName(name);
  if (name == "MB002") {
    OpenLookupForField(field, "CMSMQ", "67", xkv::VarArrayOf({"Y4", "2", Brokers->UserID}));
  } else if (name == "MB003") {
    OpenLookupForField(field, "CMSMQ", "23", xkv::VarArrayOf({"91", "1"}));
  } else if (name == "MB006" || name == "MB007" || name == "MB012") {
    auto* edit = dynamic_cast<xkv::TCustomEdit*>(Control);
    // The edit's own text is preferred, as it may hold typing that has not reached the field yet.
    PickAccount(field, edit ? edit->Text() : field->Text(), HeadAccountFilter());
  } else if (name == "MB018") {
    PickSummarySource(edMB018, field);
  } else if (name == "MB022") {
    PickSummarySource(edMB022, field);
  } else if (name == "MB019") {
    PickPhraseIntoField(field);
  }
}

void TfrmVorn74::PickAccount(TField* Field, const AnsiString& Current, const Variant& Filter) {
  const AnsiString chosen = ShowAccountTree(*Brokers, Current, Filter);
  // Closing the tree without a choice, or choosing the same account, leaves the field unwritten.
  if (chosen.empty() || chosen == Current) return;
  AssignFieldText(Field, chosen, true);
}

void TfrmVorn74::PickSummarySource(xkv::TCustomEdit* Edit, TField* Field) {
  std::vector<Variant> names, codes;
  // Names and codes are collected in step, so the position picked in one list selects the code in
  // the other. The count, not the lines of memolng, ends the loop and keeps a filler line out.
  for (int i = 0; i < kSummarySources; ++i) {
    names.emplace_back(AnsiString(memolng->Lines()->Strings(i)));
    codes.emplace_back(AnsiString(kSummarySourceCodes[i]));
  }
  AnsiString code;
  PickFromList(xkv::VarArrayOf(names), xkv::VarArrayOf(codes), code);
  AnsiString text = Edit->Text();
  // The code is added to what the edit shows, typed digits included. The field is written only if
  // the text has grown; a cancelled pick or a source already present changes nothing.
  if (AppendSummarySource(text, code)) Field->SetAsString(text);
}

}  // namespace vorn

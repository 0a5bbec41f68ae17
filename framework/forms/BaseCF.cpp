// The document form: its window resource, the edit states, the commands and their handlers, the rule
// that enables the commands, and the queries of the data module's data sets. Rights and field access
// are in BaseCFRights.cpp, required fields and the look-up keys in BaseCFFields.cpp, the format
// document, grid layouts, user settings, the quick search and the document view in BaseCFServices.cpp.
#include "framework/forms/BaseCF.h"

#include "framework/base/CompUtils.h"
#include "framework/data/KnlBase.h"
#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

// Builds the document form's window from tables and carries the user's commands through to the
// master data set. Each command moves EditState through SetEditState, which rewrites the status
// text and has EnableCommands work out anew which buttons and menu items are usable. That rule
// reads the data set's own state together with the rights, the host mask and ExPowerList, so a
// state change has to be announced again once the data set has followed it. Queries pass through
// OpenQuery, and a delete is sent to the server at once and rolled back locally when refused.
// Methods that need data leave early when the form has no data module.
XKV_DEFINE_CLASS(TfrmBase, TfrmRadical,
                 meta.Handler("FormCreate", &TfrmBase::FormCreate)
                     .Handler("FormClose", &TfrmBase::FormClose)
                     .Handler("FormKeyDown", &TfrmBase::FormKeyDown)
                     .Handler("FormActivate", &TfrmBase::FormActivate)
                     .Handler("FormCloseQuery", &TfrmBase::FormCloseQuery)
                     .Handler("miAddClick", &TfrmBase::miAddClick)
                     .Handler("miQueryClick", &TfrmBase::miQueryClick)
                     .Handler("miEditClick", &TfrmBase::miEditClick)
                     .Handler("miDeleteClick", &TfrmBase::miDeleteClick)
                     .Handler("miFirstClick", &TfrmBase::miFirstClick)
                     .Handler("miPriorClick", &TfrmBase::miPriorClick)
                     .Handler("miNextClick", &TfrmBase::miNextClick)
                     .Handler("miLastClick", &TfrmBase::miLastClick)
                     .Handler("miExitClick", &TfrmBase::miExitClick)
                     .Handler("miViewItemClick", &TfrmBase::miViewItemClick)
                     .Handler("NGClick", &TfrmBase::NGClick)
                     .Handler("miToolBarClick", &TfrmBase::miToolBarClick)
                     .Handler("miManagerClick", &TfrmBase::miManagerClick)
                     .Handler("MenuItem11Click", &TfrmBase::MenuItem11Click)
                     .Handler("mnSearchClick", &TfrmBase::mnSearchClick)
                     .Handler("DateFieldDBComboDlgExit", &TfrmBase::DateFieldDBComboDlgExit)
                     .Handler("xkSearchDialog1InitDialog", &TfrmBase::xkSearchDialog1InitDialog)
                     .Handler("xkSearchDialog1BeforeSearch", &TfrmBase::xkSearchDialog1BeforeSearch)
                     .Handler("xkSearchDialog1AfterSearch", &TfrmBase::xkSearchDialog1AfterSearch)
                     .Handler("xkSearchDialog1SelectField", &TfrmBase::xkSearchDialog1SelectField))

namespace {

using xkv::TComponent;
using xkv::TMenuItem;
using xkv::TObject;
using xkv::TToolButton;
using Click = void (TfrmBase::*)(TObject*);

// The name under which DoDelete logs a delete that threw.
constexpr const char* kDeleteLogName = "BaseCF-484";

// The status bar's panels: text at design time and width.
struct PanelDef {
  const char* Text;
  int Width;
};
// The position in this table is the panel's index: ShowEditState writes the edit state to panel 0
// and InitDataBinding the server address to kServerPanel, so inserting a panel shifts both.
constexpr PanelDef kStatusPanels[] = {{"浏览", 40}, {"", 400}, {"单据笔数", 50}, {"0/0", 50}, {"", 60}};
constexpr int kServerPanel = 4;

// The edit-state texts by ShowEditState code (1 to 3): Chinese user interfaces, others.
constexpr const char* kStateTexts[][2] = {{"浏览", "Browse"}, {"更改", "Edit"}, {"新增", "Insert"}};

// Tool-bar buttons; a nil hint is a separator.
struct ButtonDef {
  // A pointer to member lets one table row name the form field that BuildToolBar fills with the
  // new button.
  TToolButton* TfrmBase::*Field;
  const char* Name;
  const char* Hint;
  // Index into ImageList1; the -1 of a separator is not applied, since only rows with a hint set
  // an image.
  int Image;
  // Nil leaves the button's OnClick unset at this level, as for btnPrint and btnReFresh.
  Click OnClick;
};
constexpr ButtonDef kButtons[] = {
    {&TfrmBase::btnAdd, "btnAdd", "新增", 0, &TfrmBase::miAddClick},
    {&TfrmBase::btnQuery, "btnQuery", "查询", 1, &TfrmBase::miQueryClick},
    {&TfrmBase::btnEdit, "btnEdit", "更改", 2, &TfrmBase::miEditClick},
    {&TfrmBase::btnDelete, "btnDelete", "删除", 3, &TfrmBase::miDeleteClick},
    {&TfrmBase::btnPrint, "btnPrint", "打印", 4, nullptr},
    {&TfrmBase::ToolButton1, "ToolButton1", nullptr, -1, nullptr},
    {&TfrmBase::btnFirst, "btnFirst", "第一个", 5, &TfrmBase::miFirstClick},
    {&TfrmBase::btnPrior, "btnPrior", "上一个", 6, &TfrmBase::miPriorClick},
    {&TfrmBase::btnNext, "btnNext", "下一个", 7, &TfrmBase::miNextClick},
    {&TfrmBase::btnLast, "btnLast", "最后一个", 8, &TfrmBase::miLastClick},
    {&TfrmBase::btnReFresh, "btnReFresh", "重取", 9, nullptr},
    {&TfrmBase::ToolButton6, "ToolButton6", nullptr, -1, nullptr},
};
constexpr int kButtonSize = 25;
constexpr int kImageSize = 18;

// Menu items under their top item; a caption "-" is a separator.
struct ItemDef {
  TMenuItem* TfrmBase::*Field;
  // Read through the form when the item is added, so the parent must already have been created.
  TMenuItem* TfrmBase::*Parent;  // nil for a top item
  const char* Name;
  const char* Caption;
  // 0 means no shortcut; otherwise a virtual key code or an upper-case letter, combined with Ctrl
  // when the next field is true.
  xkv::Word Key;
  bool Ctrl;
  Click OnClick;
  xkv::Byte Group;
};
// A parent's row must stand before the rows of its children: BuildMenu creates items in table
// order and reads the parent's field at once. With miAdd ahead of MenuItem1 that field would not
// yet hold the parent item. Within one parent, table order is also menu order.
constexpr ItemDef kItems[] = {
    {&TfrmBase::MenuItem1, nullptr, "MenuItem1", "", 0, false, nullptr, 11},
    {&TfrmBase::miAdd, &TfrmBase::MenuItem1, "miAdd", "新增(&A)", xkv::VK_F5, false, &TfrmBase::miAddClick, 0},
    {&TfrmBase::miQuery, &TfrmBase::MenuItem1, "miQuery", "查询(&Q)", xkv::VK_F6, false, &TfrmBase::miQueryClick, 0},
    {&TfrmBase::miEdit, &TfrmBase::MenuItem1, "miEdit", "更改(&E)", xkv::VK_F7, false, &TfrmBase::miEditClick, 0},
    {&TfrmBase::miDelete, &TfrmBase::MenuItem1, "miDelete", "删除(&D)", xkv::VK_F8, false, &TfrmBase::miDeleteClick,
     0},
    {&TfrmBase::miViewItem, &TfrmBase::MenuItem1, "miViewItem", "查看文档(&V)", xkv::VK_F10, false,
     &TfrmBase::miViewItemClick, 0},
    {&TfrmBase::N1, &TfrmBase::MenuItem1, "N1", "-", 0, false, nullptr, 0},
    {&TfrmBase::miFirst, &TfrmBase::MenuItem1, "miFirst", "第一个(&F)", 'H', true, &TfrmBase::miFirstClick, 0},
    {&TfrmBase::miPrior, &TfrmBase::MenuItem1, "miPrior", "上一个(&P)", 0, false, &TfrmBase::miPriorClick, 0},
    {&TfrmBase::miNext, &TfrmBase::MenuItem1, "miNext", "下一个(&N)", 0, false, &TfrmBase::miNextClick, 0},
    {&TfrmBase::miLast, &TfrmBase::MenuItem1, "miLast", "最后一个(&L)", 'E', true, &TfrmBase::miLastClick, 0},
    {&TfrmBase::N2, &TfrmBase::MenuItem1, "N2", "-", 0, false, nullptr, 0},
    {&TfrmBase::NG, &TfrmBase::MenuItem1, "NG", "保存视图(&G)", 0, false, &TfrmBase::NGClick, 0},
    {&TfrmBase::MenuItem11, nullptr, "MenuItem11", "功能(&F)", 0, false, &TfrmBase::MenuItem11Click, 12},
    {&TfrmBase::miToolBar, &TfrmBase::MenuItem11, "miToolBar", "工具栏(&S)", 'S', true, &TfrmBase::miToolBarClick, 0},
    {&TfrmBase::miManager, &TfrmBase::MenuItem11, "miManager", "管理字段(&M)", 'M', true, &TfrmBase::miManagerClick,
     0},
    {&TfrmBase::N3, &TfrmBase::MenuItem11, "N3", "-", 0, false, nullptr, 0},
    {&TfrmBase::mnSearch, &TfrmBase::MenuItem11, "mnSearch", "快速定位(&F)", 'F', true, &TfrmBase::mnSearchClick, 0},
    {&TfrmBase::MenuItem16, nullptr, "MenuItem16", "退出(&X)", 0, false, nullptr, 100},
    {&TfrmBase::miExit, &TfrmBase::MenuItem16, "miExit", "退出(&X)", 0, false, &TfrmBase::miExitClick, 0},
};

// Needs a data set that is not nil. Both an edited and a newly inserted record count as editing;
// every other state, a closed data set included, does not.
bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

// Goes by property name so that tool buttons and menu items can share one list of components in
// EnableCommands, whatever their classes.
void EnableComponent(TComponent* Component, bool Enabled) { SetOrdPropByName(Component, "Enabled", Enabled ? 1 : 0); }

}  // namespace

// The resource must exist before the handlers are bound, because BindHandlers dereferences
// xkSearchDialog1.
TfrmBase::TfrmBase(TComponent* owner) : TfrmRadical(owner) {
  BuildResource();
  BindHandlers();
}

TfrmBase::~TfrmBase() = default;

// ------------------------------------------------------------------ window resource

void TfrmBase::BuildResource() {
  Status = xkv::New<xkv::TStatusBar>(this);
  Status->SetName("Status");
  Status->SetParent(this);
  Status->SetAlign(xkv::alBottom);
  for (const PanelDef& def : kStatusPanels) {
    xkv::TStatusPanel* panel = Status->Panels()->Add();
    panel->SetText(def.Text);
    panel->SetWidth(def.Width);
  }
  // Made before the tool bar and the menu, which both take this pointer while they are built.
  ImageList1 = xkv::New<xkv::TImageList>(this);
  ImageList1->SetName("ImageList1");
  ImageList1->SetWidth(kImageSize);
  ImageList1->SetHeight(kImageSize);
  BuildToolBar();
  BuildMenu();
  // Created ahead of the search dialog, which is handed this object for its message texts.
  XkUserIntl1 = xkv::New<TXkUserIntl>(this);
  XkUserIntl1->SetName("XkUserIntl1");
  XkUserIntl1->UserMessages()->SearchedTextBlank = "查找的值不可为空。";
  // The %s is the place for the searched text and must survive any rewording.
  XkUserIntl1->UserMessages()->SearchedTextNotFound = "\"%s\"没有找到";
  xkSearchDialog1 = xkv::New<TxkSearchDialog>(this);
  xkSearchDialog1->SetName("xkSearchDialog1");
  xkSearchDialog1->Caption = "快速定位";
  xkSearchDialog1->CaseSensitive = false;
  xkSearchDialog1->Direction = sdForward;
  xkSearchDialog1->Origin = soFromCursor;
  xkSearchDialog1->SortFields = sfSortByFieldName;
  xkSearchDialog1->ShowMessages = false;
  xkSearchDialog1->SetUserIntl(XkUserIntl1);
}

void TfrmBase::BuildToolBar() {
  ToolBar1 = xkv::New<xkv::TToolBar>(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(xkv::alTop);
  ToolBar1->SetFlat(true);
  ToolBar1->SetButtonWidth(kButtonSize);
  ToolBar1->SetButtonHeight(kButtonSize);
  ToolBar1->SetImages(ImageList1);
  ToolBar1->SetShowHint(true);
  for (const ButtonDef& def : kButtons) {
    auto* button = xkv::New<TToolButton>(this);
    button->SetName(def.Name);
    button->SetParent(ToolBar1);
    // The hint decides the kind of button: with one it gets hint and image, without one it becomes
    // a separator and the image column is ignored.
    if (def.Hint) {
      button->SetHint(def.Hint);
      button->SetImageIndex(def.Image);
    } else {
      button->SetStyle(xkv::tbsSeparator);
    }
    if (def.OnClick) button->OnClick = xkv::Bind(this, def.OnClick);
    // Stores the button in the form's named field, through which EnableCommands later reaches it.
    this->*def.Field = button;
  }
}

void TfrmBase::BuildMenu() {
  MainMenu = xkv::New<xkv::TMainMenu>(this);
  MainMenu->SetName("MainMenu");
  MainMenu->SetOwnerDraw(true);
  MainMenu->SetImages(ImageList1);
  for (const ItemDef& def : kItems) {
    auto* item = xkv::New<TMenuItem>(this);
    item->SetName(def.Name);
    item->SetCaption(def.Caption);
    item->SetGroupIndex(def.Group);
    // For example 'H' with Ctrl true gives Ctrl+H, while VK_F5 with Ctrl false gives plain F5. A
    // zero key skips the call.
    if (def.Key) item->SetShortCut(xkv::ShortCut(def.Key, def.Ctrl ? xkv::TShiftState{xkv::ssCtrl} : xkv::TShiftState{}));
    if (def.OnClick) item->OnClick = xkv::Bind(this, def.OnClick);
    (def.Parent ? this->*def.Parent : MainMenu->Items())->Add(item);
    // Has to happen inside the loop, as later rows look up their parent through this field.
    this->*def.Field = item;
  }
  // Stays hidden until EnableCommands finds both records and a filled ItemFieldList.
  miViewItem->SetVisible(false);
  // The check mark is the record of whether the tool bar shows; miToolBarClick flips it and copies
  // it to the bar, so the two must start out equal.
  miToolBar->SetChecked(true);
  SetMenu(MainMenu);
}

void TfrmBase::BindHandlers() {
  OnCreate = xkv::Bind(this, &TfrmBase::FormCreate);
  OnClose = xkv::Bind(this, &TfrmBase::FormClose);
  OnKeyDown = xkv::Bind(this, &TfrmBase::FormKeyDown);
  OnActivate = xkv::Bind(this, &TfrmBase::FormActivate);
  OnCloseQuery = xkv::Bind(this, &TfrmBase::FormCloseQuery);
  xkSearchDialog1->OnInitDialog = xkv::Bind(this, &TfrmBase::xkSearchDialog1InitDialog);
  xkSearchDialog1->BeforeSearch = xkv::Bind(this, &TfrmBase::xkSearchDialog1BeforeSearch);
  xkSearchDialog1->AfterSearch = xkv::Bind(this, &TfrmBase::xkSearchDialog1AfterSearch);
  xkSearchDialog1->OnSelectField = xkv::Bind(this, &TfrmBase::xkSearchDialog1SelectField);
}

// Nil when the form has no data module. Callers either test for that or, like HasChanges and
// CancelEdits, rely on their own caller having done so.
xkv::TwwClientDataSet* TfrmBase::MasterDataSet() const {
  TdmBase* dm = BaseModule();
  return dm ? dm->cdsMain : nullptr;
}

// ------------------------------------------------------------------ creation, start and closing

void TfrmBase::FormCreate(TObject* Sender) {
  TfrmRadical::FormCreate(Sender);
  ApplyRights();
}

void TfrmBase::FormClose(TObject* Sender, xkv::TCloseAction& Action) {
  TfrmRadical::FormClose(Sender, Action);
  // Only a query form owned by this form is freed here; one with another owner is left to that
  // owner. The pointer is cleared so that RefreshQuery cannot reach a freed form.
  if (QBEForm && QBEForm->Owner() == this) {
    QBEForm->Free();
    QBEForm = nullptr;
  }
}

void TfrmBase::InitFormSettings() {
  TfrmRadical::InitFormSettings();
  ViewByItem = 1;
  LastSaveFailed = false;
  PrintPreview = false;
}

// Without a data module nothing happens, the inherited step included. With one, the data sources
// are rebound before AfterFormBinding, and the commands and record rights come after that.
void TfrmBase::InitDataBinding() {
  TdmBase* dm = BaseModule();
  if (!dm) return;
  TfrmRadical::InitDataBinding();
  dm->SetSystemFieldsState(false);
  // Walks a copy of the component list, so a change to the module's components during rebinding
  // cannot upset the loop.
  for (TComponent* c : std::vector<TComponent*>(dm->ComponentList()))
    if (auto* source = dynamic_cast<xkv::TDataSource*>(c)) RebindDataSource(source);
  dm->AfterFormBinding();
  // Shows the browse text and refreshes the commands without assigning EditState, unlike
  // SetEditState.
  ShowEditState(1);
  ApplyRecordRights(dm->cdsMain);
  Status->Panels()->Items(kServerPanel)->SetText(dm->MIDAS->Address + " - " + xkv::IntToStr(dm->MIDAS->Port));
}

void TfrmBase::AfterFormShow() {
  TfrmRadical::AfterFormShow();
#if XKV_EDITION >= 9
  // A form opened only for viewing does not load its required fields; MarkRequiredFields below
  // still runs.
  if (OpenMode != homView) LoadRequiredFields();
#else
  LoadRequiredFields();
#endif
  LoadGridViews();
  MarkRequiredFields();
  // The four names are keys of the server parameters; the value found under each is what the data
  // module loads number field definitions for.
  if (TdmBase* dm = BaseModule())
    for (const char* table : {"M11_TABLE", "D11_TABLE", "H11_TABLE", "F11_TABLE"})
      dm->LoadNumberFieldDefs(Brokers->ServerParams->Values(table));
}

// Asks only while adding or modifying; in browse state CanClose keeps the value it came with. Yes
// closes only if DoSave succeeds, No discards the edits without a second question, and Cancel
// keeps the form open with its edits.
void TfrmBase::FormCloseQuery(TObject*, bool& CanClose) {
  if (!BaseModule() || EditState == esBrowse) return;
  const xkv::Integer answer = Brokers->ShowMsg("D", EditState == esModify ? "000002" : "000001", {});
  if (answer == xkv::mrCancel) CanClose = false;
  else if (answer == xkv::mrYes) CanClose = DoSave();
  else if (answer == xkv::mrNo) CanClose = DoCancel(false);
}

void TfrmBase::FormKeyDown(TObject* Sender, Word& Key, xkv::TShiftState Shift) {
  TfrmRadical::FormKeyDown(Sender, Key, Shift);
  // Key is tested after the inherited handler, which takes it by reference and may have changed
  // it. Escape closes a browsing form, but during an edit it only cancels the edit, after asking
  // when there are changes.
  if (!BaseModule() || Key != xkv::VK_ESCAPE) return;
  if (EditState == esBrowse) ExitForm();
  else DoCancel(true);
}

// While browsing, the focused control is ignored and the general topic is used: prefix "ABC" gives
// "ABC0000". During an edit the inherited rule picks the context of the control.
void TfrmBase::GetHelpContext(const AnsiString& Prefix, AnsiString& Context) {
  if (EditState == esBrowse) Context = Prefix + "0000";
  else TfrmRadical::GetHelpContext(Prefix, Context);
}

// ------------------------------------------------------------------ edit state and commands

void TfrmBase::SetEditState(TEditState State) {
  EditState = State;
  ShowEditState(static_cast<xkv::Byte>(State == esBrowse ? 1 : State == esModify ? 2 : 3));
}

// A code outside 1 to 3 leaves the panel's text alone but still refreshes the commands.
void TfrmBase::ShowEditState(xkv::Byte Code) {
  if (Code >= 1 && Code <= 3) {
    AnsiString codePage;
    GetUICodePage(codePage);
    // Code pages 936 and 950 are simplified and traditional Chinese; any other gets the English
    // text.
    const bool chinese = codePage == "936" || codePage == "950";
    Variant text(kStateTexts[Code - 1][chinese ? 0 : 1]);
    // Input is passed as a copy because the same variable receives the output; otherwise the
    // converter could overwrite what it is still reading.
    if (chinese && Converted) ConvertByMode(GetUIMode(), Variant(text), text);
    Status->Panels()->Items(0)->SetText(text.ToStr());
  }
  EnableCommands();
}

// Sets every command from scratch, so it may be called at any time and in any order. It goes by
// the data set's state, not by EditState: called before Append or Edit has run, it still sees a
// browsing data set.
void TfrmBase::EnableCommands() {
  xkv::TwwClientDataSet* master = MasterDataSet();
  if (!master) return;
  const bool browsing = !IsEditingState(master);
  // An empty data set is at its beginning and its end at once; with at least one record, at most
  // one of the two usually holds, so the test avoids counting rows.
  const bool holdsRecords = !(master->Bof() && master->Eof());
  const bool hasRecords = browsing && holdsRecords;
  // Tests one bit of the host's mask. With a mask of 261 (256 + 4 + 1), bits 0 and 2 are set, so
  // add and query pass while modify, delete and print are blocked.
  auto host = [this](int bit) { return ((HostMask >> bit) & 1) != 0; };
  // A command needs the right, the host's bit and a browsing data set; all but add and query also
  // need a record to work on. Moving between records depends on neither rights nor mask, and
  // leaving through the menu only on browsing.
  const std::pair<std::vector<TComponent*>, bool> rules[] = {
      {{btnAdd, miAdd}, browsing && CanAdd && host(0)},
      {{btnQuery, miQuery}, browsing && CanQuery && host(2)},
      {{btnEdit, miEdit}, hasRecords && CanModify && host(1)},
      {{btnDelete, miDelete}, hasRecords && CanDelete && host(3)},
      {{btnPrint}, hasRecords && CanPrint && host(4)},
      {{btnFirst, miFirst, btnPrior, miPrior, btnNext, miNext, btnLast, miLast}, hasRecords},
      {{miExit}, browsing},
  };
  for (const auto& [components, enabled] : rules)
    for (TComponent* c : components) EnableComponent(c, enabled);
  // Viewing does not require browse state, so the item stays usable while a record is being
  // edited.
  const bool viewable = holdsRecords && !ItemFieldList.empty();
  miViewItem->SetVisible(viewable);
  miViewItem->SetEnabled(viewable);
  // Each refresh of the commands clears the flag, so a value set before a call to SetEditState
  // does not outlast it.
  LastSaveFailed = false;
  // Runs last because its entries override what the rules above have just set.
  ApplyExPowerList();
}

// Reads entries of the form name=value separated by semicolons. "btnAdd=N;miAdd=N;" disables both
// ways to add; a button and its menu item are separate components and need an entry each. Empty
// entries and entries without a name are skipped, and an empty list changes nothing.
void TfrmBase::ApplyExPowerList() {
  AnsiString rest = ExPowerList;
  while (!rest.empty()) {
    AnsiString entry;
    CutHead(rest, ";", entry);
    if (entry.empty()) continue;
    AnsiString name, value = entry;
    CutHead(value, "=", name);
    if (name.empty()) continue;
    TComponent* c = FindComponent(name);
    // Unknown names and components without an Enabled property are passed over. Exactly "Y"
    // enables, and any other value, a lower-case "y" included, disables.
    if (c && HasProperty(c, "Enabled")) EnableComponent(c, value == "Y");
  }
}

bool TfrmBase::DoAdd(bool) {
  TdmBase* dm = BaseModule();
  if (!dm) return false;
  dm->LoadServerDate();
  // The condition 1=2 is never true, so the data set opens with its columns but no rows and the
  // new document stands alone in it.
  OpenQuery(dm->cdsMain, "1=2", dm->KeyFields);
  // Set before Append so that code run by the insert already finds esAdd.
  SetEditState(esAdd);
  dm->cdsMain->Append();
  // Repeated because the first call still saw a browsing data set; only now does EnableCommands
  // find the insert state and switch the commands off.
  SetEditState(esAdd);
  return true;
}

bool TfrmBase::DoModify() {
  TdmBase* dm = BaseModule();
  // Answers false without changing anything when there is no data module, the rights check fails
  // or the data set is not browsing.
  if (!dm || !dm->CheckModifyRights() || !IsBrowsing(dm->cdsMain)) return false;
  dm->LoadServerDate();
  // The state is set on both sides of Edit for the same reason as in DoAdd: once for code that
  // Edit triggers, once for the commands.
  SetEditState(esModify);
  dm->cdsMain->Edit();
  SetEditState(esModify);
  return true;
}

bool TfrmBase::DoDelete(bool Ask) {
  TdmBase* dm = BaseModule();
  if (!dm) return false;
  // Both conditions are checked before the question, so the user is not asked to confirm a delete
  // that cannot go ahead.
  bool result = IsBrowsing(dm->cdsMain) && dm->CheckModifyRights();
  if (Ask && result) result = Brokers->ShowMsg("C", "000001", {""}, true, xkv::mbCancel) == xkv::mrOk;
  if (result) {
    // DeleteCurrentDocument reports failure by throwing, after it has restored the data set. Here
    // the text is logged and shown, and the caller gets false instead of an exception.
    try {
      DeleteCurrentDocument();
    } catch (const xkv::Exception& e) {
      WriteAlertLog(kDeleteLogName, e.Message(), "D");
      Brokers->ShowMsg("E", "000007", {e.Message()});
      result = false;
    }
  }
  // Also refreshes the commands: if the last record is gone, edit, delete, print and the record
  // moves become disabled.
  SetEditState(esBrowse);
  return result;
}

// Requires an existing master data set in browse state; DoDelete checks both. Returns normally
// only when the server reported no errors.
void TfrmBase::DeleteCurrentDocument() {
  xkv::TwwClientDataSet* master = MasterDataSet();
  // Taken before the delete moves the cursor, for use by restore.
  const int position = master->RecNo();
  // A refused delete must not stay in the change log nor vanish from the screen: the log is dropped
  // (in browse state it holds nothing else) and the cursor goes back to the document.
  auto restore = [&] {
    if (master->Active() && master->ChangeCount() > 0) master->CancelUpdates();
    // The range test covers a data set that had no current record (position 0 or less) and one
    // that now holds fewer rows: position 3 with 2 records left is not restored.
    if (master->Active() && position > 0 && position <= master->RecordCount()) master->SetRecNo(position);
  };
  // Cleared so that a message from an earlier refused delete is not reported for this one.
  refusal_.clear();
  // The data set's own handler is kept in a local for putting back and in chainedReconcile_ for
  // calling on. Both exits below reinstate it; otherwise later saves would report to the delete's
  // handler.
  const xkv::TReconcileErrorEvent ownHandler = master->OnReconcileError;
  chainedReconcile_ = ownHandler;
  master->OnReconcileError = xkv::Bind(this, &TfrmBase::DeleteReconcileError);
  try {
    DeleteAllRecords(master, true, true);
    // Zero tolerated errors makes the update stop at the first refusal; the result is the number
    // of errors found.
    const int errors = master->ApplyUpdates(0);
    master->OnReconcileError = ownHandler;
    // Turns a refusal into an exception, which lands in the handler below and so undoes the local
    // delete like any other failure. The fixed text serves when no reconcile message arrived.
    if (errors > 0) throw xkv::EDatabaseError(refusal_.empty() ? AnsiString("the server refused the delete") : refusal_);
  } catch (...) {
    master->OnReconcileError = ownHandler;
    restore();
    throw;
  }
}

void TfrmBase::DeleteReconcileError(xkv::TCustomClientDataSet* DataSet, xkv::EReconcileError* E,
                                    xkv::TUpdateKind UpdateKind, xkv::TReconcileAction& Action) {
  // Keeps the first message only, as later errors may merely follow from it. The choice of Action
  // is left to the chained handler.
  if (refusal_.empty()) refusal_ = E->Message();
  if (chainedReconcile_) chainedReconcile_(DataSet, E, UpdateKind, Action);
}

bool TfrmBase::HasChanges() const {
  xkv::TwwClientDataSet* master = MasterDataSet();
  // The change log holds posted changes, while Modified covers edits in the current record that
  // are not yet posted; either alone would miss some.
  return master->ChangeCount() > 0 || master->Modified();
}

void TfrmBase::CancelEdits() {
  xkv::TwwClientDataSet* master = MasterDataSet();
  // Order matters: Cancel first drops the unposted record and leaves the edit state, then
  // CancelUpdates drops the posted changes from the log.
  master->Cancel();
  master->CancelUpdates();
  SetEditState(esBrowse);
}

// True means that no edits stand in the way, which FormCloseQuery uses directly as its permission
// to close. Without a data module there is nothing to lose, hence true. The question comes only if
// wanted, if something has changed and if the form is not browsing.
bool TfrmBase::DoCancel(bool Ask) {
  if (!BaseModule()) return true;
  bool result = true;
  if (Ask && HasChanges() && EditState != esBrowse)
    result = Brokers->ShowMsg("C", EditState == esAdd ? "000004" : "000002", {""}, true, xkv::mbOK) == xkv::mrOk;
  // Answered Cancel, the edits stay, also after a failed save: the user may correct them and save again.
  if (!result) return false;
  CancelEdits();
  // In this mode a cancelled document leaves no result for the host to read and no open query
  // behind.
  if (CloseAfterSave) {
    ResultValue = Variant();
    MasterDataSet()->Close();
  }
  return true;
}

bool TfrmBase::ExitForm() {
  // Goes through FormCloseQuery, so the form may still stay open; the true answered here does not
  // tell whether it closed.
  Close();
  return true;
}

// ------------------------------------------------------------------ queries

void TfrmBase::OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) {
#if XKV_EDITION >= 9
  // Only the master's condition and sort order are remembered, so opening a detail data set does
  // not disturb what RefreshQuery repeats.
  if (DataSet && DataSet == MasterDataSet()) {
    LastWhere = Where;
    LastOrder = Order;
    OpenColorData(Where, Order);
  }
#endif
  OpenWithCondition(DataSet, Where, Order);
}

void TfrmBase::RefreshQuery() {
  xkv::TwwClientDataSet* master = MasterDataSet();
  if (!master) return;
  // Without a query form the last master query is repeated; with one, its present conditions and
  // sorting are used, even if they were changed since the last query.
  if (!QBEForm) {
    OpenQuery(master, LastWhere, LastOrder);
    return;
  }
  AnsiString where;
  QBEForm->GetWhere(where);
  OpenQuery(master, where, QBEForm->GetSortText());
}

#if XKV_EDITION >= 9
// At this level no colour data is opened, and OpenQuery ignores the answer.
bool TfrmBase::OpenColorData(const AnsiString&, const AnsiString&) { return false; }
bool TfrmBase::OpenColorDataForCurrent() { return false; }
#endif

// ------------------------------------------------------------------ menu and tool-bar handlers

void TfrmBase::miAddClick(TObject*) { DoAdd(true); }
void TfrmBase::miQueryClick(TObject*) { DoQuery(); }
void TfrmBase::miEditClick(TObject*) { DoModify(); }
void TfrmBase::miDeleteClick(TObject*) { DoDelete(true); }

void TfrmBase::miFirstClick(TObject*) {
  if (auto* master = MasterDataSet()) master->First();
}

void TfrmBase::miPriorClick(TObject*) {
  // At the beginning there is no earlier record, so the step is skipped.
  if (auto* master = MasterDataSet(); master && !master->Bof()) master->Prior();
}

void TfrmBase::miNextClick(TObject*) {
  auto* master = MasterDataSet();
  if (!master) return;
  master->Next();
  // At the end of the fetched rows a second step makes the data set fetch its next packet.
  if (master->Eof()) master->Next();
}

void TfrmBase::miLastClick(TObject*) {
  if (auto* master = MasterDataSet()) FetchMoreOrLast(master);
}

// Closing passes through FormCloseQuery, which asks about unsaved edits.
void TfrmBase::miExitClick(TObject*) { Close(); }
void TfrmBase::miViewItemClick(TObject*) { ViewDocument(); }
void TfrmBase::NGClick(TObject*) { SaveGridViews(); }

void TfrmBase::miToolBarClick(TObject*) {
  miToolBar->SetChecked(!miToolBar->Checked());
  ToolBar1->SetVisible(miToolBar->Checked());
}

void TfrmBase::miManagerClick(TObject*) {
  // The check mark holds the current choice. It starts unchecked, in step with the false that
  // InitDataBinding passes to SetSystemFieldsState.
  miManager->SetChecked(!miManager->Checked());
  if (TdmBase* dm = BaseModule()) dm->SetSystemFieldsState(miManager->Checked());
}

}  // namespace vorn

// The single-table form: its window resource, its start and show steps, the commands save, query,
// add, modify and cancel, the saved query conditions and the data module's view of the form. Keys,
// the calculator, the browse grid and batch work are in SingleCFInput.cpp.
#include "framework/forms/SingleCF.h"

#include "framework/base/CompUtils.h"
#include "framework/data/KnlBase.h"
#include "framework/services/libStrs.h"
#include "framework/data/AppServerIntf.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace vorn {

// Runs a form that browses and edits one master table held by a data module. The constructor
// builds controls and binds events; the create, show and start steps then attach the module,
// prepare the query dialog, run a start condition and enter the mode the form was opened in.
// Afterwards the commands move EditState between browsing, adding and modifying, and
// EnableCommands, ShowEditState and EnablePages derive buttons, pages and key fields from it.
// Queries from the dialog and from saved conditions meet in OpenMasterQuery. The module asks back
// through TSingleFormLink, which is the form itself seen through a narrower type.
XKV_DEFINE_CLASS(TfrmSingle, TfrmBase,
                 meta.Handler("FormCreate", &TfrmSingle::FormCreate)
                     .Handler("FormShow", &TfrmSingle::FormShow)
                     .Handler("FormClose", &TfrmSingle::FormClose)
                     .Handler("FormDestroy", &TfrmSingle::FormDestroy)
                     .Handler("FormKeyDown", &TfrmSingle::FormKeyDown)
                     .Handler("FormKeyPress", &TfrmSingle::FormKeyPress)
                     .Handler("FormResize", &TfrmSingle::FormResize)
                     .Handler("pgHeadChange", &TfrmSingle::pgHeadChange)
                     .Handler("pgHeadChanging", &TfrmSingle::pgHeadChanging)
                     .Handler("miOKClick", &TfrmSingle::miOKClick)
                     .Handler("miCancelClick", &TfrmSingle::miCancelClick)
                     .Handler("P1Click", &TfrmSingle::P1Click)
                     .Handler("miBBPrintClick", &TfrmSingle::miBBPrintClick)
                     .Handler("miBBSelectAllClick", &TfrmSingle::miBBSelectAllClick)
                     .Handler("miBBUnSelectAllClick", &TfrmSingle::miBBUnSelectAllClick)
                     .Handler("RunCondition", &TfrmSingle::RunCondition)
                     .Handler("gdHeadTitleButtonClick", &TfrmSingle::gdHeadTitleButtonClick)
                     .Handler("gdHeadColEnter", &TfrmSingle::gdHeadColEnter)
                     .Handler("gdHeadDblClick", &TfrmSingle::gdHeadDblClick)
                     .Handler("gdHeadKeyDown", &TfrmSingle::gdHeadKeyDown)
                     .Handler("miPrintClick", &TfrmSingle::miPrintClick)
                     .Handler("miPreviewClick", &TfrmSingle::miPreviewClick)
                     .Handler("popPrintPopup", &TfrmSingle::popPrintPopup)
                     .Handler("MenuItem1Click", &TfrmSingle::MenuItem1Click)
                     .Handler("MenuItemVoucherFormatClick", &TfrmSingle::MenuItemVoucherFormatClick)
                     .Handler("gdHeadMouseMove", &TfrmSingle::gdHeadMouseMove)
                     .Handler("gdHeadMouseDown", &TfrmSingle::gdHeadMouseDown)
                     .Handler("gdHeadKeyUp", &TfrmSingle::gdHeadKeyUp)
                     .Handler("gdHeadCalcTitleAttributes", &TfrmSingle::gdHeadCalcTitleAttributes)
                     .Handler("gdHeadCalcTitleImage", &TfrmSingle::gdHeadCalcTitleImage)
                     .Handler("miTable2ExcelClick", &TfrmSingle::miTable2ExcelClick)
                     .Handler("miTable2Excel2Click", &TfrmSingle::miTable2Excel2Click)
                     .Handler("miOptionsClick", &TfrmSingle::miOptionsClick))

namespace {

using xkv::TComponent;
using xkv::TMenuItem;
using xkv::TObject;
using Handler = void (TfrmSingle::*)(TObject*);

constexpr const char* kStartLogName = "Class BaseCF-476";
// One width for each of the five status panels; the second, 280, holds only until FormResize sets
// it from the window width.
constexpr int kStatusWidths[] = {45, 280, 65, 50, 50};
constexpr xkv::TColor kRequiredColor = xkv::RGB(255, 255, 175);
constexpr xkv::TColor kBrowseGridColor = 0xECFFFB;
constexpr int kSingleButtonWidth = 32;
constexpr int kImageSize = 18;

// Looks at the dataset, not at EditState. The two can differ, for example after Post in DoSave,
// when the record is stored in the dataset while the form is still adding or modifying.
bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

// Menu items of the single-table form; a nil parent field means the main menu, a caption "-" a
// separator.
struct ItemDef {
  TMenuItem* TfrmSingle::*Field;
  // Takes precedence over Parent when both are set.
  TMenuItem* TfrmBase::*BaseParent;
  TMenuItem* TfrmSingle::*Parent;
  const char* Name;
  const char* Caption;
  xkv::Word Key;
  bool Ctrl;
  Handler OnClick;
  int Image;
  bool Enabled;
};
// A parent has to stand before its children, because BuildSingleMenu reads the parent's field
// while it creates the child: miExport comes before miTable2Excel, P1 before miBBPrint. Entries
// without a handler here are separators, parents of a submenu or items that get their action
// elsewhere.
const ItemDef kItems[] = {
    {&TfrmSingle::miPreview, &TfrmBase::MenuItem1, nullptr, "miPreview", "预览(&B)", 0, false, nullptr, -1, false},
    {&TfrmSingle::miPrint, &TfrmBase::MenuItem1, nullptr, "miPrint", "打印(&T)", 0, false, nullptr, 4, false},
    {&TfrmSingle::miVoucherFormats, &TfrmBase::MenuItem1, nullptr, "miVoucherFormats", "凭证格式", 0, false, nullptr, -1,
     false},
    {&TfrmSingle::N4, &TfrmBase::MenuItem11, nullptr, "N4", "-", 0, false, nullptr, -1, true},
    {&TfrmSingle::miOK, &TfrmBase::MenuItem11, nullptr, "miOK", "确定", xkv::VK_F12, false, &TfrmSingle::miOKClick, 10,
     true},
    {&TfrmSingle::miCancel, &TfrmBase::MenuItem11, nullptr, "miCancel", "取消", 0, false, &TfrmSingle::miCancelClick,
     11, true},
    {&TfrmSingle::miExport, nullptr, nullptr, "miExport", "汇出(&E)", 0, false, nullptr, -1, true},
    {&TfrmSingle::miTable2Excel, nullptr, &TfrmSingle::miExport, "miTable2Excel", "资料转Excel(含格式)", xkv::VK_F1,
     true, &TfrmSingle::miTable2ExcelClick, -1, true},
    {&TfrmSingle::miTable2Excel2, nullptr, &TfrmSingle::miExport, "miTable2Excel2", "资料转Excel(不含格式)", xkv::VK_F2,
     true, &TfrmSingle::miTable2Excel2Click, -1, true},
    {&TfrmSingle::P1, nullptr, nullptr, "P1", "整批处理(&P)", 0, false, &TfrmSingle::P1Click, -1, true},
    {&TfrmSingle::miBBPrint, nullptr, &TfrmSingle::P1, "miBBPrint", "整批打印", 0, false, &TfrmSingle::miBBPrintClick,
     -1, true},
    {&TfrmSingle::mmm, nullptr, &TfrmSingle::P1, "mmm", "-", 0, false, nullptr, -1, true},
    {&TfrmSingle::miBBSelectAll, nullptr, &TfrmSingle::P1, "miBBSelectAll", "全选", 0, false,
     &TfrmSingle::miBBSelectAllClick, -1, true},
    {&TfrmSingle::miBBUnSelectAll, nullptr, &TfrmSingle::P1, "miBBUnSelectAll", "全不选", 0, false,
     &TfrmSingle::miBBUnSelectAllClick, -1, true},
    {&TfrmSingle::miTools, nullptr, nullptr, "miTools", "工具(&T)", 0, false, nullptr, -1, true},
#if XKV_EDITION >= 9
    {&TfrmSingle::miCacl, nullptr, &TfrmSingle::miTools, "miCacl", "计算器", 0, false, &TfrmSingle::miCaclClick, -1,
     true},
#endif
    {&TfrmSingle::miOptions, nullptr, &TfrmSingle::miTools, "miOptions", "选项(&O)", 0, false, &TfrmSingle::miOptionsClick, -1,
     true},
};

TMenuItem* NewItem(TfrmSingle* Form, const char* Name, const char* Caption) {
  auto* item = xkv::New<TMenuItem>(Form);
  item->SetName(Name);
  item->SetCaption(Caption);
  return item;
}

xkv::TPopupMenu* NewPopup(TfrmSingle* Form, const char* Name) {
  auto* menu = xkv::New<xkv::TPopupMenu>(Form);
  menu->SetName(Name);
  return menu;
}

xkv::TImageList* NewImageList(TfrmSingle* Form, const char* Name) {
  auto* list = xkv::New<xkv::TImageList>(Form);
  list->SetName(Name);
  list->SetWidth(kImageSize);
  list->SetHeight(kImageSize);
  return list;
}

}  // namespace

// The order matters: BindSingleHandlers attaches events to pgHead and gdHead, which exist only
// after the resource is built.
TfrmSingle::TfrmSingle(TComponent* owner) : TfrmBase(owner) {
  BuildSingleResource();
  BindSingleHandlers();
}

TfrmSingle::~TfrmSingle() = default;

// ------------------------------------------------------------------ window resource

void TfrmSingle::BuildSingleResource() {
  SetWidth(733);
  SetHeight(447);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  // Relies on the base form having created at least five panels.
  for (int i = 0; i < 5; ++i) Status->Panels()->Items(i)->SetWidth(kStatusWidths[i]);
  ToolBar1->SetButtonWidth(kSingleButtonWidth);
  ToolBar1->SetWrapable(false);
  btnReFresh->SetEnabled(false);
  struct SaveButton {
    xkv::TToolButton* TfrmSingle::*Field;
    const char* Name;
    const char* Hint;
    int Image;
    Handler OnClick;
  };
  const SaveButton buttons[] = {{&TfrmSingle::btnOK, "btnOK", "保存", 10, &TfrmSingle::miOKClick},
                                {&TfrmSingle::btnCancel, "btnCancel", "取消", 11, &TfrmSingle::miCancelClick}};
  for (const SaveButton& def : buttons) {
    auto* button = xkv::New<xkv::TToolButton>(this);
    button->SetName(def.Name);
    button->SetParent(ToolBar1);
    button->SetHint(def.Hint);
    button->SetImageIndex(def.Image);
    button->OnClick = xkv::Bind(this, def.OnClick);
    // The button is stored through a member pointer, so one loop serves both fields. Save and
    // cancel share their handlers with the menu items miOK and miCancel.
    this->*def.Field = button;
  }
#if XKV_EDITION >= 9
  imgSingle = NewImageList(this, "imgSingle");
#endif
  // Has to exist before BuildPages, which gives it to the browse grid as the list of its title
  // images.
  SortMapList = NewImageList(this, "SortMapList");
  BuildImageLists();
  BuildPopups();
  BuildSingleMenu();
  pnlHead = xkv::New<xkv::TPanel>(this);
  pnlHead->SetName("pnlHead");
  pnlHead->SetParent(this);
  pnlHead->SetAlign(xkv::alTop);
  pnlHead->SetHeight(16);
  // The panel starts hidden; EnablePages and ShowEditState still switch it and its buttons.
  pnlHead->SetVisible(false);
  BuildPages();
}

void TfrmSingle::BuildPopups() {
  popPrint = NewPopup(this, "popPrint");
  miDirectPrint = NewItem(this, "miDirectPrint", "直接打印");
  miPriewPrint = NewItem(this, "miPriewPrint", "打印预览");
  N5 = NewItem(this, "N5", "-");
  miVoucherFormatsPrint = NewItem(this, "miVoucherFormatsPrint", "凭证格式");
  for (TMenuItem* item : {miDirectPrint, miPriewPrint, N5, miVoucherFormatsPrint}) popPrint->Items()->Add(item);
  btnPrint->SetStyle(xkv::tbsDropDown);
  btnPrint->SetDropdownMenu(popPrint);
  // Stays empty here. RebuildConditionMenu fills it from the saved conditions and decides whether
  // the query button shows a drop-down arrow.
  mnCondition = NewPopup(this, "mnCondition");
  btnQuery->SetDropdownMenu(mnCondition);
#if XKV_EDITION >= 9
  // Must be ready before FormCreate, which hangs it on the colour query button.
  pmColorCondition = NewPopup(this, "pmColorCondition");
  pmColorCondition->SetOwnerDraw(true);
#endif
  pmLookup = NewPopup(this, "pmLookup");
  // These items get neither a name nor a field of the form, so they can be reached only through
  // the items of pmLookup.
  for (const char* caption : {"F2 查询窗口", "F3 查询窗口", "F4 查询窗口"}) {
    auto* item = xkv::New<TMenuItem>(this);
    item->SetCaption(caption);
    pmLookup->Items()->Add(item);
  }
  pmMultiSelect = NewPopup(this, "pmMultiSelect");
  miSelectAll = NewItem(this, "miSelectAll", "全选");
  miUnSelectAll = NewItem(this, "miUnSelectAll", "全不选");
  pmMultiSelect->Items()->Add(miSelectAll);
  pmMultiSelect->Items()->Add(miUnSelectAll);
}

void TfrmSingle::BuildSingleMenu() {
  for (const ItemDef& def : kItems) {
    TMenuItem* item = NewItem(this, def.Name, def.Caption);
    // A key of 0 means no shortcut. With Ctrl set, VK_F1 becomes Ctrl+F1; without it, VK_F12 stays
    // plain F12.
    if (def.Key) item->SetShortCut(xkv::ShortCut(def.Key, def.Ctrl ? xkv::TShiftState{xkv::ssCtrl} : xkv::TShiftState{}));
    if (def.OnClick) item->OnClick = xkv::Bind(this, def.OnClick);
    if (def.Image >= 0) item->SetImageIndex(def.Image);
    item->SetEnabled(def.Enabled);
    // The base form's menu comes first, then a menu of this form, and nil stands for the main
    // menu.
    TMenuItem* parent = def.BaseParent ? this->*def.BaseParent : def.Parent ? this->*def.Parent : nullptr;
    if (!parent) item->SetGroupIndex(100);
    (parent ? parent : MainMenu->Items())->Add(item);
    // Storing the item now is what lets a later entry of kItems name it as its parent.
    this->*def.Field = item;
  }
  // These two items belong to the base form; here they only receive their shortcuts.
  miPrior->SetShortCut(xkv::ShortCut('P', {xkv::ssCtrl}));
  miNext->SetShortCut(xkv::ShortCut('N', {xkv::ssCtrl}));
}

// The page order is relied on elsewhere. Page 0, the detail fields, is activated when an addition
// starts, and the browse page must stay last because ShowEditState leaves the last page out when
// it switches buttons.
void TfrmSingle::BuildPages() {
  pgHead = xkv::New<TExtPageControl>(this);
  pgHead->SetName("pgHead");
  pgHead->SetParent(this);
  pgHead->SetAlign(xkv::alClient);
  pgHead->SetTabWidth(80);
  pgHead->SetTabHeight(20);
  pgHead->Font()->SetName("宋体");
  pgHead->Font()->SetHeight(-13);
  const std::pair<xkv::TTabSheet* TfrmSingle::*, const char*> pages[] = {
      {&TfrmSingle::tbsHead1, "详细字段"}, {&TfrmSingle::tbsUDF, "自定义信息"}, {&TfrmSingle::tbsBrowse, "信息浏览"}};
  // Runs parallel to pages: the n-th name belongs to the n-th caption and field, so both lists
  // change together.
  const char* names[] = {"tbsHead1", "tbsUDF", "tbsBrowse"};
  int index = 0;
  for (const auto& [field, caption] : pages) {
    auto* page = xkv::New<xkv::TTabSheet>(this);
    page->SetName(names[index++]);
    page->SetPageControl(pgHead);
    page->SetCaption(caption);
    this->*field = page;
  }
  BuildUserFieldPage();
  gdHead = xkv::New<TFDBGrid>(this);
  gdHead->SetName("gdHead");
  gdHead->SetParent(tbsBrowse);
  gdHead->SetAlign(xkv::alClient);
  gdHead->SetColor(kBrowseGridColor);
  gdHead->SetTitleColor(xkv::clBtnFace);
  gdHead->SetFixedCols(0);
  // The grid is for viewing; values are changed through the controls on the other pages.
  gdHead->SetReadOnly(true);
  gdHead->SetTitleButtons(true);
  gdHead->SetTitleImageList(SortMapList);
  // The multiple selection set here is taken out again by InitFormSettings.
  gdHead->SetOptions({xkv::dgEditing, xkv::dgTitles, xkv::dgIndicator, xkv::dgColumnResize, xkv::dgColLines,
                      xkv::dgRowLines, xkv::dgTabs, xkv::dgAlwaysShowSelection, xkv::dgConfirmDelete,
                      xkv::dgCancelOnExit, xkv::dgWordWrap, xkv::dgMultiSelect});
}

// Edition 8 has no user-defined fields, so its page holds no editors.
void TfrmSingle::BuildUserFieldPage() {
#if XKV_EDITION >= 9
  constexpr int kUserEditCount = 12;
  // Two blocks of twelve edits: block 0 gives edUDF01 to edUDF12 with the caption numbers 1 to 12,
  // block 50 gives edUDF51 to edUDF62 with 13 to 24. For edUDF51 the number is 50 / 50 * 12 + 1 =
  // 13.
  for (int block : {0, 50}) {
    for (int i = 1; i <= kUserEditCount; ++i) {
      auto* edit = xkv::New<TXkBtnDBEdit>(this);
      edit->SetName(xkv::Format("edUDF%.2d", {block + i}));
      edit->SetParent(tbsUDF);
      edit->SetCaption("自定义项" + xkv::IntToStr(block / 50 * 12 + i));
      edit->SetVisible(false);
      UserFieldEdits.push_back(edit);
    }
  }
  for (int i = 1; i <= kUserEditCount; ++i) {
    auto* combo = xkv::New<TXkDBComboBox>(this);
    // The prefix cboUDF is also what RequireComboFields looks for when it leaves these boxes out,
    // so a new name has to be changed in both places.
    combo->SetName(xkv::Format("cboUDF%.2d", {i}));
    combo->SetParent(tbsUDF);
    combo->SetStyle(xkv::csDropDownList);
    combo->SetCaption("自定义项" + xkv::IntToStr(i));
    combo->SetVisible(false);
    UserFieldCombos.push_back(combo);
  }
#endif
}

// Connects the events in code. The names registered with the class definition are a separate list,
// so a new handler that is also to be found by name needs an entry in both.
void TfrmSingle::BindSingleHandlers() {
  OnCreate = xkv::Bind(this, &TfrmSingle::FormCreate);
  OnShow = xkv::Bind(this, &TfrmSingle::FormShow);
  OnClose = xkv::Bind(this, &TfrmSingle::FormClose);
  OnDestroy = xkv::Bind(this, &TfrmSingle::FormDestroy);
  OnKeyDown = xkv::Bind(this, &TfrmSingle::FormKeyDown);
  OnKeyPress = xkv::Bind(this, &TfrmSingle::FormKeyPress);
  OnResize = xkv::Bind(this, &TfrmSingle::FormResize);
  pgHead->OnChange = xkv::Bind(this, &TfrmSingle::pgHeadChange);
  pgHead->OnChanging = xkv::Bind(this, &TfrmSingle::pgHeadChanging);
  gdHead->OnCalcCellColors = xkv::Bind(this, &TfrmSingle::gdHeadCalcCellColors);
  gdHead->OnTitleButtonClick = xkv::Bind(this, &TfrmSingle::gdHeadTitleButtonClick);
  gdHead->OnColEnter = xkv::Bind(this, &TfrmSingle::gdHeadColEnter);
  gdHead->OnDblClick = xkv::Bind(this, &TfrmSingle::gdHeadDblClick);
  gdHead->OnKeyDown = xkv::Bind(this, &TfrmSingle::gdHeadKeyDown);
  BindPrintAndLinkHandlers();
  gdHead->OnCalcTitleAttributes = xkv::Bind(this, &TfrmSingle::gdHeadCalcTitleAttributes);
  gdHead->OnCalcTitleImage = xkv::Bind(this, &TfrmSingle::gdHeadCalcTitleImage);
}

// ------------------------------------------------------------------ creation, start, show and close

void TfrmSingle::FormCreate(TObject* Sender) {
  // The lists are made before the inherited FormCreate runs, because InitDataBinding clears and
  // fills PageLastControls.
  PageLastControls = std::make_unique<xkv::TStringList>();
  AttachmentKeys = std::make_unique<xkv::TStringList>();
  AttachmentKeys->SetSorted(true);
  AttachmentKeys->SetCaseSensitive(true);
#if XKV_EDITION >= 9
  // The form's own images are appended to the shared list, so their indexes start at its old
  // count. With 20 images present, the calculator button gets 20 and the colour query button 21.
  const int first = ImageList1->Count();
  for (int i = 0; i < imgSingle->Count(); ++i) {
    xkv::TBitmap image;
    imgSingle->GetBitmap(i, &image);
    ImageList1->Add(&image);
  }
  ColorQueryButton = xkv::New<xkv::TToolButton>(this);
  ColorQueryButton->SetName("ColorQueryButton");  // scripts click it by name
  ColorQueryButton->SetParent(ToolBar1);
  // Left places the button directly behind ToolButton6, and the calculator button then lines up
  // behind this one.
  ColorQueryButton->SetLeft(ToolButton6->Left() + ToolButton6->Width());
  ColorQueryButton->SetStyle(xkv::tbsDropDown);
  ColorQueryButton->SetDropdownMenu(pmColorCondition);
  ColorQueryButton->SetImageIndex(first + 1);
  ColorQueryButton->OnClick = xkv::Bind(this, &TfrmSingle::btnColorQueryClick);
  CalculatorButton = xkv::New<xkv::TToolButton>(this);
  CalculatorButton->SetParent(ToolBar1);
  CalculatorButton->SetLeft(ColorQueryButton->Left() + ColorQueryButton->Width());
  CalculatorButton->SetImageIndex(first);
  CalculatorButton->OnClick = xkv::Bind(this, &TfrmSingle::btnCalcClick);
  LayoutToolBar(ToolBar1);
#endif
  TfrmBase::FormCreate(Sender);
}

// Colour management is prepared before the inherited show and finished after it. The condition
// menu is built only once that show has succeeded, and a form opened for an import closes at the
// end, whether the import worked or raised.
void TfrmSingle::FormShow(TObject* Sender) {
#if XKV_EDITION >= 9
  StartedWithCondition = false;
  SetupColorManagement();
  LayoutToolBar(ToolBar1);
#endif
  try {
    TfrmRadical::FormShow(Sender);
  } catch (...) {
    // A failed import still ends with the form closing.
    if (CloseAfterImport) Close();
    throw;
  }
  RebuildConditionMenu();
#if XKV_EDITION >= 9
  FinishColorManagementShow();
  for (const auto& [button, hint] : {std::pair{ColorQueryButton, "颜色筛选"}, std::pair{CalculatorButton, "计算器"}}) {
    Variant text(hint);
    // The value is passed as a copy because the same variable receives the result. The other
    // display conversions in this form follow the same pattern.
    ConvertForDisplay(Variant(text), text);
    button->SetHint(text.ToStr());
  }
#endif
  if (CloseAfterImport) Close();
  LoadLinkFieldNames();
}

void TfrmSingle::FormClose(TObject* Sender, xkv::TCloseAction& Action) {
  TfrmBase::FormClose(Sender, Action);
  // With caFree the form object is destroyed after closing, so nobody may keep using a pointer to
  // it.
  Action = xkv::caFree;
  // The condition groups as (A or B) ? 1 : 2, so the two modes opened with values give 1 and the
  // other modes 2.
  CloseKind = OpenMode == homAddWithValues || OpenMode == homModifyWithValues ? 1 : 2;
}

void TfrmSingle::FormDestroy(TObject* Sender) {
  // The inherited step runs first, while the colour components and the lists still exist.
  TfrmRadical::FormDestroy(Sender);
#if XKV_EDITION >= 9
  if (ColorComponents) ColorComponents->Free();
  // Other methods test this pointer before they use it, so it must not keep the address of the
  // freed object.
  ColorComponents = nullptr;
#endif
  PageLastControls.reset();
  AttachmentKeys.reset();
}

void TfrmSingle::FormResize(TObject* Sender) {
  TfrmRadical::FormResize(Sender);
  // Panel 1 takes what the other panels leave. They need 45 + 65 + 50 + 50 = 210, so 80 remain as
  // a reserve; at the start width of 733 the panel gets 443.
  Status->Panels()->Items(1)->SetWidth(Width() - 290);
}

// Starts on the first page and collects the last control of the pages anew, so a repeated call
// does not pile up entries. Without a data module the user-defined fields are not set up.
void TfrmSingle::InitDataBinding() {
  TfrmBase::InitDataBinding();
  pgHead->SetActivePageIndex(0);
  PageLastControls->Clear();
  GetPageLastControls(pgHead, PageLastControls.get(), LastHeadControl);
#if XKV_EDITION >= 9
  if (!SingleModule()) return;
  UserFields = HookUserFieldChanges(TSingleFormLink::ExtractProgramID(), "Z01");
  SetupUserFields();
#endif
}

void TfrmSingle::InitFormSettings() {
  TfrmBase::InitFormSettings();
  AttachmentsEnabled = false;
  xkv::TwwDBGridOptions options = gdHead->Options();
  // Options returns a set that is changed as a copy, so it has to be written back. Selecting
  // several records is off at the start.
  options.Exclude(xkv::dgMultiSelect);
  gdHead->SetOptions(options);
}

void TfrmSingle::ApplySettings() {
  TfrmBase::ApplySettings();
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  gdHead->SetDataSource(dm->dsMain);
  RequireComboFields();
  // The dialog is created once and kept by the form; a later call of ApplySettings leaves the
  // existing one alone.
  if (!QBEForm) {
    QBEForm = xkv::New<TQBEForm>(this);
    SetupQueryDialog();
  }
  tbsUDF->SetTabVisible(false);
  dm->ApplyLocalCurrencyFormats();
#if XKV_EDITION >= 9
  IsColorManage = GetUserSettingBool("InputSettings003", "IsColorManage", false);
  FastInputEnabled = GetUserSettingBool("InputSettings004", "FastInputEnabled", true);
#endif
}

void TfrmSingle::SetupQueryDialog() {
  TdmSingle* dm = SingleModule();
  // Uses the module without a check, so callers make sure that it exists, as ApplySettings and
  // AfterFormShow do.
  QBEForm->SetupMaster(dm->cdsMain, dm->MasterTable, dm->KeyFields, dm->MasterSelect, SqlType != 0);
}

void TfrmSingle::AfterFormShow() {
  TfrmBase::AfterFormShow();
  if (!SingleModule()) return;
#if XKV_EDITION >= 9
  if (OpenMode != homView) SetupUserFieldHints();
#endif
  // A local copy is needed: StartCondition is cleared further down, but ImportData still receives
  // the text at the end.
  const AnsiString condition = TfrmRadical::StartCondition;
  // In import mode the text is not a query condition but the argument of ImportData, so no query
  // is run with it.
  if (!condition.empty() && OpenMode != homImport) {
#if XKV_EDITION >= 9
    StartedWithCondition = true;
#endif
    try {
      OpenQuery(MasterDataSet(), condition, "");
    } catch (const xkv::Exception& e) {
      // The failure is logged and passed on, which also skips the rest of the start, including the
      // switch to the opening mode.
      WriteAlertLog(kStartLogName, e.Message(), "D");
      throw;
    }
  }
  // The dialog gets the module's tables, keys and select text again, now that the start query has
  // run.
  if (QBEForm) SetupQueryDialog();
  SetupQueryForm();
  TfrmRadical::StartCondition.clear();
  switch (OpenMode) {
    case homAdd: DoAdd(true); break;
    case homModify: DoModify(); break;
    case homPrint:
      PrintPreview = false;
      DoPrint();
      break;
    case homAddWithValues: AddWithValues(OpenModeValue); break;
    case homModifyWithValues: ModifyWithValues(OpenModeValue); break;
    // View mode needs no command here; import is handled after the switch.
    default: break;
  }
  if (OpenMode == homImport) ImportData(condition);
}

void TfrmSingle::LoadRequiredFields() {
  TfrmBase::LoadRequiredFields();
  ApplyGridFormat(gdHead);
}

void TfrmSingle::MarkRequiredFields() {
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  const AnsiString master = dm->cdsMain->Name();
  // An entry reads dataset, colon, fields with commas. From "cdsMain:A,B;cdsX:C" with the master
  // cdsMain, A and B are coloured and C is left alone.
  for (const AnsiString& entry : SplitNonEmpty(RequiredFields, ";")) {
    AnsiString fields = entry, name;
    CutHead(fields, ":", name);
    if (xkv::SameText(name, master)) ColorControlsByFields(this, fields, ",", kRequiredColor);
  }
  // Runs after the required fields, so a field that is both required and part of the key ends in
  // the key colour.
  ColorControlsByFields(this, dm->KeyFields, ",", kKeyFieldColor);
  FitGridColumns(gdHead);
}

void TfrmSingle::RequireComboFields() {
  AnsiString system, ui;
  GetSystemCodePage(system);
  GetUICodePage(ui);
  TdmSingle* dm = SingleModule();
  // The combo boxes become required only when the system or the interface code page differs from
  // 936.
  if (!dm || (system == "936" && ui == "936")) return;
  AnsiString names;
  for (TComponent* c : ComponentList()) {
    auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(c);
    // A box that is disabled, hidden or read-only is passed over, since the user could not fill it
    // and saving would be blocked.
    if (!combo || !combo->Enabled() || !combo->Visible() || combo->ReadOnly()) continue;
#if XKV_EDITION >= 9
    if (ContainsText(combo->Name(), "cboUDF")) continue;
#endif
    xkv::TDataSource* source = combo->DataSource();
    if (!source || !source->DataSet() || !xkv::SameText(source->DataSet()->Name(), dm->cdsMain->Name())) continue;
    TField* field = dm->cdsMain->FindField(combo->DataField());
    if (!field || field->ReadOnly() || RequiredFields.find(field->FieldName()) != AnsiString::npos) continue;
    names += (names.empty() ? "" : ",") + field->FieldName();
  }
  // The prefix makes the list one entry in the format that MarkRequiredFields splits.
  if (!names.empty()) AppendRequiredFields("cdsMain:" + names);
}

// ------------------------------------------------------------------ edit state and rights

void TfrmSingle::EnableCommands() {
  // The inherited step comes first, because the print and colour query buttons below start from
  // the state it left and can only be narrowed further.
  TfrmBase::EnableCommands();
  xkv::TwwClientDataSet* master = MasterDataSet();
  if (!master) return;
  const bool editing = IsEditingState(master);
  const bool hasRecords = master->Active() && !master->IsEmpty();
  // Bit 4 of HostMask must be set: 16 passes, 15 does not. The button's own state is part of the
  // test, so a base form that disabled printing keeps the last word.
  btnPrint->SetEnabled(btnPrint->Enabled() && !PrintProgramID.empty() && EditState == esBrowse && hasRecords &&
                       CanPrint && ((HostMask >> 4) & 1));
  for (TMenuItem* item : {miPrint, miPreview, miVoucherFormats}) item->SetEnabled(btnPrint->Enabled());
  // Save and cancel follow EditState, while the exports below look at the dataset and stay off
  // while a record is being edited.
  const bool saving = EditState == esModify || EditState == esAdd;
  for (TComponent* c : std::initializer_list<TComponent*>{btnOK, btnCancel}) static_cast<xkv::TControl*>(c)->SetEnabled(saving);
  miOK->SetEnabled(saving);
  miCancel->SetEnabled(saving);
  const bool exportable = hasRecords && !editing && CanPrint;
  miTable2Excel->SetEnabled(exportable);
  miTable2Excel2->SetEnabled(exportable);
  UpdateBatchMenu();
  tbsBrowse->SetTabVisible(EditState == esBrowse);
#if XKV_EDITION >= 9
  // The button is nil until FormCreate has made it.
  if (ColorQueryButton) ColorQueryButton->SetEnabled(btnQuery->Enabled() && btnQuery->Visible());
#endif
}

void TfrmSingle::ShowEditState(xkv::Byte Code) {
  const bool editing = Code != 1;
  // The last page, the browse page, is left out. Buttons are switched when they sit directly on a
  // page or on pnlHead; those inside a nested panel are not touched.
  for (int i = 0; i + 1 < pgHead->PageCount(); ++i)
    for (TComponent* c : ComponentList())
      if (auto* control = dynamic_cast<xkv::TControl*>(c);
          control && (dynamic_cast<xkv::TBitBtn*>(c) || dynamic_cast<xkv::TSpeedButton*>(c)) &&
          (control->Parent() == pgHead->Pages(i) || control->Parent() == pnlHead))
        control->SetEnabled(editing);
  // Key fields are locked for code 2 alone, so an existing record cannot change its key under that
  // code.
  if (TdmSingle* dm = SingleModule()) EnableControlsByFields(this, dm->KeyFields, ",", Code != 2);
  EnablePages(editing);
  TfrmBase::ShowEditState(Code);
}

void TfrmSingle::EnablePages(bool Editing) {
  const int count = pgHead->PageCount();
  // An empty result means that the rights say nothing about the page, and its state stays as it
  // is.
  for (int k = 0; k < count; ++k)
    if (std::optional<bool> enabled = HeaderPageEnabled(PowerRights, k, count, Editing))
      pgHead->Pages(k)->SetEnabled(*enabled);
  pnlHead->SetEnabled(HeadPanelEnabled(PowerRights, Editing));
}

// Runs while the old page is still active, which is how pgHeadChange knows where to return.
void TfrmSingle::pgHeadChanging(TObject*, bool&) { PreviousPage = pgHead->ActivePage(); }

void TfrmSingle::pgHeadChange(TObject*) {
  if (!SingleModule()) return;
  xkv::TTabSheet* page = pgHead->ActivePage();
  if (!page) return;
  // The switch has already happened at this point, so a page that may not be shown is left again
  // by activating the remembered one.
  if (!MayShowHeaderPage(PowerRights, page->PageIndex(), page == tbsBrowse, EditState != esBrowse, IsFocusPageOne) &&
      PreviousPage)
    pgHead->SetActivePage(PreviousPage);
}

// ------------------------------------------------------------------ commands

bool TfrmSingle::DoAdd(bool WithDefaults) {
  TdmSingle* dm = SingleModule();
  if (!dm) return false;
  // DoSave calls with false when the user keeps adding, and the values carried over from the last
  // record then survive.
  if (WithDefaults) dm->ClearCarryOver();
  pgHead->SetActivePageIndex(0);
  const bool result = TfrmBase::DoAdd(WithDefaults);
  // The first page was activated before, so a control on it can take the focus. The test avoids
  // focusing a control that is hidden or disabled.
  if (FirstAddControl && FirstAddControl->CanFocus()) FirstAddControl->SetFocus();
  return result;
}

bool TfrmSingle::DoModify() {
  if (!SingleModule()) return false;
  // The browse page has to be left in any case, because EnableCommands hides it outside browsing.
  if (IsFocusPageOne || pgHead->ActivePage() == tbsBrowse) pgHead->SetActivePageIndex(0);
#if XKV_EDITION >= 9
  if (IsColorManage && ColorComponents) {
    try {
      ColorComponents->RestoreAll();
    } catch (const xkv::Exception&) {
      // The colour marks are a display aid; the modification goes on without removing them.
    }
  }
#endif
  const bool result = TfrmBase::DoModify();
  if (FirstModifyControl && FirstModifyControl->CanFocus()) FirstModifyControl->SetFocus();
  return result;
}

void TfrmSingle::AddWithValues(const Variant& Values) {
  // Makes DoSave close the form after a successful save. The preset values are handed over before
  // the addition starts.
  CloseAfterSave = true;
  SingleModule()->PresetValues = Values;
  DoAdd(true);
}

void TfrmSingle::ModifyWithValues(const Variant& Values) {
  CloseAfterSave = true;
  SingleModule()->PresetValues = Values;
  // The values go into the document being modified as they go into a new one.
  if (DoModify()) SingleModule()->ApplyPresetValues();
}

bool TfrmSingle::DoQuery() {
  TdmSingle* dm = SingleModule();
  if (!dm) return false;
  AnsiString limit;
  Brokers->GetSysInfoValue("SYS151", limit);
  // StrToInt raises when the system value is no number, so the dialog does not open without a
  // valid limit.
  QBEForm->SetRecordLimit(xkv::StrToInt(limit));
  AnsiString where, order;
  if (QBEForm->AskCondition(where, order)) {
    AnsiString adjusted;
    AdjustCondition(where, adjusted);
    OpenMasterQuery(dm, adjusted, order);
  }
  ActivateBrowsePage();
  // True means that the command was carried out, not that a query ran: a dialog left without a
  // condition also ends here and shows the browse page with the records already loaded.
  return true;
}

void TfrmSingle::OpenMasterQuery(TdmSingle* dm, const AnsiString& Where, const AnsiString& Order) {
  TCursorScope hourglass(xkv::crHourGlass);
  try {
    // The row limit has to reach the server before the query does; it is sent for SqlType 0 only.
    if (SqlType == 0) SetTopRow(dm->AppServer, QBEForm->GetRecordLimit());
    OpenQuery(dm->cdsMain, Where, Order);
    SetEditState(esBrowse);
  } catch (const xkv::EAbort&) {
    throw;
  } catch (const xkv::Exception& e) {
    ShowQueryError(e);
  }
}

void TfrmSingle::ShowQueryError(const xkv::Exception& E) {
  Variant text(E.Message());
  ConvertForDisplay(Variant(text), text);
  xkv::MessageBox(Handle(), text.ToStr(), "Error", xkv::MB_OK | xkv::MB_ICONERROR);
  Brokers->ShowMsg("W", "000001", {});
}

void TfrmSingle::ActivateBrowsePage() {
  ActivatePage(tbsBrowse);
  if (gdHead->CanFocus()) gdHead->SetFocus();
}

void TfrmSingle::ActivatePage(xkv::TTabSheet* Page) { pgHead->SetActivePage(Page); }

bool TfrmSingle::DoSave() {
  TdmSingle* dm = SingleModule();
  bool result = false;
  try {
    xkv::TwwClientDataSet* master = dm->cdsMain;
    // Post moves the open record into the dataset first, since ApplyDataSet works on the dataset.
    // For a new record the detail keys are then brought in line before anything is sent.
    if (IsEditingState(master)) master->Post();
    if (EditState == esAdd) dm->SyncDetailKeys();
    if (dm->ApplyDataSet(master)) {
      // Closing wins over adding on. The state returns to browsing before Close is called.
      if (CloseAfterSave) {
        SetEditState(esBrowse);
        Close();
      } else if (IsKeepOnAdd && EditState == esAdd) {
        // Starts the next record without clearing the carried-over values; EditState is still
        // esAdd when this is decided.
        DoAdd(false);
      } else {
        SetEditState(esBrowse);
      }
      result = true;
    } else {
      Brokers->ShowMsg("E", "000008", {});
      // Post has ended the edit, so the record is opened again and the user can correct it.
      // EditState was not changed and still fits.
      if (!IsEditingState(master)) master->Edit();
    }
  } catch (...) {
    // Set for an exception as well, so the flag is right even when the result never reaches the
    // caller.
    LastSaveFailed = true;
    throw;
  }
  LastSaveFailed = !result;
  return result;
}

#if XKV_EDITION >= 9
bool TfrmSingle::DoCancel(bool Ask) {
  const bool result = TfrmBase::DoCancel(Ask);
  // After a successful cancel the remembered condition is one that holds for every row.
  if (result) LastWhere = "1=1";
  // The colours are refreshed even when the user declined to cancel.
  if (TdmSingle* dm = SingleModule()) dm->RefreshHeadColors();
  return result;
}
#endif

bool TfrmSingle::CheckRequired(TDataSet* DataSet) {
  TdmSingle* dm = SingleModule();
  // The key is checked before the other required fields, and for the master dataset alone.
  if (dm && DataSet == dm->cdsMain && !CheckKeyFieldsFilled(DataSet, dm->KeyFields)) return false;
  return TfrmBase::CheckRequired(DataSet);
}

bool TfrmSingle::CheckKeyFieldsFilled(TDataSet* DataSet, const AnsiString& KeyFields) {
  // Outside editing there is nothing to check, so the answer is true.
  if (!DataSet || KeyFields.empty() || !IsEditingState(DataSet)) return true;
  // Builds an entry in the format of RequiredFields, dataset, colon, fields, so that the same
  // check can be used.
  return ValidateRequiredFields(DataSet, DataSet->Name() + ":" + KeyFields);
}

void TfrmSingle::OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) {
  TfrmBase::OpenQuery(DataSet, Where, Order);
  TdmSingle* dm = SingleModule();
  // Remembers the sort order of the query as the default. An empty order does not overwrite the
  // one kept from an earlier query.
  if (dm && DataSet == dm->cdsMain && !dm->cdsMain->IndexFieldNames().empty())
    dm->DefaultIndexFields = dm->cdsMain->IndexFieldNames();
}

TField* TfrmSingle::FieldOfTable(const AnsiString& Table, const AnsiString& Field) {
  TdmSingle* dm = SingleModule();
  // The table name must equal the server parameter exactly, letter case included; for any other
  // table the result is nil.
  if (!dm || Table != Brokers->ServerParams->Values("M11_TABLE")) return nullptr;
  return dm->cdsMain->FindField(Field);
}

void TfrmSingle::miOKClick(TObject*) { DoSave(); }
void TfrmSingle::miCancelClick(TObject*) { DoCancel(true); }

void TfrmSingle::miTable2ExcelClick(TObject*) {
  if (TdmSingle* dm = SingleModule()) dm->ExportToExcel(dm->cdsMain, true);
}

void TfrmSingle::miTable2Excel2Click(TObject*) {
  if (TdmSingle* dm = SingleModule()) dm->ExportToXlsFile(dm->cdsMain);
}

void TfrmSingle::NewDocumentNo(AnsiString& Number) {
  try {
    TdmSingle* dm = SingleModule();
    // The date decides the text handed to FetchMaxSeq: the document's date field when there is
    // one, otherwise today's date.
    TField* dateField = dm->DocDateField.empty() ? nullptr : dm->cdsMain->FindField(dm->DocDateField);
    AnsiString dateText;
    if (!dateField) {
      dateText = DateToTextByKind(DateFormatCode, "", xkv::Date());
    } else if (dateField->DataType() == xkv::ftDate || dateField->DataType() == xkv::ftDateTime ||
               dateField->DataType() == xkv::ftTime) {
      // A field of a date type is written directly: 5 March 2024 gives 20240305. A text field is
      // read as year, month, day and then converted by DateFormatCode.
      dateText = xkv::FormatDateTime("yyyymmdd", dateField->AsDateTime());
    } else {
      dateText = DateToTextByKind(DateFormatCode, "", DateFromYYYYMMDD(dateField->AsString()));
    }
    Brokers->FetchMaxSeq(dm->cdsMain, dm->MasterTable, dm->KeyFields, dateText, Number);
  } catch (const std::exception&) {
    // On a failure the caller gets this text and a message instead of an exception, so it must not
    // take Number as a valid document number.
    Number = "unknown";
    Brokers->ShowMsg("E", "000033", {});
  }
}

// ------------------------------------------------------------------ user options

void TfrmSingle::miOptionsClick(TObject*) {
  auto* dialog = xkv::New<TfrmOptions>(this);
  try {
    if (dialog->ShowModal() == xkv::mrOk) TakeOptions(dialog);
  } catch (...) {
    // The dialog is freed on both ways out, since the form as its owner would otherwise keep it
    // until the form itself is destroyed.
    dialog->Free();
    throw;
  }
  dialog->Free();
}

void TfrmSingle::TakeOptions(const TfrmOptions* Dialog) {
  IsKeepOnAdd = Dialog->GetKeepOnAdd();
  IsFocusPageOne = Dialog->GetFocusPageOne();
#if XKV_EDITION >= 9
  // Colour management is only taken down here; switching it on in the dialog does not start it at
  // this point.
  if (ColorComponents && !Dialog->GetColorManage()) DropColorManagement();
#endif
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  dm->MoneyFieldAutoZero = Dialog->GetMoneyAutoZero();
  dm->MoneyFieldThousand = Dialog->GetMoneyThousand();
  dm->QuantityFieldAutoZero = Dialog->GetNumberAutoZero();
  dm->QuantityFieldThousand = Dialog->GetNumberThousand();
  for (int i = 0; i < dm->ComponentCount(); ++i) {
    auto* source = dynamic_cast<xkv::TDataSource*>(dm->Components(i));
    if (!source) continue;
    TDataSet* dataSet = source->DataSet();
    // Taking the dataset away and giving it back makes the linked controls read their fields
    // again, and so they show the new money and quantity settings at once.
    source->SetDataSet(nullptr);
    source->SetDataSet(dataSet);
  }
}

// ------------------------------------------------------------------ saved query conditions

void TfrmSingle::RebuildConditionMenu() {
  mnCondition->Items()->Clear();
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  // Loads the conditions of this user and this program; the dataset is then closed and reopened to
  // show the new rows.
  LoadTable(dm->AppServer, xkv::VarArrayOf({Brokers->UserID, Brokers->ProgramID}));
  xkv::TClientDataSet* saved = dm->cdsSaveCondition;
  saved->Close();
  saved->Open();
  saved->First();
  if (saved->IsEmpty()) {
    // With nothing saved the button loses its arrow, so no empty menu can drop down.
    btnQuery->SetStyle(xkv::tbsButton);
    return;
  }
  btnQuery->SetStyle(xkv::tbsDropDown);
  for (int n = 0; !saved->Eof(); ++n, saved->Next()) {
    Variant caption = saved->FieldByName("NCONDITION")->AsVariant();
    ConvertDBForDisplay(Variant(caption), caption);
    TMenuItem* item = xkv::New<TMenuItem>(this);
    item->SetName("mnu" + xkv::IntToStr(n));
    // RunCondition turns this caption back into the name it searches for, so the caption must not
    // be decorated or shortened.
    item->SetCaption(caption.ToStr());
    item->OnClick = xkv::Bind(this, &TfrmSingle::RunCondition);
    mnCondition->Items()->Add(item);
  }
}

void TfrmSingle::RunCondition(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  TdmSingle* dm = SingleModule();
  if (!item || !dm || !QBEForm) return;
  Variant name;
  ConvertFromInput(Variant(item->Caption()), name);
  xkv::TClientDataSet* saved = dm->cdsSaveCondition;
  // The three values follow the order of the dataset's index: name, user, program. A condition
  // that no longer exists ends the command without a message.
  if (!saved->FindKey({name, Variant(Brokers->UserID), Variant(Brokers->ProgramID)})) return;
  // A page text that is no number becomes -1 and is left to RestoreScheme to judge.
  const int page = xkv::StrToIntDef(saved->FieldByName("ActivePage")->AsString(), -1);
  if (!QBEForm->RestoreScheme(page, saved->FieldByName("VCONDITION")->AsString())) {
    xkv::ShowMessage(QBEForm->MessageLine(qmLoadFailed));
    return;
  }
  AnsiString where, order;
  // The condition text is built from the restored dialog, not read from the saved row, so the
  // scheme must be restored first.
  QBEForm->BuildCondition(where, order);
  OpenMasterQuery(dm, where, order);
  ActivateBrowsePage();
}

// ------------------------------------------------------------------ the data module's view

TfrmSingle* TSingleFormLink::Form() { return static_cast<TfrmSingle*>(this); }
// These methods go through Form(), whose cast is unchecked. It holds as long as the link is the
// base part of a TfrmSingle, so no other class may derive from TSingleFormLink.
bool TSingleFormLink::IsAdding() { return Form()->EditState == esAdd; }
bool TSingleFormLink::IsBrowsing() { return Form()->EditState == esBrowse; }
void TSingleFormLink::UnselectAllHead() { Form()->gdHead->UnselectAll(); }
bool TSingleFormLink::IsHeadRecordSelected() { return Form()->gdHead->IsSelectedRecord(); }
// The qualified call reads the form's own member and not this method of the same name.
AnsiString TSingleFormLink::NewDocNo() { return Form()->NewDocNo; }
TMT_Doc* TSingleFormLink::GetFormatDocument() { return Form()->TfrmBase::GetFormatDocument(); }
#if XKV_EDITION >= 9
// Empty again once AfterFormShow has cleared the start condition, so the module must ask before
// that.
AnsiString TSingleFormLink::StartCondition() { return Form()->TfrmRadical::StartCondition; }
bool TSingleFormLink::IsColorManage() { return Form()->IsColorManage; }
TColorComponents* TSingleFormLink::ColorComponents() { return Form()->ColorComponents; }
AnsiString TSingleFormLink::LastWhere() { return Form()->TfrmBase::LastWhere; }
AnsiString TSingleFormLink::LastOrder() { return Form()->TfrmBase::LastOrder; }
Variant TSingleFormLink::GetKeyValues() {
  TdmSingle* dm = Form()->SingleModule();
  if (!dm || !dm->cdsMain->Active()) return Variant();
  std::vector<Variant> values;
  // The values follow the order of KeyFields; names without a field are passed over.
  for (const AnsiString& name : SplitNonEmpty(dm->KeyFields, ","))
    if (TField* field = dm->cdsMain->FindField(name)) values.push_back(field->AsVariant());
  // One key field gives the plain value, several give an array, so callers must test which form
  // they received. Without an open dataset the result is empty.
  return values.size() == 1 ? values[0] : xkv::VarArrayOf(values);
}
AnsiString TSingleFormLink::ExtractProgramID() {
  AnsiString id;
  // Turns the output parameter of the form's method into a return value.
  Form()->TfrmRadical::ExtractProgramID(id);
  return id;
}
#endif

}  // namespace vorn

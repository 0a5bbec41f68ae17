// The master-detail form: its window resource (body page and grid, status stamp, status and sign-off
// buttons and menus), creation, start and show, the head and body pages, keys and the body grid's
// handlers, the status bar's line information and the enabling of commands by the document's state.
#include "framework/forms/DoubleCF.h"

#include "framework/base/CompUtils.h"
#include "framework/data/KnlBase.h"
#include "framework/controls/F2Button.h"
#include "framework/forms/FormGlyphs.h"
#include "framework/services/libStrs.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace vorn {

// Registers the event methods under their own names, so a handler that is to be found by name
// needs an entry here. The two Excel handlers sit under the same edition condition as their
// definitions.
XKV_DEFINE_CLASS(TfrmDouble, TfrmSingle,
                 meta.Handler("FormCreate", &TfrmDouble::FormCreate)
                     .Handler("FormDestroy", &TfrmDouble::FormDestroy)
                     .Handler("FormShow", &TfrmDouble::FormShow)
                     .Handler("FormKeyPress", &TfrmDouble::FormKeyPress)
                     .Handler("FormKeyDown", &TfrmDouble::FormKeyDown)
                     .Handler("pgHeadChange", &TfrmDouble::pgHeadChange)
                     .Handler("pgHeadResize", &TfrmDouble::pgHeadResize)
                     .Handler("pnlHeadResize", &TfrmDouble::pnlHeadResize)
                     .Handler("pgBodyEnter", &TfrmDouble::pgBodyEnter)
                     .Handler("gdHeadDblClick", &TfrmDouble::gdHeadDblClick)
                     .Handler("BodyCustomDlg", &TfrmDouble::BodyCustomDlg)
                     .Handler("miOpenPickwinClick", &TfrmDouble::miOpenPickwinClick)
                     .Handler("miOpenF3WindowClick", &TfrmDouble::miOpenF3WindowClick)
                     .Handler("miOpenF4WindowClick", &TfrmDouble::miOpenF4WindowClick)
                     .Handler("btnReFreshClick", &TfrmDouble::btnReFreshClick)
                     .Handler("AttachClick", &TfrmDouble::AttachClick)
                     .Handler("btnAttachClick", &TfrmDouble::btnAttachClick)
                     .Handler("mnuCopyClick", &TfrmDouble::mnuCopyClick)
#if XKV_EDITION >= 9
                     .Handler("miBodyToExcelClick", &TfrmDouble::miBodyToExcelClick)
                     .Handler("miBodyToExcel2Click", &TfrmDouble::miBodyToExcel2Click)
#endif
                     .Handler("miBBSelectAllClick", &TfrmDouble::miBBSelectAllClick)
                     .Handler("miConfirmClick", &TfrmDouble::miConfirmClick)
                     .Handler("miUnConfirmClick", &TfrmDouble::miUnConfirmClick)
                     .Handler("miInvalidClick", &TfrmDouble::miInvalidClick)
                     .Handler("miBBConfirmClick", &TfrmDouble::miBBConfirmClick)
                     .Handler("miBBCancelConfirmClick", &TfrmDouble::miBBCancelConfirmClick)
                     .Handler("miGoConfirmClick", &TfrmDouble::miGoConfirmClick)
                     .Handler("miGoUnConfirmClick", &TfrmDouble::miGoUnConfirmClick)
                     .Handler("miGoInvalidClick", &TfrmDouble::miGoInvalidClick)
                     .Handler("btnRoutewayClick", &TfrmDouble::btnRoutewayClick)
                     .Handler("RoutewayClick", &TfrmDouble::RoutewayClick)
                     .Handler("miViewRoutewayClick", &TfrmDouble::miViewRoutewayClick)
                     .Handler("mConfirmErpClick", &TfrmDouble::mConfirmErpClick)
                     .Handler("mUpdateConfirmClick", &TfrmDouble::mUpdateConfirmClick)
                     .Handler("XKPagerClick", &TfrmDouble::XKPagerClick)
                     .Handler("gdBody1Enter", &TfrmDouble::gdBody1Enter)
                     .Handler("gdBody1Exit", &TfrmDouble::gdBody1Exit)
                     .Handler("gdBody1KeyDown", &TfrmDouble::gdBody1KeyDown)
                     .Handler("gdBody1KeyUp", &TfrmDouble::gdBody1KeyUp)
                     .Handler("gdBody1MouseDown", &TfrmDouble::gdBody1MouseDown)
                     .Handler("gdBody1MouseMove", &TfrmDouble::gdBody1MouseMove)
                     .Handler("gdBody1MouseUp", &TfrmDouble::gdBody1MouseUp)
                     .Handler("gdBody1CalcCellColors", &TfrmDouble::gdBody1CalcCellColors)
                     .Handler("gdBody1CalcTitleAttributes", &TfrmDouble::gdBody1CalcTitleAttributes)
                     .Handler("gdBody1CalcTitleImage", &TfrmDouble::gdBody1CalcTitleImage)
                     .Handler("gdBody1TitleButtonClick", &TfrmDouble::gdBody1TitleButtonClick)
                     .Handler("gdBody1ColEnter", &TfrmDouble::gdBody1ColEnter)
                     .Handler("gdBody1DblClick", &TfrmDouble::gdBody1DblClick))

namespace {

using xkv::TComponent;
using xkv::TMenuItem;
using xkv::TObject;

constexpr xkv::TColor kBodyGridColor = 15532027;
constexpr xkv::TColor kDetailKeyTitleColor = xkv::RGB(0, 200, 200);
constexpr xkv::TColor kLinkColor = xkv::RGB(0, 0, 255);
constexpr int kStampWidth = 49;
constexpr int kStampHeight = 48;
constexpr int kHeadPageHeight = 200;  // the head pages above the body; a concrete form sets its own
// Zero-based indexes of the status bar panels. The caption and counter panels are shared:
// ShowHeadCounter and ShowBodyCounter both write to them, depending on the page in view.
constexpr int kLinePanel = 1;
constexpr int kCaptionPanel = 2;
constexpr int kCounterPanel = 3;
// One width for each of the five panels, read in step with kStatusTexts. BuildDoubleResource loops
// over exactly five entries, so a further panel means changing both tables and that loop.
constexpr int kStatusWidths[] = {40, 280, 60, 50, 60};
constexpr const char* kStatusTexts[] = {"浏览", "", "单据笔数", "0/0", ""};

// ImageList1 after the single-table form's command images (12 to 18): confirm, unconfirm, void, flow,
// attachments, attachments present, sign-off route.
constexpr TFormGlyph kDoubleGlyphs[] = {
    {xkv::clRed, {".........", "........#", ".......##", "#.....##.", "##...##..", ".##.##...", "..###....", "...#.....", "#########"}},
    {xkv::clRed, {"#.......#", ".#.....##", "..#...##.", "#..#.##..", "##..##...", ".##.##...", "..###.#..", "...#...#.", "#########"}},
    {xkv::clGray, {"..#####..", ".#.....#.", "#.....#.#", "#....#..#", "#...#...#", "#..#....#", "#.#.....#", ".#.....#.", "..#####.."}},
    {xkv::clTeal, {"###......", "#.#......", "###......", ".#.......", ".####....", "....#..##", "....####.", ".......##", "........."}},
    {xkv::clGray, {"...###...", "..#...#..", "..#.#.#..", "..#.#.#..", "..#.#.#..", "..#.#.#..", "..#.#.#..", "..#...#..", "...###..."}},
    {xkv::clOlive, {"...###...", "..#...#..", "..#.#.#..", "..#.#.#..", "..#.#.#.#", "..#.#.###", "..#.#.###", "..#...###", "...###..."}},
    {xkv::clPurple, {"##.......", "##.......", ".#.......", ".#####...", ".....#...", ".....####", "........#", ".......##", ".......##"}},
};

// A null data set counts as not editing, which lets callers pass the result of a lookup without
// testing it first.
bool IsEditingState(const TDataSet* DataSet) {
  return DataSet && (DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert);
}

// The item belongs to Owner, which frees it, so callers keep only a plain pointer and still have
// to add the item to a menu.
TMenuItem* NewItem(TComponent* Owner, const char* Name, const char* Caption) {
  auto* item = xkv::New<TMenuItem>(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  return item;
}

// A stamp drawn as its resource shows it: a round seal, the seal broken, a void cross. The English
// forms carry a bar under the mark.
enum class StampShape { Seal, BrokenSeal, Cross };
// Field is a pointer to the form's member that holds the bitmap, which lets loading and freeing
// walk one table instead of naming each stamp.
struct StampDef {
  xkv::TBitmap* TfrmDouble::*Field;
  StampShape Shape;
  xkv::TColor Color;
};
// A stamp added here is drawn by LoadStampBitmaps and released by FormDestroy without further
// code.
const StampDef kStamps[] = {{&TfrmDouble::ConfirmStamp, StampShape::Seal, xkv::RGB(200, 0, 0)},
                            {&TfrmDouble::InvalidStamp, StampShape::Cross, xkv::RGB(128, 128, 128)},
                            {&TfrmDouble::NoGoodStamp, StampShape::BrokenSeal, xkv::RGB(200, 0, 0)}};

void DrawStamp(xkv::TBitmap* Bitmap, StampShape Shape, xkv::TColor Color, bool English) {
  Bitmap->SetSize(kStampWidth, kStampHeight);
  Bitmap->Fill(xkv::clWhite);
  // The centre is (24, 24) and the radius 20, so the mark covers rows 4 to 44 and leaves room
  // below for the bar on row 45.
  const int cx = kStampWidth / 2, cy = kStampHeight / 2, r = 20;
  for (int y = 0; y < kStampHeight; ++y)
    for (int x = 0; x < kStampWidth; ++x) {
      // Squared distance from the centre, which avoids a square root. The ring takes values from
      // 18 * 18 = 324 to 20 * 20 = 400, a band about two pixels wide.
      const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      const bool ring = d >= (r - 2) * (r - 2) && d <= r * r;
      // Both diagonals at once: a pixel belongs to the cross when its horizontal and vertical
      // distances from the centre differ by at most 1. Thus (30, 31), with distances 6 and 7, is
      // on, and (30, 33), with 6 and 9, is not.
      const bool cross = std::abs(std::abs(x - cx) - std::abs(y - cy)) <= 1 && std::abs(x - cx) < r;
      bool on = Shape == StampShape::Cross ? cross : ring;
      // Clears a band along the falling diagonal, which cuts the ring in two places. It must
      // follow the ring test, since it takes pixels away again.
      if (Shape == StampShape::BrokenSeal && std::abs(x - y - (cx - cy)) <= 2) on = false;
      // The bar is one pixel high, on row 45 from column 5 to 44. It comes last so that the break
      // in the seal does not touch it.
      if (English && y == kStampHeight - 3 && x > 4 && x < kStampWidth - 4) on = true;
      if (on) Bitmap->SetPixel(x, y, Color);
    }
  // White was the fill colour, so making it transparent leaves only the mark visible over the
  // panel behind.
  Bitmap->SetTransparentMode(xkv::tmFixed);
  Bitmap->SetTransparentColor(xkv::clWhite);
}

}  // namespace

// The controls must exist before the handlers are bound, because binding writes to their event
// members. Building first also means that the sizes set there do not yet run this form's resize
// handlers.
TfrmDouble::TfrmDouble(TComponent* owner) : TfrmSingle(owner) {
  BuildDoubleResource();
  BindDoubleHandlers();
  BindSignOffHandlers();
}

TfrmDouble::~TfrmDouble() = default;

// ------------------------------------------------------------------ window resource

void TfrmDouble::BuildDoubleResource() {
  // The widths and texts assume that the status bar inherited from the single-table form already
  // has five panels.
  for (int i = 0; i < 5; ++i) {
    Status->Panels()->Items(i)->SetWidth(kStatusWidths[i]);
    Status->Panels()->Items(i)->SetText(kStatusTexts[i]);
  }
  // The single-table form appends its own images after these when it is created.
  AddFormGlyphs(ImageList1, kDoubleGlyphs);
  BuildDoubleToolButtons();
  BuildDoubleMenus();
  ImgConfirm = xkv::New<xkv::TImage>(this);
  ImgConfirm->SetName("ImgConfirm");
  // This parent is provisional: LayoutStatusStamp moves the image to pnlHead as soon as that panel
  // is visible.
  ImgConfirm->SetParent(tbsHead1);
  ImgConfirm->SetBounds(0, 0, kStampWidth, kStampHeight);
  ImgConfirm->SetTransparent(true);
  BuildBodyPage();
}

void TfrmDouble::BuildBodyPage() {
  // The layout rests on alignment: head pages and splitter at the top, the foot panel at the
  // bottom, and the body page filling what remains. pgHeadChange later switches the head pages
  // between the top and the whole client area.
  pgHead->SetAlign(xkv::alTop);
  pgHead->SetHeight(kHeadPageHeight);
  pnlFoot = xkv::New<xkv::TPanel>(this);
  pnlFoot->SetName("pnlFoot");
  pnlFoot->SetParent(this);
  pnlFoot->SetAlign(xkv::alBottom);
  pnlFoot->SetHeight(25);
  pnlFoot->SetVisible(false);
  sprBody = xkv::New<xkv::TSplitter>(this);
  sprBody->SetName("sprBody");
  sprBody->SetParent(this);
  sprBody->SetAlign(xkv::alTop);
  sprBody->SetHeight(1);
  pgBody = xkv::New<TExtPageControl>(this);
  pgBody->SetName("pgBody");
  pgBody->SetParent(this);
  pgBody->SetAlign(xkv::alClient);
  pgBody->SetTabHeight(20);
  pgBody->SetTabWidth(80);
  pgBody->SetTabStop(false);
  tbsBody1 = xkv::New<xkv::TTabSheet>(this);
  tbsBody1->SetName("tbsBody1");
  tbsBody1->SetPageControl(pgBody);
  // With its only tab hidden the page control looks like a plain panel. A form that adds further
  // body pages can show the tabs again.
  tbsBody1->SetTabVisible(false);
  gdBody1 = xkv::New<TFDBGrid>(this);
  gdBody1->SetName("gdBody1");
  gdBody1->SetParent(tbsBody1);
  gdBody1->SetAlign(xkv::alClient);
  gdBody1->SetColor(kBodyGridColor);
  gdBody1->SetFixedCols(1);
  // Enter moves to the next cell as Tab does. FormKeyPress relies on this when it swallows the
  // Enter character for grids.
  gdBody1->SetKeyOptions({xkv::dgEnterToTab});
  gdBody1->SetOptions({xkv::dgEditing, xkv::dgTitles, xkv::dgIndicator, xkv::dgColumnResize, xkv::dgColLines,
                       xkv::dgRowLines, xkv::dgTabs, xkv::dgAlwaysShowSelection, xkv::dgConfirmDelete,
                       xkv::dgCancelOnExit, xkv::dgWordWrap});
  gdBody1->SetTitleButtons(true);
  gdBody1->SetTitleImageList(SortMapList);
}

void TfrmDouble::BuildDoubleToolButtons() {
  struct ButtonDef {
    xkv::TToolButton* TfrmDouble::*Field;
    const char* Name;
    const char* Hint;
    int Image;
    xkv::TToolButtonStyle Style;
  };
  // Each row names the member that receives the button. Images 12 to 18 are those of
  // kDoubleGlyphs, so the numbers hold only while that list is appended at the same place in
  // ImageList1.
  const ButtonDef buttons[] = {
      {&TfrmDouble::btnConfirm, "btnConfirm", "审核", 12, xkv::tbsButton},
      {&TfrmDouble::btnUnConfirm, "btnUnConfirm", "撤销审核", 13, xkv::tbsButton},
      {&TfrmDouble::btnInvalid, "btnInvalid", "作废", 14, xkv::tbsButton},
      {&TfrmDouble::btnFlow, "btnFlow", "", 15, xkv::tbsDropDown},
      {&TfrmDouble::btnAttach, "btnAttach", "附件", AttachImage, xkv::tbsButton},
      {&TfrmDouble::btnSepRouteway, "btnSepRouteway", "", -1, xkv::tbsSeparator},
      {&TfrmDouble::btnRouteway, "btnRouteway", "", 18, xkv::tbsDropDown},
  };
  for (const ButtonDef& def : buttons) {
    auto* button = xkv::New<xkv::TToolButton>(this);
    button->SetName(def.Name);
    button->SetParent(ToolBar1);
    button->SetStyle(def.Style);
    button->SetHint(def.Hint);
    // A separator carries -1 and keeps the button's default image index.
    if (def.Image >= 0) button->SetImageIndex(def.Image);
    this->*def.Field = button;
  }
  btnSepRouteway->SetWidth(8);
}

void TfrmDouble::BuildDoubleMenus() {
  struct ItemDef {
    TMenuItem* TfrmDouble::*Field;
    const char* Name;
    const char* Caption;
    int Image;
  };
  // A caption of "-" makes a separator line. The entries are added in table order, so the table
  // fixes the order in the menu.
  const ItemDef statusItems[] = {{&TfrmDouble::N2Confirm, "N2Confirm", "-", -1},
                                 {&TfrmDouble::miConfirm, "miConfirm", "单据审核", 12},
                                 {&TfrmDouble::miUnConfirm, "miUnConfirm", "撤销审核", 13},
                                 {&TfrmDouble::miInvalid, "miInvalid", "单据作废", 14}};
  for (const ItemDef& def : statusItems) {
    TMenuItem* item = NewItem(this, def.Name, def.Caption);
    if (def.Image >= 0) item->SetImageIndex(def.Image);
    MenuItem11->Add(item);
    this->*def.Field = item;
  }
#if XKV_EDITION >= 9
  miBodyToExcel = NewItem(this, "miBodyToExcel", "单身资料转Excel（含格式）");
  miBodyToExcel->SetShortCut(xkv::ShortCut(xkv::VK_F3, {xkv::ssCtrl}));
  miBodyToExcel2 = NewItem(this, "miBodyToExcel2", "单身资料转Excel（不含格式）");
  miBodyToExcel2->SetShortCut(xkv::ShortCut(xkv::VK_F4, {xkv::ssCtrl}));
  // Both items start hidden. EnableCommands sets only whether they are enabled, so showing them is
  // a separate step.
  for (TMenuItem* item : {miBodyToExcel, miBodyToExcel2}) {
    item->SetVisible(false);
    miExport->Add(item);
  }
#endif
  miBBConfirm = NewItem(this, "miBBConfirm", "整批审核");
  miBBCancelConfirm = NewItem(this, "miBBCancelConfirm", "整批撤销审核");
  P1->Add(miBBConfirm);
  P1->Add(miBBCancelConfirm);

  DropDownPopupMenu = xkv::New<xkv::TPopupMenu>(this);
  DropDownPopupMenu->SetName("DropDownPopupMenu");
  XKPager = NewItem(this, "XKPager", "消息中心");
  Attach = NewItem(this, "Attach", "附件");
  Attach->SetVisible(false);
  mnuCopy = NewItem(this, "mnuCopy", "复制单据");
  for (TMenuItem* item : {XKPager, Attach, mnuCopy}) DropDownPopupMenu->Items()->Add(item);
  btnFlow->SetDropdownMenu(DropDownPopupMenu);

  popRouteway = xkv::New<xkv::TPopupMenu>(this);
  popRouteway->SetName("popRouteway");
  const ItemDef routeItems[] = {{&TfrmDouble::miGoConfirm, "miGoConfirm", "送签-审核", -1},
                                {&TfrmDouble::miGoUnConfirm, "miGoUnConfirm", "送签-取消审核", -1},
                                {&TfrmDouble::miGoInvalid, "miGoInvalid", "送签-作废", -1},
                                {&TfrmDouble::miSeprator, "miSeprator", "-", -1},
                                {&TfrmDouble::miViewRouteway, "miViewRouteway", "查看Routeway签核状况", -1},
                                {&TfrmDouble::miSeprator2, "miSeprator2", "-", -1},
                                {&TfrmDouble::mConfirmErp, "mConfirmErp", "审核'已核准'单据", -1},
                                {&TfrmDouble::mUpdateConfirm, "mUpdateConfirm", "修改'已核准'单据", -1}};
  // Image is not used in this loop, as the entries of this menu have none.
  for (const ItemDef& def : routeItems) {
    TMenuItem* item = NewItem(this, def.Name, def.Caption);
    popRouteway->Items()->Add(item);
    this->*def.Field = item;
  }
  btnRouteway->SetDropdownMenu(popRouteway);
}

void TfrmDouble::BindDoubleHandlers() {
  // These assignments replace handlers set by the base constructor. The base behaviour is kept
  // only where this form's methods call their TfrmSingle counterparts.
  OnCreate = xkv::Bind(this, &TfrmDouble::FormCreate);
  OnShow = xkv::Bind(this, &TfrmDouble::FormShow);
  OnDestroy = xkv::Bind(this, &TfrmDouble::FormDestroy);
  OnKeyDown = xkv::Bind(this, &TfrmDouble::FormKeyDown);
  OnKeyPress = xkv::Bind(this, &TfrmDouble::FormKeyPress);
  pgHead->OnResize = xkv::Bind(this, &TfrmDouble::pgHeadResize);
  pnlHead->OnResize = xkv::Bind(this, &TfrmDouble::pnlHeadResize);
  pgBody->OnEnter = xkv::Bind(this, &TfrmDouble::pgBodyEnter);
  gdHead->OnDblClick = xkv::Bind(this, &TfrmDouble::gdHeadDblClick);
  btnReFresh->OnClick = xkv::Bind(this, &TfrmDouble::btnReFreshClick);
  miBBSelectAll->OnClick = xkv::Bind(this, &TfrmDouble::miBBSelectAllClick);
  Attach->OnClick = xkv::Bind(this, &TfrmDouble::AttachClick);
  btnAttach->OnClick = xkv::Bind(this, &TfrmDouble::btnAttachClick);
  mnuCopy->OnClick = xkv::Bind(this, &TfrmDouble::mnuCopyClick);
#if XKV_EDITION >= 9
  miBodyToExcel->OnClick = xkv::Bind(this, &TfrmDouble::miBodyToExcelClick);
  miBodyToExcel2->OnClick = xkv::Bind(this, &TfrmDouble::miBodyToExcel2Click);
#endif
  // The items are addressed by position: lookup first, then the F3 and F4 windows. The count check
  // keeps a shorter menu from being indexed past its end, and reordering the menu would cross the
  // commands.
  if (pmLookup->Items()->Count() >= 3) {
    pmLookup->Items()->Items(0)->OnClick = xkv::Bind(this, &TfrmDouble::miOpenPickwinClick);
    pmLookup->Items()->Items(1)->OnClick = xkv::Bind(this, &TfrmDouble::miOpenF3WindowClick);
    pmLookup->Items()->Items(2)->OnClick = xkv::Bind(this, &TfrmDouble::miOpenF4WindowClick);
  }
  gdBody1->OnEnter = xkv::Bind(this, &TfrmDouble::gdBody1Enter);
  gdBody1->OnExit = xkv::Bind(this, &TfrmDouble::gdBody1Exit);
  gdBody1->OnKeyDown = xkv::Bind(this, &TfrmDouble::gdBody1KeyDown);
  gdBody1->OnKeyUp = xkv::Bind(this, &TfrmDouble::gdBody1KeyUp);
  gdBody1->OnMouseDown = xkv::Bind(this, &TfrmDouble::gdBody1MouseDown);
  gdBody1->OnMouseMove = xkv::Bind(this, &TfrmDouble::gdBody1MouseMove);
  gdBody1->OnMouseUp = xkv::Bind(this, &TfrmDouble::gdBody1MouseUp);
  gdBody1->OnCalcCellColors = xkv::Bind(this, &TfrmDouble::gdBody1CalcCellColors);
  gdBody1->OnCalcTitleAttributes = xkv::Bind(this, &TfrmDouble::gdBody1CalcTitleAttributes);
  gdBody1->OnCalcTitleImage = xkv::Bind(this, &TfrmDouble::gdBody1CalcTitleImage);
  gdBody1->OnTitleButtonClick = xkv::Bind(this, &TfrmDouble::gdBody1TitleButtonClick);
  gdBody1->OnColEnter = xkv::Bind(this, &TfrmDouble::gdBody1ColEnter);
  gdBody1->OnDblClick = xkv::Bind(this, &TfrmDouble::gdBody1DblClick);
  BindStatusHandlers();
}

// ------------------------------------------------------------------ creation, start and show

void TfrmDouble::FormCreate(TObject* Sender) {
  AutoConfirmMode = 2;
  // Zero marks that the height is not known yet. pgHeadChange stops after its inherited part while
  // it is zero, so page changes during the inherited creation do not lay out the body with a
  // height of 0.
  HeadPageHeight = 0;
  // The lists are created before the inherited handler runs, so that they exist for whatever it
  // sets off.
  FlowRows = std::make_unique<xkv::TStringList>();
  FlowDocTypes = std::make_unique<xkv::TStringList>();
  TfrmSingle::FormCreate(Sender);
  // The real height is taken once the inherited creation is done. From here on page changes also
  // rearrange the body.
  HeadPageHeight = pgHead->Height();
  LoadStampBitmaps();
#if XKV_EDITION >= 9
  UserFieldKind = "F01";
#endif
}

void TfrmDouble::LoadStampBitmaps() {
  AnsiString codePage;
  GetUICodePage(codePage);
  for (const StampDef& def : kStamps) {
    auto* bitmap = new xkv::TBitmap();
    // Code page 437 is the US English one, and it selects the stamps with the bar. The bitmaps
    // belong to the form until FormDestroy frees them.
    DrawStamp(bitmap, def.Shape, def.Color, codePage == "437");
    this->*def.Field = bitmap;
  }
}

void TfrmDouble::FormDestroy(TObject* Sender) {
  // The inherited handler runs first, while the stamps and lists still exist. The pointers are
  // then cleared, so nothing released here is left within reach through the form.
  TfrmSingle::FormDestroy(Sender);
  for (const StampDef& def : kStamps) {
    if (this->*def.Field) (this->*def.Field)->Free();
    this->*def.Field = nullptr;
  }
  FlowRows.reset();
  FlowDocTypes.reset();
#if XKV_EDITION >= 9
  if (BodyColorComponents) BodyColorComponents->Free();
  BodyColorComponents = nullptr;
#endif
}

void TfrmDouble::InitFormSettings() {
  // The inherited defaults are set first, so the values below have the last word for a
  // master-detail form.
  TfrmSingle::InitFormSettings();
  AttachmentsEnabled = true;
  SignOffSetting = 'N';
  BodyTitleSortEnabled = true;
  BatchRunning = false;
  if (TdmSingle* dm = SingleModule()) dm->SetMultiSelectVisible(true);
}

#if XKV_EDITION >= 9
void TfrmDouble::InitDataBinding() {
  TfrmSingle::InitDataBinding();
  AnsiString id;
  GetProgramID(id);
  BodyUserFields = HookUserFieldChanges(id, "Z01D");
}
#else
void TfrmDouble::InitDataBinding() { TfrmSingle::InitDataBinding(); }
#endif

void TfrmDouble::ApplySettings() {
  TfrmSingle::ApplySettings();
  RefreshFromCurrent = true;
  TdmDouble* dm = DoubleModule();
  // Without a master-detail module only the inherited settings apply: the body grid stays unbound
  // and the steps below are left out.
  if (!dm) return;
  gdBody1->SetDataSource(dm->dsBody1);
  BindBodyInfoFields();
  LayoutStatusStamp();
  SetupQueryForm();
  LoadAttachmentKeys();
  ShowAttachmentImage();
  AnsiString sys060, sys174;
  Brokers->GetSysInfoValue("SYS060", sys060);
  Brokers->GetSysInfoValue("SYS174", sys174);
  // With both settings at "Y" the button needs only a sign-off field. Otherwise it also needs
  // SYS060 at "Y" and both program information values, so SYS060 at "N" hides it in every case.
  if (sys060 == "Y" && sys174 == "Y")
    btnRouteway->SetVisible(!SignOffFieldName.empty());
  else
    btnRouteway->SetVisible(!Brokers->ProgramInfo6.empty() && !Brokers->ProgramInfo5.empty() &&
                            !SignOffFieldName.empty() && sys060 == "Y");
  LoadLinkSettings();
  BodyCheckMode = Brokers->ProgramKind;
}

void TfrmDouble::FormShow(TObject* Sender) {
  // The inherited handler comes first, so the stamp and the flow commands are set from the state
  // in which it leaves the form.
  TfrmSingle::FormShow(Sender);
  HookBodyDateCombos();
  ShowStatusStamp();
  UpdateFlowActions();
#if XKV_EDITION >= 9
  if (OpenMode != homView) SetupBodyUserFieldEditors();
#endif
  LinkCursorOn = false;
}

void TfrmDouble::SetupQueryForm() {
  TdmDouble* dm = DoubleModule();
  // The query form is optional. Where it exists, it is given the detail table, its keys, its
  // columns and its join to the master, so that a query can also ask for body fields.
  if (!dm || !QBEForm) return;
  QBEForm->SetupBody(dm->cdsBody1, Brokers->ServerParams->Values("D11_TABLE"), dm->DetailKeys, dm->DetailColumns, dm->DetailJoin);
}

// ------------------------------------------------------------------ pages and counters

void TfrmDouble::pgHeadChange(TObject* Sender) {
  TfrmSingle::pgHeadChange(Sender);
  // See FormCreate: until the head height is known, only the inherited part of a page change takes
  // place.
  if (HeadPageHeight == 0) return;
  // The list page takes the whole client area and counts head records. Any other page shares the
  // window with the body and counts body lines.
  if (pgHead->ActivePage() == tbsBrowse) {
    sprBody->SetVisible(false);
    pgBody->SetVisible(false);
    pgHead->SetAlign(xkv::alClient);
    ShowHeadCounter();
  } else {
    ShowBodyPage();
    ShowBodyCounter();
  }
}

void TfrmDouble::ShowBodyPage() {
  pgHead->SetAlign(xkv::alTop);
  sprBody->SetVisible(true);
  // Going through alBottom places the splitter below the head pages, so that the return to alTop
  // docks it under them and not above them.
  sprBody->SetAlign(xkv::alBottom);
  sprBody->SetAlign(xkv::alTop);
  pgHead->SetHeight(HeadPageHeight);
  pgBody->SetVisible(true);
}

void TfrmDouble::ShowHeadCounter() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  Status->Panels()->Items(kCaptionPanel)->SetText(CounterCaption("sHeadRecCount", "单头笔数"));
  // RecNo is read only from an open data set. The total is the server's record count, so it may
  // exceed the rows loaded: "3/120" for the third record, or just "120" when there is no current
  // one.
  const int recNo = dm->cdsMain->Active() ? dm->cdsMain->RecNo() : 0;
  const AnsiString count = xkv::IntToStr(dm->ServerRecordCount);
  Status->Panels()->Items(kCounterPanel)->SetText(recNo > 0 ? xkv::IntToStr(recNo) + "/" + count : count);
}

void TfrmDouble::ShowBodyCounter() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  Status->Panels()->Items(kCaptionPanel)->SetText(CounterCaption("sBodyRecCount", "单身笔数"));
  const bool open = dm->cdsBody1->Active();
  const int recNo = open ? dm->cdsBody1->RecNo() : 0, count = open ? dm->cdsBody1->RecordCount() : 0;
  // "0/0" stands for a closed or empty body and also for a line without a record number, such as
  // one not yet posted.
  Variant text(recNo > 0 && count > 0 ? xkv::IntToStr(recNo) + "/" + xkv::IntToStr(count) : AnsiString("0/0"));
  ConvertForDisplayInPlace(text);
  Status->Panels()->Items(kCounterPanel)->SetText(text.ToStr());
}

// Caches the translated caption by Ident for the life of the form, as the counters are rewritten
// very often. Default therefore matters only on the first call for an Ident.
const AnsiString& TfrmDouble::CounterCaption(const AnsiString& Ident, const AnsiString& Default) {
  auto caption = counterCaptions_.find(Ident);
  if (caption == counterCaptions_.end()) {
    AnsiString text;
    GetLangMsg("TfrmDouble", Ident, Default, true, text);
    caption = counterCaptions_.emplace(Ident, text).first;
  }
  return caption->second;
}

void TfrmDouble::pgHeadResize(TObject*) {
  if (OpenMode == homView && pgHead->ActivePage() != tbsBrowse) HeadPageHeight = pgHead->Height();
}

void TfrmDouble::pnlHeadResize(TObject*) { LayoutStatusStamp(); }

void TfrmDouble::LayoutStatusStamp() {
  // A hidden panel gives no useful place for the stamp. The next resize of the panel calls this
  // method again.
  if (!pnlHead->Visible()) return;
  ImgConfirm->SetParent(pnlHead);
  ImgConfirm->SetTop(5);
  // Keeps five pixels free at the right edge: on a panel 800 wide the stamp, 49 wide, starts at
  // 800 - 49 - 5 = 746.
  ImgConfirm->SetLeft(pnlHead->Width() - ImgConfirm->Width() - 5);
}

void TfrmDouble::gdHeadDblClick(TObject* Sender) {
  TfrmSingle::gdHeadDblClick(Sender);
  // A page switched in code raises no change event, so the layout for the page now active is
  // applied here.
  pgHeadChange(Sender);
}

void TfrmDouble::miBBSelectAllClick(TObject* Sender) {
  TfrmSingle::miBBSelectAllClick(Sender);
  pgHead->SetActivePage(tbsBrowse);
  pgHead->SetAlign(xkv::alClient);
  pgBody->SetVisible(false);
}

// ------------------------------------------------------------------ keys

void TfrmDouble::EnterBody() {
  pgBody->SetActivePageIndex(0);
  // This shows the body beside a head page but hides it on the list page. The focus test below
  // covers that case, since focusing a hidden grid would raise an exception.
  pgHeadChange(pgBody);
  if (gdBody1->CanFocus()) gdBody1->SetFocus();
}

void TfrmDouble::FormKeyPress(TObject* Sender, char& Key) {
  xkv::TWinControl* active = ActiveControl();
  if (!active) return;
  if (Key == '\r') {
    // The parent is checked too, because the active control may be an editor inside the grid. The
    // key is cleared so that the form does not also treat Enter as a move to the next control.
    if (dynamic_cast<xkv::TCustomGrid*>(active) || dynamic_cast<xkv::TCustomGrid*>(active->Parent())) {
      Key = 0;
      return;
    }
    TdmDouble* dm = DoubleModule();
    // Enter on the last head control leads into the first column of the body, but only while the
    // master is being edited. In a memo Enter has to stay a line break, so memos are left to the
    // inherited handler.
    if (dm && !vorn::IsBrowsing(dm->cdsMain) && !dynamic_cast<xkv::TCustomMemo*>(active) && active == LastHeadControl) {
      Key = 0;
      EnterBody();
      if (gdBody1->FieldCount() > 0) gdBody1->SetSelectedIndex(0);
      return;
    }
  }
  TfrmSingle::FormKeyPress(Sender, Key);
}

void TfrmDouble::FormKeyDown(TObject* Sender, Word& Key, xkv::TShiftState Shift) {
  const bool lookupKey = Key == xkv::VK_F2 || Key == xkv::VK_F3 || Key == xkv::VK_F4;
  // On a read-only body grid the lookup keys are swallowed, since a value picked there could not
  // be written.
  if (lookupKey && ActiveControl() == gdBody1 && gdBody1->ReadOnly()) {
    Key = 0;
    return;
  }
  // Ctrl+Down jumps into the body from anywhere on the form, in browsing as well as in editing.
  if (Key == xkv::VK_DOWN && Shift.Contains(xkv::ssCtrl)) {
    Key = 0;
    EnterBody();
    return;
  }
  TfrmSingle::FormKeyDown(Sender, Key, Shift);
}

void TfrmDouble::SendToSelf(xkv::Cardinal Message) {
  // SendMessage returns only after the message has been handled, so the component under the popup
  // menu, passed as a pointer, is still valid while it is used.
  xkv::SendMessage(Handle(), Message, 0, reinterpret_cast<intptr_t>(pmLookup->PopupComponent()));
}

void TfrmDouble::miOpenPickwinClick(TObject*) { SendToSelf(WM_OPENF2); }
void TfrmDouble::miOpenF3WindowClick(TObject*) { SendToSelf(WM_OPENF3); }
void TfrmDouble::miOpenF4WindowClick(TObject*) { SendToSelf(WM_OPENF4); }

void TfrmDouble::btnReFreshClick(TObject*) { RefreshQuery(); }

// ------------------------------------------------------------------ the body grid

TDataSet* TfrmDouble::BodyDataSet() const {
  TdmDouble* dm = DoubleModule();
  return dm ? dm->cdsBody1 : nullptr;
}

bool TfrmDouble::MasterIsEditing() const {
  TdmDouble* dm = DoubleModule();
  return dm && IsEditingState(dm->cdsMain);
}

void TfrmDouble::gdBody1Enter(TObject*) {
  TdmDouble* dm = DoubleModule();
  // Nothing is prepared when the form is browsing, when the grid is read-only or when a line is
  // already being edited, as on a return to the grid with that line open.
  if (!dm || !IsEditing() || gdBody1->ReadOnly() || IsEditingState(dm->cdsBody1)) return;
  // Taken before the master is posted, because posting can move the body's cursor. The line is
  // then restored if the number still lies within the record count.
  const int recNo = dm->cdsBody1->RecNo();
  if (IsEditingState(dm->cdsMain)) {
    // The master is posted so that its values are in place for the lines, and goes straight back
    // to editing because the document as a whole is still open.
    dm->cdsMain->Post();
    dm->cdsMain->Edit();
  }
  if (recNo > 0 && recNo <= dm->cdsBody1->RecordCount()) dm->cdsBody1->SetRecNo(recNo);
  // An empty body gets its first line at once, so that the user can start typing.
  if (dm->cdsBody1->IsEmpty()) dm->cdsBody1->Insert();
}

void TfrmDouble::gdBody1Exit(TObject*) {
  TDataSet* body = BodyDataSet();
  // Leaving the grid posts the open line, so the rest of the form does not work beside a
  // half-entered record.
  if (IsEditingState(body)) body->Post();
}

void TfrmDouble::gdBody1KeyDown(TObject*, Word& Key, xkv::TShiftState Shift) {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  // In browsing, Ctrl turns the pointer into a hand when the grid has a hint, and the key is
  // otherwise left alone. Ctrl+Delete is handled only in editing.
  if (!IsEditing()) {
    if (Shift.Contains(xkv::ssCtrl)) gdBody1->SetCursor(gdBody1->Hint().empty() ? xkv::crDefault : xkv::crHandPoint);
    return;
  }
  if (Key != xkv::VK_DELETE || !Shift.Contains(xkv::ssCtrl)) return;
  if (dm->cdsBody1->ReadOnly() || gdBody1->ReadOnly() || dm->cdsBody1->IsEmpty()) return;
  // Cleared before the question is asked, so that the grid does not delete the current line on its
  // own, whatever the answer.
  Key = 0;
  if (Brokers->ShowMsg("C", "000005", {""}, true, xkv::mbOK) != xkv::mrOk) return;
  // The line being typed goes too: it is dropped rather than posted (it may not be complete).
  if (IsEditingState(dm->cdsBody1)) dm->cdsBody1->Cancel();
  DeleteAllRecords(dm->cdsBody1, true, false);
}

void TfrmDouble::gdBody1KeyUp(TObject*, Word&, xkv::TShiftState) {
  // Releasing a key ends the link cursor started with Ctrl. gdBody1MouseUp does the same for the
  // mouse button.
  LinkCursorOn = false;
  gdBody1->SetCursor(xkv::crDefault);
}

void TfrmDouble::gdBody1MouseUp(TObject*, xkv::TMouseButton, xkv::TShiftState, int, int) {
  LinkCursorOn = false;
  gdBody1->SetCursor(xkv::crDefault);
}

void TfrmDouble::gdBody1CalcCellColors(TObject*, TField* Field, xkv::TGridDrawState, bool, xkv::TFont* Font,
                                       [[maybe_unused]] xkv::TBrush* Brush) {
#if XKV_EDITION >= 9
  // Each cell starts from plain black, whatever colour and style the font arrives with. The link
  // style is therefore applied after this.
  Font->SetColor(xkv::clBlack);
  Font->SetStyle({});
#endif
  // Links are marked only in browsing. In editing the same cells are ordinary input and keep the
  // normal font.
  if (!IsEditing() && Field && IsLinkField(Field->FieldName())) {
    Font->SetColor(kLinkColor);
    Font->SetStyle({xkv::fsUnderline});
  }
#if XKV_EDITION >= 9
  // Runs last, so a colour set for a cell here prevails over the link colour.
  DrawBodyColorCells(Field, Font, Brush);
#endif
}

xkv::TColor TfrmDouble::BodyTitleColor(TField* Field) const {
  TdmDouble* dm = DoubleModule();
  if (dm && Field && xkv::Pos(Field->FieldName() + ",", dm->DetailKeys + ",") > 0) return kDetailKeyTitleColor;
  return gdBody1->TitleColor();
}

int TfrmDouble::BodyTitleImage(TField* Field) const {
  TdmDouble* dm = DoubleModule();
  // Only the column the body is sorted by carries an arrow. Image 0 means ascending, 1 descending,
  // and -1 tells the caller to leave the title as it is.
  if (!dm || !Field || Field != dm->DetailSortField) return -1;
  return dm->IsAscendingIndex(dm->cdsBody1) ? 0 : 1;
}

void TfrmDouble::gdBody1CalcTitleAttributes(TObject*, TField* Field, xkv::TFont*, xkv::TBrush* Brush) {
  Brush->SetColor(BodyTitleColor(Field));
}

void TfrmDouble::gdBody1CalcTitleImage(TObject*, TField* Field, int& ImageIndex) {
  const int image = BodyTitleImage(Field);
  if (image >= 0) ImageIndex = image;
}

void TfrmDouble::gdBody1TitleButtonClick(TObject*, AnsiString FieldName) {
  if (TdmDouble* dm = DoubleModule()) dm->SortDetailByField(FieldName);
}

void TfrmDouble::HookBodyDateCombos() {
  TdmDouble* dm = DoubleModule();
  if (!dm || !gdBody1) return;
  AnsiString dateMask;
  dm->DateFieldEditMask(dateMask);
  for (int i = 0; i < gdBody1->ControlCount(); ++i) {
    auto* editor = dynamic_cast<xkv::TwwDBComboDlg*>(gdBody1->Controls(i));
    if (!editor || !editor->DataSource() || !editor->DataSource()->DataSet() || editor->DataField().empty()) continue;
    TField* field = editor->DataSource()->DataSet()->FindField(editor->DataField());
    // Date fields are recognised by their edit mask. Only their editors get the exit handler of
    // the base form, while other drop-down editors in the grid keep their own.
    if (field && field->EditMask() == dateMask)
      editor->OnExit = xkv::Bind(static_cast<TfrmBase*>(this), &TfrmBase::DateFieldDBComboDlgExit);
  }
}

void TfrmDouble::BodyCustomDlg(TObject* Sender) {
#if XKV_EDITION >= 9
  F2Mode = f2mOpen;
#endif
  // The dialog button acts like F2, but only while the master is being edited. In browsing a key
  // of 0 is passed instead.
  Word key = MasterIsEditing() ? xkv::VK_F2 : 0;
  OpenF2Lookup(key, dynamic_cast<xkv::TWinControl*>(Sender));
}

void TfrmDouble::OpenF2Lookup(Word& Key, xkv::TWinControl* Control) {
  TfrmSingle::OpenF2Lookup(Key, Control);
  TdmDouble* dm = DoubleModule();
  // The inherited lookup covers the head. The rest applies only when the request came from the
  // body grid or from an editor placed in it.
  if (!dm || !Control || (Control != gdBody1 && Control->Parent() != gdBody1)) return;
  TField* field = gdBody1->SelectedField();
  if (!field) return;
  if (!IsEditingState(dm->cdsBody1)) dm->cdsBody1->Edit();
#if XKV_EDITION >= 9
  // A position of 1 means that the name begins with "UDF", so UDF01 qualifies and XUDF01 does not.
  if (xkv::Pos("UDF", field->FieldName()) == 1) LookupUserField(dm->cdsBody1, field, "gdBody1");
#endif
}

TField* TfrmDouble::FieldOfTable(const AnsiString& Table, const AnsiString& Field) {
  // The inherited search goes first and its result wins. Only a field it does not find is looked
  // for in the body, and only if Table is the detail table named in the server parameters.
  TField* field = TfrmSingle::FieldOfTable(Table, Field);
  TdmDouble* dm = DoubleModule();
  if (field || !dm) return field;
  return Table == Brokers->ServerParams->Values("D11_TABLE") ? dm->cdsBody1->FindField(Field) : nullptr;
}

// ------------------------------------------------------------------ line information and states

void TfrmDouble::BindBodyInfoFields() {
  // Cleared before anything else, so that a return without a data module leaves no pointers from
  // an earlier binding.
  BodyInfoSlots.fill(nullptr);
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  // Names beyond the number of slots are ignored, so a long list cannot write past the array.
  const int count = std::min<int>(CountFields(BodyInfoFields, ","), BodyInfoSlots.size());
  for (int i = 0; i < count; ++i) {
    // Tokens are numbered from 1 and slots from 0, hence i + 1.
    const AnsiString name = xkv::Trim(GetToken(BodyInfoFields, ",", i + 1));
    AnsiString controlType, parameters;
    // A field shown through its own edit control is represented by that control, whose component
    // name is in the parameters. Other fields are used directly. A name that is not found leaves a
    // null slot, which ShowBodyLineInfo skips.
    xkv::wwDataSet_GetControl(dm->cdsBody1, name, controlType, parameters);
    if (controlType == "CustomEdit")
      BodyInfoSlots[i] = FindComponent(parameters);
    else
      BodyInfoSlots[i] = dm->cdsBody1->FindField(name);
  }
}

void TfrmDouble::ShowBodyLineInfo() {
  AnsiString text;
  for (xkv::TComponent* slot : BodyInfoSlots) {
    if (auto* edit = dynamic_cast<xkv::TCustomEdit*>(slot))
      text += xkv::Trim(edit->Text()) + " ";
    else if (auto* field = dynamic_cast<TField*>(slot))
      text += xkv::Trim(field->Text()) + " ";
  }
  // Each part was added with a space after it, so the last one is removed: "A01 " and "Bolt "
  // become "A01 Bolt". With no bound slots the text is empty and there is nothing to remove.
  if (!text.empty()) text.pop_back();
  Status->Panels()->Items(kLinePanel)->SetText(text);
}

bool TfrmDouble::IsLockedByState() {
  // A missing status field or a null status leaves the document unlocked. Only the exact values
  // "Y", "U" and "V" lock it.
  if (!StatusField || StatusField->IsNull()) return false;
  const AnsiString text = StatusField->AsString();
  return text == "Y" || text == "U" || text == "V";
}

void TfrmDouble::EnableCommands() {
  // The inherited method has to run first, because the lines below only narrow what it allows. A
  // command it has disabled stays disabled even for an unlocked document.
  TfrmSingle::EnableCommands();
  if (!DoubleModule()) return;
  const bool locked = IsLockedByState();
  for (xkv::TControl* control : std::initializer_list<xkv::TControl*>{btnEdit, btnDelete})
    control->SetEnabled(control->Enabled() && !locked);
  for (TMenuItem* item : {miEdit, miDelete}) item->SetEnabled(item->Enabled() && !locked);
  mnuCopy->SetVisible(false);
  mnuCopy->SetEnabled(btnFirst->Enabled());
  ShowStatusStamp();
  // Attachments are open either while a record can be browsed, judged by the command for the last
  // record, or while one is being modified. A new document is thus covered only if that command is
  // enabled.
  btnAttach->SetEnabled(AttachmentsEnabled && (miLast->Enabled() || EditState == esModify));
#if XKV_EDITION < 9
  LoadAttachmentKeys();
#endif
  ShowAttachmentImage();
#if XKV_EDITION >= 9
  miBodyToExcel->SetEnabled(miTable2Excel->Enabled());
  miBodyToExcel2->SetEnabled(miTable2Excel->Enabled());
#endif
  // Stamp, attachment image and flow commands all follow the current record, so they are refreshed
  // together with the commands.
  UpdateFlowActions();
}

void TfrmDouble::ApplyRecordRights(TDataSet* DataSet) {
  TfrmSingle::ApplyRecordRights(DataSet);
  // The counter panels are shared with the head count, so the body's line number is written only
  // while the body is in view.
  if (pgHead->ActivePage() != tbsBrowse && pgBody->Visible()) ShowBodyCounter();
}

void TfrmDouble::ShowEditState(xkv::Byte Code) {
  TfrmSingle::ShowEditState(Code);
  // Code 1 is the browsing state: the body grid becomes read-only and the foot panel is disabled
  // with its buttons. Other codes open them for editing.
  gdBody1->SetReadOnly(Code == 1);
  const bool editing = Code != 1;
  pnlFoot->SetEnabled(editing);
  for (int i = 0; i < pnlFoot->ControlCount(); ++i) {
    xkv::TControl* control = pnlFoot->Controls(i);
    // The buttons are set one by one as well, because a disabled panel blocks clicks without
    // making its buttons look disabled.
    if (dynamic_cast<xkv::TBitBtn*>(control) || dynamic_cast<xkv::TSpeedButton*>(control))
      control->SetEnabled(editing);
  }
}

void TfrmDouble::UpdateBatchMenu() {
  TfrmSingle::UpdateBatchMenu();
  const bool browsing = EditState == esBrowse, hasStatus = !StatusFieldName.empty();
  miBBConfirm->SetEnabled(CanConfirm && browsing && hasStatus);
  miBBCancelConfirm->SetEnabled(CanUnconfirm && browsing && hasStatus);
  // Selecting is offered as soon as one batch command is possible. This must be worked out before
  // the selection is taken into account: otherwise, with nothing selected, the commands would be
  // off, and selecting along with them.
  miBBSelectAll->SetEnabled(miBBConfirm->Enabled() || miBBCancelConfirm->Enabled() || miBBPrint->Enabled());
  miBBUnSelectAll->SetEnabled(miBBSelectAll->Enabled());
  if (TdmSingle* dm = SingleModule()) dm->SetMultiSelectVisible(miBBSelectAll->Enabled());
  const bool selected = !gdHead->SelectedList().empty();
  // Second pass: the commands also need at least one selected record. With the right to confirm
  // and no selection, miBBSelectAll is enabled while miBBConfirm is not.
  for (TMenuItem* item : {miBBConfirm, miBBCancelConfirm, miBBPrint}) item->SetEnabled(item->Enabled() && selected);
}

#if XKV_EDITION >= 9
void TfrmDouble::miBodyToExcelClick(TObject*) {
  if (TdmDouble* dm = DoubleModule()) dm->ExportMasterDetailToExcel(dm->cdsMain, dm->cdsBody1, true);
}

void TfrmDouble::miBodyToExcel2Click(TObject*) {
  if (TdmDouble* dm = DoubleModule()) dm->ExportMasterDetailToXlsFile(dm->cdsMain, dm->cdsBody1);
}
#endif

// ------------------------------------------------------------------ the data module's view of the form

TfrmDouble* TDoubleFormLink::Form() { return static_cast<TfrmDouble*>(this); }
// The data module reaches the form only through these forwarding methods. Form() converts without
// a check, so a TDoubleFormLink must always be part of a TfrmDouble.
void TDoubleFormLink::ShowBodyLineInfo() { Form()->ShowBodyLineInfo(); }
xkv::TwwDBGrid* TDoubleFormLink::BodyGrid() { return Form()->gdBody1; }
xkv::TStatusBar* TDoubleFormLink::StatusBar() { return Form()->Status; }
bool TDoubleFormLink::IsBrowsePageActive() { return Form()->pgHead->ActivePage() == Form()->tbsBrowse; }
bool TDoubleFormLink::IsBodyPageVisible() { return Form()->pgBody->Visible(); }
// The qualified name picks the form's data member, since the link's method bears the same name.
bool TDoubleFormLink::BodyTitleSortEnabled() { return Form()->TfrmDouble::BodyTitleSortEnabled; }

}  // namespace vorn

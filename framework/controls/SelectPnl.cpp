// TSelectPanel and its parts.
#include "framework/controls/SelectPnl.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

namespace {

// Builds a group box for entering either a range, with a start and an end edit, or a list of
// discrete values; in sp_UserChoice a check box switches between the two panels. The constructor
// makes the children, binds their events, then fills in words and hints and lays everything out.
// Later changes of size, font or words come back through Relayout, which works from style_. Child
// events are passed on to the box's own handlers, and leaving the box puts a reversed range in
// order.
const std::vector<AnsiString> kStyleNames{"sp_Range", "sp_Discrete", "sp_UserChoice"};
constexpr int kButtonSize = 23;
constexpr int kRangeEditHeight = 24;

// The texts of the hints the children show, in the order ChildHints gives them.
const char* const kChildHints[] = {
    "用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗", "区间选择-截止信息", "区间选择-截止信息开窗",
    "多选-己选择的信息", "多选-信息开窗", "多选-删除一笔信息", "多选-删除己选信息",
};

// The first column past the control, so adding 2 to it leaves a gap of two pixels; Bottom works
// the same way for rows.
int Right(const TControl* c) { return c->Left() + c->Width(); }
int Bottom(const TControl* c) { return c->Top() + c->Height(); }

void MoveTo(TControl* c, int left, int top) { c->SetBounds(left, top, c->Width(), c->Height()); }

// Goes down through nested containers, since the edits and the list sit inside inner panels. Each
// descendant gets the same value, so a child disabled on its own is enabled again together with
// the box.
void EnableTree(TWinControl* parent, bool enabled) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    c->SetEnabled(enabled);
    if (auto* win = dynamic_cast<TWinControl*>(c)) EnableTree(win, enabled);
  }
}

int CountOf(const AnsiString& text, const AnsiString& sign) {
  // An empty sign would be found at every position and the search would never move on.
  if (sign.empty()) return 0;
  int count = 0;
  for (size_t pos = text.find(sign); pos != AnsiString::npos; pos = text.find(sign, pos + sign.size())) ++count;
  return count;
}

// Gives one part more than there are signs, with empty parts kept: "a//b" at "/" gives "a", "" and
// "b". The sign must not be empty, or start would never advance; DateValue gets here only after
// CountOf has found one.
std::vector<AnsiString> SplitAt(const AnsiString& text, const AnsiString& sign) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (size_t pos = text.find(sign); pos != AnsiString::npos; pos = text.find(sign, start)) {
    parts.push_back(text.substr(start, pos - start));
    start = pos + sign.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The text of column `column` of an item: the caption, else the sub-item (empty when missing).
AnsiString ColumnText(const TListItem* item, int column) {
  if (column == 0) return item->Caption();
  // Column 1 is sub-item 0, because the caption takes column 0.
  int sub = column - 1;
  return sub < item->SubItems()->Count() ? item->SubItems()->Get(sub) : AnsiString();
}

}  // namespace

// ---------------------------------------------------------------- companion classes

XKV_DEFINE_CLASS(TKoltCheckBox, TBitCheckBox)
XKV_DEFINE_CLASS(TKoltMaskEdit, TMaskEdit)
XKV_DEFINE_CLASS(TKoltListView, TListView, MessageHandler(meta, WM_LBUTTONDOWN, &TKoltListView::WMLButtonDown))

void TKoltMaskEdit::Change() {
  // SetEditMask sets SuppressChange while it empties and refills the edit, so this rewriting
  // raises no change event.
  if (!SuppressChange) inherited::Change();
}

void TKoltListView::WMLButtonDown(TMessage& msg) {
  // The list asks for the focus before it handles the click. If the focus does not arrive, the
  // click is dropped and the selection stays as it was.
  SetFocus();
  if (Focused()) InheritedMessage(StaticClass(), msg);
}

// ---------------------------------------------------------------- TSelectPanel

XKV_DEFINE_CLASS(
    TSelectPanel, TGroupBox, MessageHandler(meta, WM_SIZE, &TSelectPanel::WMSize);
    MessageHandler(meta, CM_FONTCHANGED, &TSelectPanel::CMFontChanged);
    meta.Property("Style", &TSelectPanel::Style, &TSelectPanel::SetStyle, kStyleNames, "TSelectStyle")
        .Property("ValueType", &TSelectPanel::ValueType, &TSelectPanel::SetValueType,
                  {"vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask"}, "TValueType")
        .Property("HintWord", &TSelectPanel::HintWord, &TSelectPanel::SetHintWord)
        .Property("BeginWords", &TSelectPanel::BeginWords, &TSelectPanel::SetBeginWords)
        .Property("FinalWords", &TSelectPanel::FinalWords, &TSelectPanel::SetFinalWords)
        .Property("UserChoice", &TSelectPanel::UserChoice, &TSelectPanel::SetUserChoice)
        .Property("UseVertical", &TSelectPanel::UseVertical, &TSelectPanel::SetUseVertical)
        .Property("CanOpenWin", &TSelectPanel::CanOpenWin, &TSelectPanel::SetCanOpenWin)
        .Property("GlyphIndex", &TSelectPanel::GlyphIndex, &TSelectPanel::SetGlyphIndex)
        .Property("EditMask", &TSelectPanel::EditMask, &TSelectPanel::SetEditMask)
        .Property("DateType", &TSelectPanel::DateType, &TSelectPanel::SetDateType,
                  {"dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD", "dt_YYYMMDD"}, "TDateType")
        .Property("DateSign", &TSelectPanel::DateSign, &TSelectPanel::SetDateSign)
        .Property("AutoChangeDateSite", &TSelectPanel::AutoChangeDateSite, &TSelectPanel::SetAutoChangeDateSite)
        .Property("Discard", &TSelectPanel::Discard, &TSelectPanel::SetDiscard)
        .Property("UseDiscard", &TSelectPanel::UseDiscard, &TSelectPanel::SetUseDiscard)
        .Property("CheckDuplicate", &TSelectPanel::CheckDuplicate, &TSelectPanel::SetCheckDuplicate,
                  {"cd_None", "cd_CheckCase", "cd_CaseInsensitive"}, "TCheckDuplicate")
        .Property("SortListBox", &TSelectPanel::SortListBox, &TSelectPanel::SetSortListBox)
        .Property("ChildHints", &TSelectPanel::ChildHints, &TSelectPanel::SetChildHints)
        .Property("OtherWidth", &TSelectPanel::OtherWidth, &TSelectPanel::SetOtherWidth)
        .Property("OtherHeight", &TSelectPanel::OtherHeight, &TSelectPanel::SetOtherHeight)
        .Property("Items", &TSelectPanel::Items, &TSelectPanel::SetItems)
        .Property("ColumnCaptions", &TSelectPanel::ColumnCaptions, &TSelectPanel::SetColumnCaptions)
        .Property("Columns", &TSelectPanel::Columns, &TSelectPanel::SetColumns)
        .Property("ShowColumnHeader", &TSelectPanel::ShowColumnHeader, &TSelectPanel::SetShowColumnHeader)
        .Property("ColumnsAutoSize", &TSelectPanel::ColumnsAutoSize, &TSelectPanel::SetColumnsAutoSize)
        .Property("HideSelection", &TSelectPanel::HideSelection, &TSelectPanel::SetHideSelection)
        .Event("OnTypeClick", &TSelectPanel::OnTypeClick)
        .Event("OnClearClick", &TSelectPanel::OnClearClick)
        .Event("OnOpenWinClick", &TSelectPanel::OnOpenWinClick)
        .Event("OnDeleteClick", &TSelectPanel::OnDeleteClick)
        .Event("OnStyleChanging", &TSelectPanel::OnStyleChanging)
        .Event("OnStyleChange", &TSelectPanel::OnStyleChange)
        .Event("OnItemSelect", &TSelectPanel::OnItemSelect)
        .Event("OnItemChange", &TSelectPanel::OnItemChange)
        .Event("OnItemChanging", &TSelectPanel::OnItemChanging))

TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner),
      beginWords_(std::make_unique<TStringList>()),
      finalWords_(std::make_unique<TStringList>()),
      childHints_(std::make_unique<TStringList>()),
      columnCaptions_(std::make_unique<TStringList>()) {
  SetBounds(Left(), Top(), 353, 45);
  CreateParts();
  BindChildEvents();
  // Added before OnChange is bound, so no layout runs here and the captions are set by hand below.
  // The first entry serves the horizontal layout, the second the vertical one.
  for (int i = 0; i < 2; ++i) {
    beginWords_->Add("起");
    finalWords_->Add("止");
  }
  beginWords_->OnChange = Bind(this, &TSelectPanel::WordsChanged);
  finalWords_->OnChange = Bind(this, &TSelectPanel::WordsChanged);
  // Bound before the hints are added, unlike the words: each Add runs HintsChanged, which hands
  // the hints to the children.
  childHints_->OnChange = Bind(this, &TSelectPanel::HintsChanged);
  for (const char* hint : kChildHints) childHints_->Add(hint);
  beginLabel_->SetCaption(beginWords_->Get(0));
  endLabel_->SetCaption(finalWords_->Get(0));
  SetHintWord("区间选择");
  checkBox_->SetChecked(userChoice_);
  ShowParts(style_);
  Relayout();
}

TSelectPanel::~TSelectPanel() = default;

namespace {

// The panel is the owner of every part, also of those whose parent is an inner panel.
// BindChildEvents relies on this to reach them all through ComponentList.
template <class T>
T* Part(TSelectPanel* panel, TWinControl* parent, const char* name) {
  auto* c = new T(panel);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

// A flat 23 by 23 button of one glyph.
template <class T>
T* GlyphButton(TSelectPanel* panel, TWinControl* parent, const char* name, int glyph, int images) {
  auto* b = Part<T>(panel, parent, name);
  b->SetFlat(true);
  b->SetBounds(0, 0, kButtonSize, kButtonSize);
  b->SetGlyphIndex(glyph);
  b->SetNumGlyphs(images);
  return b;
}

// The caption is a blank so that no text is written across the panel behind its children.
TPanel* PlainPanel(TSelectPanel* panel, const char* name) {
  auto* p = Part<TPanel>(panel, panel, name);
  p->SetBevelInner(bvNone);
  p->SetBevelOuter(bvNone);
  p->SetCaption(" ");
  return p;
}

}  // namespace

// A container is made before the parts placed in it. Nothing else in the class may run earlier, as
// setters and layout use these pointers without a null test.
void TSelectPanel::CreateParts() {
  checkBox_ = Part<TKoltCheckBox>(this, this, "chkRange");
  checkBox_->SetBounds(16, 17, checkBox_->Width(), checkBox_->Height());
  rangePanel_ = PlainPanel(this, "pnlRange");
  beginLabel_ = Part<TLabel>(this, rangePanel_, "lblBegin");
  beginEdit_ = Part<TKoltMaskEdit>(this, rangePanel_, "edtBegin");
  beginEdit_->SetHeight(kRangeEditHeight);
  beginButton_ = GlyphButton<TF2Button>(this, rangePanel_, "btnBegin", glyphIndex_, 1);
  endLabel_ = Part<TLabel>(this, rangePanel_, "lblEnd");
  endEdit_ = Part<TKoltMaskEdit>(this, rangePanel_, "edtEnd");
  endEdit_->SetHeight(kRangeEditHeight);
  endButton_ = GlyphButton<TF2Button>(this, rangePanel_, "btnEnd", glyphIndex_, 1);
  listPanel_ = PlainPanel(this, "pnlList");
  listView_ = Part<TKoltListView>(this, listPanel_, "lvList");
  listView_->SetViewStyle(vsReport);
  listView_->SetMultiSelect(true);
  listView_->SetRowSelect(true);
  listView_->SetReadOnly(true);
  listView_->SetShowColumnHeaders(false);
  listView_->SetHideSelection(false);
  listView_->SetSortType(stNone);
  listView_->SetCursor(crHandPoint);
  // A report view shows its items through columns, so one is made even though the header is
  // hidden. SetColumnCaptions replaces it.
  TListColumn* column = listView_->Columns()->Add();
  column->SetCaption("Data");
  column->SetAutoSize(true);
  listButton_ = GlyphButton<TF2Button>(this, listPanel_, "btnList", glyphIndex_, 1);
  listButton_->SetAutoAlign(false);
  deleteButton_ = GlyphButton<TGSpeedButton>(this, listPanel_, "btnDelete", 47, 1);
  clearButton_ = GlyphButton<TGSpeedButton>(this, listPanel_, "btnClear", 4, 2);
}

void TSelectPanel::BindChildEvents() {
  checkBox_->OnClick = Bind(this, &TSelectPanel::RangeCheckClick);
  // One handler serves all three look-up buttons; it tells them apart by the sender.
  for (TF2Button* b : {beginButton_, endButton_, listButton_}) b->OnClick = Bind(this, &TSelectPanel::OpenWinButtonClick);
  deleteButton_->OnClick = Bind(this, &TSelectPanel::DeleteClick);
  clearButton_->OnClick = Bind(this, &TSelectPanel::ClearClick);
  listView_->OnColumnClick = Bind(this, &TSelectPanel::ListColumnClick);
  listView_->OnSelectItem = Bind(this, &TSelectPanel::ListSelectItem);
  listView_->OnChange = Bind(this, &TSelectPanel::ListChange);
  listView_->OnChanging = Bind(this, &TSelectPanel::ListChanging);
  for (TWinControl* c : std::initializer_list<TWinControl*>{checkBox_, beginEdit_, endEdit_, listView_}) {
    c->OnKeyDown = Bind(this, &TSelectPanel::ChildKeyDown);
    c->OnKeyUp = Bind(this, &TSelectPanel::ChildKeyUp);
    c->OnKeyPress = Bind(this, &TSelectPanel::ChildKeyPress);
  }
  // The check box is not in this list: its OnClick is already RangeCheckClick, and only its double
  // click is passed on.
  std::initializer_list<TControl*> clicked{rangePanel_, listPanel_, beginLabel_, endLabel_, beginEdit_, endEdit_, listView_};
  for (TControl* c : clicked) c->OnClick = Bind(this, &TSelectPanel::ChildClick);
  for (TControl* c : clicked) c->OnDblClick = Bind(this, &TSelectPanel::ChildDblClick);
  checkBox_->OnDblClick = Bind(this, &TSelectPanel::ChildDblClick);
  // Runs over all owned controls, buttons and labels included, so it has to come after
  // CreateParts; a part created later would have no mouse events.
  for (TComponent* c : ComponentList())
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->OnMouseDown = Bind(this, &TSelectPanel::ChildMouseDown);
      control->OnMouseUp = Bind(this, &TSelectPanel::ChildMouseUp);
      control->OnMouseMove = Bind(this, &TSelectPanel::ChildMouseMove);
    }
}

// ---------------------------------------------------------------- setters

void TSelectPanel::SetStyle(TSelectStyle v) {
  TSelectStyle newStyle = v;
  bool accept = true;
  if (!Designing() && OnStyleChanging) OnStyleChanging(this, style_, newStyle, accept);
  // A refusal returns before anything has changed.
  if (!accept) return;
  ShowParts(newStyle);
  // Only a step into or out of sp_Range exchanges the sizes; sp_Discrete to sp_UserChoice keeps
  // them. A vertical range already uses the other size, and during loading the size comes from the
  // form.
  bool swaps = newStyle != style_ && (newStyle == sp_Range || style_ == sp_Range);
  if (swaps && !useVertical_ && !HasState(csLoading)) SwapSizes();
  // A WM_SIZE raised by the two steps above runs Relayout with style_, which is still the old one.
  // The layout for the new style therefore has to come after them.
  LayOut(newStyle);
  TSelectStyle old = style_;
  if (!Designing() && OnStyleChange) OnStyleChange(this, old, newStyle);
  // Stored last, so code called up to here, the OnStyleChange handler included, still finds the
  // old style in force.
  style_ = newStyle;
}

void TSelectPanel::SetHintWord(const AnsiString& v) {
  checkBox_->SetCaption(v);
  hintWord_ = v;
  // The width is measured from the caption, so the new text has to be in place first.
  FitCheckBox();
}

void TSelectPanel::SetUserChoice(bool v) {
  // Without effect in the other styles, so Style has to be set before UserChoice.
  if (style_ != sp_UserChoice) return;
  checkBox_->SetChecked(v);
  // Takes the same way as a click: userChoice_, the front panel and OnTypeClick all follow from
  // here.
  RangeCheckClick(checkBox_);
}

void TSelectPanel::SetUseVertical(bool v) {
  // Setting the same value again must stop here, because SwapSizes exchanges two sizes and a
  // second run would undo the first.
  if (style_ != sp_Range || v == useVertical_) return;
  useVertical_ = v;
  if (!HasState(csLoading)) SwapSizes();
  Relayout();
}

// No entries leave the label as it is; one entry is shown in every layout; of more, the first two
// are kept.
void TSelectPanel::SetWords(TStringList* words, TStringList* v) {
  // The handler is taken off during the refill; otherwise WordsChanged would lay out the box in
  // the middle of it.
  TNotifyEvent changed = words->OnChange;
  words->OnChange = nullptr;
  words->Clear();
  // A null list counts as one without entries: the stored words are cleared and the label keeps
  // its caption.
  int count = v ? std::min(v->Count(), 2) : 0;
  for (int i = 0; i < count; ++i) words->Add(v->Get(i));
  words->OnChange = changed;
  if (count == 0) return;
  TLabel* label = words == beginWords_.get() ? beginLabel_ : endLabel_;
  label->SetCaption(count == 2 && style_ == sp_UserChoice ? words->Get(1) : words->Get(0));
  // Relayout, reached through this message, picks the entry that fits the layout with LabelWord,
  // so a vertical range gets its second word here. It also moves the edits to suit the new label
  // width.
  Perform(WM_SIZE);
}

void TSelectPanel::WordsChanged(TObject* sender) {
  // While a list is being refilled entry by entry, the layout waits for the second word.
  if (static_cast<TStringList*>(sender)->Count() >= 2) Relayout();
}

// Entry counts from 1. With the single word "From", entry 2 also gives "From"; with no words the
// current caption is returned.
AnsiString TSelectPanel::LabelWord(const TStringList* words, int entry, const AnsiString& current) const {
  if (words->Count() >= entry) return words->Get(entry - 1);
  return words->Count() > 0 ? words->Get(0) : current;
}

void TSelectPanel::SetEditMask(const AnsiString& v) {
  editMask_ = v;
  // The start edit serves as a probe: emptied and given the mask, its text is what a blank entry
  // looks like under that mask. IsBlank and DateValue compare against this emptyText_. The user's
  // text is put back afterwards.
  AnsiString remembered = beginEdit_->Text();
  beginEdit_->SuppressChange = true;
  beginEdit_->SetText({});
  beginEdit_->SetEditMask(v);
  endEdit_->SetEditMask(v);
  emptyText_ = beginEdit_->Text();
  beginEdit_->SetText(remembered);
  beginEdit_->SuppressChange = false;
}

void TSelectPanel::SetCanOpenWin(bool v) {
  if (v == canOpenWin_) return;
  canOpenWin_ = v;
  for (TF2Button* b : {beginButton_, endButton_, listButton_}) b->SetVisible(v);
  // The range layouts read canOpenWin_ and give the buttons' room to the edits when it is false.
  Relayout();
}

void TSelectPanel::SetGlyphIndex(int v) {
  if (v == glyphIndex_) return;
  beginButton_->SetGlyphIndex(v);
  // The other two take over the number the start button reports after the change, so all three
  // show the same glyph.
  endButton_->SetGlyphIndex(beginButton_->GlyphIndex());
  listButton_->SetGlyphIndex(beginButton_->GlyphIndex());
  glyphIndex_ = v;
}

void TSelectPanel::SetChildHints(TStringList* v) {
  if (v) childHints_->Assign(v);
}

void TSelectPanel::HintsChanged(TObject*) {
  // The order must match kChildHints, since a hint reaches its control by position alone.
  TControl* const children[] = {checkBox_, beginEdit_, beginButton_, endEdit_, endButton_,
                                listView_, listButton_, deleteButton_, clearButton_};
  // A list shorter than the children leaves the remaining hints as they were; extra entries are
  // ignored.
  int count = std::min(childHints_->Count(), static_cast<int>(std::size(children)));
  for (int i = 0; i < count; ++i) children[i]->SetHint(childHints_->Get(i));
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v) {
  // RemoveDuplicates compares neighbours only, so equal captions must stand together first. The
  // call below also needs the new mode already stored.
  if (v != cd_None) SetSortListBox(true);
  checkDuplicate_ = v;
  if (!RangeShown()) RemoveDuplicates();
}

void TSelectPanel::SetSortListBox(bool v) {
  sortListBox_ = v;
  listView_->SetSortType(v ? stText : stNone);
}

TStringList* TSelectPanel::ColumnCaptions() const {
  // The list is filled anew from the columns at each call. It is a copy that the panel owns:
  // changing it does not change the columns, and the next call overwrites it.
  columnCaptions_->Clear();
  for (int i = 0; i < listView_->Columns()->Count(); ++i) columnCaptions_->Add(listView_->Column(i)->Caption());
  return columnCaptions_.get();
}

void TSelectPanel::SetColumnCaptions(TStringList* v) {
  // The old columns go in any case, so a null list leaves the view without columns.
  listView_->Columns()->Clear();
  for (int i = 0; v && i < v->Count(); ++i) {
    TListColumn* column = listView_->Columns()->Add();
    column->SetCaption(v->Get(i));
    column->SetAutoSize(true);
  }
}

// ---------------------------------------------------------------- operations

bool TSelectPanel::RangeShown() const {
  return style_ == sp_Range || (style_ == sp_UserChoice && checkBox_->Checked());
}

void TSelectPanel::SetEnabled(bool v) {
  inherited::SetEnabled(v);
  // Applied to each child as well, so that the edits, buttons and list show the state themselves.
  EnableTree(this, v);
}

void TSelectPanel::SetFocus() {
  inherited::SetFocus();
  // The list takes the focus over from the box when it is the part in use.
  if (!RangeShown()) listView_->SetFocus();
}

void TSelectPanel::DoExit() {
  // Comes before the inherited call, so that an exit handler already reads the ordered range.
  PutRangeInOrder();
  inherited::DoExit();
}

void TSelectPanel::CreateWnd() {
  inherited::CreateWnd();
  Relayout();
}

void TSelectPanel::WMSize(TMessage& msg) {
  // The inherited handling comes first, so the layout reads the box's new size. SetWords and
  // ShowParts also send this message just to get a new layout.
  InheritedMessage(StaticClass(), msg);
  Relayout();
}

void TSelectPanel::CMFontChanged(TMessage& msg) {
  // The font's height decides where the panels begin below the caption, so a new font moves
  // everything.
  InheritedMessage(StaticClass(), msg);
  Relayout();
}

// ---------------------------------------------------------------- layout

void TSelectPanel::ShowParts(TSelectStyle style) {
  // In the designer the visibility is left alone; which panel is seen there depends on the front
  // and back order set by the layout.
  if (Designing()) return;
  checkBox_->SetVisible(style == sp_UserChoice);
  // Exactly one of the two panels is visible after this. The check box counts only in
  // sp_UserChoice, where the line above has just made it visible.
  bool range = style == sp_Range || (style == sp_UserChoice && checkBox_->Visible() && checkBox_->Checked());
  rangePanel_->SetVisible(range);
  listPanel_->SetVisible(!range);
  if (ComponentState() != 0) Perform(WM_SIZE);
}

void TSelectPanel::FitCheckBox() {
  const TFont& font = *checkBox_->Font();
  // A caption 60 pixels wide gives a control 84 wide; the extra 24 hold the box in front of the
  // text.
  checkBox_->SetBounds(checkBox_->Left(), checkBox_->Top(), TextWidthOf(font, checkBox_->Caption()) + 24,
                       TextHeightOf(font) + 2);
}

void TSelectPanel::Relayout() {
  FitCheckBox();
  // Uses the stored style. SetStyle calls LayOut directly because style_ is not yet changed at
  // that point.
  LayOut(style_);
}

void TSelectPanel::LayOut(TSelectStyle style) {
  switch (style) {
    case sp_Range:
      checkBox_->Hide();
      PlaceInFront(rangePanel_);
      if (useVertical_)
        VerticalRangeLayout();
      else
        HorizontalRangeLayout();
      break;
    case sp_Discrete:
      checkBox_->Hide();
      PlaceInFront(listPanel_);
      ListLayout();
      break;
    case sp_UserChoice:
      checkBox_->Show();
      // Placing comes first, since both inner layouts read the panels' sizes. Both panels are laid
      // out, so a click on the check box only has to exchange them. The range is vertical here
      // whatever useVertical_ says.
      PlaceUserChoicePanels();
      VerticalRangeLayout();
      ListLayout();
      break;
  }
}

// The front panel fills the box below its caption; the other one lies behind with the same bounds.
void TSelectPanel::PlaceInFront(TPanel* front) {
  TPanel* back = front == rangePanel_ ? listPanel_ : rangePanel_;
  front->BringToFront();
  checkBox_->SendToBack();
  back->SendToBack();
  int top = TextHeightOf(*Font()) + 3;
  // With a caption height of 13, a bevel width of 1 and a box of 353 by 45, the panel starts at
  // (2, 16) and is 348 wide and 26 high.
  TRect bounds = Bounds(2, top, Width() - 2 - front->BevelWidth() - 2, Height() - top - front->BevelWidth() - 2);
  front->SetBoundsRect(bounds);
  back->SetBoundsRect(bounds);
}

// The check box at the top, the chosen panel below it.
void TSelectPanel::PlaceUserChoicePanels() {
  checkBox_->BringToFront();
  MoveTo(checkBox_, 16, TextHeightOf(*Font()) + 1);
  // Reads userChoice_, not the check box, so the field has to be brought up to date before this
  // runs.
  TPanel* front = userChoice_ ? rangePanel_ : listPanel_;
  TPanel* back = front == rangePanel_ ? listPanel_ : rangePanel_;
  front->BringToFront();
  // If both fonts are 13 high, the check box stands at 14 and the panels begin at 13 + 14 + 2 =
  // 29.
  int top = TextHeightOf(*checkBox_->Font()) + checkBox_->Top() + 2;
  TRect bounds = Bounds(2, top, Width() - 2 - 2, Height() - top - 2);
  front->SetBoundsRect(bounds);
  back->SetBoundsRect(bounds);
}

// Start label, edit and button, then end label, edit and button in one row.
void TSelectPanel::HorizontalRangeLayout() {
  int pw = rangePanel_->Width(), ph = rangePanel_->Height();
  // The caption is set before anything is measured, because the edit starts where the label ends.
  beginLabel_->SetCaption(LabelWord(beginWords_.get(), 1, beginLabel_->Caption()));
  // Centres the row: a panel 26 high with edits of 24 gives 1.
  int top = (ph - beginEdit_->Height()) / 2;
  MoveTo(beginLabel_, 2, top);
  int fixed = beginLabel_->Left() + beginLabel_->Width() + endLabel_->Width();
  // Both edits share what labels, buttons and gaps leave over. For a panel of 348, labels 12 wide
  // and buttons of 23, fixed is 26 and the width (348 - 26 - 46 - 8) / 2 - 1 = 133; the last
  // button then ends at 347.
  int width = canOpenWin_ ? (pw - fixed - beginButton_->Width() - endButton_->Width() - 8) / 2 - 1 : (pw - fixed - 4) / 2 - 1;
  beginEdit_->SetBounds(Right(beginLabel_) + 1, top, width, beginEdit_->Height());
  if (canOpenWin_) MoveTo(beginButton_, Right(beginEdit_) + 2, top);
  endLabel_->SetCaption(LabelWord(finalWords_.get(), 1, endLabel_->Caption()));
  MoveTo(endLabel_, canOpenWin_ ? Right(beginButton_) + 2 : Right(beginEdit_) + 4, top);
  endEdit_->SetBounds(Right(endLabel_) + 2, top, width, endEdit_->Height());
  if (canOpenWin_) MoveTo(endButton_, Right(endEdit_) + 2, top);
}

// The start row above the end row, the rows spaced evenly.
void TSelectPanel::VerticalRangeLayout() {
  int pw = rangePanel_->Width(), ph = rangePanel_->Height();
  // Three equal gaps: above, between and below the rows. A panel 72 high with two edits of 24
  // gives 8.
  int gap = (ph - beginEdit_->Height() - endEdit_->Height()) / 3;
  beginLabel_->SetCaption(LabelWord(beginWords_.get(), 2, beginLabel_->Caption()));
  MoveTo(beginLabel_, 2, gap);
  int fixed = beginLabel_->Left() + beginLabel_->Width();
  // For a panel of 200 and a start label 12 wide, fixed is 14 and the width 200 - 14 - 23 - 4 =
  // 159; the edit runs from 16 to 175 and the button from 176 to 199.
  int width = canOpenWin_ ? pw - fixed - beginButton_->Width() - 4 : pw - fixed - 2;
  beginEdit_->SetBounds(Right(beginLabel_) + 2, gap, width, beginEdit_->Height());
  if (canOpenWin_) MoveTo(beginButton_, Right(beginEdit_) + 1, gap);
  endLabel_->SetCaption(LabelWord(finalWords_.get(), 2, endLabel_->Caption()));
  // The label's top equals the gap, so this is two gaps plus one edit: 8 + 8 + 24 = 40. The end
  // row reaches 64 and leaves 8 below it.
  int endTop = gap + beginLabel_->Top() + beginEdit_->Height();
  MoveTo(endLabel_, beginLabel_->Left(), endTop);
  // The end edit copies left and width from the start edit, so the two line up whatever the end
  // label's width.
  endEdit_->SetBounds(beginEdit_->Left(), endTop, beginEdit_->Width(), endEdit_->Height());
  if (canOpenWin_) MoveTo(endButton_, beginButton_->Left(), endTop);
}

// The list with its look-up, delete and clear buttons stacked at its right.
void TSelectPanel::ListLayout() {
  // A panel of 348 with the list at 0 gives a list 322 wide; the buttons stand at 324 and end at
  // 347.
  listView_->SetBounds(listView_->Left(), 0, listPanel_->Width() - listView_->Left() - listButton_->Width() - 3,
                       listPanel_->Height());
  MoveTo(listButton_, listView_->Width() + 2, listView_->Top());
  // Measured from the look-up button's bounds, so its place stays reserved when CanOpenWin hides
  // it.
  MoveTo(deleteButton_, listButton_->Left(), Bottom(listButton_));
  MoveTo(clearButton_, listButton_->Left(), Bottom(deleteButton_));
}

// The horizontal range has one size, the other layouts the other; not while the parent is read.
void TSelectPanel::SwapSizes() {
  if (TWinControl* parent = Parent()) {
    TComponentState state = parent->ComponentState();
    if (state == (csLoading | csReading) || state == (csLoading | csReading | csDesigning | csAncestor)) return;
  }
  // The current size is saved before SetBounds replaces it and becomes the other size, so a second
  // call brings it back.
  int width = Width(), height = Height();
  SetBounds(Left(), Top(), otherWidth_, otherHeight_);
  otherWidth_ = width;
  otherHeight_ = height;
}

// ---------------------------------------------------------------- the range on exit

// A text that shows nothing: empty, or the empty edit text of the mask, trimmed or not.
bool TSelectPanel::IsBlank(const AnsiString& text) const {
  // The trimmed comparison matters because PutRangeInOrder may pass trimmed texts: an empty text
  // of "  /  /    " arrives as "/  /".
  return text.empty() || text == emptyText_ || Trim(text) == Trim(emptyText_);
}

// Reversed ranges are put in order only when both ends can be read; a blank end or the Discard
// value in either edit leaves the range as it is.
void TSelectPanel::PutRangeInOrder() {
  AnsiString start = beginEdit_->Text(), end = endEdit_->Text();
  // In a mask that begins with "!" leading blanks belong to the entry, so such texts are compared
  // and written back untrimmed.
  if (editMask_.empty() || editMask_[0] != '!') {
    start = Trim(start);
    end = Trim(end);
  }
  if (IsBlank(start) || IsBlank(end)) return;
  if (useDiscard_ && (Trim(start) == discard_ || Trim(end) == discard_)) return;
  if (!RangeReversed(start, end)) return;
  // Both texts were read before anything was written, so the exchange needs no further copy.
  // Trimmed texts go back without their outer blanks.
  beginEdit_->SetText(end);
  endEdit_->SetText(start);
}

bool TSelectPanel::RangeReversed(const AnsiString& start, const AnsiString& end) {
  switch (valueType_) {
    case vt_String:
    // Compared character by character: "10" comes before "9", so the range "9" to "10" is
    // exchanged. Times order correctly when written with equal width, as "09:30" and "10:00".
    case vt_Time: return CompareStr(start, end) > 0;
    case vt_Number: {
      Integer a = 0, b = 0;
      // If either text is not a whole number the range counts as not reversed and stays as typed.
      return TryStrToInt(start, a) && TryStrToInt(end, b) && a > b;
    }
    case vt_Float: {
      double a = 0, b = 0;
      if (!TryStrToFloat(start, a) || !TryStrToFloat(end, b)) return false;
      // A side effect of the test: when both texts can be read, the edits are rewritten in plain
      // form even if the order is right, so "1.50" becomes "1.5". For a reversed range the caller
      // then writes the original texts, exchanged.
      beginEdit_->SetText(FloatToStr(a));
      endEdit_->SetText(FloatToStr(b));
      return a > b;
    }
    case vt_Date: {
      if (!autoChangeDateSite_) return false;
      // Without a known date format the texts themselves are compared, which follows the calendar
      // only if the year comes first and all parts have fixed widths.
      if (dateType_ == dt_NoneCare) return CompareStr(start, end) > 0;
      TDateTime a = DateValue(start), b = DateValue(end);
      // DateValue gives 0 for a text it cannot read, and then the range stays as it is.
      return a != 0 && b != 0 && a > b;
    }
    case vt_OtherMask: return false;
  }
  return false;
}

TDateTime TSelectPanel::DateValue(const AnsiString& text) const {
  AnsiString t = Trim(text);
  if (t.empty() || t == Trim(emptyText_) || dateType_ == dt_NoneCare) return 0;
  int signs = CountOf(t, dateSign_);
  // One sign means a date without its day, two a full date; anything else is not read.
  if (signs == 0 || signs > 2) return 0;
  // The missing day becomes 01, put where the format expects it. With "/" as sign, "05/2024" turns
  // into "05/01/2024" for dt_MMDDYYYY and "01/05/2024" for dt_DDMMYYYY; for the year-first formats
  // "2024/05" turns into "2024/05/01". In the first case the month has to fill two places, since
  // the text is cut there.
  if (signs == 1) {
    if (dateType_ == dt_MMDDYYYY)
      t = t.substr(0, 2) + dateSign_ + "01" + t.substr(std::min<size_t>(2, t.size()), 5);
    else if (dateType_ == dt_DDMMYYYY)
      t = "01" + dateSign_ + t;
    else
      t = t + dateSign_ + "01";
  }
  std::vector<AnsiString> texts = SplitAt(t, dateSign_);
  if (texts.size() != 3) return 0;
  Integer parts[3];
  for (int i = 0; i < 3; ++i)
    if (!TryStrToInt(Trim(texts[i]), parts[i])) return 0;
  struct TOrder {
    int Year, Month, Day, YearOffset;
  };
  // Each row tells at which position year, month and day stand, and what is added to the year. The
  // rows are picked by the enum's number, so they must keep its order.
  static constexpr TOrder kOrders[] = {
      {0, 0, 0, 0}, {0, 1, 2, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}, {0, 1, 2, 1911}, {0, 1, 2, 1911},
  };  // by TDateType
  const TOrder& o = kOrders[dateType_];
  // Under dt_YYYMMDD "113/05/01" gives the year 113 + 1911 = 2024.
  int year = parts[o.Year] + o.YearOffset;
  TDateTime date = 0;
  // Tested before the casts below, because a negative number turned into a Word would come out as
  // a large positive one.
  if (year < 1 || year > 9999 || parts[o.Month] < 1 || parts[o.Day] < 1) return 0;
  // Refuses days the month does not have, such as 30 February.
  if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(parts[o.Month]), static_cast<Word>(parts[o.Day]), date))
    return 0;
  return date;
}

// ---------------------------------------------------------------- the list

int TSelectPanel::CompareItems(TListItem* a, TListItem* b) const {
  // The clicked column decides first, then columns 0 and 1 break ties: sorting by column 2
  // compares 2, 0, 1, and sorting by column 0 compares 0, 1.
  std::vector<int> order{sortColumn_};
  for (int tie : {0, 1})
    if (tie != sortColumn_) order.push_back(tie);
  int result = 0;
  for (int column : order)
    if ((result = AnsiCompareText(ColumnText(a, column), ColumnText(b, column))) != 0) break;
  // The direction turns the whole result, ties included, so descending is the exact reverse of
  // ascending.
  return sortAscending_ ? result : -result;
}

void TSelectPanel::SortList() {
  listView_->CustomSort([this](TListItem* a, TListItem* b) { return CompareItems(a, b); });
}

void TSelectPanel::RemoveDuplicates() {
  if (checkDuplicate_ == cd_None) return;
  TListItems* items = listView_->Items();
  // Runs from the end, so a deletion does not shift items still to be compared. Only captions
  // count; sub-items may differ. For "a", "A", "b" without regard to case, "b" stays, "A" equals
  // "a" and goes, and the first of the equal items remains.
  for (int i = items->Count() - 1; i >= 1; --i) {
    AnsiString a = items->Item(i)->Caption(), b = items->Item(i - 1)->Caption();
    if (checkDuplicate_ == cd_CaseInsensitive) {
      a = AnsiUpperCase(a);
      b = AnsiUpperCase(b);
    }
    if (a == b) items->Delete(i);
  }
}

// ---------------------------------------------------------------- handlers

void TSelectPanel::RangeCheckClick(TObject*) {
  if (style_ != sp_UserChoice) return;
  // Stored first, because PlaceUserChoicePanels picks the front panel by it, while ShowParts asks
  // the check box. The handler is called last and finds the new panel in place.
  userChoice_ = checkBox_->Checked();
  PlaceUserChoicePanels();
  ShowParts(style_);
  if (!Designing() && OnTypeClick) OnTypeClick(this);
}

// The bound control takes the focus (without asking whether it can), then the owner form is asked
// for its look-up.
void TSelectPanel::OpenWinButtonClick(TObject* sender) {
  if (Designing()) return;
  // Any sender other than the two range buttons counts as the list's button. The control found
  // here is also what the form and the OnOpenWinClick handler receive.
  TWinControl* control = sender == beginButton_ ? static_cast<TWinControl*>(beginEdit_)
                         : sender == endButton_ ? static_cast<TWinControl*>(endEdit_)
                                                : static_cast<TWinControl*>(listView_);
  control->SetFocus();
  SendOpenF2(Owner(), control);
  if (OnOpenWinClick) OnOpenWinClick(this, control);
}

void TSelectPanel::DeleteClick(TObject*) {
  if (Designing()) return;
  // Without a handler the deletion goes ahead; a handler can stop it by clearing accept.
  bool accept = true;
  if (OnDeleteClick) OnDeleteClick(this, accept);
  if (!accept) return;
  TListItems* items = listView_->Items();
  // From the end, so the indexes of the items still to be visited stay valid.
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Item(i)->Selected()) items->Delete(i);
}

void TSelectPanel::ClearClick(TObject*) {
  if (Designing()) return;
  listView_->Items()->Clear();
  listView_->SetFocus();
  // Clearing cannot be refused, unlike deleting: the handler hears of it when the list is already
  // empty.
  if (OnClearClick) OnClearClick(this);
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* column) {
  int index = column->Index();
  // A second click on the same column turns the direction; another column starts ascending.
  if (index == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = index;
    sortAscending_ = true;
  }
  SortList();
}

void TSelectPanel::ListSelectItem(TObject* sender, TListItem* item, bool selected) {
  // The item's index is passed along so that a handler need not look it up.
  if (OnItemSelect) OnItemSelect(sender, item, item->Index(), selected);
}

void TSelectPanel::ListChange(TObject* sender, TListItem* item, TItemChange change) {
  if (OnItemChange) OnItemChange(sender, item, change);
}

void TSelectPanel::ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allow) {
  // Without a handler allow keeps the value it came with.
  if (OnItemChanging) OnItemChanging(sender, item, change, allow);
}

TObject* TSelectPanel::EventSender(TObject* child) const {
  // The list and the two edits appear as themselves in click and mouse events; labels, panels,
  // buttons and the check box appear as the box. The cast is needed because handlers take a sender
  // that is not const.
  bool own = child == listView_ || child == beginEdit_ || child == endEdit_;
  return own ? child : const_cast<TSelectPanel*>(this);
}

TPoint TSelectPanel::EventPoint(TObject* child, int x, int y) const {
  // The coordinates have to fit the sender that is reported. For a part shown as the box they are
  // converted by way of the screen: (3, 4) in a panel at (2, 16) becomes (5, 20).
  if (EventSender(child) != this) return {x, y};
  return ScreenToClient(static_cast<TControl*>(child)->ClientToScreen({x, y}));
}

void TSelectPanel::ChildKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // Key events keep the child itself as sender, the check box too. The key is passed by reference,
  // so a change made by the handler reaches the child.
  if (OnKeyDown) OnKeyDown(sender, key, shift);
}

void TSelectPanel::ChildKeyUp(TObject* sender, Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(sender, key, shift);
}

void TSelectPanel::ChildKeyPress(TObject* sender, char& key) {
  if (OnKeyPress) OnKeyPress(sender, key);
}

void TSelectPanel::ChildClick(TObject* sender) {
  if (OnClick) OnClick(EventSender(sender));
}

void TSelectPanel::ChildDblClick(TObject* sender) {
  if (OnDblClick) OnDblClick(EventSender(sender));
}

void TSelectPanel::ChildMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  TPoint p = EventPoint(sender, x, y);
  // Sender and point come from the same rule, so x and y can be read relative to the sender.
  if (OnMouseDown) OnMouseDown(EventSender(sender), button, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  TPoint p = EventPoint(sender, x, y);
  if (OnMouseUp) OnMouseUp(EventSender(sender), button, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  TPoint p = EventPoint(sender, x, y);
  if (OnMouseMove) OnMouseMove(EventSender(sender), shift, p.X, p.Y);
}

AnsiString TSelectPanel::DescribeValue() const {
  // The style's number picks the name, so kStyleNames must keep the enum's order.
  AnsiString s = inherited::DescribeValue() + " " + kStyleNames[style_];
  if (RangeShown()) return s + " [\"" + beginEdit_->Text() + "\" .. \"" + endEdit_->Text() + "\"]";
  s += " [";
  // Captions are joined by "|", so items "a" and "b" read as [a|b]; an empty list gives [].
  for (int i = 0; i < Items()->Count(); ++i) s += (i ? "|" : "") + Items()->Item(i)->Caption();
  return s + "]";
}

}  // namespace vorn

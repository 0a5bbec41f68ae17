// Tab and page controls, status bars, tool bars, tree views and list views.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

namespace {

const std::vector<AnsiString> kAlignments{"taLeftJustify", "taRightJustify", "taCenter"};
const std::vector<AnsiString> kSortTypes{"stNone", "stData", "stText", "stBoth"};

bool SameCaption(const AnsiString& caption, const AnsiString& wanted) {
  return caption == wanted || SameText(StripHotkey(caption), StripHotkey(wanted));
}

AnsiString Quoted(const AnsiString& s) { return "\"" + s + "\""; }

}  // namespace

XKV_DEFINE_CLASS(TCustomTabControl, TCustomControl)
XKV_DEFINE_CLASS(TTabControl, TCustomTabControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishFocusAndKeys(meta);
                 meta.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs)
                     .Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex)
                     .Property("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw)
                     .Property("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight)
                     .Property("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth)
                     .Event("OnChange", &TCustomTabControl::OnChange)
                     .Event("OnChanging", &TCustomTabControl::OnChanging)
                     .Event("OnDrawTab", &TCustomTabControl::OnDrawTab))
XKV_DEFINE_CLASS(TTabSheet, TWinControl,
                 MessageHandler(meta, CM_SHOWINGCHANGED, &TTabSheet::CMShowingChanged);
                 MessageHandler(meta, CM_TEXTCHANGED, &TTabSheet::CMTextChanged);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishFocusAndKeys(meta);
                 meta.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl)
                     .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
                     .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
                     .Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex)
                     .Property("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted)
                     .Event("OnShow", &TTabSheet::OnShow)
                     .Event("OnHide", &TTabSheet::OnHide))
XKV_DEFINE_CLASS(TPageControl, TCustomTabControl,
                 MessageHandler(meta, CM_DIALOGKEY, &TPageControl::CMDialogKey);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishFocusAndKeys(meta);
                 meta.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
                     .Property("ActivePageIndex", &TPageControl::ActivePageIndex, &TPageControl::SetActivePageIndex)
                     .Property("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw)
                     .Property("Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle,
                               {"tsTabs", "tsButtons", "tsFlatButtons"}, "TTabStyle")
                     .Property("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight)
                     .Property("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth)
                     .Property("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine)
                     .Property("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack)
                     .Property("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages)
                     .Event("OnChange", &TCustomTabControl::OnChange)
                     .Event("OnChanging", &TCustomTabControl::OnChanging)
                     .Event("OnDrawTab", &TCustomTabControl::OnDrawTab))
XKV_DEFINE_CLASS(TStatusPanel, TCollectionItem,
                 meta.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
                     .Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth)
                     .Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, kAlignments,
                               "TAlignment")
                     .Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel,
                               {"pbNone", "pbLowered", "pbRaised"}, "TStatusPanelBevel")
                     .Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, {"psText", "psOwnerDraw"},
                               "TStatusPanelStyle"))
XKV_DEFINE_CLASS(TStatusPanels, TCollection)
XKV_DEFINE_CLASS(TStatusBar, TWinControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishClickEvents(meta);
                 meta.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels)
                     .Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel)
                     .Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
                     .Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip)
                     .Event("OnDrawPanel", &TStatusBar::OnDrawPanel)
                     .Event("OnResize", &TControl::OnResize))
XKV_DEFINE_CLASS(TToolButton, TGraphicControl,
                 MessageHandler(meta, CM_VISIBLECHANGED, &TToolButton::CMVisibleChanged);
                 PublishControlBasics(meta); PublishCaption(meta); PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex)
                     .Property("Style", &TToolButton::Style, &TToolButton::SetStyle,
                               {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
                               "TToolButtonStyle")
                     .Property("Down", &TToolButton::Down, &TToolButton::SetDown)
                     .Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped)
                     .Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp)
                     .Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate)
                     .Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked)
                     .Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap)
                     .Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem)
                     .Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu))
XKV_DEFINE_CLASS(TToolBar, TWinControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishClickEvents(meta);
                 meta.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth)
                     .Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight)
                     .Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat)
                     .Property("Images", &TToolBar::Images, &TToolBar::SetImages)
                     .Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions)
                     .Property("List", &TToolBar::List, &TToolBar::SetList)
                     .Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable)
                     .Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent))
XKV_DEFINE_CLASS(TTreeNode, TPersistent)
XKV_DEFINE_CLASS(TTreeNodes, TPersistent)
XKV_DEFINE_CLASS(TCustomTreeView, TWinControl)
XKV_DEFINE_CLASS(TTreeView, TCustomTreeView,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
                     .Property("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
                     .Property("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect)
                     .Property("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines)
                     .Property("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot)
                     .Property("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons)
                     .Property("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand)
                     .Property("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent)
                     .Property("SortType", &TCustomTreeView::SortType, &TCustomTreeView::SetSortType, kSortTypes,
                               "TSortType")
                     .Property("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages)
                     .Event("OnChange", &TCustomTreeView::OnChange)
                     .Event("OnChanging", &TCustomTreeView::OnChanging)
                     .Event("OnExpanding", &TCustomTreeView::OnExpanding)
                     .Event("OnExpanded", &TCustomTreeView::OnExpanded)
                     .Event("OnCollapsing", &TCustomTreeView::OnCollapsing)
                     .Event("OnCollapsed", &TCustomTreeView::OnCollapsed)
                     .Event("OnDeletion", &TCustomTreeView::OnDeletion)
                     .Event("OnCompare", &TCustomTreeView::OnCompare))
XKV_DEFINE_CLASS(TListColumn, TCollectionItem,
                 meta.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
                     .Property("Width", &TListColumn::Width, &TListColumn::SetWidth)
                     .Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment, kAlignments,
                               "TAlignment")
                     .Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize)
                     .Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth)
                     .Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth)
                     .Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex))
XKV_DEFINE_CLASS(TListColumns, TCollection)
XKV_DEFINE_CLASS(TListItem, TPersistent)
XKV_DEFINE_CLASS(TListItems, TPersistent)
XKV_DEFINE_CLASS(TCustomListView, TWinControl)
XKV_DEFINE_CLASS(TListView, TCustomListView,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomListView::Items, &TCustomListView::SetItems)
                     .Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns)
                     .Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle,
                               {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, "TViewStyle")
                     .Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
                     .Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
                     .Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
                     .Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders,
                               &TCustomListView::SetShowColumnHeaders)
                     .Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
                     .Property("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes)
                     .Property("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines)
                     .Property("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick)
                     .Property("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType, kSortTypes,
                               "TSortType")
                     .Property("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages)
                     .Event("OnChange", &TCustomListView::OnChange)
                     .Event("OnChanging", &TCustomListView::OnChanging)
                     .Event("OnSelectItem", &TCustomListView::OnSelectItem)
                     .Event("OnColumnClick", &TCustomListView::OnColumnClick)
                     .Event("OnCompare", &TCustomListView::OnCompare)
                     .Event("OnDeletion", &TCustomListView::OnDeletion)
                     .Event("OnInsert", &TCustomListView::OnInsert))

// ---------------------------------------------------------------- tab controls

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  SetColor(clBtnFace);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
}

void TCustomTabControl::SetOwnerDraw(bool v) {
  ownerDraw_ = v;
  Invalidate();
}

void TCustomTabControl::SetStyle(TTabStyle v) {
  style_ = v;
  Invalidate();
}

void TCustomTabControl::SetTabHeight(int v) {
  tabHeight_ = v;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabWidth(int v) {
  tabWidth_ = v;
  Invalidate();
}

void TCustomTabControl::SetImages(TCustomImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

TRect TCustomTabControl::TabRect(int tabIndex) const {
  if (tabIndex < 0 || tabIndex >= TabCount()) return {};
  int height = tabHeight_ ? tabHeight_ : TextHeightOf(*Font()) + 6;
  int x = 2;
  for (int i = 0;; ++i) {
    int width = tabWidth_ ? tabWidth_ : TextWidthOf(*Font(), StripHotkey(TabCaption(i))) + 12;
    if (i == tabIndex) return Bounds(x, 2, width, height);
    x += width;
  }
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const {
  for (int i = 0; i < TabCount(); ++i)
    if (TabRect(i).Contains({x, y})) return i;
  return -1;
}

TRect TCustomTabControl::DisplayRect() const {
  int height = tabHeight_ ? tabHeight_ : TextHeightOf(*Font()) + 6;
  int top = TabCount() > 0 ? height + 4 : 4;
  return {4, top, std::max(Width() - 4, 4), std::max(Height() - 4, top)};
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
  if (OnDrawTab) OnDrawTab(this, tabIndex, rect, active);
  else Canvas()->FillRect(rect);
}

void TCustomTabControl::ChangeTabByUser(int tabIndex) {
  if (tabIndex < 0 || tabIndex >= TabCount() || tabIndex == TabIndex() || !CanChange()) return;
  SelectTab(tabIndex);
  if (TabIndex() == tabIndex) Change();
}

bool TCustomTabControl::IsOwnerDrawn() {
  TCreateParams params;
  CreateParams(params);
  return ownerDraw_ || (params.Style & TCS_OWNERDRAWFIXED);
}

void TCustomTabControl::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  bool ownerDrawn = IsOwnerDrawn();
  for (int i = 0; i < TabCount(); ++i) {
    TRect r = TabRect(i);
    bool active = i == TabIndex();
    if (ownerDrawn) {
      DrawTab(i, r, active);
      continue;
    }
    c->Font()->SetStyle(active ? TFontStyles{fsBold} : TFontStyles{});
    c->DrawText(TabCaption(i), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) ChangeTabByUser(IndexOfTabAt(x, y));
  inherited::MouseDown(button, shift, x, y);
}

void TCustomTabControl::SystemKeyDown(Word key, TShiftState) {
  if (key == VK_LEFT) ChangeTabByUser(TabIndex() - 1);
  if (key == VK_RIGHT) ChangeTabByUser(TabIndex() + 1);
}

bool TCustomTabControl::ChooseItem(const AnsiString& item) {
  for (int i = 0; i < TabCount(); ++i)
    if (SameCaption(TabCaption(i), item)) {
      TRect r = TabRect(i);
      MouseClick(this, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
      return true;
    }
  return false;
}

AnsiString TCustomTabControl::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < TabCount(); ++i) s += (i ? "|" : "") + AnsiString(i == TabIndex() ? "*" : "") + TabCaption(i);
  return s + "]";
}

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner), tabs_(std::make_unique<TStringList>()) {
  tabs_->OnChange = Bind(this, &TTabControl::TabsChanged);
}

TTabControl::~TTabControl() { tabs_->OnChange = nullptr; }

void TTabControl::TabsChanged(TObject*) {
  if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
  if (tabIndex_ < 0 && tabs_->Count() > 0) tabIndex_ = 0;
  Realign();
  Invalidate();
}

void TTabControl::SetTabIndex(int v) {
  tabIndex_ = std::clamp(v, -1, tabs_->Count() - 1);
  Invalidate();
}

// ---------------------------------------------------------------- pages

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetAlign(alClient);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

void TTabSheet::BeforeDestruction() {
  if (pageControl_) pageControl_->RemovePage(this);
  inherited::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* v) { SetParent(v); }

void TTabSheet::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (pageControl_) pageControl_->RemovePage(this);
  inherited::SetParent(parent);
  if (auto* pc = dynamic_cast<TPageControl*>(parent)) pc->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  pages.insert(pages.begin() + std::clamp(v, 0, static_cast<int>(pages.size())), this);
  pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  if (!pageControl_) return;
  pageControl_->Realign();
  pageControl_->Invalidate();
  if (v && !pageControl_->ActivePage()) pageControl_->SetActivePage(this);
}

int TTabSheet::TabIndex() const {
  if (!tabVisible_ || !pageControl_) return -1;
  int index = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return index;
    if (p->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::CMShowingChanged(TMessage&) {
  if (Showing()) {
    if (OnShow) OnShow(this);
  } else if (OnHide) {
    OnHide(this);
  }
}

void TTabSheet::CMTextChanged(TMessage&) {
  if (pageControl_) pageControl_->Invalidate();
}

AnsiString TTabSheet::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (!tabVisible_) s += " tab hidden";
  return s;
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return pages_[index];
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  Realign();
  if (!activePage_ && page->TabVisible()) SetActivePage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  if (page == activePage_) {
    TTabSheet* next = FindNextPage(page, true, false);
    SetActivePage(next != page ? next : nullptr);
  }
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->pageControl_ = nullptr;
  Invalidate();
}

// The focus leaves the old page first (a control that refuses to lose it keeps the old page).
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  if (activePage_ == page) return;
  TCustomForm* form = GetParentForm(this);
  if (form && activePage_ && activePage_->ContainsControl(form->ActiveControl())) {
    form->SetActiveControl(activePage_);
    if (form->ActiveControl() != activePage_) return;
  }
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
    if (form && activePage_ && form->ActiveControl() == activePage_)
      form->SetActiveControl(page->CanFocus() ? static_cast<TWinControl*>(page) : this);
  }
  if (activePage_) activePage_->SetVisible(false);
  activePage_ = page;
  if (form && activePage_ && form->ActiveControl() == activePage_) activePage_->SelectFirst();
  Invalidate();
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) { SetActivePage(v >= 0 && v < PageCount() ? pages_[v] : nullptr); }

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  int count = PageCount();
  if (count == 0) return nullptr;
  auto found = std::find(pages_.begin(), pages_.end(), current);
  int start = found == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - pages_.begin());
  int i = start;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    if (!checkTabVisible || pages_[i]->TabVisible()) return pages_[i];
  } while (i != start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* page = FindNextPage(activePage_, goForward, true);
  if (!page || page == activePage_ || !CanChange()) return;
  SetActivePage(page);
  if (activePage_ == page) Change();
}

int TPageControl::TabCount() const {
  return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->TabVisible(); }));
}

TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
  for (TTabSheet* p : pages_)
    if (p->TabVisible() && tabIndex-- == 0) return p;
  return nullptr;
}

AnsiString TPageControl::TabCaption(int tabIndex) const {
  TTabSheet* p = PageOfTab(tabIndex);
  return p ? p->Caption() : AnsiString();
}

int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

void TPageControl::SelectTab(int tabIndex) { SetActivePage(PageOfTab(tabIndex)); }

void TPageControl::CMDialogKey(TMessage& msg) {
  TCustomForm* form = GetParentForm(this);
  bool inside = form && ContainsControl(form->FocusedControl());
  TShiftState shift = GetShiftState();
  if (inside && msg.WParam == VK_TAB && shift.Contains(ssCtrl)) {
    SelectNextPage(!shift.Contains(ssShift));
    msg.Result = 1;
    return;
  }
  InheritedMessage(StaticClass(), msg);
}

// ---------------------------------------------------------------- status bar

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  Changed(false);
}

void TStatusPanel::SetWidth(int v) {
  width_ = v;
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  bevel_ = v;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  style_ = v;
  Changed(false);
}

void TStatusPanel::Assign(TPersistent* source) {
  auto* p = dynamic_cast<TStatusPanel*>(source);
  if (!p) return inherited::Assign(source);
  text_ = p->text_;
  width_ = p->width_;
  alignment_ = p->alignment_;
  bevel_ = p->bevel_;
  style_ = p->style_;
  Changed(true);
}

TStatusPanels::TStatusPanels(TStatusBar* statusBar)
    : TCollection(&TCollection::Factory<TStatusPanel>, statusBar), statusBar_(statusBar) {}

void TStatusPanels::Update(TCollectionItem*) { statusBar_->Invalidate(); }

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 200, 19);
  SetColor(clBtnFace);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
  panels_.reset();
  canvas_->Free();
}

void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& v) {
  simpleText_ = v;
  Invalidate();
}

TRect TStatusBar::PanelRect(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += panels_->Items(i)->Width();
  bool last = index == panels_->Count() - 1;
  return {x, 0, last ? std::max(ClientWidth(), x) : x + panels_->Items(index)->Width(), ClientHeight()};
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  if (OnDrawPanel) OnDrawPanel(this, panel, rect);
  else canvas_->FillRect(rect);
}

void TStatusBar::Paint() {
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  if (simplePanel_) {
    TRect r = ClientRect();
    canvas_->DrawText(simpleText_, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  for (int i = 0; i < panels_->Count(); ++i) {
    TStatusPanel* p = panels_->Items(i);
    TRect r = PanelRect(i);
    if (p->Style() == psOwnerDraw) DrawPanel(p, r);
    else canvas_->DrawText(p->Text(), r, kAlign[p->Alignment()] | DT_VCENTER | DT_SINGLELINE);
  }
}

AnsiString TStatusBar::DescribeValue() const {
  if (simplePanel_) return " simple " + Quoted(simpleText_);
  AnsiString s = " [";
  for (int i = 0; i < panels_->Count(); ++i) s += (i ? "|" : "") + panels_->Items(i)->Text();
  return s + "]";
}

// ---------------------------------------------------------------- tool bar

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(Left(), Top(), 23, 22);
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

void TToolButton::BeforeDestruction() {
  if (toolBar_) {
    auto& list = toolBar_->buttons_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!toolBar_->HasState(csDestroying)) toolBar_->ArrangeButtons();
    toolBar_ = nullptr;
  }
  inherited::BeforeDestruction();
}

void TToolButton::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (toolBar_) {
    auto& list = toolBar_->buttons_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    toolBar_->ArrangeButtons();
    toolBar_ = nullptr;
  }
  inherited::SetParent(parent);
  if (auto* bar = dynamic_cast<TToolBar*>(parent)) {
    toolBar_ = bar;
    bar->buttons_.push_back(this);
    bar->ArrangeButtons();
  }
}

void TToolButton::SetImageIndex(Integer v) {
  imageIndex_ = v;
  Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  if (style_ == v) return;
  style_ = v;
  if ((v == tbsSeparator || v == tbsDivider) && !HasState(csLoading)) SetWidth(8);
  if (toolBar_) toolBar_->ArrangeButtons();
  Invalidate();
}

std::vector<TToolButton*> TToolButton::GroupMates() const {
  std::vector<TToolButton*> mates;
  if (!toolBar_ || !grouped_) return mates;
  const auto& list = toolBar_->buttons_;
  auto self = std::find(list.begin(), list.end(), this);
  auto grouped = [](TToolButton* b) { return b->grouped_ && b->style_ == tbsCheck; };
  for (auto it = self; it != list.begin() && grouped(*(it - 1));) mates.push_back(*--it);
  for (auto it = self + 1; it != list.end() && grouped(*it); ++it) mates.push_back(*it);
  return mates;
}

void TToolButton::SetDown(bool v) {
  if (down_ == v) return;
  down_ = v;
  if (v)
    for (TToolButton* mate : GroupMates()) mate->down_ = false;
  Invalidate();
}

void TToolButton::Click() {
  if (style_ == tbsCheck) {
    if (!grouped_ || !down_) SetDown(!down_);
    else if (allowAllUp_) SetDown(false);
  }
  inherited::Click();
}

void TToolButton::SetMenuItem(TMenuItem* v) {
  menuItem_ = v;
  if (v) v->FreeNotification(this);
}

void TToolButton::SetDropdownMenu(TPopupMenu* v) {
  dropdownMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == menuItem_) menuItem_ = nullptr;
  if (component == dropdownMenu_) dropdownMenu_ = nullptr;
}

int TToolButton::Index() const {
  if (!toolBar_) return -1;
  const auto& list = toolBar_->buttons_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TToolButton::CMVisibleChanged(TMessage&) {
  if (toolBar_) toolBar_->ArrangeButtons();
}

void TToolButton::Paint() {
  if (style_ == tbsSeparator || style_ == tbsDivider) return;
  TCanvas* c = Canvas();
  if (down_) {
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(ClientRect());
  }
  if (toolBar_ && toolBar_->Images()) toolBar_->Images()->Draw(c, 2, 2, imageIndex_);
  if (toolBar_ && toolBar_->ShowCaptions() && !Caption().empty()) {
    TRect r = ClientRect();
    c->SetFont(Font());
    c->DrawText(Caption(), r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  }
}

AnsiString TToolButton::DescribeValue() const {
  if (style_ == tbsSeparator || style_ == tbsDivider) return " separator";
  AnsiString s = inherited::DescribeValue();
  if (!Hint().empty()) s += " hint " + Quoted(Hint());
  if (imageIndex_ >= 0) s += " image " + IntToStr(imageIndex_);
  if (down_) s += " down";
  return s;
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(Left(), Top(), 150, 29);
  SetAlign(alTop);
  SetColor(clBtnFace);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
}

TToolButton* TToolBar::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return buttons_[index];
}

void TToolBar::SetButtonWidth(int v) {
  buttonWidth_ = v;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = v;
  ArrangeButtons();
}

void TToolBar::SetIndent(int v) {
  indent_ = v;
  ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

void TToolBar::ArrangeButtons() {
  int x = indent_;
  for (TToolButton* b : buttons_) {
    if (!b->Visible()) continue;
    bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
    int width = separator ? b->Width() : buttonWidth_;
    b->SetBounds(x, 0, width, buttonHeight_);
    x += width;
  }
}

AnsiString TToolBar::DescribeValue() const { return " buttons " + IntToStr(ButtonCount()); }

// ---------------------------------------------------------------- tree nodes

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

TTreeNode::~TTreeNode() {
  for (TTreeNode* c : children_) c->Free();
}

TCustomTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

void TTreeNode::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  TCustomTreeView* tree = TreeView();
  if (tree->SortType() == stText || tree->SortType() == stBoth) tree->SortLevel(owner_->SiblingsOf(parent_));
  tree->Invalidate();
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return children_[index];
}

int TTreeNode::Index() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  int i = Index();
  return i + 1 < static_cast<int>(siblings.size()) ? siblings[i + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  int i = Index();
  return i > 0 ? owner_->SiblingsOf(parent_)[i - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (prev->HasChildren()) prev = prev->children_.back();
  return prev;
}

bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (prev->expanded_ && prev->HasChildren()) prev = prev->children_.back();
  return prev;
}

void TTreeNode::SetExpanded(bool v) {
  if (v) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* tree = TreeView();
  if (!expanded_ && HasChildren()) {
    bool allow = true;
    if (tree->OnExpanding) tree->OnExpanding(tree, this, allow);
    if (allow) {
      expanded_ = true;
      if (tree->OnExpanded) tree->OnExpanded(tree, this);
      tree->Invalidate();
    }
  }
  if (recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

// Collapsing a node that holds the selection selects the node itself.
void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* tree = TreeView();
  if (recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
  if (!expanded_) return;
  bool allow = true;
  if (tree->OnCollapsing) tree->OnCollapsing(tree, this, allow);
  if (!allow) return;
  expanded_ = false;
  for (TTreeNode* s = tree->Selected(); s; s = s->parent_)
    if (s->parent_ == this) {
      tree->SetSelected(this);
      break;
    }
  if (tree->OnCollapsed) tree->OnCollapsed(tree, this);
  tree->Invalidate();
}

void TTreeNode::MakeVisible() {
  for (TTreeNode* p = parent_; p; p = p->parent_) p->Expand(false);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool v) {
  if (v) TreeView()->SetSelected(this);
  else if (Selected()) TreeView()->SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// ---------------------------------------------------------------- tree nodes list

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* n : roots_) n->Free();
}

int TTreeNodes::Count() const {
  int count = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
  return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == index) return n;
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const AnsiString& text, void* data) {
  auto* node = new TTreeNode(this, parent);
  node->text_ = text;
  node->data_ = data;
  auto& siblings = SiblingsOf(parent);
  siblings.insert(siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size())), node);
  if (owner_->SortType() == stText || owner_->SortType() == stBoth) owner_->SortLevel(siblings);
  Changed();
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) { return AddObject(sibling, text, nullptr); }

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) {
  return InsertNode(sibling ? sibling->parent_ : nullptr, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
  return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) {
  return InsertNode(parent, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& text) {
  if (!sibling) return Add(nullptr, text);
  return InsertNode(sibling->parent_, sibling->Index(), text, nullptr);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  owner_->NodeDeleting(node);
  auto& siblings = SiblingsOf(node->parent_);
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  node->Free();
  Changed();
}

void TTreeNodes::Clear() {
  BeginUpdate();
  while (!roots_.empty()) Delete(roots_.back());
  EndUpdate();
}

void TTreeNodes::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TTreeNodes::Changed() {
  if (updateCount_ == 0) owner_->Invalidate();
}

TTreeNode* TTreeNodes::FindPath(const AnsiString& path) const {
  const std::vector<TTreeNode*>* level = &roots_;
  TTreeNode* found = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    AnsiString part = path.substr(start, slash == AnsiString::npos ? AnsiString::npos : slash - start);
    auto it = std::find_if(level->begin(), level->end(), [&](TTreeNode* n) { return n->Text() == part; });
    if (it == level->end())
      it = std::find_if(level->begin(), level->end(), [&](TTreeNode* n) { return AnsiSameText(n->Text(), part); });
    if (it == level->end()) return nullptr;
    found = *it;
    level = &found->children_;
    if (slash == AnsiString::npos) break;
    start = slash + 1;
  }
  return found;
}

// ---------------------------------------------------------------- tree view

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
}

TCustomTreeView::~TCustomTreeView() {
  items_.reset();
  canvas_->Free();
}

bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_ || !CanChange(node)) return;
  selected_ = node;
  if (node) node->MakeVisible();
  Invalidate();
  Change(node);
}

void TCustomTreeView::NodeDeleting(TTreeNode* node) {
  for (TTreeNode* c : node->children_) NodeDeleting(c);
  for (TTreeNode* s = selected_; s; s = s->parent_)
    if (s == node) {
      selected_ = nullptr;
      break;
    }
  if (!HasState(csDestroying) && OnDeletion) OnDeletion(this, node);
}

void TCustomTreeView::SetSortType(TSortType v) {
  sortType_ = v;
  if (v == stText || v == stBoth) AlphaSort();
}

void TCustomTreeView::SetImages(TCustomImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

void TCustomTreeView::SortLevel(std::vector<TTreeNode*>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(), [this](TTreeNode* a, TTreeNode* b) {
    int result = 0;
    if (OnCompare) OnCompare(this, a, b, 0, result);
    else result = AnsiCompareStr(a->Text(), b->Text());
    return result < 0;
  });
}

void TCustomTreeView::AlphaSort() {
  std::function<void(std::vector<TTreeNode*>&)> sortAll = [&](std::vector<TTreeNode*>& nodes) {
    SortLevel(nodes);
    for (TTreeNode* n : nodes) sortAll(n->children_);
  };
  sortAll(items_->roots_);
  Invalidate();
}

void TCustomTreeView::FullExpand() {
  for (TTreeNode* n : items_->Roots()) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n : items_->Roots()) n->Collapse(true);
}

int TCustomTreeView::RowHeight() const { return TextHeightOf(*Font()) + 4; }

TRect TCustomTreeView::NodeRect(const TTreeNode* node) const {
  int row = 0;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible(), ++row)
    if (n == node) {
      int left = (node->Level() + (showRoot_ ? 1 : 0)) * indent_;
      return {left, row * RowHeight(), std::max(ClientWidth(), left + 1), (row + 1) * RowHeight()};
    }
  return {};
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  if (x < 0 || y < 0) return nullptr;
  int row = y / RowHeight();
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible())
    if (row-- == 0) return n;
  return nullptr;
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (TTreeNode* node = GetNodeAt(x, y)) {
      int buttonLeft = NodeRect(node).Left - indent_;
      if (showButtons_ && node->HasChildren() && x >= buttonLeft && x < buttonLeft + indent_)
        node->SetExpanded(!node->Expanded());
      else
        SetSelected(node);
    }
  }
  inherited::MouseDown(button, shift, x, y);
}

void TCustomTreeView::SystemKeyDown(Word key, TShiftState) {
  TTreeNode* s = selected_;
  TTreeNode* target = nullptr;
  switch (key) {
    case VK_UP: target = s ? s->GetPrevVisible() : items_->GetFirstNode(); break;
    case VK_DOWN: target = s ? s->GetNextVisible() : items_->GetFirstNode(); break;
    case VK_HOME: target = items_->GetFirstNode(); break;
    case VK_END:
      for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) target = n;
      break;
    case VK_LEFT:
      if (s && s->Expanded()) s->Collapse(false);
      else if (s) target = s->Parent();
      break;
    case VK_RIGHT:
      if (s && !s->Expanded() && s->HasChildren()) s->Expand(false);
      else if (s) target = s->GetFirstChild();
      break;
    case VK_ADD: if (s) s->Expand(false); break;
    case VK_SUBTRACT: if (s) s->Collapse(false); break;
    default: break;
  }
  if (target) SetSelected(target);
}

bool TCustomTreeView::ChooseItem(const AnsiString& item) {
  TTreeNode* node = items_->FindPath(item);
  if (!node) return false;
  node->MakeVisible();
  TRect r = NodeRect(node);
  MouseClick(this, r.Left + 2, r.Top + r.Height() / 2);
  return true;
}

void TCustomTreeView::Paint() {
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  canvas_->FillRect(ClientRect());
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) {
    TRect r = NodeRect(n);
    bool selected = n == selected_;
    canvas_->Brush()->SetColor(selected ? clHighlight : Color());
    canvas_->Font()->SetColor(selected ? clHighlightText : Font()->Color());
    canvas_->TextRect(r, r.Left + 2, r.Top + 2, (n->HasChildren() ? (n->Expanded() ? "- " : "+ ") : "") + n->Text());
  }
}

AnsiString TCustomTreeView::DescribeValue() const {
  std::function<AnsiString(const std::vector<TTreeNode*>&)> level = [&](const std::vector<TTreeNode*>& nodes) {
    AnsiString s;
    for (size_t i = 0; i < nodes.size(); ++i) {
      s += (i ? "|" : "") + AnsiString(nodes[i] == selected_ ? "*" : "") + nodes[i]->Text();
      if (nodes[i]->HasChildren()) s += "{" + level(nodes[i]->children_) + "}";
    }
    return s;
  };
  return " [" + level(items_->Roots()) + "]";
}

// ---------------------------------------------------------------- list view parts

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::SetCaption(const AnsiString& v) {
  caption_ = v;
  Changed(false);
}

void TListColumn::SetWidth(int v) {
  width_ = v;
  Changed(true);
}

void TListColumn::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TListColumn::SetAutoSize(bool v) {
  autoSize_ = v;
  Changed(true);
}

void TListColumn::Assign(TPersistent* source) {
  auto* c = dynamic_cast<TListColumn*>(source);
  if (!c) return inherited::Assign(source);
  caption_ = c->caption_;
  width_ = c->width_;
  alignment_ = c->alignment_;
  autoSize_ = c->autoSize_;
  minWidth_ = c->minWidth_;
  maxWidth_ = c->maxWidth_;
  imageIndex_ = c->imageIndex_;
  Changed(true);
}

TListColumns::TListColumns(TCustomListView* listView)
    : TCollection(&TCollection::Factory<TListColumn>, listView), listView_(listView) {}

void TListColumns::Update(TCollectionItem*) { listView_->Invalidate(); }

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return owner_->Owner(); }

void TListItem::SetCaption(const AnsiString& v) {
  if (caption_ == v) return;
  caption_ = v;
  ListView()->ItemCaptionChanged(this);
}

void TListItem::SetSelected(bool v) {
  TCustomListView* lv = ListView();
  if (v && !lv->MultiSelect())
    for (TListItem* other : owner_->items_)
      if (other != this && other->selected_) lv->ChangeSelection(other, false);
  lv->ChangeSelection(this, v);
}

void TListItem::SetFocused(bool v) {
  if (v)
    for (TListItem* other : owner_->items_) other->focused_ = false;
  focused_ = v;
  ListView()->Invalidate();
}

void TListItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  ListView()->Invalidate();
}

int TListItem::Index() const { return owner_->IndexOf(this); }

void TListItem::Delete() { owner_->Delete(Index()); }

TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}

TListItems::~TListItems() {
  for (TListItem* item : items_) item->Free();
}

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index];
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
  auto* item = new TListItem(this);
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
  if (owner_->OnInsert) owner_->OnInsert(owner_, item);
  owner_->Invalidate();
  return item;
}

void TListItems::Delete(int index) {
  TListItem* item = Item(index);
  if (!owner_->HasState(csDestroying) && owner_->OnDeletion) owner_->OnDeletion(owner_, item);
  items_.erase(items_.begin() + index);
  item->Free();
  owner_->Invalidate();
}

void TListItems::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TListItems::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) owner_->Invalidate();
}

void TListItems::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TListItems*>(source);
  if (!other) return inherited::Assign(source);
  Clear();
  for (TListItem* from : other->items_) {
    TListItem* to = Add();
    to->caption_ = from->caption_;
    to->subItems_->Assign(from->subItems_.get());
    to->data_ = from->data_;
    to->imageIndex_ = from->imageIndex_;
    to->stateIndex_ = from->stateIndex_;
  }
}

// ---------------------------------------------------------------- list view

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TListItems>(this)),
      columns_(std::make_unique<TListColumns>(this)),
      canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
}

TCustomListView::~TCustomListView() {
  items_.reset();
  columns_.reset();
  canvas_->Free();
}

void TCustomListView::BeforeDestruction() {
  Destroying();
  inherited::BeforeDestruction();
}

void TCustomListView::SetViewStyle(TViewStyle v) {
  viewStyle_ = v;
  Invalidate();
}

void TCustomListView::SetShowColumnHeaders(bool v) {
  showColumnHeaders_ = v;
  Invalidate();
}

void TCustomListView::SetSortType(TSortType v) {
  sortType_ = v;
  if (v == stText || v == stBoth) AlphaSort();
}

void TCustomListView::SetSmallImages(TCustomImageList* v) {
  smallImages_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == smallImages_) smallImages_ = nullptr;
}

bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
  bool allow = true;
  if (OnChanging) OnChanging(this, item, change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* item, TItemChange change) {
  if (OnChange) OnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected) {
  if (OnSelectItem) OnSelectItem(this, item, selected);
}

void TCustomListView::ColClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

bool TCustomListView::ChangeSelection(TListItem* item, bool selected) {
  if (item->selected_ == selected) return true;
  if (!CanChange(item, ctState)) return false;
  item->selected_ = selected;
  Invalidate();
  Change(item, ctState);
  DoSelectItem(item, selected);
  return true;
}

void TCustomListView::SelectOnly(TListItem* item) {
  for (TListItem* other : items_->items_)
    if (other != item && other->selected_) ChangeSelection(other, false);
  if (item) {
    ChangeSelection(item, true);
    item->SetFocused(true);
  }
}

void TCustomListView::ItemCaptionChanged(TListItem*) {
  if (sortType_ == stText || sortType_ == stBoth) AlphaSort();
  Invalidate();
}

TListItem* TCustomListView::Selected() const {
  for (TListItem* item : items_->items_)
    if (item->selected_) return item;
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
  if (item) item->SetSelected(true);
  else ClearSelection();
}

int TCustomListView::SelCount() const {
  return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                        [](TListItem* i) { return i->selected_; }));
}

int TCustomListView::ItemIndex() const {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

void TCustomListView::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) throw EListError("List index out of bounds (" + IntToStr(v) + ")");
  if (v >= 0) items_->Item(v)->SetSelected(true);
  else ClearSelection();
}

TListItem* TCustomListView::ItemFocused() const {
  for (TListItem* item : items_->items_)
    if (item->focused_) return item;
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item) {
  if (item) item->SetFocused(true);
  else
    for (TListItem* i : items_->items_) i->focused_ = false;
}

void TCustomListView::ClearSelection() {
  for (TListItem* item : items_->items_)
    if (item->selected_) ChangeSelection(item, false);
}

void TCustomListView::SelectAll() {
  if (!multiSelect_) return;
  for (TListItem* item : items_->items_) ChangeSelection(item, true);
}

TListItem* TCustomListView::FindCaption(int startIndex, const AnsiString& value, bool partial, bool inclusive,
                                        bool wrap) const {
  int count = items_->Count();
  for (int k = 0; k < count; ++k) {
    int i = startIndex + k + (inclusive ? 0 : 1);
    if (i >= count) {
      if (!wrap) break;
      i -= count;
    }
    const AnsiString& caption = items_->items_[i]->caption_;
    bool match = partial ? AnsiSameText(caption.substr(0, value.size()), value) : AnsiSameText(caption, value);
    if (match) return items_->items_[i];
  }
  return nullptr;
}

bool TCustomListView::AlphaSort() { return CustomSort(nullptr); }

bool TCustomListView::CustomSort(const TLVListCompare& compare) {
  auto& list = items_->items_;
  std::stable_sort(list.begin(), list.end(), [&](TListItem* a, TListItem* b) {
    int result = 0;
    if (compare) result = compare(a, b);
    else if (OnCompare) OnCompare(this, a, b, 0, result);
    else result = AnsiCompareStr(a->caption_, b->caption_);
    return result < 0;
  });
  Invalidate();
  return true;
}

int TCustomListView::HeaderHeight() const {
  return viewStyle_ == vsReport && showColumnHeaders_ ? TextHeightOf(*Font()) + 6 : 0;
}

int TCustomListView::RowHeight() const { return TextHeightOf(*Font()) + 4; }

TRect TCustomListView::ItemRect(int index) const {
  int top = HeaderHeight() + index * RowHeight();
  return {0, top, ClientWidth(), top + RowHeight()};
}

TListItem* TCustomListView::GetItemAt(int x, int y) const {
  if (x < 0 || y < HeaderHeight()) return nullptr;
  int index = (y - HeaderHeight()) / RowHeight();
  return index < items_->Count() ? items_->items_[index] : nullptr;
}

int TCustomListView::ColumnAt(int x) const {
  int left = 0;
  for (int i = 0; i < columns_->Count(); ++i) {
    left += columns_->Items(i)->Width();
    if (x < left) return i;
  }
  return -1;
}

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (y < HeaderHeight()) {
      int column = ColumnAt(x);
      if (column >= 0 && columnClick_) ColClick(columns_->Items(column));
    } else if (TListItem* item = GetItemAt(x, y)) {
      if (multiSelect_ && shift.Contains(ssCtrl)) {
        ChangeSelection(item, !item->selected_);
        item->SetFocused(true);
      } else {
        SelectOnly(item);
      }
    } else {
      ClearSelection();
    }
  }
  inherited::MouseDown(button, shift, x, y);
}

void TCustomListView::SystemKeyDown(Word key, TShiftState) {
  TListItem* current = ItemFocused() ? ItemFocused() : Selected();
  int index = current ? current->Index() : -1;
  int last = items_->Count() - 1;
  int target = -2;
  switch (key) {
    case VK_UP: target = std::max(index - 1, 0); break;
    case VK_DOWN: target = std::min(index + 1, last); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_SPACE:
      if (checkboxes_ && current) current->SetChecked(!current->Checked());
      break;
    default: break;
  }
  if (target >= 0 && target <= last) SelectOnly(items_->Item(target));
}

void TCustomListView::SystemChar(char ch) {
  if (static_cast<unsigned char>(ch) <= 32) return;
  TListItem* current = ItemFocused() ? ItemFocused() : Selected();
  TListItem* found = FindCaption(current ? current->Index() : -1, AnsiString(1, ch), true, false, true);
  if (found) SelectOnly(found);
}

bool TCustomListView::ChooseItem(const AnsiString& item) {
  static const AnsiString kColumn = "column:";
  if (item.compare(0, kColumn.size(), kColumn) == 0) {
    AnsiString caption = item.substr(kColumn.size());
    int left = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
      TListColumn* c = columns_->Items(i);
      if (SameCaption(c->Caption(), caption) && HeaderHeight() > 0) {
        MouseClick(this, left + c->Width() / 2, HeaderHeight() / 2);
        return true;
      }
      left += c->Width();
    }
    return false;
  }
  TListItem* found = nullptr;
  for (TListItem* i : items_->items_)
    if (!found && i->caption_ == item) found = i;
  if (!found) found = FindCaption(0, item, false, true, false);
  if (!found) return false;
  TRect r = ItemRect(found->Index());
  MouseClick(this, 2, r.Top + r.Height() / 2);
  return true;
}

void TCustomListView::Paint() {
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  canvas_->FillRect(ClientRect());
  int header = HeaderHeight();
  int left = 0;
  for (int i = 0; header > 0 && i < columns_->Count(); ++i) {
    TListColumn* c = columns_->Items(i);
    TRect r = Bounds(left, 0, c->Width(), header);
    canvas_->Brush()->SetColor(clBtnFace);
    canvas_->DrawText(c->Caption(), r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    left += c->Width();
  }
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->items_[i];
    TRect row = ItemRect(i);
    canvas_->Brush()->SetColor(item->selected_ ? clHighlight : Color());
    canvas_->Font()->SetColor(item->selected_ ? clHighlightText : Font()->Color());
    int x = 0;
    int columns = std::max(columns_->Count(), 1);
    for (int c = 0; c < columns; ++c) {
      int width = columns_->Count() ? columns_->Items(c)->Width() : row.Width();
      AnsiString text = c == 0 ? item->caption_ : (c - 1 < item->subItems_->Count() ? item->subItems_->Get(c - 1) : "");
      canvas_->TextRect({x, row.Top, x + width, row.Bottom}, x + 2, row.Top + 2, text);
      x += width;
    }
  }
}

AnsiString TCustomListView::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->items_[i];
    s += (i ? "|" : "") + AnsiString(item->selected_ ? "*" : "") + item->caption_;
    if (item->subItems_->Count()) s += "(" + item->subItems_->CommaText() + ")";
  }
  return s + "]";
}

}  // namespace xkv

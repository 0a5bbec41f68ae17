// Common controls: tab controls, page controls and tab sheets.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrlsNames.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

using namespace comctrls;

// Implements the behaviour shared by tab controls and by page controls with their sheets, and
// registers their properties, events and message handlers. A user's click or arrow key goes
// through ChangeTabByUser, which asks OnChanging, calls the derived class's SelectTab and fires
// OnChange if the selection really moved. Drawing and hit testing both rest on TabRect, which
// counts visible tabs only. A tab control takes its tabs from a string list; a page control takes
// them from its sheets, which register themselves through SetParent and are removed before they
// are destroyed. SetActivePage switches pages and moves the focus.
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

// The height goes into DisplayRect, so aligned pages must be laid out again; the tab width does
// not, and SetTabWidth needs the repaint alone.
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

// Adds up widths from x = 2 until it reaches the tab. With TabWidth 80 and TabHeight 20, tab 2
// starts at 2 + 80 + 80 = 162 and gets Bounds(162, 2, 80, 20). The range check is also what ends
// the loop, which has no limit of its own.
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
  // The tabs start at y = 2, so height + 4 leaves 2 pixels below them. A 289 by 193 control with
  // TabHeight 20 and at least one tab gives {4, 24, 285, 189}. The max calls keep a tiny control
  // from giving a negative size.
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
  // CanChange stands last, so OnChanging is not fired for a click beside the tabs (-1), an arrow
  // key past either end or the tab already selected.
  if (tabIndex < 0 || tabIndex >= TabCount() || tabIndex == TabIndex() || !CanChange()) return;
  SelectTab(tabIndex);
  // SelectTab may leave the old tab in place, as when a control on the old page refuses to lose
  // the focus, so OnChange depends on the outcome.
  if (TabIndex() == tabIndex) Change();
}

// Builds the creation parameters afresh, so a derived class that adds the style in CreateParams
// gets owner drawing without setting OwnerDraw.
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

// Clicks the middle of the first tab that matches: one at (2, 2) of 80 by 20 is clicked at (42,
// 12). True means that a tab was found; OnChanging may still have refused the change.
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
  for (int i = 0; i < TabCount(); ++i) {
    if (i) s += '|';
    if (i == TabIndex()) s += '*';
    s += TabCaption(i);
  }
  return s + "]";
}

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner), tabs_(std::make_unique<TStringList>()) {
  tabs_->OnChange = Bind(this, &TTabControl::TabsChanged);
}

// tabs_ is destroyed after this body, so the handler is unhooked first and cannot run on a
// half-destroyed control.
TTabControl::~TTabControl() { tabs_->OnChange = nullptr; }

// Keeps tabIndex_ inside the list after an edit: with tab 2 selected, cutting the list to one
// string selects 0 and emptying it gives -1. OnChange is not fired.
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

// Leaves the page control while the sheet is still a whole object, because RemovePage may have to
// make another page active and then hides this one.
void TTabSheet::BeforeDestruction() {
  if (pageControl_) pageControl_->RemovePage(this);
  inherited::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* v) { SetParent(v); }

void TTabSheet::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  // The old page control lets go before the parent changes, and the new one takes the sheet
  // afterwards, when InsertPage can activate it in its final place. With another kind of parent,
  // or nil, pageControl_ stays nil.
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
  // The page is already out of the list, so the upper bound is the reduced size. Moving A to 2 in
  // A, B, C leaves B, C and inserts at the end: B, C, A. A larger index ends there too.
  pages.insert(pages.begin() + std::clamp(v, 0, static_cast<int>(pages.size())), this);
  pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  if (!pageControl_) return;
  // The first tab to appear or the last to go changes the top of DisplayRect, so the pages are
  // aligned again.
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
  // This must come before SetActivePage, which turns away a page whose pageControl_ is another
  // control.
  page->pageControl_ = this;
  Realign();
  if (!activePage_ && page->TabVisible()) SetActivePage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  if (page == activePage_) {
    // The successor is looked up while the page is still in the list, since the search starts from
    // its place. In A, B, C, removing A finds B and removing C wraps to A; a sole page finds
    // itself, which is passed on as nil.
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
    // The focus is parked on the old page itself, which makes the control inside it give the focus
    // up or refuse.
    form->SetActiveControl(activePage_);
    if (form->ActiveControl() != activePage_) return;
  }
  if (page) {
    page->BringToFront();
    // The new page is shown before it is offered the focus, as a hidden control cannot take it.
    // The old page is hidden last, when the focus has already moved away.
    page->SetVisible(true);
    if (form && activePage_ && form->ActiveControl() == activePage_)
      form->SetActiveControl(page->CanFocus() ? static_cast<TWinControl*>(page) : this);
  }
  if (activePage_) activePage_->SetVisible(false);
  activePage_ = page;
  // If the focus landed on the new page itself, it is passed on to a control inside; if the page
  // control took it instead, it stays there.
  if (form && activePage_ && form->ActiveControl() == activePage_) activePage_->SelectFirst();
  Invalidate();
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) { SetActivePage(v >= 0 && v < PageCount() ? pages_[v] : nullptr); }

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  int count = PageCount();
  if (count == 0) return nullptr;
  auto found = std::find(pages_.begin(), pages_.end(), current);
  // For a page not in the list, the start is chosen so that the first step lands on page 0 going
  // forward and on the last page going back.
  int start = found == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - pages_.begin());
  int i = start;
  do {
    // Adding count - 1 steps back without a negative remainder: from 0 of 3 pages, (0 + 2) % 3 =
    // 2. The start is tried last, so `current` itself is returned when no other page fits.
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

// The index is counted down on visible tabs only, because && skips the decrement for hidden ones.
// A negative index matches no page.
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
    // The key counts as handled even when there was no other page or OnChanging refused, so it is
    // not passed on.
    msg.Result = 1;
    return;
  }
  InheritedMessage(StaticClass(), msg);
}

}  // namespace xkv

// Common controls: status bars and their panels, tool bars and tool buttons.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrlsNames.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

using namespace comctrls;

// Implements a status bar and a tool bar with its buttons, and registers their properties, events
// and message handlers. A status bar keeps its panels in an owned collection; a change to a panel
// reaches TStatusPanels::Update, which invalidates the bar, and Paint then lays the panels out
// afresh from their widths. A tool button joins a bar when SetParent gives it one, and from then
// on the bar's buttons_ and the button's toolBar_ must change together. The order of buttons_
// drives layout, Index and grouping. Changes that affect button geometry end in ArrangeButtons,
// which recomputes positions from left to right.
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
// ---------------------------------------------------------------- status bar

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

// Equal text returns early, so rewriting the same status over and over causes no repaint.
void TStatusPanel::SetText(const AnsiString& v) {
  if (text_ == v) return;
  text_ = v;
  Changed(false);
}

// Passes true, unlike the other setters, because a new width shifts the panels to its right as
// well.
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

// Copies the fields directly rather than through the setters, so the collection gets one
// notification instead of five. A source of another type, or null, goes to the inherited version.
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

// The item is ignored and the whole bar is repainted, since one panel's width decides where later
// ones start.
void TStatusPanels::Update(TCollectionItem*) { statusBar_->Invalidate(); }

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 200, 19);
  SetColor(clBtnFace);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
  // The panels go first, while the bar is still intact, because Update calls back through their
  // plain pointer to it. The canvas is owned too and is released through Free.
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

// Needs an index from 0 to Count() - 1. The left edge is the sum of the preceding widths, and the
// last panel ignores its own width and stretches to the client edge. With widths 50, 80 and 60 in
// a client width of 200, panel 2 spans 130 to 200. If the client is only 100 wide, max keeps its
// right edge at 130, giving an empty rectangle rather than an inverted one.
TRect TStatusBar::PanelRect(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += panels_->Items(i)->Width();
  bool last = index == panels_->Count() - 1;
  return {x, 0, last ? std::max(ClientWidth(), x) : x + panels_->Items(index)->Width(), ClientHeight()};
}

// Reached only for psOwnerDraw panels. Without a handler the area is filled with the bar colour
// that Paint put in the brush.
void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  if (OnDrawPanel) OnDrawPanel(this, panel, rect);
  else canvas_->FillRect(rect);
}

void TStatusBar::Paint() {
  // Drops the operations recorded by the previous paint, so that they don't pile up on the canvas.
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  // Simple mode draws one text over the whole client area; the panels keep their contents and
  // return when the mode is switched off.
  if (simplePanel_) {
    TRect r = ClientRect();
    canvas_->DrawText(simpleText_, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // Indexed by TAlignment, so the entries must stay in that enum's order: left, right, center.
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  for (int i = 0; i < panels_->Count(); ++i) {
    TStatusPanel* p = panels_->Items(i);
    TRect r = PanelRect(i);
    if (p->Style() == psOwnerDraw) DrawPanel(p, r);
    else canvas_->DrawText(p->Text(), r, kAlign[p->Alignment()] | DT_VCENTER | DT_SINGLELINE);
  }
}

// Two panels "A" and "B" give " [A|B]", and a bar without panels gives " []".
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

// Leaves the bar's list before destruction proceeds, so buttons_ never keeps a dangling pointer. A
// bar that is itself being destroyed is not laid out again. Clearing toolBar_ makes a later
// SetParent skip the unlinking.
void TToolButton::BeforeDestruction() {
  if (toolBar_) {
    auto& list = toolBar_->buttons_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!toolBar_->HasState(csDestroying)) toolBar_->ArrangeButtons();
    toolBar_ = nullptr;
  }
  inherited::BeforeDestruction();
}

// Unlinks from the old bar before the parent changes, and links to the new one afterwards. The
// button is appended, so it becomes the rightmost until others follow. A parent that is not a
// TToolBar, or null, leaves toolBar_ null.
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
  // Separators keep their own width in ArrangeButtons, so they get a narrow default here, before
  // the layout runs. During loading this is skipped to avoid overwriting a width read from the
  // stream.
  if ((v == tbsSeparator || v == tbsDivider) && !HasState(csLoading)) SetWidth(8);
  if (toolBar_) toolBar_->ArrangeButtons();
  Invalidate();
}

// Collects the unbroken run of grouped tbsCheck buttons on both sides of this one, excluding
// itself. Any other button, such as a separator, ends the run. For A, B, separator, C with all
// three grouped checks, B yields only A. The search relies on this button being in buttons_
// whenever toolBar_ is set.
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

// Pressing a button releases its group mates by writing down_ directly, which avoids running the
// group logic again for each. AllowAllUp is not consulted here, so code can release the last
// pressed button even where a click can't.
void TToolButton::SetDown(bool v) {
  if (down_ == v) return;
  down_ = v;
  if (v)
    for (TToolButton* mate : GroupMates()) mate->down_ = false;
  Invalidate();
}

// An ungrouped check button toggles. A grouped one goes down when up, but a click on it while down
// releases it only if allowAllUp_ is set. The state is settled before inherited::Click, so code
// run from there sees the new Down value.
void TToolButton::Click() {
  if (style_ == tbsCheck) {
    if (!grouped_ || !down_) SetDown(!down_);
    else if (allowAllUp_) SetDown(false);
  }
  inherited::Click();
}

void TToolButton::SetMenuItem(TMenuItem* v) {
  menuItem_ = v;
  // The item is not owned; this registration lets Notification clear the pointer when the item is
  // freed.
  if (v) v->FreeNotification(this);
}

void TToolButton::SetDropdownMenu(TPopupMenu* v) {
  dropdownMenu_ = v;
  if (v) v->FreeNotification(this);
}

// Compares with the current pointers, so the removal of a component assigned earlier and since
// replaced changes nothing.
void TToolButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == menuItem_) menuItem_ = nullptr;
  if (component == dropdownMenu_) dropdownMenu_ = nullptr;
}

// Position in the bar's list, counting separators and hidden buttons, or -1 without a bar.
int TToolButton::Index() const {
  if (!toolBar_) return -1;
  const auto& list = toolBar_->buttons_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// Layout skips hidden buttons, so the ones after this must close up or make room.
void TToolButton::CMVisibleChanged(TMessage&) {
  if (toolBar_) toolBar_->ArrangeButtons();
}

void TToolButton::Paint() {
  if (style_ == tbsSeparator || style_ == tbsDivider) return;
  TCanvas* c = Canvas();
  if (down_) {
    c->Pen()->SetColor(clBtnShadow);
    // A clear brush makes the pressed frame an outline, leaving the background visible.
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
  // A negative index counts as no image and is left out of the description.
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

// Accepts 0 to ButtonCount() - 1 and raises EListError otherwise, before the vector is touched.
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

// The image list is shared, not owned, and Notification drops it when it is freed. Button sizes
// don't depend on it, so a repaint is enough.
void TToolBar::SetImages(TCustomImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

// Places visible buttons in a single row from indent_, overwriting their position and height.
// Ordinary buttons take buttonWidth_, separators their own width. With indent 0 and buttonWidth_
// 23, a button, an 8-wide separator and a button start at 0, 23 and 31. Hidden buttons keep their
// old bounds and take no space.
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

}  // namespace xkv

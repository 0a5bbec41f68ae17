// Speed buttons and bitmap buttons.
#include "platform/ui/Buttons.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

namespace {
const std::vector<AnsiString> kLayouts{"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};

// SetKind indexes this table with the kind itself, so the rows must stay in TBitBtnKind order. The
// bkCustom row is never applied, because SetKind skips that kind.
struct KindInfo {
  const char* Caption;
  int ModalResult;
};
// By TBitBtnKind.
constexpr KindInfo kKinds[] = {{"", mrNone},        {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
                               {"&Yes", mrYes},     {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
                               {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
}  // namespace

// CM_BUTTONPRESSED arrives from a sibling's UpdateExclusive and carries the group index and the
// sending button, which is how a group keeps one button down without a group object.
XKV_DEFINE_CLASS(TSpeedButton, TGraphicControl,
                 MessageHandler(meta, CM_BUTTONPRESSED, &TSpeedButton::CMButtonPressed);
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TSpeedButton::CMEnabledChanged);
                 MessageHandler(meta, CM_DIALOGCHAR, &TSpeedButton::CMDialogChar);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
                     .Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
                     .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
                     .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
                     .Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
                     .Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat)
                     .Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, kLayouts, "TButtonLayout")
                     .Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin)
                     .Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing)
                     .Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent))
XKV_DEFINE_CLASS(TBitBtn, TButton,
                 meta.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph)
                     .Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
                     .Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind,
                               {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                                "bkRetry", "bkIgnore", "bkAll"},
                               "TBitBtnKind")
                     .Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, kLayouts, "TButtonLayout")
                     .Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
                     .Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing)
                     .Property("Style", &TBitBtn::Style, &TBitBtn::SetStyle, {"bsAutoDetect", "bsWin31", "bsNew"},
                               "TButtonStyle"))

// ---------------------------------------------------------------- glyphs

TButtonGlyph::TButtonGlyph() : glyph_(new TBitmap) {}
// The bitmap made in the constructor belongs to this object. SetGlyph assigns into it rather than
// storing the caller's pointer, so nothing else is freed here.
TButtonGlyph::~TButtonGlyph() { glyph_->Free(); }

// A strip whose width is a whole multiple of its height holds that many images (up to four).
void TButtonGlyph::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  // The height test also keeps the modulo from dividing by zero. A 40x16 bitmap is no whole
  // multiple, so the previous image count stays.
  if (v && v->Height() > 0 && v->Width() % v->Height() == 0) {
    int glyphs = v->Width() / v->Height();
    // 64x16 gives 4 images; 80x16 would give 5, so it counts as one wide image.
    SetNumGlyphs(glyphs > 4 ? 1 : glyphs);
  }
}

// The lower bound of 1 matters to Draw and Paint, which divide the bitmap width by this count.
void TButtonGlyph::SetNumGlyphs(int v) { numGlyphs_ = std::clamp(v, 1, 4); }

void TButtonGlyph::Draw(TCanvas* canvas, int x, int y, TButtonState state) const {
  if (glyph_->Empty()) return;
  int width = glyph_->Width() / numGlyphs_;
  // The state's number picks the image, and a state beyond the strip falls back to the first. In a
  // 32x16 strip of 2, index 1 copies the 16 pixels starting at x = 16.
  int index = state < numGlyphs_ ? static_cast<int>(state) : 0;
  canvas->BrushCopy(Bounds(x, y, width, glyph_->Height()), glyph_, Bounds(index * width, 0, width, glyph_->Height()),
                    glyph_->TransparentColor());
}

AnsiString TButtonGlyph::Describe() const {
  if (glyph_->Empty()) return {};
  // The leading blank lets callers append the result directly, as in " glyph 32x16/2".
  return " glyph " + IntToStr(glyph_->Width()) + "x" + IntToStr(glyph_->Height()) + "/" + IntToStr(numGlyphs_);
}

// ---------------------------------------------------------------- speed buttons

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(Left(), Top(), 23, 22);
  SetControlStyle({csCaptureMouse, csDoubleClicks});
  SetParentFont(true);
  SetColor(clBtnFace);
}

void TSpeedButton::SetGlyph(TBitmap* v) {
  glyph_.SetGlyph(v);
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
  glyph_.SetNumGlyphs(v);
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // Runs after the index has changed, so the message reaches the new group: if this button is
  // down, a down button there goes up.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
  // A button outside any group cannot stay down, so GroupIndex has to be set before Down can
  // become true.
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // Without AllowAllUp a down button refuses to go up by itself; it is released when another
  // button of its group goes down.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  Invalidate();
  if (v) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  // Sent even when this button is up, because the receivers also copy AllowAllUp from the sender,
  // which keeps the group's setting the same.
  UpdateExclusive();
}

void TSpeedButton::SetFlat(bool v) {
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}

void TSpeedButton::SetMargin(int v) {
  margin_ = v;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

// Tells the buttons of the same group under the same parent that this one is down.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TWinControl* parent = Parent();
  // Every sibling gets the message, whatever its class; the receiving handler compares the group
  // index.
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (parent->Controls(i) != this) parent->Controls(i)->Perform(CM_BUTTONPRESSED, groupIndex_, reinterpret_cast<intptr_t>(this));
}

void TSpeedButton::CMButtonPressed(TMessage& msg) {
  // The cast is unchecked, so whoever sends this message must pass a TSpeedButton in LParam.
  auto* sender = reinterpret_cast<TSpeedButton*>(msg.LParam);
  if (static_cast<int>(msg.WParam) != groupIndex_ || sender == this) return;
  if (sender->Down() && down_) {
    // Set directly, since SetDown(false) would return early without AllowAllUp. With A down in
    // group 3, pressing B sets B down first, then its message brings A up here.
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  // Writing the field instead of calling the setter avoids another round of messages between the
  // siblings.
  allowAllUp_ = sender->AllowAllUp();
}

void TSpeedButton::CMEnabledChanged(TMessage&) {
  // down_ survives disabling, so a button that was down looks down again once enabled.
  state_ = Enabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled;
  Invalidate();
}

void TSpeedButton::CMDialogChar(TMessage& msg) {
  char hot = GetHotkey(Caption());
  // A caption without a hot key gives 0, which must not match. The typed character is upper-cased
  // before the comparison.
  if (hot && hot == UpperCase(AnsiString(1, static_cast<char>(msg.WParam)))[0] && Enabled() && Visible() &&
      Parent() && Parent()->Showing()) {
    Click();
    msg.Result = 1;
  }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  // A button already down keeps its bsExclusive look during the press.
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  // Marks a press that began here; MouseUp ignores a release without it.
  dragging_ = true;
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  bool doClick = x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (doClick) {
    // For a down button without AllowAllUp, SetDown changes nothing, yet the click below still
    // runs.
    SetDown(!down_);
  } else if (down_) {
    state_ = bsExclusive;
  }
  // Comes last, so a click handler reading Down sees the new value.
  if (doClick) Click();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // A flat button gets its background and frame only while pressed or down.
  if (!flat_ || state_ == bsDown || state_ == bsExclusive) {
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(state_ == bsDown || state_ == bsExclusive ? clBtnShadow : clBtnHighlight);
    c->Rectangle(r);
  }
  int offset = state_ == bsDown || state_ == bsExclusive ? 1 : 0;
  int glyphWidth = glyph_.Glyph()->Empty() ? 0 : glyph_.Glyph()->Width() / glyph_.NumGlyphs();
  int glyphHeight = glyph_.Glyph()->Height();
  // On the default 23x22 button, a 16x16 image lands at (3, 3), or at (4, 4) when pressed.
  int x = (Width() - glyphWidth) / 2 + offset;
  int y = (Height() - glyphHeight) / 2 + offset;
  glyph_.Draw(c, x, y, Enabled() ? state_ : bsDisabled);
  if (Caption().empty()) return;
  c->SetFont(Font());
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  // With a glyph the caption starts to its right, left-aligned; without one it is centred over the
  // whole client area.
  TRect text = glyphWidth ? TRect{x + glyphWidth + spacing_, r.Top, r.Right, r.Bottom} : r;
  c->DrawText(Caption(), text, (glyphWidth ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
}

// Appends only what applies, for example " down group 2 glyph 32x16/2".
AnsiString TSpeedButton::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (down_) s += " down";
  if (groupIndex_) s += " group " + IntToStr(groupIndex_);
  return s + glyph_.Describe();
}

// ---------------------------------------------------------------- bitmap buttons

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(TBitmap* v) {
  glyph_.SetGlyph(v);
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int v) {
  glyph_.SetNumGlyphs(v);
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind v) {
  // Setting the same kind again must not overwrite a caption or modal result changed since.
  if (v == kind_) return;
  if (v != bkCustom) {
    SetDefault(v == bkOK || v == bkYes);
    SetCancel(v == bkCancel || v == bkNo);
    // While the form is loading, a caption already read is kept; at other times the kind's caption
    // replaces it.
    if (!HasState(csLoading) || Caption().empty()) SetCaption(kKinds[v].Caption);
    SetModalResult(kKinds[v].ModalResult);
    glyph_.SetNumGlyphs(2);
  }
  kind_ = v;
  Invalidate();
}

void TBitBtn::Click() {
  TCustomForm* form = GetParentForm(this);
  // A bkClose button closes its form and skips the inherited click. Without a parent form it
  // behaves like any other button.
  if (kind_ == bkClose && form) {
    form->Close();
    return;
  }
  inherited::Click();
}

AnsiString TBitBtn::DescribeValue() const { return inherited::DescribeValue() + glyph_.Describe(); }

}  // namespace xkv

// TBitCheckBox and the module's built-in check glyphs.
#include "framework/controls/BtChkBox.h"

#include <algorithm>
#include <iterator>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace vorn {

using namespace xkv;

namespace {

// The built-in glyphs, 19 by 14 pixels in 16 colours: a raised box at the left on an olive ground
// (the bottom-left pixel, so the transparent colour). o olive, w white, s silver, d dark grey, b blue.
struct TCheckGlyphArt {
  const char* Name;
  // Read as Rows[y][x], so each row needs its full 19 characters; a shorter one would be read past
  // its end.
  const char* Rows[14];
};

constexpr TCheckGlyphArt kCheckGlyphs[] = {
    {"UNCHECKED",
     {"wwwwwwwwwwwwdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo",
      "wsssssssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo",
      "wsssssssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo",
      "dddddddddddddoooooo", "ooooooooooooooooooo"}},
    {"CHECKED",
     {"wwwwwwwwwwwwdbboooo", "wsssssssssssbbooooo", "wssssssssssbboooooo", "wsssssssssbbdoooooo",
      "wssssssssbbsdoooooo", "wsbsssssbbssdoooooo", "wsbbsssbbsssdoooooo", "wssbbsbbssssdoooooo",
      "wsssbbbsssssdoooooo", "wssssbssssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo",
      "dddddddddddddoooooo", "ooooooooooooooooooo"}},
    {"GRAYED",
     {"wwwwwwwwwwwwdoooooo", "wsssssssssssdoooooo", "wssssbbbssssdoooooo", "wsssbsssbsssdoooooo",
      "wsssssssbsssdoooooo", "wssssssbssssdoooooo", "wsssssbsssssdoooooo", "wsssssbsssssdoooooo",
      "wsssssssssssdoooooo", "wsssssbsssssdoooooo", "wsssssssssssdoooooo", "wsssssssssssdoooooo",
      "dddddddddddddoooooo", "ooooooooooooooooooo"}},
};

TColor ArtColor(char c) {
  switch (c) {
    case 'w': return clWhite;
    case 's': return clSilver;
    case 'd': return clGray;
    case 'b': return clBlue;
    default: return clOlive;
  }
}

// Each name must also be in kCheckGlyphs: the class ignores LoadCheckGlyph's result, so an unknown
// name would leave the bitmap as it was.
const char* const kGlyphNames[] = {"UNCHECKED", "CHECKED", "GRAYED"};  // by TCheckBoxState

bool IsAccel(char key, const AnsiString& caption) {
  char hot = GetHotkey(caption);
  // A zero hotkey matches no key. The typed key is upper-cased first, so 'a' matches the hotkey
  // 'A'.
  return hot && hot == UpperCase(AnsiString(1, key))[0];
}

}  // namespace

// Redraws the bitmap pixel by pixel from the table. An unknown name returns false before the
// bitmap is touched.
bool LoadCheckGlyph(TBitmap* bitmap, const AnsiString& name) {
  auto it = std::find_if(std::begin(kCheckGlyphs), std::end(kCheckGlyphs),
                         [&](const TCheckGlyphArt& a) { return name == a.Name; });
  if (it == std::end(kCheckGlyphs)) return false;
  constexpr int kWidth = 19, kHeight = 14;
  bitmap->SetSize(kWidth, kHeight);
  bitmap->SetPixelFormat(pf4bit);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bitmap->SetPixel(x, y, ArtColor(it->Rows[y][x]));
  return true;
}

// Changes of enabled state, text and system colours share CMRepaint because a repaint is all they
// need. A font change must also reach the canvas, and a Ctl3D change realigns as well, so those
// two have their own handlers.
XKV_DEFINE_CLASS(TBitCheckBox, TCustomControl,
                 MessageHandler(meta, CM_DIALOGCHAR, &TBitCheckBox::CMDialogChar);
                 MessageHandler(meta, CM_FONTCHANGED, &TBitCheckBox::CMFontChanged);
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TBitCheckBox::CMRepaint);
                 MessageHandler(meta, CM_TEXTCHANGED, &TBitCheckBox::CMRepaint);
                 MessageHandler(meta, CM_SYSCOLORCHANGE, &TBitCheckBox::CMRepaint);
                 MessageHandler(meta, CM_CTL3DCHANGED, &TBitCheckBox::CMCtl3DChanged);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishCtl3D(meta); PublishFocusAndKeys(meta); PublishClickEvents(meta);
                 PublishMouseEvents(meta);
                 meta.Property("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph)
                     .Property("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph)
                     .Property("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph)
                     .Property("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs,
                               &TBitCheckBox::SetCheckedNumGlyphs)
                     .Property("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs,
                               &TBitCheckBox::SetUncheckedNumGlyphs)
                     .Property("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs)
                     .Property("Alignment", &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment,
                               {"taLeftJustify", "taRightJustify"}, "TLeftRight")
                     .Property("State", &TBitCheckBox::State, &TBitCheckBox::SetState,
                               {"cbUnchecked", "cbChecked", "cbGrayed"}, "TCheckBoxState")
                     .Property("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked)
                     .Property("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed))

TBitCheckBox::TBitCheckBox(TComponent* owner)
    : TCustomControl(owner), glyphs_{new TBitmap, new TBitmap, new TBitmap} {
  SetControlStyle({csClickEvents, csSetCaption});
  SetBounds(Left(), Top(), 97, 17);
  SetParentCtl3D(true);
  SetTabStop(true);
  // Relies on the states being consecutive and in the order of kGlyphNames. The built-in pictures
  // hold one image each, so a disabled box shows the same picture as an enabled one.
  for (int s = cbUnchecked; s <= cbGrayed; ++s) {
    LoadCheckGlyph(glyphs_[s], kGlyphNames[s]);
    numGlyphs_[s] = 1;
  }
}

TBitCheckBox::~TBitCheckBox() {
  // The control owns its three bitmaps for its whole life; SetGlyph changes their contents and
  // never replaces the objects.
  for (TBitmap* g : glyphs_) g->Free();
}

void TBitCheckBox::SetGlyph(TCheckBoxState which, TBitmap* v) {
  TBitmap* glyph = glyphs_[which];
  // The image is copied into the control's own bitmap, so the caller keeps ownership of v. Null
  // brings back the built-in picture of that state.
  if (v)
    glyph->Assign(v);
  else
    LoadCheckGlyph(glyph, kGlyphNames[which]);
  // Images are taken to be square and side by side: 32 by 16 gives 2, 16 by 16 gives 1. The height
  // test keeps an empty bitmap from causing a division by zero.
  if (glyph->Height() > 0 && glyph->Width() % glyph->Height() == 0)
    numGlyphs_[which] = glyph->Width() / glyph->Height();
  Invalidate();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState which, int v) {
  // One image serves both enabled and disabled; with two, the second is the disabled one. Hence 0
  // becomes 1 and 5 becomes 2.
  numGlyphs_[which] = std::clamp(v, 1, 2);
  Invalidate();
}

void TBitCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState v) {
  // Setting the state from code only repaints; the click event comes from Click, not from here.
  if (state_ == v) return;
  state_ = v;
  Invalidate();
}

void TBitCheckBox::Toggle() {
  // Indexed by the current state. With AllowGrayed the cycle is unchecked, grayed, checked,
  // unchecked; without it, unchecked and checked alternate, and a grayed state set from code still
  // moves on to checked.
  static constexpr TCheckBoxState kNext[] = {cbChecked, cbUnchecked, cbChecked};
  SetState(state_ == cbUnchecked && allowGrayed_ ? cbGrayed : kNext[state_]);
}

void TBitCheckBox::Click() {
  // Toggling comes before the inherited call so that a click handler already sees the new state.
  Toggle();
  inherited::Click();
  if (Showing() && CanFocus()) SetFocus();
}

void TBitCheckBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  // Tested after the inherited call, which receives the key by name and not as a copy of this
  // check's result: a space still in key at this point counts as a click.
  if (key == ' ') Click();
}

void TBitCheckBox::CMDialogChar(TMessage& msg) {
  if (IsAccel(static_cast<char>(msg.WParam), Caption()) && Enabled() && CanFocus()) {
    SetFocus();
    // SetFocus may not have brought the focus here, and then the state stays as it is. The message
    // counts as handled either way.
    if (Focused()) Toggle();
    msg.Result = 1;
    return;
  }
  InheritedMessage(StaticClass(), msg);
}

void TBitCheckBox::CMFontChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  // CaptionRect measures the text with the canvas, so the canvas needs the new font before the
  // next paint.
  Canvas()->SetFont(Font());
  Invalidate();
}

void TBitCheckBox::CMRepaint(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  Invalidate();
}

void TBitCheckBox::CMCtl3DChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  Invalidate();
  Realign();
}

void TBitCheckBox::DoEnter() {
  inherited::DoEnter();
  // The focus frame is drawn only while the control has the focus, so gaining it calls for a
  // repaint, as losing it does in DoExit.
  Invalidate();
}

void TBitCheckBox::DoExit() {
  inherited::DoExit();
  Invalidate();
}

// The caption's rectangle beside the glyph, clipped to the control.
TRect TBitCheckBox::CaptionRect(int imageWidth) const {
  const AnsiString& caption = Caption();
  TRect r;
  r.Left = alignment_ == taRightJustify ? imageWidth + 4 : 1;
  r.Right = r.Left + Canvas()->TextWidth(caption);
  // The hotkey mark is measured with the text but not drawn as a character, so the width of one
  // '&' is taken off again.
  if (caption.find('&') != AnsiString::npos) r.Right -= Canvas()->TextWidth("&");
  int textHeight = Canvas()->TextHeight(caption);
  // The rectangle is three pixels taller than the text. With a client height of 17 and a text
  // height of 13 it runs from (17 - 13) / 2 - 2 = 0 to 16; in a lower control the top can turn
  // negative, which the intersection below cuts off.
  r.Top = (ClientHeight() - textHeight) / 2 - 2;
  r.Bottom = r.Top + textHeight + 3;
  return IntersectRect(r, ClientRect());
}

void TBitCheckBox::PaintCaption(TRect r) {
  TCanvas* c = Canvas();
  constexpr UINT kFlags = DT_SINGLELINE | DT_VCENTER;
  if (Enabled()) {
    c->DrawText(Caption(), r, kFlags);
    return;
  }
  if (Ctl3D()) {
    // The light copy, one pixel right and down, has to be drawn first so that the grey text lies
    // on top of it.
    TRect shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    c->Font()->SetColor(clBtnHighlight);
    c->DrawText(Caption(), shadow, kFlags);
  }
  c->Font()->SetColor(clGrayText);
  c->DrawText(Caption(), r, kFlags);
}

void TBitCheckBox::PaintGlyph(TBitmap* glyph, int imageWidth, int numGlyphs) {
  int x = alignment_ == taLeftJustify ? ClientWidth() - imageWidth : 0;
  int y = (ClientHeight() - glyph->Height()) / 2;
  // For a 32 by 16 bitmap with two images, imageWidth is 16: a disabled control copies from x =
  // 16, an enabled one from 0.
  int srcLeft = !Enabled() && numGlyphs == 2 ? imageWidth : 0;
  TRect src{srcLeft, 0, srcLeft + imageWidth, glyph->Height()};
  Canvas()->BrushCopy(Bounds(x, y, imageWidth, glyph->Height()), glyph, src, glyph->TransparentColor());
}

void TBitCheckBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  c->Brush()->SetStyle(bsClear);
  TBitmap* glyph = glyphs_[state_];
  // The count can be 0, since SetGlyph computes 0 for a bitmap with height but no width; at least
  // 1 is needed for the division below.
  int numGlyphs = std::max(numGlyphs_[state_], 1);
  int imageWidth = glyph->Width() / numGlyphs;
  TRect r = CaptionRect(imageWidth);
  // PaintCaption recolours the canvas font when the control is disabled. Without restoring it, the
  // caption would stay grey after enabling, because that change only repaints.
  TColor fontColor = c->Font()->Color();
  PaintCaption(r);
  c->Font()->SetColor(fontColor);
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  if (Focused()) {
    // The frame goes one pixel outside the caption's rectangle; the left, top and bottom edges
    // move only while there is room in the control.
    if (r.Left > 0) --r.Left;
    if (r.Top > 0) --r.Top;
    ++r.Right;
    if (r.Bottom < Height()) ++r.Bottom;
    c->DrawFocusRect(r);
  }
  PaintGlyph(glyph, imageWidth, numGlyphs);
}

AnsiString TBitCheckBox::DescribeValue() const {
  static const char* const kMarks[] = {" [ ]", " [x]", " [?]"};
  // The marks are in the order of TCheckBoxState, like kGlyphNames; a change to that order has to
  // be made in both.
  return inherited::DescribeValue() + kMarks[state_];
}

}  // namespace vorn

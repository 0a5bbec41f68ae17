// The base window: creation steps, language packages of the class chain, one-time conversion,
// message and language texts, and the generated disabled glyphs of buttons.
#include "framework/base/XKForm.h"

#include <algorithm>
#include <deque>

#include "framework/controls/SelectPnl.h"
#include "framework/controls/XkvEdit.h"
#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"

namespace vorn {

using xkv::TBitmap;

// Gives a window its fonts, language texts and button images in stages. The constructor creates
// the converter and the language controller that later stages rely on, and binds the creation and
// show handlers. Creation prepares the owned components one by one, taking the interface's code
// page from the converter; showing then applies package files through the single controller, which
// is pointed at one class name after another. Text conversion runs on request, through
// ConvertFormOnce. The bitmap functions at the end build the disabled images that creation adds to
// buttons.
XKV_DEFINE_CLASS(TXKForm, xkv::TForm,
                 meta.Field("XkConverter", &TXKForm::XkConverter)
                     .Field("LangController", &TXKForm::LangController)
                     .Handler("FormCreate", &TXKForm::FormCreate)
                     .Handler("FormShow", &TXKForm::FormShow))

namespace {

// The alert log of packages that could not be applied.
constexpr char kLanguageLog[] = "Language";

#if XKV_EDITION >= 9
// The buttons of a component whose glyph may get a disabled image.
std::vector<TComponent*> GlyphButtons(TComponent* c) {
  if (auto* edit = dynamic_cast<TXkBtnDBEdit*>(c)) return {edit->LookupButton()};
  if (auto* panel = dynamic_cast<TSelectPanel*>(c))
    return {panel->ListOpenButton(), panel->ListDeleteButton(), panel->ListClearButton()};
  if (dynamic_cast<xkv::TSpeedButton*>(c) || dynamic_cast<xkv::TBitBtn*>(c)) return {c};
  return {};
}

void AddDisabledGlyph(TComponent* button) {
  // Only a glyph that still holds a single image is extended. The count is 2 afterwards, so a
  // second pass over the same button does not double the width again.
  if (GetOrdPropByName(button, "NumGlyphs") != 1) return;
  auto* glyph = dynamic_cast<TBitmap*>(GetClassProp(button, "Glyph"));
  if (!glyph) return;
  AppendDisabledGlyph(glyph);
  SetOrdPropByName(button, "NumGlyphs", 2);
}

// The limit is half of 3 * 256: silver (3 * 192 = 576) is light, pure blue (255) is dark, and mid
// grey (3 * 128 = 384) falls just on the light side.
bool IsDark(xkv::TColor rgb) { return xkv::GetRValue(rgb) + xkv::GetGValue(rgb) + xkv::GetBValue(rgb) < 384; }
#endif

}  // namespace

TXKForm::TXKForm(TComponent* owner) : xkv::TForm(owner) {
  Font()->SetName("宋体");
  Font()->SetHeight(-13);
  Font()->SetCharset(xkv::DEFAULT_CHARSET);
  Font()->SetColor(xkv::clWindowText);
  SetColor(xkv::clBtnFace);
  SetKeyPreview(true);
  SetPosition(xkv::poScreenCenter);
  SetShowHint(true);
  XkConverter = new TCodeConverter(this);
  XkConverter->SetName("XkConverter");
  XkConverter->SetDesignType(dtClient);
  LangController = new TXkLangController(this);
  LangController->SetName("LangController");
  OnCreate = xkv::Bind(this, &TXKForm::FormCreate);
  OnShow = xkv::Bind(this, &TXKForm::FormShow);
}

void TXKForm::FormCreate(xkv::TObject*) {
  Converted = false;
  // Set at each creation, so a descendant that wants no packages on show has to clear it after
  // calling this handler, not before.
  LoadLanguageOnShow = true;
  AnsiString ui;
  GetUICodePage(ui);
  for (int i = 0; i < ComponentCount(); ++i) PrepareComponent(Components(i), ui == "437");
}

void TXKForm::PrepareComponent(TComponent* Component, bool EnglishUI) {
  if (HasProperty(Component, "ImeName")) SetStrPropByName(Component, "ImeName", "");
  if (EnglishUI && HasProperty(Component, "Font")) {
    // A failure only returns false here, so a font that refuses a value does not stop the window's
    // creation. Packages come later, on show, and can still override both values.
    TrySetPropPath(Component, "Font.Charset", xkv::GB2312_CHARSET);
    TrySetPropPath(Component, "Font.Name", "Tahoma");
  }
#if XKV_EDITION >= 9
  for (TComponent* button : GlyphButtons(Component)) AddDisabledGlyph(button);
#endif
}

void TXKForm::FormShow(xkv::TObject*) {
  if (LoadLanguageOnShow) LoadLanguage(true);
}

void TXKForm::ApplyLanguagePackages(TComponent* AComponent, bool WithAncestors) {
  ApplyPackages(AComponent, WithAncestors, xkv::TForm::StaticClass());
}

void TXKForm::ApplyOwnLanguagePackages(TComponent* AComponent, bool WithAncestors) {
  ApplyPackages(AComponent, WithAncestors, TXKForm::StaticClass());
}

// Collects the class names base first and applies one package per name, so a descendant's package
// overrides its ancestor's. For a class TOrderForm derived directly from TXKForm the names are
// TXKForm, TOrderForm, or just TOrderForm when StopBefore is TXKForm. A chain that meets neither
// stop class is followed to its root.
void TXKForm::ApplyPackages(TComponent* AComponent, bool WithAncestors, const xkv::TMetaClass* StopBefore) {
  if (!AComponent) return;
  std::deque<AnsiString> names;
  if (!WithAncestors) names.push_back(AComponent->ClassName());
  else
    for (const xkv::TMetaClass* c = AComponent->ClassType();
         c && c != xkv::TForm::StaticClass() && c != StopBefore; c = c->ClassParent())
      names.push_front(c->ClassName());
  for (const AnsiString& name : names) {
    // The try block sits inside the loop so that a package that fails is logged and the remaining
    // classes still get theirs.
    try {
      LangController->SetLangPackageName(name);
      if (!xkv::FileExists(LangController->FileName())) continue;
      // A changed package name has closed the previous document, so it must be opened before
      // GetReader, which raises when none is open.
      LangController->SetActive(true);
      LangController->GetReader()->Apply(AComponent);
    } catch (const xkv::Exception& e) {
      WriteAlertLog(kLanguageLog, LangController->FileName() + ": " + e.Message(), "D");
    }
  }
}

void TXKForm::ConvertFormOnce() {
  if (Converted) return;
  XkConverter->ConvertForm(this, "", true);
  // Set only after the conversion has finished: if ConvertForm raises, the next call tries again.
  Converted = true;
}

int TXKForm::MsgDlg(const AnsiString& Text, xkv::TMsgDlgType DlgType, xkv::TMsgDlgButtons Buttons) {
  return XkConverter->ShowMessageDlg(Text, DlgType, Buttons);
}

void TXKForm::GetLangMsg(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default,
                         bool ConvertDefault, AnsiString& Text) {
  // The fallback is prepared before the look-up; a message found in the package is returned
  // without this conversion.
  AnsiString fallback = ConvertDefault ? XkConverter->ProgramToDisplay(Default).ToStr() : Default;
  Text = GetPackageMessage(LangController->DesignType() == dtServer, Section, Ident, fallback);
}

#if XKV_EDITION >= 9

TBitmap* CreateDisabledBitmap(TBitmap* Bitmap) {
  auto* result = xkv::New<TBitmap>();
  if (!Bitmap) return result;
  const int w = Bitmap->Width(), h = Bitmap->Height();
  Bitmap->SetPixelFormat(xkv::pf24bit);
  result->Assign(Bitmap);
  result->SetPixelFormat(xkv::pf24bit);
  const xkv::TColor t = xkv::ColorToRGB(Bitmap->TransparentColor());
  result->Fill(t);
  // Clamping makes a border pixel its own outer neighbour, so it does not count as outline merely
  // because the image ends there.
  auto at = [&](int x, int y) { return Bitmap->Pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      xkv::TColor p = Bitmap->Pixel(x, y);
      if (p == t) continue;
      // Dark pixels and those with the transparent colour on one of their four sides are kept; a
      // light pixel inside the shape stays in the transparent colour and drops out of the mask.
      bool dark = IsDark(p) || at(x, y - 1) == t || at(x, y + 1) == t || at(x - 1, y) == t || at(x + 1, y) == t;
      if (dark) result->SetPixel(x, y, xkv::clBlack);
    }
  // The mask: the black pixels of the result are its shape.
  auto* mask = xkv::New<TBitmap>();
  mask->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask->SetPixel(x, y, result->Pixel(x, y) == xkv::clBlack ? xkv::clBlack : xkv::clWhite);
  mask->SetMonochrome(true);
  xkv::TCanvas* canvas = result->Canvas();
  canvas->Brush()->SetColor(xkv::clBtnFace);
  canvas->FillRect(xkv::Rect(0, 0, w, h));
  canvas->SetCopyMode(xkv::cmBrushWhereBlack);
  canvas->Font()->SetColor(xkv::clBlack);
  canvas->Brush()->SetColor(xkv::clBtnHighlight);
  // The highlight is painted one pixel right and down, then the shadow at the original place. The
  // shadow wins where they overlap, which leaves the light edge that gives the embossed look.
  canvas->CopyRect(xkv::Rect(1, 1, w + 1, h + 1), mask->Canvas(), xkv::Rect(0, 0, w, h));
  canvas->Brush()->SetColor(xkv::clBtnShadow);
  canvas->CopyRect(xkv::Rect(0, 0, w, h), mask->Canvas(), xkv::Rect(0, 0, w, h));
  canvas->SetCopyMode(xkv::cmSrcCopy);
  mask->Free();
  return result;
}

void AppendDisabledGlyph(TBitmap* Bitmap) {
  if (!Bitmap) return;
  // The disabled image, the copy, the width and the transparent colour are all taken before the
  // bitmap is widened and cleared. A 16 by 16 glyph becomes 32 by 16 with the disabled image from
  // x = 16. The caller has to set NumGlyphs to 2, as AddDisabledGlyph does.
  TBitmap* disabled = CreateDisabledBitmap(Bitmap);
  auto* copy = xkv::New<TBitmap>();
  copy->Assign(Bitmap);
  const int w = Bitmap->Width();
  const xkv::TColor t = Bitmap->TransparentColor();
  Bitmap->SetWidth(w * 2);
  Bitmap->Fill(t);
  Bitmap->Canvas()->Draw(0, 0, copy);
  Bitmap->Canvas()->Draw(w, 0, disabled);
  copy->Free();
  disabled->Free();
}

#endif

}  // namespace vorn

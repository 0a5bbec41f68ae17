// TXKForm, the base of every window: it carries the window's code-page converter and language
// controller; on creation it clears input-method names, fixes fonts for the English user interface and
// gives one-glyph buttons a generated disabled image; on show it applies the language packages of its
// class chain, base class first; it converts its texts between code pages once; and it offers message
// dialogs and language texts through the converter and the packages.
#pragma once

#include "framework/base/CodeConverter.h"
#include "framework/base/LangController.h"
#include "platform/ui/Forms.h"

namespace vorn {

class TXKForm : public xkv::TForm {
  XKV_CLASS(TXKForm, xkv::TForm)
public:
  // Builds the base window resource: its settings, the converter (which raises when the translator
  // library it needs is missing) and the language controller.
  explicit TXKForm(TComponent* owner);

  TCodeConverter* XkConverter;
  TXkLangController* LangController;

  // The OnCreate handler; every descendant's own creation handler calls it first.
  void FormCreate(xkv::TObject* Sender);
  // The OnShow handler: applies the language packages when LoadLanguageOnShow is set.
  void FormShow(xkv::TObject* Sender);

  // The packages of the class chain of AComponent, up to (not including) TForm. A package that cannot
  // be read is written to the alert log and skipped; the window still opens.
  virtual void ApplyLanguagePackages(TComponent* AComponent, bool WithAncestors);
  // The same, stopping before TXKForm as well: for data modules and other owned component trees.
  virtual void ApplyOwnLanguagePackages(TComponent* AComponent, bool WithAncestors);

  void LoadLanguage(bool WithAncestors) { ApplyLanguagePackages(this, WithAncestors); }
  // Converts the window's texts the first time only.
  void ConvertFormOnce();
  int MsgDlg(const AnsiString& Text, xkv::TMsgDlgType DlgType, xkv::TMsgDlgButtons Buttons);
  void GetSystemCodePage(AnsiString& Text) const { Text = XkConverter->SystemCodePage; }
  void GetDBCodePage(AnsiString& Text) const { Text = XkConverter->DBCodePage; }
  void GetUICodePage(AnsiString& Text) const { Text = XkConverter->UICodePage; }
  Byte GetDBMode() const { return XkConverter->DBMode; }
  Byte GetUIMode() const { return XkConverter->UIMode; }
  // The message Ident of the package Section, else Default (converted for display first when asked).
  void GetLangMsg(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default,
                  bool ConvertDefault, AnsiString& Text);

protected:
  bool Converted = false;
  bool LoadLanguageOnShow = true;

private:
  void ApplyPackages(TComponent* AComponent, bool WithAncestors, const xkv::TMetaClass* StopBefore);
  void PrepareComponent(TComponent* Component, bool EnglishUI);
};

#if XKV_EDITION >= 9
// The embossed grey image of a glyph; the caller frees it (an empty bitmap for nil).
xkv::TBitmap* CreateDisabledBitmap(xkv::TBitmap* Bitmap);
// Doubles the glyph's width and puts its disabled image in the new half.
void AppendDisabledGlyph(xkv::TBitmap* Bitmap);
#endif

}  // namespace vorn

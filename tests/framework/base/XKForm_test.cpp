// The base window: creation steps, language packages of the class chain (base first, broken packages
// skipped), the one-time conversion, language texts and message dialogs, and disabled glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/base/LangFixture.h"
#include "framework/base/XKForm.h"
#include "framework/controls/SelectPnl.h"
#include "framework/controls/XkvEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"

using namespace xkv;
using namespace vorn;
using namespace langtest;

namespace {

class TBaseTestForm : public TXKForm {
  XKV_CLASS(TBaseTestForm, TXKForm)
public:
  // The controls are made inside the constructor so that they already exist when the base form
  // runs its closing creation steps over them.
  explicit TBaseTestForm(TComponent* owner) : TXKForm(owner) {
    edName = new TEdit(this);
    edName->SetName("edName");
    edName->SetParent(this);
    // A name is set so that its removal by the base form can be seen.
    edName->SetImeName("Chinese IME");
    btnGo = new TSpeedButton(this);
    btnGo->SetName("btnGo");
    btnGo->SetParent(this);
    btnTwo = new TBitBtn(this);
    btnTwo->SetName("btnTwo");
    btnTwo->SetParent(this);
    // Both buttons get the same 4 by 2 picture, olive with one red pixel. They differ only in the
    // image count set below, which decides whether a disabled image is added.
    for (TBitmap* glyph : {btnGo->Glyph(), btnTwo->Glyph()}) {
      glyph->SetSize(4, 2);
      glyph->Fill(clOlive);
      glyph->SetPixel(1, 0, clRed);
    }
    btnTwo->SetNumGlyphs(2);
    edCode = new TXkBtnDBEdit(this);
    edCode->SetName("edCode");
    edCode->SetParent(this);
    glyphWidth = edCode->LookupButton()->Glyph()->Width();
    spList = new TSelectPanel(this);
    spList->SetName("spList");
    spList->SetParent(this);
    deleteWidth = spList->ListDeleteButton()->Glyph()->Width();
    dmMain = new TTestDataModule(this);
    dmMain->SetName("dmMain");
  }
  TEdit* edName;
  TSpeedButton* btnGo;
  TBitBtn* btnTwo;
  TXkBtnDBEdit* edCode;
  int glyphWidth = 0;   // of the look-up button before creation ended
  TSelectPanel* spList;
  int deleteWidth = 0;
  TTestDataModule* dmMain;
  // The qualified name is needed because this method hides the base member of the same name.
  bool Converted() const { return TXKForm::Converted; }
};

// Adds nothing but one more class to the chain, which gives it a package name of its own.
class TDerivedTestForm : public TBaseTestForm {
  XKV_CLASS(TDerivedTestForm, TBaseTestForm)
public:
  using TBaseTestForm::TBaseTestForm;
};

// Puts brackets around the text so that each conversion leaves a visible mark. The result is
// copied only if the buffer also has room for the final zero, and the length without that zero is
// returned either way: "x" becomes "[x]", returns 3 and needs a size of 4.
int MarkBig5(const char* src, int len, char* dst, int size) {
  std::string out = "[" + std::string(src, len) + "]";
  if (size > static_cast<int>(out.size())) std::memcpy(dst, out.c_str(), out.size() + 1);
  return static_cast<int>(out.size());
}

class XKFormTest : public LangTest {
protected:
  // Returns the content of the first file found in the log folder, or an empty text if the folder
  // has no files. A missing folder makes the iterator throw.
  std::string AlertLog() const {
    for (const auto& e : std::filesystem::directory_iterator(Client() + "Log")) return folder_.Read(
        "client/Log/" + e.path().filename().string());
    return {};
  }
};

}  // namespace

XKV_DEFINE_CLASS(TBaseTestForm, TXKForm)
XKV_DEFINE_CLASS(TDerivedTestForm, TBaseTestForm)

TEST_F(XKFormTest, PackagesOfTheClassChainApplyBaseFirstOnShow) {
  WritePackage("TXKForm", "<r Hint=\"from TXKForm\"/>");
  WritePackage("TBaseTestForm", "<r Caption=\"Base\"><edName Hint=\"base hint\" Text=\"base text\"/></r>");
  WritePackage("TDerivedTestForm", "<r Caption=\"Derived\"><edName Text=\"derived text\"/></r>");
  auto* form = New<TDerivedTestForm>(nullptr);
  std::vector<AnsiString> opened;
  struct Recorder {
    std::vector<AnsiString>* log;
    // The sender is the form's own controller, which is used again for each package, so its file
    // name has to be noted during the event.
    void Opened(TObject* sender) { log->push_back(ExtractFileName(static_cast<TXkLangController*>(sender)->FileName())); }
  } recorder{&opened};
  form->LangController->AfterOpen = Bind(&recorder, &Recorder::Opened);
  // Creation alone applies no package; the texts arrive with Show.
  EXPECT_EQ(form->Caption(), "");
  form->Show();
  EXPECT_EQ(opened, (std::vector<AnsiString>{"TXKForm.Lng", "TBaseTestForm.Lng", "TDerivedTestForm.Lng"}));
  // Later packages overwrite earlier ones, so the most derived class decides the caption and the
  // text. The hint of edName is given only by the base package and therefore survives.
  EXPECT_EQ(form->Caption(), "Derived");
  EXPECT_EQ(form->Hint(), "from TXKForm");
  EXPECT_EQ(form->edName->Hint(), "base hint");
  EXPECT_EQ(form->edName->Text(), "derived text");
}

TEST_F(XKFormTest, ABrokenPackageIsLoggedAndTheWindowStillOpens) {
  WritePackage("TBaseTestForm", "<r Caption=\"Base\"/>");
  // The edName element is never closed, so the whole package fails to load and not even its root
  // caption is applied.
  WritePackage("TDerivedTestForm", "<r Caption=\"Derived\"><edName></r>");
  auto* form = New<TDerivedTestForm>(nullptr);
  EXPECT_NO_THROW(form->Show());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Caption(), "Base");
  EXPECT_NE(AlertLog().find("TDerivedTestForm.Lng: "), std::string::npos);
}

TEST_F(XKFormTest, DataModulesTakeThePackagesOfTheirOwnChain) {
  WritePackage("TDataModule", "<r Caption=\"module\"/>");
  WritePackage("TComponent", "<r><dmMain Tag=\"1\"/></r>");
  auto* form = New<TBaseTestForm>(nullptr);
  // With true the packages of all ancestor classes are applied too, which is how TDataModule.Lng
  // reaches an object of a derived class.
  form->ApplyOwnLanguagePackages(form->dmMain, true);
  EXPECT_EQ(form->dmMain->Caption, "module");
  EXPECT_EQ(form->dmMain->Tag, 0);   // the chain reaches TComponent; Tag is no presentation property
  form->ApplyOwnLanguagePackages(form, false);   // the form's own class only: no package
  EXPECT_EQ(form->Caption(), "");
}

TEST_F(XKFormTest, CreationClearsInputMethodsAndFixesFontsForEnglish) {
  auto* chinese = New<TBaseTestForm>(nullptr);
  EXPECT_EQ(chinese->edName->ImeName(), "");
  EXPECT_EQ(chinese->edName->Font()->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(chinese->Font()->Name(), "宋体");
  // The code page is changed between the two forms because fonts are settled during creation.
  // Under 936 the charset stays at its default; under 437 the controls get Tahoma with the GB2312
  // charset.
  UseUICodePage("437");
  auto* english = New<TBaseTestForm>(nullptr);
  EXPECT_EQ(english->edName->Font()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(english->edName->Font()->Name(), "Tahoma");
  EXPECT_EQ(english->btnTwo->Font()->Name(), "Tahoma");
  AnsiString ui;
  english->GetUICodePage(ui);
  EXPECT_EQ(ui, "437");
}

TEST_F(XKFormTest, ConvertFormOnceConvertsOnce) {
  auto* form = New<TBaseTestForm>(nullptr);
  form->XkConverter->SetTranslator(std::make_unique<TTranslator>(&MarkBig5, &MarkBig5));
  form->XkConverter->UIMode = 2;
  form->edName->SetText("x");
  EXPECT_FALSE(form->Converted());
  form->ConvertFormOnce();
  // A second conversion would show as "[[x]]".
  form->ConvertFormOnce();
  EXPECT_EQ(form->edName->Text(), "[x]");
  EXPECT_TRUE(form->Converted());
  // The screen fonts are shared by the whole process, so their charsets are put back to the
  // default for the tests that follow.
  Screen()->HintFont()->SetCharset(DEFAULT_CHARSET);
  Screen()->IconFont()->SetCharset(DEFAULT_CHARSET);
  Screen()->MenuFont()->SetCharset(DEFAULT_CHARSET);
}

TEST_F(XKFormTest, LanguageTextsAndMessageDialogs) {
  WritePackage("TfrmSingle", "<r><sGridHint Msg=\"package text\"/></r>");
  auto* form = New<TBaseTestForm>(nullptr);
  AnsiString text;
  form->GetLangMsg("TfrmSingle", "sGridHint", "default", true, text);
  EXPECT_EQ(text, "package text");
  form->XkConverter->SetTranslator(std::make_unique<TTranslator>(&MarkBig5, &MarkBig5));
  form->XkConverter->UIMode = 2;
  form->GetLangMsg("TfrmSingle", "sMissing", "default", true, text);
  // The flag asks for the default text to be run through the translator. With false, the same
  // missing message comes back unchanged.
  EXPECT_EQ(text, "[default]");
  form->GetLangMsg("TfrmSingle", "sMissing", "default", false, text);
  EXPECT_EQ(text, "default");
  form->SetCaption("Title");
  // The dialog service records the dialog, so the call returns without a user. The caption is
  // taken from the form, and the charset follows the Big5 mode set above.
  EXPECT_EQ(form->MsgDlg("question", mtConfirmation, {mbYes, mbNo}), mrYes);
  ASSERT_EQ(DialogService().Records().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Caption, "Title");
  EXPECT_EQ(DialogService().Records()[0].FontCharset, CHINESEBIG5_CHARSET);
}

#if XKV_EDITION >= 9

TEST_F(XKFormTest, OneGlyphButtonsGetADisabledImage) {
  auto* form = New<TBaseTestForm>(nullptr);
  TBitmap* glyph = form->btnGo->Glyph();
  EXPECT_EQ(form->btnGo->NumGlyphs(), 2);
  // The glyph was 4 wide and now holds two images, so the disabled one starts at x = 4. Hence the
  // offset in the checks below.
  ASSERT_EQ(glyph->Width(), 8);
  EXPECT_EQ(glyph->Pixel(1, 0), ColorToRGB(clRed));   // the original half
  EXPECT_EQ(glyph->Pixel(0, 0), ColorToRGB(clOlive));
  // The disabled half: the red pixel (dark) in shadow, its highlight one down and right.
  EXPECT_EQ(glyph->Pixel(4 + 1, 0), ColorToRGB(clBtnShadow));
  // The red pixel is at (1, 0). Its highlight is shifted by one each way to (2, 1), and the olive
  // background becomes the button face.
  EXPECT_EQ(glyph->Pixel(4 + 2, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(glyph->Pixel(4 + 3, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(form->btnTwo->NumGlyphs(), 2);
  EXPECT_EQ(form->btnTwo->Glyph()->Width(), 4);   // two glyphs already: left alone
  ASSERT_GT(form->glyphWidth, 0);
  EXPECT_EQ(form->edCode->LookupButton()->NumGlyphs(), 2);
  // Buttons inside compound controls are handled too, which is checked against the width noted in
  // the constructor.
  EXPECT_EQ(form->edCode->LookupButton()->Glyph()->Width(), 2 * form->glyphWidth);
  ASSERT_GT(form->deleteWidth, 0);
  EXPECT_EQ(form->spList->ListDeleteButton()->NumGlyphs(), 2);
  EXPECT_EQ(form->spList->ListDeleteButton()->Glyph()->Width(), 2 * form->deleteWidth);
}

TEST(DisabledBitmap, LightPixelsAwayFromTheTransparentColourLeaveNoShape) {
  TBitmap b;
  b.SetSize(3, 3);
  b.Fill(clWhite);
  // No pixel has the transparent colour, and white is light, so nothing counts as part of the
  // shape and the result is plain button face.
  b.SetTransparentColor(clFuchsia);
  TBitmap* d = CreateDisabledBitmap(&b);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(d->Pixel(x, y), ColorToRGB(clBtnFace)) << x << "," << y;
  d->Free();
  // A light pixel beside the transparent colour is part of the shape.
  b.SetTransparentColor(clWhite);
  // Now the white pixels are transparent and the yellow one in the middle touches them, so it is
  // drawn in shadow although it is light.
  b.SetPixel(1, 1, clYellow);
  d = CreateDisabledBitmap(&b);
  EXPECT_EQ(d->Pixel(1, 1), ColorToRGB(clBtnShadow));
  d->Free();
  // A null source gives an empty bitmap, not a null pointer, and the caller frees it like the
  // others.
  TBitmap* empty = CreateDisabledBitmap(nullptr);
  EXPECT_TRUE(empty->Empty());
  empty->Free();
  // There is nothing to compare here: the call only has to return when given null.
  AppendDisabledGlyph(nullptr);
}

#else

TEST_F(XKFormTest, EditionEightLeavesGlyphsAlone) {
  auto* form = New<TBaseTestForm>(nullptr);
  // Below edition 9 no disabled image is added, so the glyph keeps its single image and its width
  // of 4.
  EXPECT_EQ(form->btnGo->NumGlyphs(), 1);
  EXPECT_EQ(form->btnGo->Glyph()->Width(), 4);
}

#endif

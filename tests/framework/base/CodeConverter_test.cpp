// The code-page converter: modes from the settings, the translator library, conversions of values and
// arrays, the one-time conversion of a window with its exclusions and kinds, and message dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/base/CodeConverter.h"
#include "framework/base/LangFixture.h"
#include "framework/controls/SelectPnl.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/Aligrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Tabs.h"

using namespace xkv;
using namespace vorn;
using namespace langtest;

namespace {

// Marks every text it converts, so a text converted twice shows it; an empty text stays empty, as
// with the real translator.
int Mark(const char* open, const char* close, const char* src, int len, char* dst, int size) {
  // The length decides, not a terminator: src is read for exactly len bytes. With length 0 the
  // marks are left out too.
  std::string out = len == 0 ? std::string() : open + std::string(src, len) + close;
  // The terminator needs one byte more than the text, hence the strict comparison: "ab" becomes
  // "[ab]", 4 characters, and fits from size 5 on. A smaller buffer gets an empty text, and size 0
  // leaves dst untouched.
  if (size > static_cast<int>(out.size())) std::memcpy(dst, out.c_str(), out.size() + 1);
  else if (size > 0) dst[0] = '\0';
  // The full length is returned even when nothing was copied, so a caller can ask for the size
  // first and convert in a second call.
  return static_cast<int>(out.size());
}
// Square brackets stand for a conversion to BIG5 and braces for one to GB, so an expected text
// shows which direction was taken.
int MarkBig5(const char* src, int len, char* dst, int size) { return Mark("[", "]", src, len, dst, size); }
int MarkGB(const char* src, int len, char* dst, int size) { return Mark("{", "}", src, len, dst, size); }

class CodeConverterTest : public LangTest {
protected:
  // Puts the real library into the client directory. Tests that leave this out run without one.
  // copy_file throws when the target exists, so call it once per directory.
  void InstallTranslator() const {
    std::filesystem::copy_file(XKV_BINARY_DIR "/Lingvale.so", Client() + "Lingvale.so");
  }
  // Call this before constructing the converter: the tests expect the modes to be set as soon as
  // the constructor returns.
  void UseCodePages(const std::string& ui, const std::string& db) const {
    WriteClientIni("[CodePage]\r\nUICodePage=" + ui + "\r\nDBCodePage=" + db + "\r\n");
  }
  // A converter with the marking translator in the given user-interface mode.
  static TCodeConverter* Marking(TComponent* owner, Byte mode) {
    // The translator and the mode are set by hand after construction, so neither settings nor the
    // library are needed. An owner frees the converter; with a null owner the test has to do it.
    auto* c = new TCodeConverter(owner);
    c->SetTranslator(std::make_unique<TTranslator>(&MarkBig5, &MarkGB));
    c->UIMode = mode;
    return c;
  }
};

// The same two characters in both encodings: a conversion is checked by its bytes, without any
// marks.
const std::string kGB = WideToAnsi(u"中文", CP_GBK);
const std::string kBig5 = WideToAnsi(u"中文", CP_BIG5);

}  // namespace

// With no code page in the settings both modes are 0, texts pass through unchanged and ConvertForm
// leaves even the font's charset alone.
TEST_F(CodeConverterTest, WithoutConversionsThereIsNoTranslator) {
  TLangTestForm* form = NewForm();
  form->edName->SetText("x");
  TCodeConverter conv(form);
  EXPECT_EQ(conv.UIMode, 0);
  EXPECT_EQ(conv.DBMode, 0);
  EXPECT_EQ(conv.Translator(), nullptr);
  EXPECT_EQ(conv.ProgramToDisplay(kGB).AsString(), kGB);
  conv.ConvertForm(form, "", true);
  EXPECT_EQ(form->edName->Text(), "x");
  EXPECT_EQ(form->edName->Font()->Charset(), DEFAULT_CHARSET);
}

// Runs the real library instead of the marks: interface 950 over database 936 gives mode 2 on both
// sides, and the GB and BIG5 constants must turn into one another in both directions.
TEST_F(CodeConverterTest, BigFiveUserInterfaceOverTheTranslatorLibrary) {
  InstallTranslator();
  UseCodePages("950", "936");
  TCodeConverter conv(nullptr);
  EXPECT_EQ(conv.UIMode, 2);
  EXPECT_EQ(conv.DBMode, 2);
  ASSERT_NE(conv.Translator(), nullptr);
  EXPECT_EQ(conv.ProgramToDisplay(kGB).AsString(), kBig5);
  EXPECT_EQ(conv.DBToDisplay(kGB).AsString(), kBig5);
  EXPECT_EQ(conv.DisplayToDB(kBig5).AsString(), kGB);
  EXPECT_EQ(conv.DisplayToProgram(kBig5).AsString(), kGB);
  EXPECT_EQ(conv.TextToGB(""), "");
  TFont font;
  TCodeConverter::SetCodePageFont(conv.UIMode, &font);
  EXPECT_EQ(font.Name(), "SimSun");
  EXPECT_EQ(font.Charset(), CHINESEBIG5_CHARSET);
}

TEST_F(CodeConverterTest, AMissingLibraryStopsTheWindowWithTheExactMessage) {
  // The settings ask for a conversion, but InstallTranslator was not called, so the constructor
  // itself must throw.
  UseCodePages("950", "936");
  try {
    TCodeConverter conv(nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Load Library Lingvale.so Error!");
  }
  try {
    // This file does load, so the failure comes one step later, at the look-up of the functions,
    // and has a message of its own.
    TTranslator t(XKV_MODULE_PATH);   // a library without the conversion exports
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Get Library Procedure Address Error!");
  }
  EXPECT_THROW(TTranslator("Lingvale.so"), Exception);   // never by bare name
}

TEST_F(CodeConverterTest, GBUserInterfaceOnABigFiveSystem) {
  // The system code page has to be set before the converter is built: together with interface 936
  // it gives mode 4 instead of no conversion.
  SetACP(CP_BIG5);
  InstallTranslator();
  UseCodePages("936", "936");
  TLangTestForm* form = NewForm();
  auto* menu = new TPopupMenu(form);
  form->SetCaption(kGB);   // the program's own texts are GB whatever the system
  form->edName->SetText(kGB);
  TCodeConverter conv(form);
  EXPECT_EQ(conv.UIMode, 4);
  ASSERT_NE(conv.Translator(), nullptr);
  conv.ConvertForm(form, "", true);
  // In this mode the edit keeps its GB bytes and gets a GB charset to show them, while the form's
  // caption, checked last, is turned into BIG5 for the system.
  EXPECT_EQ(form->edName->Text(), kGB);
  EXPECT_EQ(form->edName->Font()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(form->cbKind->Style(), csOwnerDrawVariable);   // the combo box kind itself wants 1 or 2
  EXPECT_EQ(form->cbKind->ItemIndex(), 1);
  EXPECT_TRUE(menu->OwnerDraw());
  EXPECT_EQ(form->Caption(), kBig5);
}

TEST_F(CodeConverterTest, VariantsAndArrays) {
  TCodeConverter* conv = Marking(nullptr, 2);
  Variant nested = VarArrayOf({Variant("t")});
  // One element of each case: a text, a number, Null, a nested array and Empty. The text and the
  // number come back as marked strings, the nested array is converted inside, and Null and Empty
  // stay what they are.
  Variant v = VarArrayOf({Variant("a"), Variant(1), NullVariant, nested, Unassigned});
  Variant out = conv->ConvertVariant(2, v);
  EXPECT_EQ(out[0].AsString(), "[a]");
  EXPECT_EQ(out[1].AsString(), "[1]");
  EXPECT_TRUE(out[1].IsString());
  EXPECT_TRUE(out[2].IsNull());
  EXPECT_EQ(out[3][0].AsString(), "[t]");
  EXPECT_TRUE(out[4].IsEmpty());
  EXPECT_EQ(v[0].AsString(), "a");   // the argument is left as it was
  // Two dimensions are converted element by element, with unset cells staying Empty; the array of
  // three dimensions below comes back unconverted.
  Variant grid = VarArrayCreate({{0, 1}, {0, 1}});
  grid.At({1, 1}) = "g";
  EXPECT_EQ(conv->ConvertVariant(1, grid).At({1, 1}).AsString(), "{g}");
  EXPECT_TRUE(conv->ConvertVariant(1, grid).At({0, 0}).IsEmpty());
  Variant cube = VarArrayCreate({{0, 0}, {0, 0}, {0, 0}});
  cube.At({0, 0, 0}) = "c";
  EXPECT_EQ(conv->ConvertVariant(1, cube).At({0, 0, 0}).AsString(), "c");
  // Mode 1 converts to GB and mode 2 to BIG5; mode 3 leaves the text as it is.
  EXPECT_EQ(conv->ConvertVariant(3, "x").AsString(), "x");
  EXPECT_TRUE(conv->ConvertVariant(2, NullVariant).IsNull());
  // The way back from the display uses the opposite direction: in mode 2 it converts to GB, hence
  // the braces.
  EXPECT_EQ(conv->DisplayToProgram("x").AsString(), "{x}");
  // Created without an owner, so nothing else frees it.
  conv->Free();
}

TEST_F(CodeConverterTest, EveryTextOfTheWindowIsConvertedOnce) {
  TLangTestForm* form = NewForm();
  form->SetCaption("form");
  form->SetHint("formhint");
  form->edName->SetText("name");
  form->edName->SetHint("hint");
  form->btnSave->SetCaption("save");
  form->mmNote->Lines()->SetText("l1\r\nl2\r\n");
  // Clears the selection, so that the index expected below can only come from the conversion.
  form->cbKind->SetItemIndex(-1);
  TCodeConverter* conv = Marking(form, 2);
  conv->ConvertForm(form, "", true);
  EXPECT_EQ(form->Caption(), "form");   // the caption only on a BIG5 system
  EXPECT_EQ(form->Hint(), "[formhint]");
  EXPECT_EQ(form->edName->Text(), "[name]");
  EXPECT_EQ(form->edName->Hint(), "[hint]");
  EXPECT_EQ(form->edName->Font()->Charset(), CHINESEBIG5_CHARSET);
  EXPECT_EQ(form->btnSave->Caption(), "[save]");
  // The memo is converted as one text, not line by line: the opening mark stands before l1, and
  // the closing one follows the last line break and so makes a line of its own.
  EXPECT_EQ(form->mmNote->Lines()->Text(), "[l1\r\nl2\r\n]\r\n");
  // The items, too, are converted as one text: "one" and "two" become "[one", "two" and a last
  // line with the closing mark. Item 1 therefore shows no mark at all.
  EXPECT_EQ(form->cbKind->Items()->Get(1), "two");
  EXPECT_EQ(form->cbKind->Items()->Get(0), "[one");
  EXPECT_EQ(form->cbKind->Style(), csOwnerDrawFixed);
  EXPECT_EQ(form->cbKind->ItemIndex(), 0);   // nothing was selected: the first item is
  EXPECT_EQ(Screen()->HintFont()->Charset(), CHINESEBIG5_CHARSET);
  // The screen's fonts outlive the form, so they are put back for the tests that follow.
  Screen()->HintFont()->SetCharset(DEFAULT_CHARSET);
  Screen()->IconFont()->SetCharset(DEFAULT_CHARSET);
  Screen()->MenuFont()->SetCharset(DEFAULT_CHARSET);
}

TEST_F(CodeConverterTest, ExclusionsLeaveComponentsAndPropertiesAlone) {
  TLangTestForm* form = NewForm();
  form->edName->SetText("name");
  form->edName->SetHint("hint");
  // The name is chosen to contain the name of a property, Text, which the check of the text below
  // depends on.
  form->edCode->SetName("edText");
  form->edCode->SetText("text");
  form->edCode->SetHint("texthint");
  form->btnSave->SetCaption("save");
  form->btnSave->SetHint("savehint");
  TCodeConverter* conv = Marking(form, 2);
  // Two forms of entry: a bare name excludes the whole component, a pair of name and property just
  // that property. "EDNAME" also shows that case does not matter.
  Variant exclusions = VarArrayOf({Variant("EDNAME"), VarArrayOf({Variant("edText"), Variant("Font")}),
                                   VarArrayOf({Variant("btnSave"), Variant("Caption")})});
  conv->ConvertWithExclusions(form, exclusions, true);
  ASSERT_EQ(conv->Exclusions()->Count(), 3);
  // A pair is stored as one string with the character 3 between its parts. The literal is split
  // because F is a hexadecimal digit: unsplit, the escape would read on as \x03F.
  EXPECT_EQ(conv->Exclusions()->Get(1), "edText\x03" "Font");
  EXPECT_EQ(form->edName->Text(), "name");
  EXPECT_EQ(form->edName->Hint(), "hint");
  EXPECT_EQ(form->edName->Font()->Charset(), DEFAULT_CHARSET);
  // With ParentFont off, the form's new font does not reach the excluded edit, so its charset
  // stays the default.
  EXPECT_FALSE(form->edName->ParentFont());
  EXPECT_EQ(form->edCode->Text(), "text");   // TEXT occurs in the entry "EDTEXT|FONT"
  EXPECT_EQ(form->edCode->Hint(), "[texthint]");
  EXPECT_EQ(form->edCode->Font()->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(form->btnSave->Caption(), "save");
  EXPECT_EQ(form->btnSave->Hint(), "[savehint]");
  EXPECT_EQ(form->btnSave->Font()->Charset(), CHINESEBIG5_CHARSET);
  // Without a filter the entries are not looked at.
  form->edName->SetHint("again");
  // The same component that was excluded a moment ago is now converted, although the entries are
  // still in the converter's list.
  conv->ConvertForm(form, "", true);
  EXPECT_EQ(form->edName->Hint(), "[again]");
}

TEST_F(CodeConverterTest, MessageDialogsTakeTheWindowsCaptionAndFont) {
  TLangTestForm* form = NewForm();
  form->SetCaption("Owner");
  // Minimized on purpose: showing the message must bring the window back to normal, which the last
  // check confirms.
  form->SetWindowState(wsMinimized);
  TCodeConverter conv(form);
  // An empty text answers 0 and opens no dialog, so no record is made.
  EXPECT_EQ(conv.ShowMessageDlg("", mtError, {mbOK}), 0);
  EXPECT_TRUE(DialogService().Records().empty());
  // The answer has to be queued before the call, as the dialog takes it while it is shown.
  DialogService().QueueAnswer("Cancel");
  EXPECT_EQ(conv.ShowMessageDlg("text", mtConfirmation, mbOKCancel), mrCancel);
  ASSERT_EQ(DialogService().Records().size(), 1u);
  const TDialogRecord& r = DialogService().Records()[0];
  // The text is shown with six blanks added at its end.
  EXPECT_EQ(r.Text, "text      ");
  EXPECT_EQ(r.Caption, "Owner");
  EXPECT_EQ(r.FontName, "SimSun");
  EXPECT_EQ(r.FontCharset, GB2312_CHARSET);
  EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(CodeConverterTest, KindsOfComponentsTheirWay) {
  TLangTestForm* form = NewForm();
  // A list view with columns but no items: its column captions must be converted all the same.
  auto* empty = new TListView(form);
  empty->SetName("lvEmpty");
  for (const char* c : {"a", "b", "c"}) empty->Columns()->Add()->SetCaption(c);
  auto* tabs = new TTabSet(form);
  tabs->SetName("tsTabs");
  tabs->Tabs()->Add("t0");
  tabs->Tabs()->Add("t1");
  // A tab other than the first is selected, to show that replacing the tabs does not lose the
  // selection.
  tabs->SetTabIndex(1);
  TCodeConverter* conv = Marking(form, 2);
  // A name-only exclusion leaves the component's properties alone but not its kind's conversion.
  conv->ConvertWithExclusions(form, VarArrayOf({Variant("lvReport"), Variant("tvTree")}), false);
  TListView* lv = form->lvReport;
  EXPECT_EQ(lv->Column(0)->Caption(), "[c0]");
  EXPECT_EQ(lv->Column(2)->Caption(), "[c2]");
  EXPECT_EQ(lv->Items()->Item(1)->Caption(), "[i1]");
  EXPECT_EQ(lv->Items()->Item(1)->SubItems()->Get(0), "[s1]");
  EXPECT_EQ(empty->Column(1)->Caption(), "[b]");
  // The tabs are converted as one text, so the opening mark is on the first tab and the closing
  // one is not.
  EXPECT_EQ(tabs->Tabs()->Get(0), "[t0");
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_EQ(form->tvTree->Items()->Item(0)->Text(), "r");   // tree nodes only with deep items
  // The second run has deep items on. The tree nodes were passed over before and so get one pair
  // of marks, while the columns get their second.
  conv->ConvertForm(form, "", true);
  EXPECT_EQ(form->tvTree->Items()->Item(3)->Text(), "[s]");
  EXPECT_EQ(empty->Column(1)->Caption(), "[[b]]");   // a second conversion converts again
}

TEST_F(CodeConverterTest, NavigatorHintsAndGridsWithDeepItems) {
  TLangTestForm* form = NewForm();
  auto* nav = new TDBNavigator(form);
  nav->SetName("navMain");
  // The navigator's hints are a list, one line for each button from the first on; the conversion
  // must reach the button as well as the list.
  nav->Hints()->Add("first");
  auto* strings = new TStringGrid(form);
  strings->SetName("sgList");
  strings->SetCells(1, 1, "s");
  auto* align = new TStringAlignGrid(form);
  align->SetName("sgAlign");
  align->SetColCount(2);
  align->SetRowCount(2);
  align->SetCells(0, 1, "cell");
  align->SetHintCell(0, 1, "tip");
  // Gives this one cell a font of its own. Cell (1, 1) has none, and the conversion must not
  // create one there.
  align->ProvideCellFont(0, 1);
  align->ProvideFixRowFont(0);
  TStringList pick;
  pick.Add("p");
  // The pick list belongs to column 1 and is converted as one text, which is why its first line
  // ends up as "[p" without the closing mark.
  align->SetColPickList(1, pick, false);
  TCodeConverter* conv = Marking(form, 2);
  conv->ConvertForm(form, "", false);
  EXPECT_EQ(nav->Hints()->Get(0), "[first]");
  EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "[first]");
  EXPECT_EQ(strings->Cells(1, 1), "s");   // grids only with deep items
  // The first run left the cells alone, so after this one they carry a single pair of marks.
  conv->ConvertForm(form, "", true);
  EXPECT_EQ(strings->Cells(1, 1), "[s]");
  EXPECT_EQ(strings->Cells(0, 0), "");   // an empty text stays empty
  EXPECT_EQ(align->Cells(0, 1), "[cell]");
  EXPECT_EQ(align->HintCell(0, 1), "[tip]");
  EXPECT_EQ(align->CellFont(0, 1)->Charset(), CHINESEBIG5_CHARSET);
  EXPECT_EQ(align->CellFont(1, 1), nullptr);
  EXPECT_EQ(align->FixRowFont(0)->Charset(), CHINESEBIG5_CHARSET);
  EXPECT_EQ(align->ColControl(1)->Lines()->Get(0), "[p");
}

TEST_F(CodeConverterTest, SelectPanelsTheirWay) {
  TLangTestForm* form = NewForm();
  auto* panel = new TSelectPanel(form);
  panel->SetName("spRange");
  TStringList lines;
  lines.Add("h0");
  lines.Add("h1");
  panel->SetChildHints(&lines);
  TStringList from, to;
  from.Add("from");
  to.Add("to");
  panel->SetBeginWords(&from);
  panel->SetFinalWords(&to);
  panel->SetHintWord("word");
  panel->Columns()->Add()->SetCaption("col");
  TCodeConverter* conv = Marking(form, 2);
  conv->ConvertForm(form, "", false);
  // These lists are converted line by line, unlike the items of a combo box: as one text,
  // BeginWords would read "[from", a line break and then "]".
  EXPECT_EQ(panel->ChildHints()->Get(1), "[h1]");
  EXPECT_EQ(panel->BeginWords()->Text(), "[from]\r\n");
  EXPECT_EQ(panel->FinalWords()->Text(), "[to]\r\n");
  EXPECT_EQ(panel->HintWord(), "[word]");
  xkv::TListColumns* columns = panel->Columns();
  // Taken from the end, because the column added above is the last one, whatever columns the panel
  // has of its own.
  EXPECT_EQ(columns->Items(columns->Count() - 1)->Caption(), "[col]");
}

TEST_F(CodeConverterTest, AnEmptyComboBoxKeepsItsText) {
  TLangTestForm* form = NewForm();
  auto* combo = new TComboBox(form);
  combo->SetName("cbEmpty");
  combo->SetText("typed");
  TCodeConverter* conv = Marking(form, 2);
  conv->ConvertItems(combo, 2);   // nothing to convert: the list is not reset
  EXPECT_EQ(combo->Text(), "typed");
  conv->ConvertForm(form, "", true);
  // The list must stay empty: converting an empty text must not add a line to it.
  EXPECT_EQ(combo->Items()->Count(), 0);
  EXPECT_EQ(combo->ItemIndex(), -1);   // no item 0 to select
  EXPECT_EQ(combo->Style(), csOwnerDrawFixed);
}

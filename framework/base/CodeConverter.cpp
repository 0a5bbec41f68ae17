// The code-page converter and the translator library behind it.
#include "framework/base/CodeConverter.h"

#include <dlfcn.h>

#include "framework/controls/SelectPnl.h"
#include "framework/services/OrkestelINI.h"
#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/classes/Collection.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Aligrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"
#include "platform/win/Module.h"

namespace vorn {

using xkv::TObject;
using xkv::TStrings;
using xkv::UpperCase;

XKV_DEFINE_CLASS(TTranslator, xkv::TObject)
XKV_DEFINE_CLASS(TCodeConverter, xkv::TComponent,
                 meta.Property("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType,
                               {"dtClient", "dtServer"}, "TDesignType"))

namespace {

constexpr char kSimSun[] = "SimSun";

// ---- the translator library

AnsiString LoadError() { return xkv::Format(kLoadLibraryError, {kTranslatorLibrary}); }

// Calls the library twice: first with no buffer to learn the length, then to fill it. A result of
// 4 bytes gets a 5-byte buffer, the extra byte leaving room for a terminator, and is cut back to
// 4. A negative length, or a second length that differs from the first, raises EConvertError.
// Without a function the text comes back as it is.
AnsiString Translate(TLingvaleConvert convert, const AnsiString& s) {
  if (!convert) return s;
  int size = convert(s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (size < 0) throw xkv::EConvertError("The translator cannot convert the text");
  AnsiString out(static_cast<size_t>(size) + 1, '\0');
  if (convert(s.data(), static_cast<int>(s.size()), out.data(), size + 1) != size)
    throw xkv::EConvertError("The translator cannot convert the text");
  out.resize(size);
  return out;
}

// ---- the table of component kinds

AnsiString KindText(const TCodeConverter& conv, Byte mode, const AnsiString& s) {
  return mode == 1 ? conv.TextToGB(s) : conv.TextToBig5(s);
}

// The Is functions test the real class by dynamic_cast. The Convert functions then use
// static_cast, which is valid only because ConvertKind calls them after the matching test has
// succeeded.
bool IsListView(TComponent* c) { return dynamic_cast<xkv::TCustomListView*>(c) != nullptr; }
bool IsTabSet(TComponent* c) { return dynamic_cast<xkv::TTabSet*>(c) != nullptr; }
bool IsTreeView(TComponent* c) { return dynamic_cast<xkv::TCustomTreeView*>(c) != nullptr; }

// Each column caption once, each item's caption and the sub-items under the other columns.
void ConvertListViewKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  auto* list = static_cast<xkv::TCustomListView*>(c);
  xkv::TListColumns* columns = list->Columns();
  xkv::TListItems* items = list->Items();
  for (int col = 0; col < columns->Count(); ++col) {
    xkv::TListColumn* column = columns->Items(col);
    // A list without items never enters the inner loop, so its column captions are converted here;
    // otherwise the first item triggers it. Either way a caption goes through the translator once,
    // not once per item.
    if (items->Count() == 0) column->SetCaption(KindText(conv, mode, column->Caption()));
    for (int i = 0; i < items->Count(); ++i) {
      xkv::TListItem* item = items->Item(i);
      if (i == 0) column->SetCaption(KindText(conv, mode, column->Caption()));
      // Column 0 shows the item's caption and column n shows sub-item n - 1, so column 2 belongs
      // to sub-item 1. Items with fewer sub-items than columns are passed over. As the columns
      // drive the loop, a list without columns keeps its item texts.
      if (col == 0) item->SetCaption(KindText(conv, mode, item->Caption()));
      else if (col - 1 < item->SubItems()->Count())
        item->SubItems()->Put(col - 1, KindText(conv, mode, item->SubItems()->Get(col - 1)));
    }
  }
}

void ConvertTabSetKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  auto* tabs = static_cast<xkv::TTabSet*>(c);
  // Replacing the whole tab text can lose the current tab, so its index is taken first and put
  // back if the new list is long enough to hold it.
  int index = tabs->TabIndex();
  tabs->Tabs()->SetText(KindText(conv, mode, tabs->Tabs()->Text()));
  if (index < tabs->Tabs()->Count()) tabs->SetTabIndex(index);
}

void ConvertTreeViewKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  xkv::TTreeNodes* nodes = static_cast<xkv::TCustomTreeView*>(c)->Items();
  for (int i = 0; i < nodes->Count(); ++i) nodes->Item(i)->SetText(KindText(conv, mode, nodes->Item(i)->Text()));
}

bool IsNavigator(TComponent* c) { return dynamic_cast<xkv::TDBNavigator*>(c) != nullptr; }
bool IsAlignGrid(TComponent* c) { return dynamic_cast<xkv::TStringAlignGrid*>(c) != nullptr; }
bool IsStringGrid(TComponent* c) { return dynamic_cast<xkv::TStringGrid*>(c) != nullptr; }

void ConvertNavigatorKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  TStrings* hints = static_cast<xkv::TDBNavigator*>(c)->Hints();
  for (int i = 0; i < hints->Count(); ++i) hints->Put(i, KindText(conv, mode, hints->Get(i)));
}

// Cells, columns and rows need not have a control of their own; a null one is skipped.
void ConvertLines(TCodeConverter& conv, Byte mode, xkv::TCellControl* control) {
  if (control) control->Lines()->SetText(KindText(conv, mode, control->Lines()->Text()));
}

// Changes only a font that exists. Cells, columns and rows without one of their own are left that
// way.
void ConvertOwnFont(Byte mode, xkv::TFont* font) {
  if (font) TCodeConverter::SetCodePageFont(mode, font);
}

// Cell texts, hints, fonts and control lists, then the columns' and the rows' fonts and lists.
void ConvertAlignGridKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  auto* grid = static_cast<xkv::TStringAlignGrid*>(c);
  for (int col = 0; col < grid->ColCount(); ++col) {
    for (int row = 0; row < grid->RowCount(); ++row) {
      grid->SetCells(col, row, KindText(conv, mode, grid->Cells(col, row)));
      grid->SetHintCell(col, row, KindText(conv, mode, grid->HintCell(col, row)));
      ConvertOwnFont(mode, grid->CellFont(col, row));
      ConvertLines(conv, mode, grid->CellControl(col, row));
    }
    ConvertOwnFont(mode, grid->ColFont(col));
    ConvertOwnFont(mode, grid->FixColFont(col));
    ConvertLines(conv, mode, grid->ColControl(col));
  }
  // Row fonts and lists get a loop of their own. Inside the column loop they would be converted
  // once per column, and a list already converted would be fed to the translator again.
  for (int row = 0; row < grid->RowCount(); ++row) {
    ConvertOwnFont(mode, grid->RowFont(row));
    ConvertOwnFont(mode, grid->FixRowFont(row));
    ConvertLines(conv, mode, grid->RowControl(row));
  }
}

void ConvertStringGridKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  auto* grid = static_cast<xkv::TStringGrid*>(c);
  for (int col = 0; col < grid->ColCount(); ++col)
    for (int row = 0; row < grid->RowCount(); ++row) grid->SetCells(col, row, KindText(conv, mode, grid->Cells(col, row)));
}

bool IsSelectPanel(TComponent* c) { return dynamic_cast<TSelectPanel*>(c) != nullptr; }

// A new list of the converted lines.
std::unique_ptr<xkv::TStringList> ConvertedLines(const TCodeConverter& conv, Byte mode, const TStrings* lines) {
  auto out = std::make_unique<xkv::TStringList>();
  for (int i = 0; i < lines->Count(); ++i) out->Add(KindText(conv, mode, lines->Get(i)));
  return out;
}

void ConvertSelectPanelKind(TCodeConverter& conv, TComponent* c, Byte mode) {
  auto* panel = static_cast<TSelectPanel*>(c);
  TStrings* hints = panel->ChildHints();
  for (int i = 0; i < hints->Count(); ++i) hints->Put(i, KindText(conv, mode, hints->Get(i)));
  // The temporary list is destroyed at the end of the statement, so the setter has to copy the
  // lines it wants to keep. The same holds for the final words.
  panel->SetBeginWords(ConvertedLines(conv, mode, panel->BeginWords()).get());
  panel->SetFinalWords(ConvertedLines(conv, mode, panel->FinalWords()).get());
  panel->SetHintWord(KindText(conv, mode, panel->HintWord()));
  // The panel's inner list is converted directly, without the kind table, and so does not depend
  // on DeepItems.
  if (panel->ListView()) ConvertListViewKind(conv, panel->ListView(), mode);
}

bool IsPlainComboBox(TComponent* c) { return dynamic_cast<xkv::TComboBox*>(c) != nullptr; }
bool IsMenu(TComponent* c) { return dynamic_cast<xkv::TMenu*>(c) != nullptr; }

// Changes no text, since ConvertItems handles the strings. It runs after ConvertStyle, so in modes
// 1 and 2 a csDropDown box that was given csOwnerDrawVariable there ends as csOwnerDrawFixed. A
// box with items but no selection gets its first item selected.
void ConvertComboBoxKind(TCodeConverter&, TComponent* c, Byte) {
  auto* combo = static_cast<xkv::TComboBox*>(c);
  if (combo->Style() != xkv::csSimple) combo->SetStyle(xkv::csOwnerDrawFixed);
  if (combo->ItemIndex() < 0 && combo->Items()->Count() > 0) combo->SetItemIndex(0);
}

void ConvertMenuKind(TCodeConverter&, TComponent* c, Byte) { static_cast<xkv::TMenu*>(c)->SetOwnerDraw(true); }

// Modes 1 and 2 are the only ones that translate text. KindText treats everything but 1 as Big5,
// so the rows that translate must be guarded by this test or by DeepChineseModes.
bool ChineseModes(Byte mode, bool) { return mode == 1 || mode == 2; }
bool AnyConversion(Byte mode, bool) { return mode != 0; }
// Trees and grids can hold many texts, and these are converted only when the caller asks for deep
// items.
bool DeepChineseModes(Byte mode, bool deepItems) { return deepItems && ChineseModes(mode, deepItems); }

// One row of the dispatch table: the class test, the condition on mode and depth, and the
// conversion. A new kind needs these three functions and a place in kKinds before any row that
// would also match it.
struct KindRow {
  bool (*Is)(TComponent*);
  bool (*Applies)(Byte mode, bool deepItems);
  void (*Convert)(TCodeConverter&, TComponent*, Byte mode);
};

// In this order; the first row whose kind matches is the only one that may apply.
constexpr KindRow kKinds[] = {
    {&IsListView, &ChineseModes, &ConvertListViewKind},
    {&IsTabSet, &ChineseModes, &ConvertTabSetKind},
    {&IsSelectPanel, &ChineseModes, &ConvertSelectPanelKind},
    {&IsPlainComboBox, &ChineseModes, &ConvertComboBoxKind},
    {&IsMenu, &AnyConversion, &ConvertMenuKind},
    {&IsNavigator, &ChineseModes, &ConvertNavigatorKind},
    {&IsTreeView, &DeepChineseModes, &ConvertTreeViewKind},
    {&IsAlignGrid, &DeepChineseModes, &ConvertAlignGridKind},
    {&IsStringGrid, &DeepChineseModes, &ConvertStringGridKind},
};

// ---- exclusion entries

std::vector<AnsiString> EntryFields(const AnsiString& entry) {
  std::vector<AnsiString> fields;
  size_t start = 0;
  for (;;) {
    size_t sep = entry.find(kExclusionSeparator, start);
    fields.push_back(entry.substr(start, sep == AnsiString::npos ? AnsiString::npos : sep - start));
    if (sep == AnsiString::npos) return fields;
    start = sep + 1;
  }
}

}  // namespace

// Checks the declared type as well as the name, because unrelated classes may use the same
// property name for something else. The type name is compared without regard to case.
bool HasPropertyOfType(const TObject* Obj, const AnsiString& Name, const AnsiString& TypeName) {
  return HasProperty(Obj, Name) && xkv::SameText(GetPropTypeName(Obj, Name), TypeName);
}

// Looks in the install folder first, but only if that path is absolute, then in the folder of the
// module containing this function. Returns an empty string if neither has the file, which Load
// turns into an exception.
AnsiString FindTranslatorLibrary() {
  AnsiString install = GetInstallPath();
  AnsiString folders[] = {install.empty() || install[0] != xkv::PathDelim ? AnsiString()
                                                                          : xkv::IncludeTrailingPathDelimiter(install),
                          xkv::ExtractFilePath(xkv::ModuleFileNameOf(reinterpret_cast<const void*>(
                              &FindTranslatorLibrary)))};
  for (const AnsiString& folder : folders)
    if (!folder.empty() && xkv::FileExists(folder + kTranslatorLibrary)) return folder + kTranslatorLibrary;
  return {};
}

// ---- TTranslator

TTranslator::TTranslator() { Load(FindTranslatorLibrary()); }

TTranslator::TTranslator(const AnsiString& LibraryFile) { Load(LibraryFile); }

// Takes the two functions directly and opens no library, so the destructor has nothing to close.
TTranslator::TTranslator(TLingvaleConvert GBtoBIG5, TLingvaleConvert BIG5toGB)
    : gbToBig5_(GBtoBIG5), big5ToGb_(BIG5toGB) {}

TTranslator::~TTranslator() {
  if (handle_) dlclose(handle_);
}

// Opens the library at most once; a later call returns at once. On failure it throws and leaves
// handle_ null.
void TTranslator::Load(const AnsiString& LibraryFile) {
  if (handle_) return;
  // An absolute path is required because dlopen would look up a bare name in the system's library
  // search path and might load another file.
  if (LibraryFile.empty() || LibraryFile[0] != xkv::PathDelim) throw xkv::Exception(LoadError());
  handle_ = dlopen(LibraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw xkv::Exception(LoadError());
  gbToBig5_ = reinterpret_cast<TLingvaleConvert>(dlsym(handle_, "GBtoBIG5"));
  big5ToGb_ = reinterpret_cast<TLingvaleConvert>(dlsym(handle_, "BIG5toGB"));
  // Missing entry points here and in the next two lines are tolerated; only the two conversion
  // functions decide whether loading succeeds.
  getBig5Data_ = dlsym(handle_, "GetBIG5Data");
  getGBData_ = dlsym(handle_, "GetGBData");
  saveOrder_ = dlsym(handle_, "SaveOrder");
  if (!gbToBig5_ || !big5ToGb_) {
    // When Load throws out of a constructor the destructor does not run, so the handle has to be
    // closed here.
    dlclose(handle_);
    handle_ = nullptr;
    throw xkv::Exception(kProcAddressError);
  }
}

AnsiString TTranslator::ToGB(const AnsiString& S) const { return Translate(big5ToGb_, S); }
AnsiString TTranslator::ToBig5(const AnsiString& S) const { return Translate(gbToBig5_, S); }

// ---- TCodeConverter

TCodeConverter::TCodeConverter(TComponent* owner)
    : TComponent(owner), exclusions_(std::make_unique<xkv::TStringList>()) {
  std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
  SystemCodePage = settings->SystemCodePage;
  UICodePage = settings->UICodePage;
  DBCodePage = settings->DBCodePage;
  UIMode = settings->UIMode;
  DBMode = settings->DBMode;
  // With a UIMode other than 0 the library must load, or the constructor throws. With 0 there is
  // no translator, and texts pass through unchanged unless SetTranslator supplies one.
  if (UIMode != 0) translator_ = std::unique_ptr<TTranslator>(xkv::New<TTranslator>());
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::SetTranslator(std::unique_ptr<TTranslator> translator) { translator_ = std::move(translator); }

// Type 1 converts to GB and type 2 to Big5; any other type returns the value as it came, as do
// empty and null values or a missing translator. Arrays are converted element by element. Every
// other value comes back as text, so a number does not keep its type.
Variant TCodeConverter::ConvertVariant(Byte ConvType, const Variant& V) const {
  if (!translator_ || V.IsEmpty() || V.IsNull() || (ConvType != 1 && ConvType != 2)) return V;
  if (V.IsArray()) return ConvertVariantArray(ConvType, V);
  AnsiString text = V.ToStr();
  return Variant(ConvType == 1 ? translator_->ToGB(text) : translator_->ToBig5(text));
}

// Works on a copy and keeps its bounds and nesting. One-dimensional arrays may hold further
// arrays, which are followed to any depth; two-dimensional ones go cell by cell. Arrays with more
// dimensions are returned unconverted.
Variant TCodeConverter::ConvertVariantArray(Byte ConvType, const Variant& V) const {
  Variant out = V;
  if (out.DimCount() == 1) {
    for (int i = out.LowBound(1); i <= out.HighBound(1); ++i) {
      Variant& e = out[i];
      if (e.IsArray()) e = ConvertVariantArray(ConvType, e);
      else if (!e.IsEmpty() && !e.IsNull()) e = ConvertVariant(ConvType, e);
    }
  } else if (out.DimCount() == 2) {
    for (int i = out.LowBound(1); i <= out.HighBound(1); ++i)
      for (int j = out.LowBound(2); j <= out.HighBound(2); ++j) out.At({i, j}) = ConvertVariant(ConvType, out.At({i, j}));
  }
  return out;
}

namespace {

// Gives the way back from display text: a screen shown in GB (1) needs conversion to Big5 (2) and
// the reverse. Other modes become 0, which ConvertVariant takes as no conversion.
Byte Reverse(Byte mode) { return mode == 1 ? 2 : mode == 2 ? 1 : 0; }

}  // namespace

// A text the translator rejects is handed back unconverted, so the caller gets a value rather than
// an exception.
Variant TCodeConverter::DisplayToProgram(const Variant& V) const {
  try {
    return ConvertVariant(Reverse(UIMode), V);
  } catch (const std::exception&) {
    return V;
  }
}

// Follows DBMode where DisplayToProgram follows UIMode, so the same text can be converted for one
// and left alone for the other.
Variant TCodeConverter::DisplayToDB(const Variant& V) const {
  try {
    return ConvertVariant(Reverse(DBMode), V);
  } catch (const std::exception&) {
    return V;
  }
}

AnsiString TCodeConverter::TextToGB(const AnsiString& S) const {
  if (S.empty()) return S;
  return translator_ ? translator_->ToGB(S) : S;
}

AnsiString TCodeConverter::TextToBig5(const AnsiString& S) const {
  if (S.empty()) return S;
  return translator_ ? translator_->ToBig5(S) : S;
}

// Modes 2 and 3 select the Big5 character set, modes 0, 1 and 4 the GB2312 one; the face is the
// same for all five. Modes above 4 and a null font change nothing.
void TCodeConverter::SetCodePageFont(Byte Mode, xkv::TFont* Font) {
  if (!Font || Mode > 4) return;
  Font->SetName(kSimSun);
  Font->SetCharset(Mode == 2 || Mode == 3 ? xkv::CHINESEBIG5_CHARSET : xkv::GB2312_CHARSET);
}

// An empty text shows no dialog and returns 0; otherwise the result is that of ShowModal.
int TCodeConverter::ShowMessageDlg(const AnsiString& Text, xkv::TMsgDlgType DlgType, xkv::TMsgDlgButtons Buttons) {
  if (Text.empty()) return 0;
  AnsiString text = Text;
  if (UICodePage == "936" || SystemCodePage == "936") text += "      ";
  xkv::TForm* dialog = xkv::CreateMessageDialog(text, DlgType, Buttons);
  try {
    if (auto* window = dynamic_cast<xkv::TCustomForm*>(Owner())) {
      // A minimised owner window is restored before the dialog opens, and the dialog borrows its
      // caption.
      if (window->WindowState() == xkv::wsMinimized) window->SetWindowState(xkv::wsNormal);
      dialog->SetCaption(window->Caption());
    }
    SetCodePageFont(UIMode, dialog->Font());
    int result = dialog->ShowModal();
    dialog->Free();
    return result;
  } catch (...) {
    // The dialog belongs to this method, so it is freed on the error path as well before the
    // exception goes on.
    dialog->Free();
    throw;
  }
}

// Does nothing without a translator. Otherwise it handles the form's caption and hint, then the
// screen-wide fonts, then each component the form owns. Filter serves only as a switch: any
// non-empty text makes ConvertComponent consult the exclusion list.
void TCodeConverter::ConvertForm(xkv::TCustomForm* Form, const AnsiString& Filter, bool DeepItems) {
  if (!translator_ || !Form) return;
  ConvertFormCaption(Form, UIMode);
  ConvertHint(Form, UIMode);
  xkv::TScreen* screen = xkv::Screen();
  for (xkv::TFont* font : {screen->IconFont(), screen->HintFont(), screen->MenuFont()}) SetCodePageFont(UIMode, font);
  xkv::TApplication* app = xkv::Application();
  // The two flips leave ShowHint at its former value. What counts is the setter running twice
  // after the hint font has changed, so both lines must stay together.
  app->SetShowHint(!app->ShowHint());
  app->SetShowHint(!app->ShowHint());
  for (int i = 0; i < Form->ComponentCount(); ++i) ConvertComponent(Form->Components(i), Filter, DeepItems);
}

// Runs the property steps first and the conversion for the component's kind last. An exclusion
// entry names the steps to leave out, so the steps it does not name still run.
void TCodeConverter::ConvertComponent(TComponent* Component, const AnsiString& Filter, bool DeepItems) {
  using Step = void (TCodeConverter::*)(TComponent*, Byte);
  struct NamedStep {
    const char* Name;
    Step Convert;
  };
  // The properties of an exclusion entry, in the order they are converted.
  static constexpr NamedStep kExcludable[] = {
      {"CAPTION", &TCodeConverter::ConvertCaption}, {"HINT", &TCodeConverter::ConvertHint},
      {"FONT", &TCodeConverter::ConvertFont},       {"TITLEFONT", &TCodeConverter::ConvertTitleFont},
      {"ITEMS", &TCodeConverter::ConvertItems},     {"LINES", &TCodeConverter::ConvertLines},
      {"TEXT", &TCodeConverter::ConvertText},       {"STYLE", &TCodeConverter::ConvertStyle},
      {"PANELS", &TCodeConverter::ConvertPanels}};
  // Every conversion of a component without an exclusion entry, in order.
  static constexpr Step kAll[] = {&TCodeConverter::ConvertFont,  &TCodeConverter::ConvertTitleFont,
                                  &TCodeConverter::ConvertCaption, &TCodeConverter::ConvertHint,
                                  &TCodeConverter::ConvertItems, &TCodeConverter::ConvertLines,
                                  &TCodeConverter::ConvertText,  &TCodeConverter::ConvertStyle,
                                  &TCodeConverter::ConvertPanels};
  const Byte mode = UIMode;
  const AnsiString name = UpperCase(Component->Name());
  int match = -1;
  if (!Filter.empty())
    for (int i = 0; i < exclusions_->Count(); ++i)
      if (UpperCase(EntryFields(exclusions_->Get(i))[0]) == name) {
        match = i;
        break;
      }
  if (match >= 0) {
    AnsiString upper = UpperCase(exclusions_->Get(match));
    std::vector<AnsiString> fields = EntryFields(exclusions_->Get(match));
    // A control that follows its parent's font would take over the parent's changes, so the link
    // is cut before the steps run, even if the entry leaves out the font.
    if (HasProperty(Component, "ParentFont")) SetOrdPropByName(Component, "ParentFont", 0);
    // An entry with just a name, such as "Label1", skips every property step. An entry of "Edit1",
    // "Hint" and "Text" skips those two and runs the other seven.
    if (fields.size() > 1 && !fields[1].empty())
      for (const NamedStep& s : kExcludable)
        if (upper.find(s.Name) == AnsiString::npos) (this->*s.Convert)(Component, mode);
  } else {
    for (Step s : kAll) (this->*s)(Component, mode);
  }
  // Exclusion entries do not reach this call: an excluded menu or list view is still converted by
  // kind.
  ConvertKind(Component, mode, DeepItems);
}

void TCodeConverter::ConvertKind(TComponent* Component, Byte Mode, bool DeepItems) {
  for (const KindRow& row : kKinds) {
    if (!row.Is(Component)) continue;
    if (row.Applies(Mode, DeepItems)) row.Convert(*this, Component, Mode);
    // Stops at the first matching kind even if its condition failed, so a component that also fits
    // a later row is not converted by that one.
    return;
  }
}

// Clears the list first, since entries left from an earlier form would otherwise apply to
// components of the same name here. If the argument is not an array the list stays empty and all
// components are converted in full.
void TCodeConverter::ConvertWithExclusions(xkv::TCustomForm* Form, const Variant& ExclusionArray, bool DeepItems) {
  if (!translator_) return;
  exclusions_->Clear();
  AddExclusions(ExclusionArray, false);
  ConvertForm(Form, "DO", DeepItems);
}

// Turns each inner array into one entry and each plain value at the top level into an entry of its
// own. An array holding ["Edit1", "Hint"] and "Label1" yields two entries, the first with its two
// parts joined by the separator.
void TCodeConverter::AddExclusions(const Variant& V, bool Nested) {
  if (!V.IsArray() || V.DimCount() != 1) return;
  for (int i = V.LowBound(1); i <= V.HighBound(1); ++i) {
    const Variant& e = V[i];
    if (e.IsArray()) {
      AddExclusions(e, true);
    } else if (!Nested) {
      exclusions_->Add(e.ToStr());
    } else {
      // The parts are gathered in a member, which must be empty when a new inner array begins; the
      // reset after each finished entry sees to that.
      if (!pending_.empty()) pending_ += kExclusionSeparator;
      pending_ += e.ToStr();
    }
  }
  if (Nested) {
    exclusions_->Add(pending_);
    pending_.clear();
  }
}

// Ignores the mode: the caption goes to Big5 when the system code page is 950 and is left alone
// otherwise.
void TCodeConverter::ConvertFormCaption(xkv::TCustomForm* Form, Byte) {
  if (SystemCodePage == "950" && Form) Form->SetCaption(ConvertVariant(2, Form->Caption()).ToStr());
}

// The steps run on components of every kind, so nothing is written back unless reading the
// property gave some text.
void TCodeConverter::ConvertTextProperty(TComponent* Component, const char* Name, Byte Mode) {
  AnsiString text = GetStrPropByName(Component, Name);
  if (!text.empty()) SetStrPropByName(Component, Name, ConvertVariant(Mode, text).ToStr());
}

// The type check keeps out properties that share the name but hold something else; a list view's
// Items, for example, are not a TStrings and are handled by the kind table.
void TCodeConverter::ConvertStrings(TComponent* Component, const char* Name, Byte Mode) {
  if (!HasPropertyOfType(Component, Name, "TStrings")) return;
  auto* lines = dynamic_cast<TStrings*>(GetClassProp(Component, Name));
  if (!lines) return;
  // Putting back an unchanged text would still reset the list (a combo box would lose its text).
  AnsiString converted = ConvertVariant(Mode, lines->Text()).ToStr();
  if (converted != lines->Text()) lines->SetText(converted);
}

void TCodeConverter::ConvertCaption(TComponent* Component, Byte Mode) { ConvertTextProperty(Component, "Caption", Mode); }

void TCodeConverter::ConvertHint(TComponent* Component, Byte Mode) {
  ConvertTextProperty(Component, "Hint", Mode);
  ConvertTextProperty(Component, "ButtonHint", Mode);
}

void TCodeConverter::ConvertFont(TComponent* Component, Byte Mode) {
  if (HasPropertyOfType(Component, "Font", "TFont"))
    SetCodePageFont(Mode, dynamic_cast<xkv::TFont*>(GetClassProp(Component, "Font")));
}

void TCodeConverter::ConvertTitleFont(TComponent* Component, Byte Mode) {
  if (HasPropertyOfType(Component, "TitleFont", "TFont"))
    SetCodePageFont(Mode, dynamic_cast<xkv::TFont*>(GetClassProp(Component, "TitleFont")));
}

// Replacing the strings of a combo box can drop its selection, so the index is remembered and set
// again. An index of -1 is put back as it was, leaving the box without a selection.
void TCodeConverter::ConvertItems(TComponent* Component, Byte Mode) {
  auto* combo = dynamic_cast<xkv::TComboBox*>(Component);
  int index = combo ? combo->ItemIndex() : -1;
  ConvertStrings(Component, "Items", Mode);
  if (combo && combo->Items()->Count() > 0) combo->SetItemIndex(index);
}

void TCodeConverter::ConvertLines(TComponent* Component, Byte Mode) { ConvertStrings(Component, "Lines", Mode); }

void TCodeConverter::ConvertText(TComponent* Component, Byte Mode) { ConvertTextProperty(Component, "Text", Mode); }

// Switches combo boxes and list boxes from the standard styles to the owner-drawn ones. Styles
// other than those tested are kept, and mode 0 changes nothing.
void TCodeConverter::ConvertStyle(TComponent* Component, Byte Mode) {
  if (Mode == 0) return;
  if (HasPropertyOfType(Component, "Style", "TComboBoxStyle")) {
    auto* combo = dynamic_cast<xkv::TComboBox*>(Component);
    int index = combo ? combo->ItemIndex() : -1;
    xkv::Int64 style = GetOrdPropByName(Component, "Style");
    if (style == xkv::csDropDown) SetOrdPropByName(Component, "Style", xkv::csOwnerDrawVariable);
    else if (style == xkv::csDropDownList) SetOrdPropByName(Component, "Style", xkv::csOwnerDrawFixed);
    // Changing the style can clear the selection; the old index is restored only if that happened.
    if (combo && combo->ItemIndex() == -1) combo->SetItemIndex(index);
  } else if (HasPropertyOfType(Component, "Style", "TListBoxStyle")) {
    if (GetOrdPropByName(Component, "Style") == xkv::lbStandard)
      SetOrdPropByName(Component, "Style", xkv::lbOwnerDrawFixed);
  }
}

// Status panels are collection items, not components of the form, so ConvertForm's loop does not
// meet them and their texts are converted through the bar that holds them.
void TCodeConverter::ConvertPanels(TComponent* Component, Byte Mode) {
  if (!HasPropertyOfType(Component, "Panels", "TStatusPanels")) return;
  auto* panels = dynamic_cast<xkv::TCollection*>(GetClassProp(Component, "Panels"));
  if (!panels) return;
  for (int i = 0; i < panels->Count(); ++i) {
    TObject* panel = panels->Items(i);
    SetStrPropByName(panel, "Text", ConvertVariant(Mode, GetStrPropByName(panel, "Text")).ToStr());
  }
}

}  // namespace vorn

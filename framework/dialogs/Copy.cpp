// The copy-document wizard.
#include "framework/dialogs/Copy.h"

#include "framework/dialogs/FormParts.h"
#include "framework/services/libStrs.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

// Runs a two-page wizard that takes the keys of a source document and then those of its copy.
// RunCopyWizard creates the form, has SetupCopyRows prepare one row per key field and shows it
// modally. The first click on BBOK lets the owner read the source through ICopySource; on success
// the same button becomes the OK button of the second page. FormCloseQuery then collects both key
// sets and keeps the dialog open when a key is refused as blank. A row's visibility marks it as in
// use throughout.
XKV_DEFINE_CLASS(TfrmCopy, TXKForm,
                 meta.Handler("FormCreate", &TfrmCopy::FormCreate)
                     .Handler("FormCloseQuery", &TfrmCopy::FormCloseQuery)
                     .Handler("FormKeyDown", &TfrmCopy::FormKeyDown)
                     .Handler("FormKeyPress", &TfrmCopy::FormKeyPress)
                     .Handler("BBOKClick", &TfrmCopy::BBOKClick);
                 MessageHandler(meta, WM_OPENF2, &TfrmCopy::WMOpenF2))

namespace {

constexpr xkv::TColor kKeyColor = 0xC8C800;
constexpr const char* kBlankKey = " 不可空白 !";
constexpr const char* kMissingField = "Error happend in XkCopy";
constexpr int kRowTop = 20;
constexpr int kRowHeight = 28;

// Names count from 1 while rows count from 0: row 0 gives "edSource1".
AnsiString Numbered(const char* name, int row) { return name + xkv::IntToStr(row + 1); }

}  // namespace

TfrmCopy::TfrmCopy(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("frmCopy");
  SetCaption("复制");
  SetBorderStyle(xkv::bsDialog);
  SetPosition(xkv::poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(361);
  SetClientHeight(289);
  Panel1 = PlaceControl<xkv::TPanel>(this, this, "Panel1", 0, 248, 361, 41);
  Panel1->SetAlign(xkv::alBottom);
  BBPrior = PlaceControl<xkv::TBitBtn>(this, Panel1, "BBPrior", 40, 8, 90, 25, "上一步(&P)");
  BBPrior->SetVisible(false);
  BBOK = PlaceControl<xkv::TBitBtn>(this, Panel1, "BBOK", 140, 8, 90, 25, "下一步(&N)");
  BBOK->OnClick = xkv::Bind(this, &TfrmCopy::BBOKClick);
  BBCancel = PlaceControl<xkv::TBitBtn>(this, Panel1, "BBCancel", 240, 8, 90, 25, "取消(&C)");
  BBCancel->SetCancel(true);
  BBCancel->SetModalResult(xkv::mrCancel);
  PageControl1 = PlaceControl<xkv::TPageControl>(this, this, "PageControl1", 0, 0, 361, 248);
  PageControl1->SetAlign(xkv::alClient);
  struct Page {
    xkv::TTabSheet** sheet;
    const char* name;
    xkv::TGroupBox** box;
    const char* boxName;
    const char* caption;
  };
  // Pointers to the members let one loop create both pages and store them. The tabs are hidden
  // because the code, not the user, changes the page.
  const Page pages[] = {{&tbsSource, "tbsSource", &GroupBox1, "GroupBox1", "来源"},
                        {&tbsDest, "tbsDest", &GroupBox2, "GroupBox2", "目的"}};
  for (const Page& p : pages) {
    *p.sheet = xkv::New<xkv::TTabSheet>(this);
    (*p.sheet)->SetName(p.name);
    (*p.sheet)->SetPageControl(PageControl1);
    (*p.sheet)->SetTabVisible(false);
    *p.box = PlaceControl<xkv::TGroupBox>(this, *p.sheet, p.boxName, 8, 8, 337, 232, p.caption);
  }
  for (int i = 0; i < kRows; ++i) {
    // Rows are 28 pixels apart: row 0 starts at 20, row 1 at 48, row 2 at 76.
    const int top = kRowTop + i * kRowHeight;
    lblSource[i] = PlaceControl<xkv::TLabel>(this, GroupBox1, Numbered("lblSource", i), 12, top + 4, 100, 13);
    edSource[i] = PlaceControl<xkv::TEdit>(this, GroupBox1, Numbered("edSource", i), 120, top, 180, 21);
    edSource[i]->SetColor(kKeyColor);
    lblDest[i] = PlaceControl<xkv::TLabel>(this, GroupBox2, Numbered("lblDest", i), 12, top + 4, 100, 13);
    edDest[i] = PlaceControl<xkv::TDBEdit>(this, GroupBox2, Numbered("edDest", i), 120, top, 180, 21);
    edDest[i]->SetColor(kKeyColor);
    btnDest[i] = PlaceControl<TF2Button>(this, GroupBox2, Numbered("btnDest", i), 302, top, 21, 21);
    btnDest[i]->SetFlat(true);
    btnDest[i]->SetGap(2);
    btnDest[i]->SetF2Control(edDest[i]);
    // Only the first row starts visible; SetupCopyRows shows the others as the key fields need
    // them.
    for (xkv::TControl* c : std::initializer_list<xkv::TControl*>{lblSource[i], edSource[i], lblDest[i], edDest[i],
                                                                 btnDest[i]})
      c->SetVisible(i == 0);
  }
  OnCreate = xkv::Bind(this, &TfrmCopy::FormCreate);
  OnCloseQuery = xkv::Bind(this, &TfrmCopy::FormCloseQuery);
  OnKeyDown = xkv::Bind(this, &TfrmCopy::FormKeyDown);
  OnKeyPress = xkv::Bind(this, &TfrmCopy::FormKeyPress);
}

void TfrmCopy::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  PageControl1->SetActivePage(tbsSource);
}

TfrmRadical* TfrmCopy::OwnerForm() const { return dynamic_cast<TfrmRadical*>(Owner()); }

void TfrmCopy::SetupCopyRows(xkv::TDataSet* DataSet, xkv::TDataSource* DataSource, const AnsiString& KeyFields) {
  // Limited by the size of the control arrays: three key fields use three rows, ten would use
  // eight.
  const int keys = std::min(CountFields(KeyFields, ","), kRows);
  for (int i = 0; i < keys; ++i) {
    // Token positions count from 1, and the trim allows blanks around the commas, as in "A, B".
    AnsiString name = xkv::Trim(GetToken(KeyFields, ",", i + 1));
    xkv::TField* field = DataSet->FindField(name);
    if (!field) {
      MsgDlg(kMissingField, xkv::mtError, {xkv::mbOK});
      return;
    }
    edDest[i]->SetDataSource(DataSource);
    edDest[i]->SetDataField(name);
    lblSource[i]->SetCaption(field->DisplayLabel());
    lblDest[i]->SetCaption(field->DisplayLabel());
    // The source edit is not bound to the data set, so it keeps this text when CopyFromSource
    // later puts the data set into another state. The text is converted for display here and back
    // again when the keys are collected.
    edSource[i]->SetText(XkConverter->ProgramToDisplay(field->Text()).ToStr());
    for (xkv::TControl* c : std::initializer_list<xkv::TControl*>{lblSource[i], edSource[i], lblDest[i], edDest[i]})
      c->SetVisible(true);
    // With two or more keys the last row gets no F2 button: of three keys, rows 0 and 1 have one
    // and row 2 has none. A single key keeps its button.
    btnDest[i]->SetVisible(!(keys >= 2 && i == keys - 1));
  }
}

void TfrmCopy::RefuseBlank(int Row, xkv::TWinControl* Focus) {
  // SetupCopyRows gives both labels of a row the same caption, so the destination label also names
  // a blank source edit.
  MsgDlg(lblDest[Row]->Caption() + kBlankKey, xkv::mtError, {xkv::mbOK});
  if (Focus->CanFocus()) Focus->SetFocus();
}

void TfrmCopy::CollectSourceValues() {
  std::vector<Variant> values;
  for (int i = 0; i < kRows; ++i) {
    // Hidden rows are skipped, so the array has one element per key in use, in row order.
    if (!edSource[i]->Visible()) continue;
    if (edSource[i]->Text().empty()) {
      RefuseBlank(i, edSource[i]);
      // Drops the keys of an earlier click, which would otherwise be passed to CopyFromSource
      // again.
      SourceKeyValues = Variant();
      return;
    }
    values.push_back(XkConverter->DisplayToProgram(edSource[i]->Text()));
  }
  SourceKeyValues = xkv::VarArrayOf(values);
}

bool TfrmCopy::CollectKeyValues() {
  std::vector<Variant> sources, dests;
  for (int i = 0; i < kRows; ++i) {
    if (!edSource[i]->Visible() || !edDest[i]->Visible()) continue;
    // The focus goes to the destination edit even when the source text is the blank one, because
    // the second page is showing by the time this runs.
    if (!AllowBlankKeys && (edSource[i]->Text().empty() || edDest[i]->Text().empty())) {
      RefuseBlank(i, edDest[i]);
      return false;
    }
    sources.push_back(XkConverter->DisplayToProgram(edSource[i]->Text()));
    dests.push_back(XkConverter->DisplayToProgram(edDest[i]->Text()));
  }
  // Assigned only after every row has passed, so element i of one array belongs to element i of
  // the other, and a refusal changes neither.
  SourceKeyValues = xkv::VarArrayOf(sources);
  DestKeyValues = xkv::VarArrayOf(dests);
  return true;
}

void TfrmCopy::BBOKClick(xkv::TObject*) {
  // On the second page the click has nothing to do here; the button's modal result closes the
  // dialog.
  if (PageControl1->ActivePage() != tbsSource) return;
  CollectSourceValues();
  auto* source = dynamic_cast<ICopySource*>(Owner());
  // On failure the first page stays active and the button keeps its modal result, so the user can
  // correct the keys and click again. Missing source keys are not caught here: the owner has to
  // answer false for them.
  if (!source || !source->CopyFromSource(OwnerForm(), SourceKeyValues, CopyHeadValues, CopyBodyRows, CopyLineExtras))
    return;
  PageControl1->SetActivePage(tbsDest);
  // Set this late on purpose of order: with mrOk from the start, the first click would close the
  // wizard before the new keys could be typed.
  BBOK->SetModalResult(xkv::mrOk);
  if (edDest[0]->CanFocus()) edDest[0]->SetFocus();
}

void TfrmCopy::FormCloseQuery(xkv::TObject*, bool& CanClose) {
  // Only OK is checked, so Cancel works even while keys are blank.
  if (ModalResult() == xkv::mrOk) CanClose = CollectKeyValues();
}

void TfrmCopy::FormKeyDown(xkv::TObject*, xkv::Word& Key, xkv::TShiftState) {
  switch (Key) {
    case xkv::VK_UP: SelectNext(ActiveControl(), false, true); break;
    case xkv::VK_DOWN: SelectNext(ActiveControl(), true, true); break;
    case xkv::VK_F2:
      if (TfrmRadical* owner = OwnerForm()) owner->OpenF2Lookup(Key, ActiveControl());
      break;
    default: return;
  }
}

void TfrmCopy::FormKeyPress(xkv::TObject*, char& Key) {
  if (Key != '\r') return;
  // KeyPreview lets the form see Enter before the edit does; the zero keeps the edit from handling
  // it as well.
  Key = 0;
  SelectNext(ActiveControl(), true, true);
}

void TfrmCopy::WMOpenF2(xkv::TMessage& Msg) {
  xkv::Word key = xkv::VK_F2;
  // LParam carries a pointer to the control the lookup is for, so that control must still exist
  // when the message is handled.
  if (TfrmRadical* owner = OwnerForm()) owner->OpenF2Lookup(key, reinterpret_cast<xkv::TWinControl*>(Msg.LParam));
}

bool RunCopyWizard(TfrmRadical* Owner, xkv::TDataSet* DataSet, xkv::TDataSource* DataSource,
                   const AnsiString& KeyFields, Variant& HeadValues, Variant& BodyRows, Variant& LineExtras,
                   bool AllowBlank) {
  auto* wizard = xkv::New<TfrmCopy>(Owner);
  bool ok = false;
  try {
    wizard->SetBorderStyle(xkv::bsDialog);
    wizard->AllowBlankKeys = AllowBlank;
    if (Owner) Owner->XkConverter->ConvertForm(wizard, "", true);
    wizard->SetupCopyRows(DataSet, DataSource, KeyFields);
    ok = wizard->ShowModal() == xkv::mrOk;
    if (ok) {
      // Taken before the wizard is freed, since they are its members; without OK the caller's
      // variants stay as they were.
      HeadValues = wizard->CopyHeadValues;
      BodyRows = wizard->CopyBodyRows;
      LineExtras = wizard->CopyLineExtras;
    }
  } catch (...) {
    // Frees the wizard when the setup or the modal run throws; otherwise it would live on until
    // its owner is destroyed.
    wizard->Free();
    throw;
  }
  wizard->Free();
  return ok;
}

}  // namespace vorn

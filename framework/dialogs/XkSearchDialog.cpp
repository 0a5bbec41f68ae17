// The find-in-grid dialog and its component.
#include "framework/dialogs/XkSearchDialog.h"

#include <utility>
#include <vector>

#include "framework/services/PropUtils.h"
#include "platform/db/DataSource.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace vorn {
namespace {

// The controls whose captions a TXkUserIntl replaces, with their captions from Info.
std::vector<std::pair<xkv::TControl*, AnsiString>> CaptionTable(const TfrmSearchDlg& f, const TXkUserDialogInfo& i) {
  // FormShow applies these pairs in one loop. A control without a pair keeps the caption given in
  // the constructor, and an empty text in the info blanks the control's caption.
  return {{f.btnClose, i.BtnClose},         {f.btnNext, i.BtnNext},
          {f.chkCase, i.ChkCaseSentitive},  {f.chkWholeWords, i.ChkWholeWords},
          {f.grpDirection, i.GrpDirection}, {f.grpFields, i.GrpFields},
          {f.grpOptions, i.GrpOptions},     {f.grpOrigin, i.GrpOrigin},
          {f.lblText, i.LblSearchText},     {f.rbBackward, i.RbBackward},
          {f.rbForward, i.RbForward},       {f.rbBeginning, i.RbFromBeginning},
          {f.rbCursor, i.RbFromCursor}};
}

// The owner frees the control, so the returned pointer must not be deleted by the caller. The
// parent decides where it appears, and bounds are relative to that parent: chkCase at 8, 16 lies
// inside grpOptions.
template <class T>
T* Make(xkv::TComponent* owner, xkv::TWinControl* parent, const char* name, xkv::TRect bounds,
        const AnsiString& caption = {}) {
  T* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBoundsRect(bounds);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// Turns a size into edges: Box(8, 12, 66, 13) gives left 8, top 12, right 74, bottom 25.
xkv::TRect Box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// The text the grid shows for the field in its current row: the data grid's own (display formats,
// text handlers, the texts of mapping combo boxes), else the field's display text.
AnsiString ShownText(const xkv::TCustomGrid* grid, xkv::TField* field) {
  if (const auto* dataGrid = dynamic_cast<const xkv::TwwDBGrid*>(grid)) return dataGrid->ShownText(field);
  return field->DisplayText();
}

// Compares one cell with the search text. Whole words means the entire cell, not a word in it:
// "ab" is found in "xabc" only when wholeWords is off. Trailing blanks of the cell are cut first,
// so a padded "Oslo  " still equals "Oslo". The parameters are copies because they are rewritten
// here.
bool Matches(AnsiString cell, AnsiString text, bool wholeWords, bool caseSensitive) {
  cell = xkv::TrimRight(cell);
  if (!caseSensitive) {
    cell = xkv::AnsiUpperCase(cell);
    text = xkv::AnsiUpperCase(text);
  }
  return wholeWords ? cell == text : xkv::AnsiPos(text, cell) > 0;
}

}  // namespace

xkv::TDataSet* GridDataSet(const xkv::TCustomGrid* Grid) {
  if (!Grid) return nullptr;
  // The property is read by name, so grid classes need no common base that exposes DataSource; a
  // value of another type ends up as null.
  auto* source = dynamic_cast<xkv::TDataSource*>(GetClassProp(Grid, "DataSource"));
  return source ? source->DataSet() : nullptr;
}

// ---------------------------------------------------------------- TfrmSearchDlg

XKV_DEFINE_CLASS(TfrmSearchDlg, xkv::TForm,
                 meta.Handler("FormCreate", &TfrmSearchDlg::FormCreate)
                     .Handler("FormDestroy", &TfrmSearchDlg::FormDestroy)
                     .Handler("FormShow", &TfrmSearchDlg::FormShow)
                     .Handler("FormActivate", &TfrmSearchDlg::FormActivate)
                     .Handler("btnNextClick", &TfrmSearchDlg::btnNextClick)
                     .Handler("btnCloseClick", &TfrmSearchDlg::btnCloseClick)
                     .Handler("cbbFieldsChange", &TfrmSearchDlg::cbbFieldsChange)
                     .Handler("cbbTextKeyDown", &TfrmSearchDlg::cbbTextKeyDown)
                     .Handler("rbBeginningClick", &TfrmSearchDlg::rbBeginningClick))

TfrmSearchDlg::TfrmSearchDlg(xkv::TComponent* AOwner) : xkv::TForm(AOwner) {
  SetName("frmSearchDlg");
  SetCaption("Find text");
  SetClientWidth(339);
  SetClientHeight(216);
  SetBorderStyle(xkv::bsDialog);
  SetFormStyle(xkv::fsStayOnTop);
  SetPosition(xkv::poDesktopCenter);
  SetKeyPreview(true);
  lblText = Make<xkv::TLabel>(this, this, "lblText", Box(8, 12, 66, 13), "&Text to find");
  cbbText = Make<xkv::TComboBox>(this, this, "cbbText", Box(80, 8, 250, 21));
  cbbText->SetStyle(xkv::csSimple);
  // Ties the label's accelerator to the box, so Alt+T puts the cursor into the search text.
  lblText->SetFocusControl(cbbText);
  grpOptions = Make<xkv::TGroupBox>(this, this, "grpOptions", Box(8, 36, 157, 61), "Options");
  chkCase = Make<TXKCheckBox>(this, grpOptions, "chkCase", Box(8, 16, 140, 17), "&Case sentitive");
  chkWholeWords = Make<TXKCheckBox>(this, grpOptions, "chkWholeWords", Box(8, 36, 140, 17), "&Whole words only");
  grpFields = Make<xkv::TGroupBox>(this, this, "grpFields", Box(172, 36, 158, 61), "&Search Field");
  cbbFields = Make<xkv::TComboBox>(this, grpFields, "cbbFields", Box(8, 24, 142, 22));
  // The owner-draw style lets FormShow set the item height to suit the font.
  cbbFields->SetStyle(xkv::csOwnerDrawFixed);
  grpDirection = Make<xkv::TGroupBox>(this, this, "grpDirection", Box(8, 104, 157, 61), "Direction");
  rbForward = Make<TXkRadioButton>(this, grpDirection, "rbForward", Box(8, 16, 140, 17), "Forwar&d");
  rbBackward = Make<TXkRadioButton>(this, grpDirection, "rbBackward", Box(8, 36, 140, 17), "&Backward");
  grpOrigin = Make<xkv::TGroupBox>(this, this, "grpOrigin", Box(172, 104, 158, 61), "Origin");
  rbCursor = Make<TXkRadioButton>(this, grpOrigin, "rbCursor", Box(8, 16, 140, 17), "&From cursor");
  rbBeginning = Make<TXkRadioButton>(this, grpOrigin, "rbBeginning", Box(8, 36, 140, 17), "From b&eginning");
  btnNext = Make<xkv::TButton>(this, this, "btnNext", Box(172, 180, 75, 25), "&Next");
  // As default button it answers Enter, and btnClose as cancel button answers Esc, when the focus
  // is on a control that does not handle these keys itself.
  btnNext->SetDefault(true);
  btnClose = Make<xkv::TButton>(this, this, "btnClose", Box(255, 180, 75, 25), "Cl&ose");
  btnClose->SetCancel(true);

  OnCreate = xkv::Bind(this, &TfrmSearchDlg::FormCreate);
  OnDestroy = xkv::Bind(this, &TfrmSearchDlg::FormDestroy);
  OnShow = xkv::Bind(this, &TfrmSearchDlg::FormShow);
  OnActivate = xkv::Bind(this, &TfrmSearchDlg::FormActivate);
  btnNext->OnClick = xkv::Bind(this, &TfrmSearchDlg::btnNextClick);
  btnClose->OnClick = xkv::Bind(this, &TfrmSearchDlg::btnCloseClick);
  cbbFields->OnChange = xkv::Bind(this, &TfrmSearchDlg::cbbFieldsChange);
  cbbText->OnKeyDown = xkv::Bind(this, &TfrmSearchDlg::cbbTextKeyDown);
  rbBeginning->OnClick = xkv::Bind(this, &TfrmSearchDlg::rbBeginningClick);
}

TfrmSearchDlg::~TfrmSearchDlg() = default;

// The list exists only from here on; SelectedFieldName and FillFieldList dereference it, so
// neither may run before OnCreate has fired.
void TfrmSearchDlg::FormCreate(xkv::TObject*) { fieldNames_ = std::make_unique<xkv::TStringList>(); }

void TfrmSearchDlg::FormDestroy(xkv::TObject*) {
  // Clears the component's pointer only while it names this form, so the component is not left
  // with a dangling one and a pointer to another form survives.
  if (SearchDialog && SearchDialog->Dialog == this) SearchDialog->Dialog = nullptr;
}

AnsiString TfrmSearchDlg::SelectedFieldName() const {
  int index = cbbFields->ItemIndex();
  // The combo box reports -1 when nothing is selected; the upper test covers an item with no
  // matching entry in the name list.
  return index >= 0 && index < fieldNames_->Count() ? fieldNames_->Get(index) : AnsiString();
}

void TfrmSearchDlg::FormShow(xkv::TObject*) {
  // SearchDialog is used without a null test, so it must be assigned before the form is shown, as
  // ExecuteSearch does.
  if (SearchDialog->UserIntl()) {
    TXkUserIntl* intl = SearchDialog->UserIntl();
    Font()->Assign(intl->DialogFont());
    for (auto& [control, caption] : CaptionTable(*this, *intl->UserDialogInfo())) control->SetCaption(caption);
  }
  // Must come before DoInitDialog, which passes this pointer to the OnInitDialog handler.
  SearchDialog->Dialog = this;
  // The canvas needs the final font before measuring, so this follows the change of font above. A
  // text height of 13 gives items of 15.
  Canvas()->Font()->Assign(Font());
  cbbFields->SetItemHeight(Canvas()->TextHeight("A") + 2);
  SearchDialog->DoInitDialog();
}

void TfrmSearchDlg::FormActivate(xkv::TObject*) {
  if (cbbText->CanFocus()) cbbText->SetFocus();
}

void TfrmSearchDlg::btnNextClick(xkv::TObject*) {
  TxkSearchDialog* d = SearchDialog;
  // Fires before the text is read, so a handler can still change the search text or the options.
  if (d->BeforeSearch) d->BeforeSearch(this);
  const AnsiString text = cbbText->Text();
  // With ShowMessages off an empty text is not stopped here and goes on to the search.
  if (d->ShowMessages && text.empty()) {
    xkv::MessageDlg(d->Messages()->SearchedTextBlank, xkv::mtError, {xkv::mbOK}, 0);
    cbbText->SetFocus();
    return;
  }
  // Checked again on each click, because the data set may have been closed since the dialog
  // opened; ESearchError then leaves the handler.
  d->CheckDataSet();
  const AnsiString fieldName = SelectedFieldName();
  const TSearchDirection direction = rbForward->Checked() ? sdForward : sdBackward;
  if (rbBeginning->Checked()) {
    bool found = d->FindInDataSet(Grid, fieldName, text, true, direction, chkWholeWords->Checked(), chkCase->Checked());
    // The origin goes back to the cursor after one pass, so the next click continues past the hit
    // instead of finding the same first row again.
    rbBeginning->SetChecked(false);
    rbCursor->SetChecked(true);
    if (found) return;
  }
  bool found = d->FindInDataSet(Grid, fieldName, text, false, direction, chkWholeWords->Checked(), chkCase->Checked());
  // The result is passed by reference and the handler runs before the message, so a handler that
  // sets it to true suppresses the not-found message.
  if (d->AfterSearch) d->AfterSearch(this, found);
  if (!found && d->ShowMessages)
    xkv::MessageDlg(xkv::Format(d->Messages()->SearchedTextNotFound, {text}), xkv::mtInformation, {xkv::mbOK}, 0);
}

void TfrmSearchDlg::btnCloseClick(xkv::TObject*) { Close(); }

void TfrmSearchDlg::cbbFieldsChange(xkv::TObject*) {
  // The handler gets both the field name and the label the user sees.
  if (SearchDialog->OnSelectField) SearchDialog->OnSelectField(this, SelectedFieldName(), cbbFields->Text());
}

void TfrmSearchDlg::cbbTextKeyDown(xkv::TObject*, xkv::Word& Key, xkv::TShiftState) {
  if (Key == xkv::VK_ESCAPE) {
    // Clearing Key before the click keeps the combo box from handling the same key too.
    Key = 0;
    btnClose->Click();
  } else if (Key == xkv::VK_RETURN) {
    Key = 0;
    btnNext->Click();
  }
}

void TfrmSearchDlg::rbBeginningClick(xkv::TObject*) {
  // Keeps one origin chosen when rbBeginning ends up unchecked.
  if (!rbBeginning->Checked()) rbCursor->SetChecked(true);
}

// ---------------------------------------------------------------- TxkSearchDialog

XKV_DEFINE_CLASS(
    TxkSearchDialog, xkv::TwwCustomDialog,
    meta.Field("Caption", &TxkSearchDialog::Caption)
        .Field("CaseSensitive", &TxkSearchDialog::CaseSensitive)
        .Field("WholeWordsOnly", &TxkSearchDialog::WholeWordsOnly)
        .Field("Direction", &TxkSearchDialog::Direction, {"sdForward", "sdBackward"}, "TSearchDirection")
        .Field("Origin", &TxkSearchDialog::Origin, {"soFromCursor", "soFromBeginning"}, "TSearchOrigin")
        .Field("SortFields", &TxkSearchDialog::SortFields, {"sfSortByFieldName", "sfSortByFieldNo"},
               "TSearchSortFields")
        .Field("ShowMessages", &TxkSearchDialog::ShowMessages)
        .Property("SearchGrid", &TxkSearchDialog::SearchGrid, &TxkSearchDialog::SetSearchGrid)
        .Property("UserIntl", &TxkSearchDialog::UserIntl, &TxkSearchDialog::SetUserIntl)
        .Event("AfterSearch", &TxkSearchDialog::AfterSearch)
        .Event("BeforeSearch", &TxkSearchDialog::BeforeSearch)
        .Event("OnInitDialog", &TxkSearchDialog::OnInitDialog)
        .Event("OnSelectField", &TxkSearchDialog::OnSelectField))

TxkSearchDialog::TxkSearchDialog(xkv::TComponent* AOwner)
    : xkv::TwwCustomDialog(AOwner), ownMessages_(xkv::New<TXkUserMessages>()) {}

// Only the component's own messages are freed; the grid and the TXkUserIntl belong to others.
TxkSearchDialog::~TxkSearchDialog() { ownMessages_->Free(); }

void TxkSearchDialog::SetSearchGrid(xkv::TCustomGrid* Value) {
  searchGrid_ = Value;
  // Asks the grid to report its destruction even if it has a different owner; Notification then
  // clears the pointer.
  if (Value) Value->FreeNotification(this);
}

void TxkSearchDialog::SetUserIntl(TXkUserIntl* Value) {
  userIntl_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TxkSearchDialog::Notification(xkv::TComponent* AComponent, xkv::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Insertions are reported here as well and must not clear anything.
  if (Operation != xkv::opRemove) return;
  if (AComponent == searchGrid_) searchGrid_ = nullptr;
  if (AComponent == userIntl_) userIntl_ = nullptr;
}

// Chosen at each call, so setting or removing UserIntl takes effect with the next message.
TXkUserMessages* TxkSearchDialog::Messages() const { return userIntl_ ? userIntl_->UserMessages() : ownMessages_; }

// An override changes what CheckDataSet and FillFieldList work on, but not FindInDataSet, which
// takes the data set from its Grid argument.
xkv::TDataSet* TxkSearchDialog::GetSearchDataSet() { return GridDataSet(searchGrid_); }

void TxkSearchDialog::DoInitDialog() {
  if (OnInitDialog) OnInitDialog(Dialog);
}

void TxkSearchDialog::CheckDataSet() {
  xkv::TDataSet* ds = GetSearchDataSet();
  if (!ds || !ds->Active()) throw ESearchError(Messages()->DataSourceNotActive);
}

// Display label TAB field name of each visible field, sorted unless by field number.
void TxkSearchDialog::FillFieldList(TfrmSearchDlg* Form) {
  // The data set is not tested for null here, so CheckDataSet must have passed first.
  xkv::TDataSet* ds = GetSearchDataSet();
  xkv::TStringList entries;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    xkv::TField* f = ds->Fields(i);
    // Label and name are joined in one string so that sorting cannot separate them, and the
    // leading label decides the order.
    if (f->Visible()) entries.Add(xkv::Format("%s%s%s", {f->DisplayLabel(), AnsiString("\t"), f->FieldName()}));
  }
  if (SortFields != sfSortByFieldNo) entries.Sort();
  for (int i = 0; i < entries.Count(); ++i) {
    const AnsiString& entry = entries.Get(i);
    // The split is at the first tab, so a display label must not contain one. A label "Name" with
    // field CUSNAME comes apart into exactly these two.
    size_t tab = entry.find('\t');
    Form->cbbFields->Items()->Add(entry.substr(0, tab));
    // Both lists grow in the same step, which keeps their indexes parallel. Neither is cleared
    // beforehand, so the form has to be a new one.
    Form->FieldNames()->Add(entry.substr(tab + 1));
  }
  // Preselects a field so that Next has one to search; without visible fields nothing is selected.
  if (Form->cbbFields->Items()->Count() > 0) Form->cbbFields->SetItemIndex(0);
}

bool TxkSearchDialog::ExecuteSearch() {
  // Raises before the form is created, so there is nothing to free on that path.
  CheckDataSet();
  auto* form = xkv::New<TfrmSearchDlg>(xkv::Application());
  // Both links have to be in place before ShowModal, since FormShow and btnNextClick use them.
  form->SearchDialog = this;
  form->Grid = searchGrid_;
  int result = xkv::mrNone;
  try {
    form->cbbText->SetText(LastSearchText);
    form->SetCaption(Caption);
    // The options start from the component's properties, and changes the user makes in the dialog
    // are not written back; only the search text is kept.
    form->chkCase->SetChecked(CaseSensitive);
    form->chkWholeWords->SetChecked(WholeWordsOnly);
    (Direction == sdBackward ? form->rbBackward : form->rbForward)->SetChecked(true);
    (Origin == soFromBeginning ? form->rbBeginning : form->rbCursor)->SetChecked(true);
    FillFieldList(form);
    result = form->ShowModal();
    LastSearchText = form->cbbText->Text();
  } catch (...) {
    // The form belongs to the application object and would otherwise stay until the program ends.
    form->Free();
    throw;
  }
  form->Free();
  return result == xkv::mrOk;
}

bool TxkSearchDialog::FindInDataSet(xkv::TCustomGrid* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                    bool FromBeginning, TSearchDirection Direction, bool WholeWords,
                                    bool CaseSensitive) {
  xkv::TDataSet* ds = GridDataSet(Grid);
  if (!ds) throw ESearchError(Messages()->DataSourceNotActive);
  // Settles a pending edit before the cursor moves, as moving requires browse mode.
  ds->CheckBrowseMode();
  ds->DisableControls();
  // The destructor turns the controls on again on each way out, including the early return on a
  // hit and an exception from FieldByName; without it the grid would stay frozen.
  struct Enable {
    xkv::TDataSet* DataSet;
    ~Enable() { DataSet->EnableControls(); }
  } enable{ds};
  xkv::TField* field = ds->FieldByName(FieldName);
  // Taken before the first move, so a failed search can return to the row the user was on.
  const xkv::TBookmark start = ds->GetBookmark();
  const bool forward = Direction == sdForward;
  auto step = [&] { forward ? ds->Next() : ds->Prior(); };
  auto atEnd = [&] { return forward ? ds->Eof() : ds->Bof(); };
  // Leaves the current row first, otherwise each Next would find the same hit again.
  step();
  // First or Last overrides that step, so the outermost row is tested too.
  if (FromBeginning) forward ? ds->First() : ds->Last();
  // The search does not wrap around: with five rows and the cursor on row 3, a forward search
  // tests rows 4 and 5, reaches Eof and goes back to row 3.
  while (!atEnd()) {
    if (Matches(ShownText(Grid, field), Text, WholeWords, CaseSensitive)) return true;
    step();
  }
  ds->GotoBookmark(start);
  return false;
}

}  // namespace vorn

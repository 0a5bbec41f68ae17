// The single-table form's input: page moves with Ctrl+Tab and Enter, the host calculator on numeric
// fields, the browse grid (title colours and sort marks, column sort, record selection) and the
// batch menu with its batch print.
#include "framework/base/CompUtils.h"
#include "framework/data/KnlBase.h"
#include "framework/services/libStrs.h"
#include "framework/forms/SingleCF.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

namespace {

// Routes the form's keys, mouse actions and batch commands to page moves, saving, the calculator,
// sorting, record selection and printing. What a key does depends on whether the master is being
// edited: MasterEditing decides if Enter walks through the controls and if page moves may reach
// the browse page. The grid handlers share the special selection column, which alone can be
// written to and where a double click or the space bar marks records. Those marks form the list
// that the batch print works through, and UpdateBatchMenu decides when they can be made.
bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

#if XKV_EDITION >= 9
// Decides where the operator keys open the calculator. A null field counts as not numeric, so
// FormKeyPress can pass the result of FieldOfControl on unchecked.
bool IsNumericField(const TField* Field) {
  if (!Field) return false;
  switch (Field->DataType()) {
    case xkv::ftSmallint:
    case xkv::ftInteger:
    case xkv::ftWord:
    case xkv::ftFloat:
    case xkv::ftCurrency:
    case xkv::ftLargeint: return true;
    default: return false;
  }
}

// The field a control edits: a data edit's, a data combo box's or the grid's selected one.
TField* FieldOfControl(xkv::TWinControl* Control) {
  if (auto* edit = dynamic_cast<xkv::TDBEdit*>(Control)) return edit->Field();
  if (auto* grid = dynamic_cast<xkv::TwwDBGrid*>(Control)) return grid->SelectedField();
  return nullptr;
}

// The calculator's result into a field; a field shown as a percentage takes the result x 100.
void PutCalculatorResult(TField* Field, const AnsiString& Result) {
  // A percentage is recognised by an edit text that ends in "%" and differs from the display text.
  // For such a field a result of 0.15 is assigned as 15. StrToFloat throws on a text that is no
  // number, and OpenCalculator catches that.
  const AnsiString text = Field->Text();
  const bool percent = Field->DisplayText() != text && !text.empty() && text.back() == '%';
  AssignFieldText(Field, percent ? xkv::FloatToStr(xkv::StrToFloat(Result) * 100) : Result, true);
}
#endif

}  // namespace

// Also false when there is no master data set, so callers need no check of their own.
bool TfrmSingle::MasterEditing() const {
  xkv::TwwClientDataSet* master = MasterDataSet();
  return master && IsEditingState(master);
}

// ------------------------------------------------------------------ keys

void TfrmSingle::FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift) {
  if (!SingleModule()) return;
  const bool ctrl = Shift.Contains(xkv::ssCtrl);
  // Back is Ctrl+Shift+Tab or Ctrl+Page Up, forward is Ctrl+Tab or Ctrl+Page Down without Shift.
  // The two can never both be true, which lets MovePage take forward alone as its argument.
  const bool back = ctrl && ((Key == xkv::VK_TAB && Shift.Contains(xkv::ssShift)) || Key == xkv::VK_PRIOR);
  const bool forward = ctrl && !Shift.Contains(xkv::ssShift) && (Key == xkv::VK_TAB || Key == xkv::VK_NEXT);
  if (back || forward) {
    MovePage(forward);
    // The key is cleared so that the inherited handler, which still runs below, does not act on it
    // again.
    Key = 0;
  } else if (Key == xkv::VK_RETURN && pgHead->ActivePage() == tbsBrowse &&
             dynamic_cast<xkv::TCustomGrid*>(ActiveControl())) {
    // Enter on a grid of the browse page opens the first page, where the record is shown in
    // detail.
    pgHead->SetActivePageIndex(0);
    pgHeadChange(pgHead);
  }
  TfrmBase::FormKeyDown(Sender, Key, Shift);
}

// While the master is being edited the browse page is left out of the cycle, which relies on the
// data pages standing before it. With the browse page at index 3, forward from page 2 goes to page
// 0, and back from page 0 goes to page 2. When browsing, the page control's own order applies.
void TfrmSingle::MovePage(bool Forward) {
  const bool browsing = !MasterEditing();
  const int index = pgHead->ActivePageIndex();
  const int browse = tbsBrowse->PageIndex();
  if (Forward) {
    if (browsing || index + 1 != browse) pgHead->SelectNextPage(true);
    else pgHead->SetActivePageIndex(0);
    return;
  }
  if (browsing || index != 0) {
    pgHead->SelectNextPage(false);
    return;
  }
  // Looks backwards from the page before the browse page for one whose tab is visible. If there is
  // none, the result is 0 and the form stays on the first page.
  int last = 0;
  for (int i = browse - 1; i > 0; --i)
    if (pgHead->Pages(i)->TabVisible()) {
      last = i;
      break;
    }
  pgHead->SetActivePageIndex(last);
}

void TfrmSingle::NextPage() { pgHead->SelectNextPage(true); }

void TfrmSingle::FormKeyPress(xkv::TObject* Sender, char& Key) {
  xkv::TWinControl* active = ActiveControl();
  if (!active || !SingleModule()) {
    TfrmRadical::FormKeyPress(Sender, Key);
    return;
  }
#if XKV_EDITION >= 9
  // Comes before the editing check, so the calculator also opens while browsing. The minus key is
  // not among these keys, so a negative number can still be typed.
  if ((Key == '+' || Key == '*' || Key == '/') && IsNumericField(FieldOfControl(active))) {
    Key = 0;
    OpenCalculator(active);
    return;
  }
#endif
  // A memo needs Enter for its own line breaks, and outside editing there is nothing to walk
  // through, so both cases go to the inherited handler.
  if (Key != '\r' || dynamic_cast<xkv::TCustomMemo*>(active) || !MasterEditing()) {
    TfrmRadical::FormKeyPress(Sender, Key);
    return;
  }
  // Inside a radio group the focus is on a single button, so the group is found through the
  // parent, and its name is the one looked up in PageLastControls.
  auto* group = dynamic_cast<xkv::TCustomRadioGroup*>(active->Parent());
  // Tested before the page-end list: the last control of the whole form saves, even if it is also
  // the last one of its page.
  if (active == LastHeadControl) {
    Key = 0;
    DoSave();
  } else if (PageLastControls->IndexOf(active->Name()) >= 0) {
    Key = 0;
    NextPage();
  } else if (group) {
    Key = 0;
    // The last group of a page leads to the next page. From any other group WM_NEXTDLGCTL moves
    // the focus to the next control in tab order.
    if (PageLastControls->IndexOf(group->Name()) >= 0) NextPage();
    else Perform(xkv::WM_NEXTDLGCTL, 0, 0);
  } else {
    TfrmRadical::FormKeyPress(Sender, Key);
  }
}

// ------------------------------------------------------------------ calculator

#if XKV_EDITION >= 9
void TfrmSingle::OpenCalculator(xkv::TWinControl* Control) {
  try {
    if (auto* edit = dynamic_cast<xkv::TDBEdit*>(Control)) {
      TField* field = edit->Field();
      const AnsiString result = Brokers->ShowCalculator(field ? field->Text() : edit->Text());
      // An empty result changes nothing. Whether the edit can be written to is checked only after
      // the calculator has closed, so it can still be used for sums on a read-only field.
      if (result.empty() || !edit->Enabled() || edit->ReadOnly()) return;
      // An edit without a field takes the result as plain text, while a bound one goes through the
      // field, with the percentage rule.
      if (!field) edit->SetText(result);
      else if (!field->ReadOnly()) PutCalculatorResult(field, result);
    } else if (auto* grid = dynamic_cast<xkv::TwwDBGrid*>(Control)) {
      TField* field = grid->SelectedField();
      const AnsiString result = Brokers->ShowCalculator(field ? field->Text() : AnsiString());
      if (!result.empty() && field && !field->ReadOnly()) PutCalculatorResult(field, result);
    } else if (auto* pack = dynamic_cast<xkv::TwwDBComboBox*>(Control)) {
      // The pack's edits are combo boxes: they offer the calculator on their text and keep their value.
      Brokers->ShowCalculator(pack->Text());
    } else if (auto* plain = dynamic_cast<xkv::TCustomEdit*>(Control)) {
      // The general edit class is tested last, so that the data-bound controls above get their own
      // treatment first.
      const AnsiString result = Brokers->ShowCalculator(plain->Text());
      if (!result.empty() && plain->Enabled()) plain->SetText(result);
    } else {
      Brokers->ShowCalculator("");
    }
  } catch (const std::exception&) {
    // The calculator is a convenience: a result the field refuses leaves the field as it was.
  }
}

void TfrmSingle::btnCalcClick(xkv::TObject*) { OpenCalculator(ActiveControl()); }
void TfrmSingle::miCaclClick(xkv::TObject*) { OpenCalculator(ActiveControl()); }
#endif

// ------------------------------------------------------------------ browse grid

xkv::TColor TfrmSingle::TitleColor(TField* Field) const {
  TdmSingle* dm = SingleModule();
  if (dm && Field)
    for (const AnsiString& key : SplitNonEmpty(dm->KeyFields, ","))
      if (xkv::SameText(key, Field->FieldName())) return kKeyFieldColor;
  return gdHead->TitleColor();
}

// Gives the index into SortMapList: 0 for ascending, 1 for descending, and -1 for a column that is
// not the sort column.
int TfrmSingle::TitleImage(TField* Field) const {
  TdmSingle* dm = SingleModule();
  if (!dm || !Field || Field != dm->SortField) return -1;
  return dm->IsAscendingIndex(dm->cdsMain) ? 0 : 1;
}

void TfrmSingle::gdHeadCalcCellColors(xkv::TObject*, TField* Field, xkv::TGridDrawState, bool, xkv::TFont* Font,
                                      [[maybe_unused]] xkv::TBrush* Brush) {
#if XKV_EDITION >= 9
  // The font is reset first, then the link style is set, and the colour conditions come last so
  // that they can override both. Changing this order would wipe out the earlier settings.
  Font->SetColor(xkv::clBlack);
  Font->SetStyle({});
#endif
  if (EditState == esBrowse && Field && IsLinkField(Field->FieldName())) {
    Font->SetColor(xkv::clBlue);
    Font->SetStyle({xkv::fsUnderline});
  }
#if XKV_EDITION >= 9
  DrawColorCells(Field, Font, Brush);
#endif
}

void TfrmSingle::gdHeadCalcTitleAttributes(xkv::TObject*, TField* Field, xkv::TFont*, xkv::TBrush* Brush) {
  Brush->SetColor(TitleColor(Field));
}

void TfrmSingle::gdHeadCalcTitleImage(xkv::TObject*, TField* Field, int& ImageIndex) {
  const int image = TitleImage(Field);
  // On -1 the index is left as the grid passed it in, so unsorted columns keep their default.
  if (image >= 0) ImageIndex = image;
}

bool TfrmSingle::OnMultiSelectedColumn() const {
  TField* field = gdHead->SelectedField();
  return field && xkv::SameText(field->FieldName(), kMultiSelectedField);
}

void TfrmSingle::gdHeadTitleButtonClick(xkv::TObject*, AnsiString FieldName) {
  TdmSingle* dm = SingleModule();
  // The selection column holds marks and not data of the master, so a click on its title does not
  // sort.
  if (dm && !xkv::SameText(FieldName, kMultiSelectedField)) dm->SortByField(FieldName);
}

void TfrmSingle::gdHeadColEnter(xkv::TObject*) {
  // The event can arrive while the form is being loaded or destroyed, when the grid's columns and
  // fields cannot be relied on.
  if (HasState(xkv::csLoading) || HasState(xkv::csDestroying)) return;
  // Set anew at each change of column: the grid accepts input in the selection column and is
  // read-only everywhere else.
  gdHead->SetReadOnly(!OnMultiSelectedColumn());
}

void TfrmSingle::ToggleCurrentSelection() {
  if (gdHead->IsSelectedRecord()) gdHead->UnselectRecord();
  else gdHead->SelectRecord();
}

void TfrmSingle::gdHeadDblClick(xkv::TObject*) {
  if (!OnMultiSelectedColumn()) {
    // A double click outside the selection column opens the first page for the current record.
    pgHead->SetActivePageIndex(0);
    return;
  }
  xkv::TDataSet* data = gdHead->DataSet();
  // Selecting needs a current record, so a closed or empty data set is ignored.
  if (data && data->Active() && !data->IsEmpty()) ToggleCurrentSelection();
}

void TfrmSingle::gdHeadKeyDown(xkv::TObject*, Word& Key, xkv::TShiftState Shift) {
  // Ctrl over a link cell arms the hand pointer.
  if (EditState == esBrowse && Shift.Contains(xkv::ssCtrl))
    gdHead->SetCursor(gdHead->Hint().empty() ? xkv::crDefault : xkv::crHandPoint);
  if (Key != xkv::VK_SPACE) return;
  if (OnMultiSelectedColumn()) ToggleCurrentSelection();
  // Runs after the space bar in any column, once a mark has been changed, so that the commands are
  // set from the new selection.
  EnableCommands();
}

// ------------------------------------------------------------------ batch work

void TfrmSingle::UpdateBatchMenu() {
  // Each line builds on the one before: batch print needs the print commands and a print program,
  // selecting also needs browse state, and the selection column is shown only when selecting is
  // possible. The order of the lines must therefore be kept.
  miBBPrint->SetEnabled(miDirectPrint->Enabled() && btnPrint->Enabled() && !PrintProgramID.empty());
  miBBSelectAll->SetEnabled(EditState == esBrowse && miBBPrint->Enabled());
  miBBUnSelectAll->SetEnabled(miBBSelectAll->Enabled());
  if (TdmSingle* dm = SingleModule()) dm->SetMultiSelectVisible(miBBSelectAll->Enabled());
}

void TfrmSingle::P1Click(xkv::TObject*) { UpdateBatchMenu(); }

// Prints every selected document. The selection is cleared only when every print went through; an
// error leaves it whole for another try, and the grid is shown again in every case.
void TfrmSingle::miBBPrintClick(xkv::TObject*) {
  std::vector<xkv::TBookmark>& selected = gdHead->SelectedList();
  xkv::TDataSet* data = gdHead->DataSet();
  if (selected.empty() || !data) return;
  data->DisableControls();
  try {
    // Loops over a copy, so that a change to the grid's selection during printing cannot
    // invalidate the iteration.
    for (const xkv::TBookmark& bookmark : std::vector<xkv::TBookmark>(selected)) {
      // A bookmark whose record no longer exists is skipped and does not stop the batch.
      if (!data->BookmarkValid(bookmark)) continue;
      data->GotoBookmark(bookmark);
      DoPrint();
    }
  } catch (...) {
    // DisableControls must be matched on this path too, or the grid would stay frozen after a
    // failed print.
    data->EnableControls();
    throw;
  }
  gdHead->UnselectAll();
  data->EnableControls();
}

void TfrmSingle::miBBSelectAllClick(xkv::TObject*) {
  ActivatePage(tbsBrowse);
  pgHead->SetAlign(xkv::alClient);
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  const bool fetch = dm->FetchOnScroll;
  // Kept off while SelectAll runs, and set back to its earlier value, not simply to true, on both
  // the normal and the failing way out.
  dm->FetchOnScroll = false;
  try {
    gdHead->SelectAll();
  } catch (...) {
    dm->FetchOnScroll = fetch;
    throw;
  }
  dm->FetchOnScroll = fetch;
}

void TfrmSingle::miBBUnSelectAllClick(xkv::TObject*) { gdHead->UnselectAll(); }

}  // namespace vorn

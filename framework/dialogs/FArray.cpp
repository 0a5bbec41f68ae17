// The pick-list dialog.
#include "framework/dialogs/FArray.h"

#include <algorithm>
#include <cmath>

#include "framework/dialogs/FormParts.h"
#include "framework/formroot/RadicalCF.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

namespace vorn {

// Shows names and codes in a two-column grid and returns the text of the current cell after OK.
// ShowPickList creates the form, has FillPickList load and size it, and runs it; FormClose stores
// the cell's text in SelectedCode before ShowModal returns. The form lives in the global frmFArray
// for the length of one call. InitializeFArray registers ShowPickList as the pick-list dialog and
// FinalizeFArray withdraws it.
XKV_DEFINE_CLASS(TfrmFArray, TXKForm, meta.Handler("FormClose", &TfrmFArray::FormClose))

TfrmFArray* frmFArray = nullptr;

namespace {

constexpr int kMinColumnWidth = 80;
constexpr int kMinFormSize = 300;
constexpr int kScreenMargin = 50;

// The elements of a one-dimensional array, or the value alone.
std::vector<Variant> Elements(const Variant& v) {
  if (!v.IsArray()) return {v};
  std::vector<Variant> out;
  // Uses the array's own bounds, so an array that does not start at 0 is read in full.
  for (int i = v.LowBound(1); i <= v.HighBound(1); ++i) out.push_back(v[i]);
  return out;
}

// Under the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TfrmFArray::TfrmFArray(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("frmFArray");
  SetCaption("      ");
  SetBorderStyle(xkv::bsDialog);
  SetPosition(xkv::poScreenCenter);
  SetClientWidth(292);
  SetClientHeight(266);
  Panel2 = PlaceControl<xkv::TPanel>(this, this, "Panel2", 0, 225, 292, 41);
  Panel2->SetAlign(xkv::alBottom);
  btnOK = PlaceControl<xkv::TButton>(this, Panel2, "btnOK", 60, 8, 75, 25, "确定");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(xkv::mrOk);
  btnCancel = PlaceControl<xkv::TButton>(this, Panel2, "btnCancel", 156, 8, 75, 25, "取消");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(xkv::mrCancel);
  pg1 = PlaceControl<TExtPageControl>(this, this, "pg1", 0, 0, 292, 225);
  pg1->SetAlign(xkv::alClient);
  TabSheet1 = xkv::New<xkv::TTabSheet>(this);
  TabSheet1->SetName("TabSheet1");
  TabSheet1->SetPageControl(pg1);
  TabSheet2 = xkv::New<xkv::TTabSheet>(this);
  TabSheet2->SetName("TabSheet2");
  TabSheet2->SetPageControl(pg1);
  TabSheet2->SetTabVisible(false);
  pg1->SetActivePage(TabSheet1);
  StringGrid1 = PlaceControl<xkv::TStringGrid>(this, TabSheet1, "StringGrid1", 0, 0, 284, 197);
  StringGrid1->SetAlign(xkv::alClient);
  StringGrid1->SetFixedRows(0);
  StringGrid1->SetOptions({xkv::goFixedVertLine, xkv::goFixedHorzLine, xkv::goVertLine, xkv::goHorzLine,
                           xkv::goDrawFocusSelected, xkv::goColSizing});
  StringGrid1->SetRowHeights(0, 24);
  OnClose = xkv::Bind(this, &TfrmFArray::FormClose);
}

void TfrmFArray::FillPickList(const Variant& Names, const Variant& Codes) {
  std::vector<Variant> names = Elements(Names), codes = Elements(Codes);
  StringGrid1->SetColCount(2);
  // The names decide the number of rows, with one blank row for an empty array. A name without a
  // code gets an empty second cell; surplus codes are not shown.
  StringGrid1->SetRowCount(static_cast<int>(std::max<size_t>(names.size(), 1)));
  size_t longest[2] = {0, 0};
  for (size_t i = 0; i < names.size(); ++i) {
    AnsiString texts[2] = {xkv::Trim(names[i].ToStr()), i < codes.size() ? xkv::Trim(codes[i].ToStr()) : ""};
    for (int col = 0; col < 2; ++col) {
      StringGrid1->SetCells(col, static_cast<int>(i), texts[col]);
      longest[col] = std::max(longest[col], texts[col].size());
    }
  }
  const double charWidth = StringGrid1->Canvas()->TextWidth("A") + 2.2;
  int widths[2];
  for (int col = 0; col < 2; ++col) {
    // Estimated from the character count: with an "A" 7 pixels wide, ten characters give 10 * 9.2
    // + 10 = 102, while five give 56 and are raised to 80.
    widths[col] = std::max(RoundHalfEven(longest[col] * charWidth) + 10, kMinColumnWidth);
    StringGrid1->SetColWidths(col, widths[col]);
  }
  const int oldWidth = Width();
  // Columns of 102 and 80 need 227 pixels and are raised to 300. std::clamp requires its lower
  // bound not to exceed the upper, so the screen must measure at least 350 pixels each way.
  SetWidth(std::clamp(widths[0] + widths[1] + 45, kMinFormSize, xkv::Screen()->Width() - kScreenMargin));
  const int rows = StringGrid1->RowCount();
  // Ten rows of 24 pixels with a panel of 41 give 284 + 41 + 25 = 350.
  SetHeight(std::clamp(RoundHalfEven((StringGrid1->RowHeights(0) + 4.4) * rows) + Panel2->Height() + 25,
                       kMinFormSize, xkv::Screen()->Height() - kScreenMargin));
  // Half the change in width keeps the buttons in place relative to the middle; Width() is read
  // again because the clamp may have altered the requested size.
  const int shift = RoundHalfEven((Width() - oldWidth) / 2.0);
  for (xkv::TButton* button : {btnOK, btnCancel}) button->SetLeft(button->Left() + shift);
}

void TfrmFArray::FormClose(xkv::TObject*, xkv::TCloseAction&) {
  if (ModalResult() == xkv::mrOk) SelectedCode = StringGrid1->Cells(StringGrid1->Col(), StringGrid1->Row());
}

void ShowPickList(xkv::TCustomForm* Owner, const Variant& Names, const Variant& Codes, AnsiString& Code) {
  frmFArray = xkv::New<TfrmFArray>(Owner);
  try {
    frmFArray->XkConverter->ConvertForm(frmFArray, "", true);
    if (Owner) frmFArray->SetCaption(Owner->Caption());
    frmFArray->FillPickList(Names, Codes);
    // Code is written only after OK, so a cancelled list leaves the caller's value.
    if (frmFArray->ShowModal() == xkv::mrOk) Code = frmFArray->SelectedCode;
  } catch (...) {
    // Clears the global as well, so it does not point to a freed form after an exception.
    xkv::FreeAndNil(frmFArray);
    throw;
  }
  xkv::FreeAndNil(frmFArray);
}

void InitializeFArray() { SetPickListDialog(&ShowPickList); }
void FinalizeFArray() { SetPickListDialog(nullptr); }

}  // namespace vorn

// The approval-status viewer.
#include "framework/dialogs/YQInfo.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "framework/dialogs/FormParts.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/win/ShellAPI.h"

namespace vorn {

XKV_DEFINE_CLASS(TfrmYQInfo, TXKForm, meta.Handler("N1Click", &TfrmYQInfo::N1Click))

TfrmYQInfo* frmYQInfo = nullptr;

namespace {

struct StatusColumn {
  const char* Caption;
  int Width;
};
// Column 0 takes the running number that FillStatusRows writes; the values of a row array start at
// column 1. The widths are starting values in pixels, which longer texts enlarge.
constexpr StatusColumn kStatusColumns[] = {
    {"序号", 37},     {"关号", 37},     {"支号", 37},       {"流程角色", 69}, {"要求时间", 69}, {"签核时间", 69},
    {"签核状态", 69}, {"收件者编号", 85}, {"收件者", 53}, {"签核者编号", 85}, {"签核者", 53},
};

// Used in both directions: FillStatusRows turns a text length into a column width, 10 characters
// giving 8 * 10 + 5 = 85 pixels, and GridRowAsText turns the width back, (85 - 5) / 8 = 10.
// Changing it for one side alone would misalign the saved text.
constexpr int kPixelsPerCharacter = 8;
constexpr int kCellMargin = 5;
constexpr int kScreenMarginBelow = 170;
constexpr const char* kSaveFailed = "文档保存失败 !";

bool IsBlank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

}  // namespace

TfrmYQInfo::TfrmYQInfo(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("frmYQInfo");
  SetCaption("签核状况");
  SetBorderStyle(xkv::bsSingle);
  SetPosition(xkv::poScreenCenter);
  SetClientWidth(588);
  SetClientHeight(269);
  PopupMenu1 = xkv::New<xkv::TPopupMenu>(this);
  PopupMenu1->SetName("PopupMenu1");
  N1 = xkv::New<xkv::TMenuItem>(this);
  N1->SetName("N1");
  N1->SetCaption("存成文字档");
  N1->OnClick = xkv::Bind(this, &TfrmYQInfo::N1Click);
  PopupMenu1->Items()->Add(N1);
  Panel1 = PlaceControl<xkv::TPanel>(this, this, "Panel1", 0, 228, 588, 41);
  Panel1->SetAlign(xkv::alBottom);
  btnOK = PlaceControl<xkv::TButton>(this, Panel1, "btnOK", 256, 8, 75, 25, "确定");
  btnOK->SetModalResult(xkv::mrOk);
  StringGrid1 = PlaceControl<xkv::TStringGrid>(this, this, "StringGrid1", 0, 0, 588, 228);
  StringGrid1->SetAlign(xkv::alClient);
  // Has to match the number of entries in kStatusColumns; FillStatusRows drops values that fall
  // beyond this count.
  StringGrid1->SetColCount(11);
  StringGrid1->SetDefaultRowHeight(20);
  StringGrid1->SetOptions({xkv::goFixedVertLine, xkv::goFixedHorzLine, xkv::goVertLine, xkv::goHorzLine,
                           xkv::goRowSelect, xkv::goRowSizing, xkv::goColSizing});
  StringGrid1->SetPopupMenu(PopupMenu1);
  SaveDialog1 = xkv::New<xkv::TSaveDialog>(this);
  SaveDialog1->SetName("SaveDialog1");
  SaveDialog1->SetDefaultExt("txt");
  SaveDialog1->SetFilter("文本文件(*.txt)|*.txt");
  SaveDialog1->SetOptions({xkv::ofHideReadOnly, xkv::ofOverwritePrompt});
}

void TfrmYQInfo::SetupStatusColumns() {
  for (int col = 0; col < static_cast<int>(std::size(kStatusColumns)); ++col) {
    StringGrid1->SetCells(col, 0, kStatusColumns[col].Caption);
    StringGrid1->SetColWidths(col, kStatusColumns[col].Width);
  }
}

void TfrmYQInfo::FillStatusRows(const Variant& Rows) {
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedCols(1);
  StringGrid1->SetFixedRows(1);
  // Writes one cell and widens its column when the text needs more room. A column is never
  // narrowed, so its width ends up fitting the longest text. The length is counted in bytes, so a
  // multi-byte character counts more than once.
  auto write = [this](int col, int row, const AnsiString& text) {
    if (col >= StringGrid1->ColCount()) return;
    StringGrid1->SetCells(col, row, text);
    int width = kPixelsPerCharacter * static_cast<int>(text.size()) + kCellMargin;
    if (width > StringGrid1->ColWidths(col)) StringGrid1->SetColWidths(col, width);
  };
  const int high = Rows.HighBound(1);
  for (int i = Rows.LowBound(1); i <= high; ++i) {
    const Variant& element = Rows[i];
    if (!IsBlank(element)) {
      // The row number is the array index plus one, which keeps the caption row 0 free: element 0
      // goes to row 1 and is numbered 1.
      write(0, i + 1, xkv::IntToStr(i + 1));
      for (int k = element.LowBound(1); k <= element.HighBound(1); ++k)
        write(1 + k - element.LowBound(1), i + 1, element[k].ToStr());
    }
    // The grid starts with two rows and grows only while another filled element follows. With
    // bounds 0 to 3, three steps and the empty end element, rows are added at i = 0 and i = 1,
    // giving four: the captions and three steps.
    if (i + 1 < high) StringGrid1->SetRowCount(StringGrid1->RowCount() + 1);
  }
  // Four rows of 20 pixels ask for 20 * 4 + 30 = 110. The screen limit keeps a long list from
  // growing the window past the display; the remaining rows are reached by scrolling.
  int gridHeight = std::min(StringGrid1->RowHeights(0) * StringGrid1->RowCount() + 30,
                            xkv::Screen()->Height() - kScreenMarginBelow);
  StringGrid1->SetHeight(gridHeight);
  SetHeight(gridHeight + 70);
  SetWidth(StringGrid1->Width() + 10);
}

AnsiString TfrmYQInfo::GridRowAsText(int Row) const {
  AnsiString line;
  for (int col = 0; col < StringGrid1->ColCount(); ++col) {
    // Recovers the character count from the current pixel width, which the user may have dragged,
    // hence the rounding. A width of 69 gives (69 - 5) / 8 = 8, and the cell is padded to 13.
    int width = static_cast<int>(std::nearbyint((StringGrid1->ColWidths(col) - kCellMargin) / double(kPixelsPerCharacter)));
    line += PadRight(StringGrid1->Cells(col, Row), width + kCellMargin);
  }
  return line;
}

void TfrmYQInfo::N1Click(xkv::TObject*) {
  if (!SaveDialog1->Execute()) return;
  const AnsiString file = SaveDialog1->FileName();
  // Binary mode keeps the "\r\n" written below as it is; text mode on Windows would expand the
  // "\n" once more.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int row = 0; out && row < StringGrid1->RowCount(); ++row) out << GridRowAsText(row) << "\r\n";
  // Closing flushes the buffer, so a write error that shows up only now is still seen by the test
  // below, and the file is complete before the shell opens it.
  out.close();
  if (!out)
    xkv::MessageBox(Handle(), XkConverter->ProgramToDisplay(kSaveFailed).ToStr(), "Information", xkv::MB_ICONERROR);
  xkv::TShellExecuteInfo open;
  open.hwnd = Handle();
  open.lpVerb = "open";
  open.lpFile = file;
  xkv::ShellExecuteEx(open);
}

void ShowApprovalStatus(const Variant& Rows) {
  frmYQInfo = xkv::New<TfrmYQInfo>(xkv::Application());
  try {
    frmYQInfo->SetupStatusColumns();
    frmYQInfo->FillStatusRows(Rows);
    frmYQInfo->StringGrid1->Font()->SetCharset(xkv::DEFAULT_CHARSET);
    frmYQInfo->ConvertFormOnce();
    frmYQInfo->ShowModal();
  } catch (...) {
    // Frees the form and clears the global on the failure path as well, so frmYQInfo does not keep
    // pointing to a destroyed window.
    xkv::FreeAndNil(frmYQInfo);
    throw;
  }
  xkv::FreeAndNil(frmYQInfo);
}

}  // namespace vorn

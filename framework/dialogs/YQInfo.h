// TfrmYQInfo: the approval-status viewer of a document sent for sign-off: one row per sign-off step
// with its flow role, times, state, receiver and signer; the rows can be saved as a text file.
#pragma once

#include "framework/base/XKForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

class TfrmYQInfo : public TXKForm {
  XKV_CLASS(TfrmYQInfo, TXKForm)
public:
  explicit TfrmYQInfo(xkv::TComponent* owner);

  xkv::TStringGrid* StringGrid1;
  xkv::TPopupMenu* PopupMenu1;
  xkv::TMenuItem* N1;
  xkv::TPanel* Panel1;
  xkv::TButton* btnOK;
  xkv::TSaveDialog* SaveDialog1;

  // The caption row: the eleven columns with their widths.
  void SetupStatusColumns();
  // Rows: an array of row arrays ending with one empty element; each non-empty element becomes a
  // numbered grid row, and written cells widen their columns to the text.
  void FillStatusRows(const Variant& Rows);
  // The grid row as text, each cell padded with blanks to its column's width in characters.
  AnsiString GridRowAsText(int Row) const;
  // "Save as text": writes every row to the file chosen and opens it.
  void N1Click(xkv::TObject* Sender);
};

// The approval-status window while it is shown.
extern TfrmYQInfo* frmYQInfo;

// Shows the sign-off rows modally.
void ShowApprovalStatus(const Variant& Rows);

}  // namespace vorn

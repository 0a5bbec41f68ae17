// The find-in-grid dialog: TxkSearchDialog, the non-visual component a form puts beside its data grid,
// and TfrmSearchDlg, the small stay-on-top window it opens. The user types a text, picks one of the
// grid's visible fields, chooses case, whole values, direction and origin, and Next moves the grid's
// data set to the next row whose shown text of that field matches.
#pragma once

#include <memory>

#include "framework/controls/XKCheckBox.h"
#include "framework/controls/XkRadioButton.h"
#include "framework/dialogs/XkUserIntl.h"
#include "platform/dbctrls/wwDialog.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::Exception;
XKV_EXCEPTION(ESearchError, Exception);

enum TSearchDirection { sdForward, sdBackward };
enum TSearchOrigin { soFromCursor, soFromBeginning };
enum TSearchSortFields { sfSortByFieldName, sfSortByFieldNo };

class TxkSearchDialog;
class TfrmSearchDlg;

using TXkAfterExecuteEvent = xkv::TEvent<TfrmSearchDlg*, bool&>;
using TXkOnInitSearchDlgEvent = xkv::TEvent<TfrmSearchDlg*>;
using TXkSelectFieldEvent = xkv::TEvent<TfrmSearchDlg*, const AnsiString&, const AnsiString&>;

class TfrmSearchDlg : public xkv::TForm {
  XKV_CLASS(TfrmSearchDlg, xkv::TForm)
public:
  explicit TfrmSearchDlg(xkv::TComponent* AOwner);
  ~TfrmSearchDlg() override;

  xkv::TLabel* lblText;
  xkv::TComboBox* cbbText;
  xkv::TGroupBox* grpOptions;
  TXKCheckBox* chkCase;
  TXKCheckBox* chkWholeWords;
  xkv::TGroupBox* grpFields;
  xkv::TComboBox* cbbFields;
  xkv::TGroupBox* grpDirection;
  TXkRadioButton* rbForward;
  TXkRadioButton* rbBackward;
  xkv::TGroupBox* grpOrigin;
  TXkRadioButton* rbCursor;
  TXkRadioButton* rbBeginning;
  xkv::TButton* btnNext;
  xkv::TButton* btnClose;

  // Field names parallel to the items of cbbFields.
  xkv::TStrings* FieldNames() const { return fieldNames_.get(); }
  TxkSearchDialog* SearchDialog = nullptr;
  xkv::TCustomGrid* Grid = nullptr;
  // The field name of the selected item, '' when the selection is outside the list.
  AnsiString SelectedFieldName() const;

  void FormCreate(xkv::TObject* Sender);
  void FormDestroy(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormActivate(xkv::TObject* Sender);
  void btnNextClick(xkv::TObject* Sender);
  void btnCloseClick(xkv::TObject* Sender);
  void cbbFieldsChange(xkv::TObject* Sender);
  void cbbTextKeyDown(xkv::TObject* Sender, xkv::Word& Key, xkv::TShiftState Shift);
  void rbBeginningClick(xkv::TObject* Sender);

private:
  std::unique_ptr<xkv::TStringList> fieldNames_;
};

class TxkSearchDialog : public xkv::TwwCustomDialog {
  XKV_CLASS(TxkSearchDialog, xkv::TwwCustomDialog)
public:
  explicit TxkSearchDialog(xkv::TComponent* AOwner);
  ~TxkSearchDialog() override;

  // ---- published
  AnsiString Caption = "Search text";
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
  TSearchDirection Direction = sdForward;
  TSearchOrigin Origin = soFromCursor;
  TSearchSortFields SortFields = sfSortByFieldName;
  bool ShowMessages = true;
  xkv::TCustomGrid* SearchGrid() const { return searchGrid_; }
  void SetSearchGrid(xkv::TCustomGrid* Value);
  TXkUserIntl* UserIntl() const { return userIntl_; }
  void SetUserIntl(TXkUserIntl* Value);
  TXkAfterExecuteEvent AfterSearch;
  TXkOnInitSearchDlgEvent BeforeSearch;
  TXkOnInitSearchDlgEvent OnInitDialog;
  TXkSelectFieldEvent OnSelectField;

  // ---- state
  // The text searched last, offered again at the next opening.
  AnsiString LastSearchText;
  // The dialog while it is shown.
  TfrmSearchDlg* Dialog = nullptr;
  // The messages in use: UserIntl's when it is set, else the component's own.
  TXkUserMessages* Messages() const;

  // ---- virtual operations
  // Opens the dialog modally; true only when it closes with OK (its own buttons never give it).
  virtual bool ExecuteSearch();
  // The data set of SearchGrid's data source; nil when either is missing.
  virtual xkv::TDataSet* GetSearchDataSet();
  virtual void DoInitDialog();
  // ESearchError with the data-set text when there is no data set or it is closed.
  virtual void CheckDataSet();

  bool Execute() override { return ExecuteSearch(); }
  xkv::TDataSet* GetPrimaryDataSet() override { return GetSearchDataSet(); }

  // Moves the data set behind Grid to the next row whose shown text of FieldName matches Text; the
  // cursor stays where it was when none does.
  bool FindInDataSet(xkv::TCustomGrid* Grid, const AnsiString& FieldName, const AnsiString& Text, bool FromBeginning,
                     TSearchDirection Direction, bool WholeWords, bool CaseSensitive);

protected:
  void Notification(xkv::TComponent* AComponent, xkv::TOperation Operation) override;

private:
  void FillFieldList(TfrmSearchDlg* Form);
  xkv::TCustomGrid* searchGrid_ = nullptr;
  TXkUserIntl* userIntl_ = nullptr;
  TXkUserMessages* ownMessages_;
};

// The data set behind a data grid (one that publishes its DataSource); nil when there is none.
xkv::TDataSet* GridDataSet(const xkv::TCustomGrid* Grid);

}  // namespace vorn

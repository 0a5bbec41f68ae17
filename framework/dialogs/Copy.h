// TfrmCopy: the copy-document wizard of the master-detail form. Page one takes the keys of the
// source document, which the owner reads (CopyFromSource); page two takes the keys of the new
// document, typed straight into the master data set's key fields.
#pragma once

#include <array>

#include "framework/controls/F2Button.h"
#include "framework/formroot/RadicalCF.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace xkv {
class TDataSet;
class TDataSource;
}  // namespace xkv

namespace vorn {

// What the wizard asks of its owner, the master-detail form: read the source document of the key
// values and put the master data set into the state in which the new keys are typed. False when it
// cannot (no such document, or no key values).
class ICopySource {
public:
  virtual bool CopyFromSource(TfrmRadical* Owner, const Variant& SourceKeys, Variant& HeadValues,
                              Variant& BodyRows, Variant& LineExtras) = 0;

protected:
  ~ICopySource() = default;
};

class TfrmCopy : public TXKForm {
  XKV_CLASS(TfrmCopy, TXKForm)
public:
  static constexpr int kRows = 8;

  explicit TfrmCopy(xkv::TComponent* owner);

  xkv::TPageControl* PageControl1;
  xkv::TTabSheet* tbsSource;
  xkv::TGroupBox* GroupBox1;
  std::array<xkv::TLabel*, kRows> lblSource;
  std::array<xkv::TEdit*, kRows> edSource;
  xkv::TTabSheet* tbsDest;
  xkv::TGroupBox* GroupBox2;
  std::array<xkv::TLabel*, kRows> lblDest;
  std::array<xkv::TDBEdit*, kRows> edDest;
  std::array<TF2Button*, kRows> btnDest;
  xkv::TPanel* Panel1;
  xkv::TBitBtn* BBOK;
  xkv::TBitBtn* BBCancel;
  xkv::TBitBtn* BBPrior;

  bool AllowBlankKeys = false;
  Variant SourceKeyValues;
  Variant DestKeyValues;
  Variant CopyHeadValues;
  Variant CopyBodyRows;
  Variant CopyLineExtras;

  // One row per key field (at most eight): the destination edit bound to the field, the labels, the
  // source edit with the field's current text. Stops at a field the data set lacks.
  void SetupCopyRows(xkv::TDataSet* DataSet, xkv::TDataSource* DataSource, const AnsiString& KeyFields);
  // The texts of the visible source edits; Unassigned (with a message) at the first empty one.
  void CollectSourceValues();
  // The source and destination keys of every row in use; false (with a message) at a blank key
  // unless AllowBlankKeys.
  bool CollectKeyValues();

  void FormCreate(xkv::TObject* Sender);
  void FormCloseQuery(xkv::TObject* Sender, bool& CanClose);
  void FormKeyDown(xkv::TObject* Sender, xkv::Word& Key, xkv::TShiftState Shift);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void BBOKClick(xkv::TObject* Sender);

private:
  TfrmRadical* OwnerForm() const;
  void RefuseBlank(int Row, xkv::TWinControl* Focus);
  void WMOpenF2(xkv::TMessage& Msg);
};

// Runs the wizard for the master data set's key fields (comma-separated); true after OK with what
// the owner read from the source document.
bool RunCopyWizard(TfrmRadical* Owner, xkv::TDataSet* DataSet, xkv::TDataSource* DataSource,
                   const AnsiString& KeyFields, Variant& HeadValues, Variant& BodyRows, Variant& LineExtras,
                   bool AllowBlank);

}  // namespace vorn

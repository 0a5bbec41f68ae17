// TfrmOptions: the user's input and display options of a document form (keep entering after saving,
// the first page when modifying, colour management, quick input, the thousand separator and trailing
// zeros of quantities and amounts). They live in the server's user-defined store, for every program
// or for this one; the number settings as one XML section. Only the options the user changed are
// written, and what could not be stored is reported and shown as the server keeps it.
#pragma once

#include <memory>

#include "framework/controls/BtChkBox.h"
#include "framework/controls/ExtPage.h"
#include "framework/dialogs/XKDialog.h"
#include "platform/ui/ExtCtrls.h"

namespace vorn {

// The scope of a user setting that holds for every program.
inline constexpr char kAllProgramsScope[] = "********************";
// The section of the number settings in the user-defined store.
inline constexpr char kNumberFieldsSetting[] = "NumberFieldsSetting";

class TfrmOptions : public TfrmXKDialog {
  XKV_CLASS(TfrmOptions, TfrmXKDialog)
public:
  explicit TfrmOptions(xkv::TComponent* owner);

  TExtPageControl* pgMain;
  xkv::TTabSheet* tsGeneral;
  TBitCheckBox* chkKeepOnAdd;
  TBitCheckBox* chkFocusPageOne;
#if XKV_EDITION >= 9
  TBitCheckBox* chkColorManage;
  xkv::TLabel* lblStart;
  TBitCheckBox* chkFastInput;
  xkv::TLabel* lbl02;
#endif
  xkv::TTabSheet* tsDisplay;
  xkv::TLabel* lblType;
  xkv::TListBox* lstType;
  xkv::TLabel* lblNumberHint;
  xkv::TPanel* pnlNumber;
  xkv::TGroupBox* grpNumberExample;
  xkv::TLabel* lblNumberExample;
  TBitCheckBox* chkNumberThousand;
  TBitCheckBox* chkNumberAutoZero;
  xkv::TPanel* pnlMoney;
  xkv::TGroupBox* grpMoneyExample;
  xkv::TLabel* lblMoneyExample;
  TBitCheckBox* chkMoneyThousand;
  TBitCheckBox* chkMoneyAutoZero;
  xkv::TButton* btnOK;
  xkv::TButton* btnCancel;
  xkv::TMemo* mmoMsg;

  // Lines "box name=True|False" of the states as loaded; made on first use.
  std::unique_ptr<xkv::TStringList> OptionSnapshot;

  // ---- virtual operations, in slot order
  // After the options are loaded: the panel of the chosen type, the examples, the snapshot.
  virtual void AfterLoadOptions();
  virtual void AfterCreateOptions() {}

  // The states the document form reads after OK.
  bool GetFocusPageOne() const { return chkFocusPageOne->Checked(); }
  bool GetKeepOnAdd() const { return chkKeepOnAdd->Checked(); }
  bool GetMoneyAutoZero() const { return chkMoneyAutoZero->Checked(); }
  bool GetMoneyThousand() const { return chkMoneyThousand->Checked(); }
  bool GetNumberAutoZero() const { return chkNumberAutoZero->Checked(); }
  bool GetNumberThousand() const { return chkNumberThousand->Checked(); }
#if XKV_EDITION >= 9
  bool GetColorManage() const { return chkColorManage->Checked(); }
#endif

  // Shows pnlNumber for 0 and pnlMoney for 1 on the display page, nothing for any other index.
  void ShowOptionPanel(int Index);
  // "#,##0.000" and its kin for quantities; amounts with the decimals of the local currency.
  AnsiString BuildQuantityFormat() const;
  AnsiString BuildMoneyFormat();
  // The amount decimals of the local currency through the owner's data module; 2 without one.
  Integer GetMoneyDecimals();
  void SnapshotOptions();
  // Whether the box's state differs from the snapshot.
  bool OptionChanged(const TBitCheckBox* Box) const;
  // Stores one value; false with the server's error text (or the failure) in Error.
  bool SetUserSetting(const AnsiString& KeyPath, const AnsiString& Value, const AnsiString& Scope,
                      AnsiString& Error);
  void LoadOptions();
  // Writes the changed options; what the server refused is shown in one message and its boxes go
  // back to the states the server keeps.
  void SaveOptions();

  void FormCreate(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormDestroy(xkv::TObject* Sender);
  void btnOKClick(xkv::TObject* Sender);
  void lstTypeClick(xkv::TObject* Sender);
  void chkNumberClick(xkv::TObject* Sender);

private:
  void BuildGeneralPage();
  void BuildDisplayPage();
  xkv::TPanel* BuildExamplePanel(const AnsiString& Kind, const AnsiString& ThousandCaption, xkv::TLabel*& Example,
                                 TBitCheckBox*& Thousand, TBitCheckBox*& AutoZero);
  void ShowExamples();
  void LoadNumberSettings();
  // The number settings' XML text filled with the four current states.
  AnsiString NumberSettingsXml() const;
  // The snapshot's state of the box.
  bool SnapshotState(const TBitCheckBox* Box) const;
};

}  // namespace vorn

// TfrmXKDialog: the base of the small modal dialogs a document form opens. It takes the owner form's
// broker and date layout, turns F2, F3 and F4 (keys and look-up messages) into overridable
// operations, lets Enter move to the next control, and offers date entry, look-ups into controls and
// look-up validation of a typed value.
#pragma once

#include <vector>

#include "framework/controls/F2Button.h"
#include "framework/formroot/RadicalCF.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

class TfrmXKDialog : public TXKForm {
  XKV_CLASS(TfrmXKDialog, TXKForm)
public:
  explicit TfrmXKDialog(xkv::TComponent* owner);

  Integer DateFormatCode = 1;
  AnsiString DateSeparator;
  TBrokers* Brokers = nullptr;  // the owner's, not owned

  // ---- virtual operations, in slot order; each focuses Control when it can take the focus
  virtual void DoF2Key(Word& Key, xkv::TWinControl* Control);
  virtual void DoF3Key(Word& Key, xkv::TWinControl* Control);
  virtual void DoF4Key(Word& Key, xkv::TWinControl* Control);

  // The empty date template of the dialog's layout: "    /  /  " for code 1 and "/".
  void BlankDateText(AnsiString& Text) const;
  // The host's date picker, started on the edit's date (today when it holds none); the chosen day
  // is written into the edit in the dialog's layout.
  void PickDate(xkv::TEdit* Edit);
  void LookupIntoEdit(xkv::TEdit* Edit, const AnsiString& Table, const Variant& Values, const AnsiString& LookupNo);
  // The host's look-up window on the first control's text; the chosen row's columns fill the edits
  // and labels by position. Nothing chosen leaves them as they were.
  void LookupIntoControls(const std::vector<xkv::TControl*>& Controls, const Variant& Values,
                          const AnsiString& LookupNo, const AnsiString& Table);
  // Whether the server knows the first control's text (an edit with text; otherwise true). An unknown
  // value shows E 000001 (MsgType "E", focus back) or W 000004 with the control's caption; a known
  // one fills the controls after the first with the row the server answers.
  bool ValidateByLookup(const std::vector<xkv::TControl*>& Controls, const AnsiString& MsgType, Variant Values,
                        const AnsiString& LookupNo, const AnsiString& Table);
  // Control's own caption, else the caption of the label of Owner that names Control as its focus
  // control, else ''.
  static void CaptionOfControl(xkv::TComponent* Owner, xkv::TComponent* Control, AnsiString& Caption);

  void FormCreate(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void FormKeyPress(xkv::TObject* Sender, char& Key);

protected:
  TfrmRadical* OwnerForm() const { return dynamic_cast<TfrmRadical*>(Owner()); }
  static void FocusIfCan(xkv::TWinControl* Control);

private:
  void ShowPackComboItems();
  void WMOpenF2(xkv::TMessage& Msg);
  void WMOpenF3(xkv::TMessage& Msg);
  void WMOpenF4(xkv::TMessage& Msg);
};

}  // namespace vorn

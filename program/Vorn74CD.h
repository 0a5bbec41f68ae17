// TdmVorn74, the data module of the journal-entry settings program: one setting (VORMB) per document
// type with its counter accounts per department (VORMC lines nested as cdsBody1); the defaults of a new
// setting, the checks of document types, accounts and departments against the host's validator, the
// account-code completion, and the switch between counter accounts in the header and per department.
#pragma once

#include "framework/data/dmDouble.h"

namespace xkv {
class TControl;
}  // namespace xkv

namespace vorn {

// What the settings data module asks of the settings form that owns it: the split-by-department
// check box and the controls the split enables or disables. A module whose owner is no such form
// takes the split from MB005 and touches no controls.
class IVorn74Form {
public:
  // The split-by-department check box (chkMB005) is checked.
  virtual bool DepartmentSplitChecked() = 0;
  // The header's counter-account edits (edMB007 debit, edMB012 credit) and the detail grid (gdBody1);
  // nil when the form has none.
  virtual xkv::TControl* DebitCounterEdit() = 0;
  virtual xkv::TControl* CreditCounterEdit() = 0;
  virtual xkv::TControl* DepartmentGrid() = 0;

protected:
  ~IVorn74Form() = default;
};

class TdmVorn74 : public TdmDouble {
  XKV_CLASS(TdmVorn74, TdmDouble)
public:
  explicit TdmVorn74(xkv::TComponent* AOwner);

  // Defaults of a new setting: the inherited ones, then nature "Y4", one voucher per document, no
  // split by department, MB020 "1", accounts of one document number summarised.
  void InitNewRecord() override;

  // By the owner form's split check box: checked empties the header's counter accounts (while the
  // setting is edited) and opens the department lines; not checked opens the header's counter
  // accounts and, while the setting is edited, deletes every line that has a department.
  void ApplyDepartmentMode();

  // ---- field handlers (published)
  void cdsMainMB002Validate(TField* Sender);
  void cdsMainMB003Validate(TField* Sender);
  void cdsMainMB005Validate(TField* Sender);
  void cdsMainMB006Validate(TField* Sender);
  void cdsMainMB007Validate(TField* Sender);
  void cdsMainMB012Validate(TField* Sender);
  void cdsMainMB006SetText(TField* Sender, const AnsiString& Text);
  void cdsBody1MC003Validate(TField* Sender);
  void cdsBody1MC004Validate(TField* Sender);
  void cdsBody1MC006Validate(TField* Sender);
  void cdsBody1MC004SetText(TField* Sender, const AnsiString& Text);
  void cdsBody1MC006SetText(TField* Sender, const AnsiString& Text);

private:
  IVorn74Form* SettingsForm() const;
  void DeclareMasterFields();
  void DeclareDetailFields();
  void BindHandlers();
  // Message E Code with one empty argument, then the silent abort: the value is refused.
  [[noreturn]] void Refuse(const AnsiString& Code);
  void CheckMasterAccount(TField* Field, const AnsiString& NameField);
  void CheckDetailAccount(TField* Field, const AnsiString& NameField);
  void CompleteDetailAccount(TField* Field, const AnsiString& Text);
  void ShowSplitControls(bool Split);
  void DeleteDepartmentLines();
};

}  // namespace vorn

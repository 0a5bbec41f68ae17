// TfrmVorn74, the library's main form: the journal-entry settings of document types, one setting per
// document type with its counter accounts per department in the detail grid. Also the summary-source
// codes of a setting's summary texts and the account tree of the suite's code window.
#pragma once

#include <span>

#include "framework/controls/FDbChkBox.h"
#include "framework/controls/XkDBRadioGroup.h"
#include "framework/forms/DoubleCF.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "program/Vorn74CD.h"

namespace vorn {

// ---- summary sources
// MB018 and MB022 hold distinct source digits; digit k stands for the k-th name (the lines of the
// form's memolng; edition 8 has five sources and an empty sixth line).
std::span<const char* const> SummarySourceNames();
// The number of sources: 6 (edition 8: 5).
int SummarySourceCount();
// Whether a key typed into a summary-source edit holding Text is taken: backspace and the source
// digits that Text does not hold yet.
bool SummarySourceKeyAccepted(const AnsiString& Text, char Key);
// Appends the code of a chosen source to Text, unless it is empty or Text holds it already; answers
// whether Text changed.
bool AppendSummarySource(AnsiString& Text, const AnsiString& Code);

// ---- account tree
// Shows the suite's account tree ("CodewellC.Class1") over the accounts of the broker's company that
// Filter ([table, look-up number, parameter]) selects, starting at Current; answers the chosen code,
// or what the tree answers on cancel (the current text, or empty).
AnsiString ShowAccountTree(const TBrokers& Brokers, const AnsiString& Current, const Variant& Filter);

class TfrmVorn74 : public TfrmDouble, public IVorn74Form {
  XKV_CLASS(TfrmVorn74, TfrmDouble)
public:
  explicit TfrmVorn74(xkv::TComponent* owner);

  // ---- the window resource: the header page
  TXkBtnDBEdit* edMB002;
  xkv::TDBText* txtMB002C;
  TXkBtnDBEdit* edMB003;
  xkv::TDBText* txtMB003C;
  TXkDBRadioGroup* rdgMB048;
  TFDbCheckBox* chkMB005;
  TFDbCheckBox* chkMB021;
  TXkBtnDBEdit* edMB006;
  xkv::TDBEdit* edMB006C;
  TXkBtnDBEdit* edMB007;
  xkv::TDBEdit* edMB007C;
  TXkBtnDBEdit* edMB012;
  xkv::TDBEdit* edMB012C;
  TXkBtnDBEdit* edMB018;
  TXkBtnDBEdit* edMB022;
  TXkBtnDBEdit* edMB019;
  xkv::TMemo* memolng;
  // the browse grid's editor of MB048 and the detail grid's editors
  xkv::TwwDBComboBox* cboMB048G;
  xkv::TwwDBComboDlg* cboMC003G;
  xkv::TwwDBComboDlg* cboMC004G;
  xkv::TwwDBComboDlg* cboMC005G;

  TdmVorn74* Module;

  // ---- overrides
  void OpenF2Lookup(Word& Key, xkv::TWinControl* Control) override;
  void InitFormSettings() override;
  void EnableCommands() override { TfrmDouble::EnableCommands(); }
  const xkv::TMetaClass* DataModuleClass() override { return TdmVorn74::StaticClass(); }
  bool DoAdd(bool WithDefaults) override;
  bool DoModify() override;
  bool DoQuery() override;
  bool CheckRequired(TDataSet* DataSet) override;

  // ---- the settings form as its data module sees it
  bool DepartmentSplitChecked() override { return chkMB005->Checked(); }
  xkv::TControl* DebitCounterEdit() override { return edMB007; }
  xkv::TControl* CreditCounterEdit() override { return edMB012; }
  xkv::TControl* DepartmentGrid() override { return gdBody1; }

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void chkMB005Click(xkv::TObject* Sender);
  void edMB018KeyPress(xkv::TObject* Sender, char& Key);
  void edMB022KeyPress(xkv::TObject* Sender, char& Key);

private:
  void BuildHeadPage();
  void BuildBrowseEditor();
  void BuildBodyEditors();
  void BindHandlers();
  void OpenBodyLookup(Word& Key);
  // The department look-up's parameters: the typed beginning (none) and, when the user's base-data
  // limits name the lines' departments, those the user may use (a comma list).
  Variant DepartmentLookupParams();
  void OpenHeadLookup(xkv::TWinControl* Control);
  // The account tree for Field, starting at Current; a cancelled tree leaves the field as it was.
  void PickAccount(TField* Field, const AnsiString& Current, const Variant& Filter);
  void PickSummarySource(xkv::TCustomEdit* Edit, TField* Field);
  // A detail account that the line's department does not allow: E 100009 and the silent abort.
  void CheckLineAccount(const char* Name);
  // An empty header counter account: E 000003 with its label and the silent abort.
  void CheckHeadAccount(const char* Name);
};

}  // namespace vorn

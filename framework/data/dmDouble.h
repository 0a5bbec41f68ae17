// TdmDouble, the data module of master-detail documents: the detail lines nested in the master as
// cdsBody1, a cloned cursor of them for every walk over the lines, the detail keys kept in step with
// the master key, the defaults of a new line, the master marked changed when a line changes, the data
// permission of the detail and sub-detail areas, the detail's column sort and design order, and the
// record counters of the form's status bar.
#pragma once

#include <map>

#include "framework/data/dmSingle.h"
#include "platform/db/wwClientDataSet.h"

namespace xkv {
class TStatusBar;
class TwwDBGrid;
}  // namespace xkv

namespace vorn {

// What the master-detail data module asks of the master-detail form that owns it, beside
// IDocumentForm and ISingleDocumentForm; the form implements it. A module whose owner is no such form
// shows no counters and no line information, copies nothing from the previous line and sorts no lines.
class IDoubleDocumentForm {
public:
  // Shows the current line's information fields in the status bar.
  virtual void ShowBodyLineInfo() = 0;
  // The detail grid (nil when the form has none) and the status bar (nil when none).
  virtual xkv::TwwDBGrid* BodyGrid() = 0;
  virtual xkv::TStatusBar* StatusBar() = 0;
  // The header pages show the browse page; the detail pages are visible.
  virtual bool IsBrowsePageActive() = 0;
  virtual bool IsBodyPageVisible() = 0;
  // The comma list of detail fields a new line takes from the line before it.
  virtual AnsiString PreviousLineFields() = 0;
  // A title click of the detail grid sorts the lines.
  virtual bool BodyTitleSortEnabled() = 0;
#if XKV_EDITION >= 9
  // The detail's user-defined fields recomputed after the master posted.
  virtual void AssignBodyUserFieldValues() = 0;
#endif

protected:
  ~IDoubleDocumentForm() = default;
};

// The placeholder of a master key in the lines of a master that is being added.
inline constexpr char kKeyPlaceholder[] = "~~~~~~~~~~~~~~~~~~~~";

class TdmDouble : public TdmSingle {
  XKV_CLASS(TdmDouble, TdmSingle)
public:
  explicit TdmDouble(xkv::TComponent* AOwner);

  // Components of the module.
  xkv::TwwClientDataSet* cdsBody1 = nullptr;   // the lines; its data set field is set by the program
  xkv::TwwDataSource* dsBody1 = nullptr;
#if XKV_EDITION >= 9
  xkv::TwwDataSource* dsBodyColor = nullptr;
  xkv::TwwClientDataSet* cdsBodyColor = nullptr;
#endif

  AnsiString DetailKeys;          // D11_KEY: the master keys' counterparts in order, then the line number
  AnsiString MasterDetailMap;     // "MASTER->DETAIL" pairs, comma-separated, copied into new lines
  bool DetailAutoKey = false;     // lines are numbered automatically
  AnsiString DetailAutoKeyField;  // the line-number field while DetailAutoKey is on
  xkv::TwwClientDataSet* DetailClone = nullptr;  // a second cursor over the lines; owned
  TField* DetailSortField = nullptr;             // column the lines are sorted by; nil: default order
  bool TouchMasterOn = false;     // a posted or deleted line puts the master into edit state
  AnsiString SavedDetailIndex;    // "IndexName=..." or "IndexFieldNames=..." of the design, or ''
  AnsiString DefaultDetailIndexFields;  // the order a cleared detail sort goes back to

  // ---- virtual operations
  // The header check, then the lines' (D11) and the sub-lines' (F11) data permission; False after a
  // message when the user may not use some of them.
  bool CheckModifyRights() override;
  // The lines' base-data limits (D11) held against the values the lines have now, stored or not: the
  // current line only (CurrentOnly) or every line. False after message E 200573 naming the refused
  // lines (the first of them then current), or E 200572 when the limits cannot be read.
  bool CheckLinesPermitted(bool CurrentOnly);
  // "AUTOKEY,DETAILKEY": the auto-key field and the detail key at its position; "," without one.
  void GetAutoKeyField(AnsiString& Name) override;
  // Every line takes the master's key values. A line that refuses them, or still holds a key
  // placeholder afterwards, stops the save: EDatabaseError names the line, which stays as it was.
  void SyncDetailKeys() override;
  // Defaults of a new line: master keys or placeholders, line number, mapped master fields, fields of
  // the previous line, grid defaults and user-defined fields.
  virtual void InitNewDetailRecord();
  // A change of the lines marks the document changed: cdsMain goes into edit state from browse.
  virtual void TouchMaster();
  // The lines back in their design order; DetailSortField cleared.
  virtual bool RestoreDetailIndex();

  // ---- dynamic operations
  // The master, the detail key list from the server, the lines and (edition 9) their colours.
  bool OpenData() override;
  void SetSystemFieldsState(bool Flag) override;
  // True aborts the post of a line; a hook of the concrete programs.
  virtual bool RejectDetailPost() { return false; }
  virtual void NextLineNo(TDataSet* DataSet, const AnsiString& FieldName, AnsiString& Text);
  // Reserved hooks of the concrete programs.
  virtual Integer ReservedDetailHook() { return 0; }
  virtual void ZeroFillArray(Integer Count, std::vector<xkv::Byte>& Bytes, const AnsiString& Names);
  // Runs before each post of a line and when the form starts an add or a modify.
  virtual void BeforeDetailChange() {}

  // ---- detail keys and new lines
  void SetDetailKeyFields(const AnsiString& List);
  void SetDetailAutoKey(bool Flag);
  // Field's line has the same key (KeyFields "A+B", '' for Field alone) as another line.
  bool IsDuplicateDetailKey(TField* Field, const AnsiString& KeyFields);
  // DetailClone renewed over the lines; false when that fails.
  bool RecloneDetail();
  void CopyMasterKeysToDetail();
  void FillKeyPlaceholders();
  void CopyMappedMasterFields();
  void CopyFromPreviousLine();

  // ---- detail sorting
  // Sorts the lines by the column, as SortByField sorts the masters; only while the form's detail
  // title sort is on.
  void SortDetailByField(const AnsiString& FieldName);

#if XKV_EDITION >= 9
  // ---- exports: one row per line of Detail, with the key columns of its Master record (see TDataExport)
  bool ExportMasterDetailToExcel(TDataSet* Master, TDataSet* Detail, bool FormatNumbers);
  bool ExportMasterDetailToXlsFile(TDataSet* Master, TDataSet* Detail);
  // cdsBodyColor opened anew over the lines' colours nested in cdsMainColor; a failure leaves the
  // lines uncoloured.
  void OpenBodyColors();
#endif

  // ---- handlers (published)
  void DataModuleCreate(xkv::TObject* Sender);
  void DataModuleDestroy(xkv::TObject* Sender);
  void cdsMainAfterScroll(TDataSet* DataSet);
  // The base module's check, then the lines' base-data limits.
  void cdsMainBeforePost(TDataSet* DataSet);
#if XKV_EDITION >= 9
  void cdsMainAfterPost(TDataSet* DataSet);
#endif
  void cdsBody1NewRecord(TDataSet* DataSet);
  void cdsBody1AfterOpen(TDataSet* DataSet);
  void cdsBody1AfterEdit(TDataSet* DataSet);
  void cdsBody1BeforePost(TDataSet* DataSet);
  void cdsBody1AfterPost(TDataSet* DataSet);
  void cdsBody1AfterDelete(TDataSet* DataSet);
  void cdsBody1AfterScroll(TDataSet* DataSet);
  void cdsBody1ReconcileError(xkv::TCustomClientDataSet* DataSet, xkv::EReconcileError* E,
                              xkv::TUpdateKind UpdateKind, xkv::TReconcileAction& Action);
  void dsBody1DataChange(xkv::TObject* Sender, TField* Field);

private:
  IDoubleDocumentForm* DoubleForm() const;
  AnsiString LangText(const AnsiString& Ident, const AnsiString& Default) const;
  AnsiString ForDisplay(const AnsiString& Text) const;
  void ShowCounter(const AnsiString& Ident, const AnsiString& Default, Integer Number, Integer Count);
  void ShowBodyCounter();
  // The names of DetailKeys, each trimmed and cut at its first blank.
  std::vector<AnsiString> DetailKeyNames() const;
  // The current line's key text by DetailKeys (as the server's D11 check writes it), a key placeholder
  // read as the master's value.
  AnsiString LineKeyText() const;
  void RebuildDetailView();

  // The counter captions, looked up once in the form's language package.
  std::map<AnsiString, AnsiString> counterCaptions_;
};

}  // namespace vorn

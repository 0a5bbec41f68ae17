// TdmSingle, the data module of single-table documents and the base of the master-detail one: values
// carried over from one new document to the next, values preset by the host, the key field numbered
// by the server, the key values and key condition of the current document, column sorting of the
// browse grid, the "MultiSelected" column, user-defined fields computed by the server, the header
// colours, the header-area data permission and the display texts of combo-box fields.
#pragma once

#include <memory>

#include "framework/controls/OleExcel.h"
#include "framework/data/MT_Doc.h"
#include "framework/data/dmBase.h"
#include "framework/data/dmExport.h"
#if XKV_EDITION >= 9
#include "framework/data/libColormanage.h"
#include "framework/data/libUDF.h"
#endif

namespace xkv {
class TCustomClientDataSet;
class EReconcileError;
}  // namespace xkv

namespace vorn {

// What the single data module asks of the single-table or master-detail form that owns it, beside
// IDocumentForm; the forms implement it. A module whose owner is no such form sorts nothing, knows
// no selection, no new document number and no colour management.
class ISingleDocumentForm {
public:
  // The form's edit state is add, or browse.
  virtual bool IsAdding() = 0;
  virtual bool IsBrowsing() = 0;
  // The browse grid's selection: cleared, and whether it holds the current record.
  virtual void UnselectAllHead() = 0;
  virtual bool IsHeadRecordSelected() = 0;
  // The column-sorting switch of the form's settings.
  virtual bool ColumnSortingOn() = 0;
  // The number the server gave the document the form has just saved as new.
  virtual AnsiString NewDocNo() = 0;
  // The form's screen-format document; nil when it has none.
  virtual TMT_Doc* GetFormatDocument() = 0;
#if XKV_EDITION >= 9
  // The condition the form was started with; '' once it has been used.
  virtual AnsiString StartCondition() = 0;
  // Colour management: the switch, the colour-managed header controls (nil when none), the last
  // query's condition and order, and the colour data for them or for the current document.
  virtual bool IsColorManage() = 0;
  virtual TColorComponents* ColorComponents() = 0;
  virtual AnsiString LastWhere() = 0;
  virtual AnsiString LastOrder() = 0;
  // True when the colour data opened.
  virtual bool OpenColorData(const AnsiString& Where, const AnsiString& Order) = 0;
  virtual bool OpenColorDataForCurrent() = 0;
  // The key values of the current document: one value, or an array of them.
  virtual Variant GetKeyValues() = 0;
  // The program whose definitions apply to the form.
  virtual AnsiString ExtractProgramID() = 0;
  // The user-defined fields of the program's area ("Z01" header, "Z01D" lines); RelatedFilter "N"
  // keeps only fields without related fields, "Y" only those with them.
  virtual std::unique_ptr<TUDFFields> LoadUserFieldDefinitions(const AnsiString& ProgramID, const AnsiString& Area,
                                                               const AnsiString& RelatedFilter) = 0;
#endif

protected:
  ~ISingleDocumentForm() = default;
};

// The name of the multi-selection column.
inline constexpr char kMultiSelectedField[] = "MultiSelected";

class TdmSingle : public TdmBase, public IExportData {
  XKV_CLASS(TdmSingle, TdmBase)
public:
  explicit TdmSingle(xkv::TComponent* AOwner);

  // Components of the module.
  TOLEExcel* OLEExcel1 = nullptr;

  bool AutoKeyOn = false;    // the last key field is numbered by the server on save
  std::unique_ptr<TStringList> CarryOverList;  // FIELD=value of the last saved new document
  TField* SortField = nullptr;                 // column of the browse grid's sort; nil: default order
  TField* MultiSelectedField = nullptr;
  Integer KeyCount = 0;                        // entries of KeyFields
  Variant PresetValues;                        // [0][i] field name, [1][i] value; Empty otherwise
  AnsiString DefaultIndexFields;               // the order a cleared column sort goes back to
  bool MultiSelectVisible = false;

  // ---- virtual operations
  void InitNewRecord() override;
  // KeyFields, KeyCount, and with AutoKeyOn and no auto-key field yet the last key field as that.
  void SetKeyFields(const AnsiString& List) override;
  // False when a header extension of the document holds records the user may not use (after a
  // message); the header extension is the first data set nested in cdsMain other than cdsBody1.
  bool CheckModifyRights() override;
  // Server numbering of the last key field on or off.
  virtual void SetAutoKey(bool Flag);
  // Every pair of PresetValues that names a field of cdsMain is assigned.
  virtual void ApplyPresetValues();
  virtual void GetAutoKeyField(AnsiString& Name) { Name = AutoKeyField; }
  // The data set as an .xls file (see TDataExport; the form is the module's owner).
  virtual bool ExportToXlsFile(TDataSet* DataSet);
  // Brings the key placeholders of the lines in step with the master; nothing for a single table.
  virtual void SyncDetailKeys() {}
  // The data set through the spreadsheet application: typed cells with number formats when
  // FormatNumbers, or display texts only.
  virtual bool ExportToExcel(TDataSet* DataSet, bool FormatNumbers);
  virtual bool ExportToExcelAsText(TDataSet* DataSet);
  // Fetches packets until the server has none left, then goes to the first record.
  void FetchAll(TDataSet* DataSet) override;
  // The decimals of the first decimal group (0 to 10) that lists the field; Default when none does.
  Integer GetFieldDecimals(const AnsiString& FieldName, Integer Default) override;
  // The display text of a stored value of a field edited by a combo box of the form ("text<TAB>value"
  // items); Value itself when no combo item stores it.
  void GetComboDisplayText(TDataSet* DataSet, const AnsiString& FieldName, const AnsiString& Value,
                           AnsiString& Text) override;
  // Formats of the fields that depend on the local currency (SYS003).
  virtual void ApplyLocalCurrencyFormats();

  // ---- dynamic operations
  // The save of the form: posts and applies; a saved new document's carry-over values are kept.
  bool ApplyDataSet(TDataSet* DataSet) override;

  // ---- carry-over values
  // Each entry naming a field of DataSet takes its text and a blank ('' for Null or unreadable).
  void RememberCarryOver(TDataSet* DataSet, TStringList* List);
  // Each entry naming a field of DataSet is put into it trimmed; a value the field refuses is skipped.
  void RestoreCarryOver(TDataSet* DataSet, TStringList* List);
  void RememberCarryOverFromMain();
  void RestoreCarryOverToMain();
  // Every carry-over value becomes a blank.
  void ClearCarryOver();

  // ---- keys
  // KeyValues[1..] := the texts of the key fields of the current record; a key field cdsMain lacks
  // raises. KeyValues holds ten; further key fields are checked but not kept.
  void SnapshotKeyValues();
  // The condition "TABLE.KEY = value and ..." of the current document; false unless cdsMain browses.
  bool BuildCurrentKeyWhere(AnsiString& Where);

  // ---- column sorting
  // Sorts cdsMain by the column (ascending, then descending on the next call, then ascending again);
  // an empty name goes back to DefaultIndexFields. Columns of structured, binary, blob and calculated
  // fields are not sorted. A name that is no field raises.
  void SortByField(const AnsiString& FieldName);
  bool IsAscendingIndex(TDataSet* DataSet);

  // ---- multi-selection column
  void AddMultiSelectedField();
  void SetMultiSelectVisible(bool Visible);

#if XKV_EDITION >= 9
  // ---- user-defined fields and colours
  // Each user field of Fields that DataSet has takes the first value the server's query gives for
  // the texts of its related fields; the first value a field refuses is reported, once per call.
  void QueryUdfValues(TDataSet* DataSet, TUDFFields* Fields);
  // The header controls coloured for the current document; errors are swallowed.
  void RefreshHeadColors();
#endif

  // ---- handlers (published)
  void DataModuleCreate(xkv::TObject* Sender);
  void DataModuleDestroy(xkv::TObject* Sender);
  void cdsMainReconcileError(xkv::TCustomClientDataSet* DataSet, xkv::EReconcileError* E, xkv::TUpdateKind UpdateKind,
                             xkv::TReconcileAction& Action);
  void cdsMainBeforeOpen(TDataSet* DataSet);
#if XKV_EDITION >= 9
  void cdsMainAfterScroll(TDataSet* DataSet);
#endif

protected:
  // The order a title click gives DataSet: the column FieldName, ascending, then descending on the
  // next click of the same column, then ascending again (only while Browsing); an empty name goes back
  // to DefaultIndex. Sorted is the column the data set is sorted by. Columns of structured, binary,
  // blob and calculated fields are not sorted; a name that is no field raises.
  void SortColumn(xkv::TCustomClientDataSet* DataSet, const AnsiString& FieldName, TField*& Sorted,
                  const AnsiString& DefaultIndex, bool Browsing);
  // Tells the user about a refused data permission: message AllCode (an empty argument) when no
  // record may be used, else SomeCode with the denied keys one a line.
  void ReportDenied(const AnsiString& Denied, const AnsiString& AllCode, const AnsiString& SomeCode);
  // cdsMain to its next record and back (at the last record: back one and forward again), so that the
  // current record and its lines are built afresh; a failure goes to the alert log after LogPrefix.
  void MoveAwayAndBack(const AnsiString& LogPrefix);
  ISingleDocumentForm* SingleForm() const;
  AnsiString AlertLogName() const;

private:
  void MultiSelectedGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void ReturnToRecord();
  TDataSet* HeaderExtension() const;
};

}  // namespace vorn

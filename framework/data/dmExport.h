// The spreadsheet exports of the document data modules: the browsed records, or the detail lines
// with the keys of their master, written cell by cell into a workbook of the spreadsheet application
// (TOLEExcel), or written directly as an .xls file through the report package's filter (TXLSExport).
// Every export fetches all records first, keeps the user's position, shows a progress window, saves
// into the user's folder below the client settings folder and offers to open the result.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/base/XKForm.h"
#include "framework/controls/OleExcel.h"
#include "platform/db/DataSet.h"
#include "platform/office/QRXLSFilter.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using xkv::Integer;
using xkv::TDataSet;
using xkv::TField;

class TdmBase;

// The report package's spreadsheet filter as the exports create it: with the file name.
class TXLSExport : public xkv::TQRXLSFilter {
  XKV_CLASS(TXLSExport, xkv::TQRXLSFilter)
public:
  explicit TXLSExport(const AnsiString& FileName) : xkv::TQRXLSFilter(FileName) {}
#if XKV_EDITION >= 9
  // The stream operations as the filter has them.
  void CreateStream(const AnsiString& FileName) override;
  void CloseStream() override;
#endif
};

// The progress window of an export. The dialogs install the window that implements it; without one
// an export runs without showing progress.
class IExportProgress {
public:
  virtual ~IExportProgress() = default;
  virtual void StartProgress(const AnsiString& Caption, Integer Min, Integer Max) = 0;
  virtual void SetMaxValue(Integer Max) = 0;
  virtual void StepProgress() = 0;
  // Closes the window; it is freed with this object.
  virtual void FinishProgress() = 0;
};

// Makes the progress window of an export run by the form Owner.
using TExportProgressFactory = std::function<std::unique_ptr<IExportProgress>(xkv::TComponent* Owner)>;
// An empty factory removes the installed one.
void SetExportProgressFactory(TExportProgressFactory Factory);
// The progress window of an export run by Owner; nil when no factory is installed.
std::unique_ptr<IExportProgress> NewExportProgress(xkv::TComponent* Owner);

// What the exports ask of the document form that owns the data module besides what its base form
// offers (messages, language texts, display conversion, window handle); the form root implements it.
class IExportForm {
public:
  // The client settings folder the form keeps.
  virtual void GetIniFolder(AnsiString& Folder) const = 0;

protected:
  ~IExportForm() = default;
};

// What the exports ask of the data module; the single data module implements it.
class IExportData {
public:
  // Fetches every packet of the data set, then goes to its first record.
  virtual void FetchAll(TDataSet* DataSet) = 0;
  // The decimals of a number field, Default when no decimal group names it.
  virtual Integer GetFieldDecimals(const AnsiString& FieldName, Integer Default) = 0;
  // Text := what the field's combo box shows for Value, else Value.
  virtual void GetComboDisplayText(TDataSet* DataSet, const AnsiString& FieldName, const AnsiString& Value,
                                   AnsiString& Text) = 0;

protected:
  ~IExportData() = default;
};

struct TExportContext {
  TXKForm* Form = nullptr;      // the document form: messages, texts, window, owner of the progress
  IExportData* Data = nullptr;
  TOLEExcel* Excel = nullptr;   // the automation exports' component
  AnsiString ProgramID;         // names the sheet and the file
  AnsiString UserID;            // names the folder
  AnsiString KeyFields;         // the master's key fields, comma-separated
  AnsiString IniFolder;         // the client settings folder
  xkv::TDateTime (*Clock)() = &xkv::Now;
};

// The context of a data module whose owner is its document form: the broker's program and user,
// the module's key fields, the form's settings folder. EInvalidOperation when the owner is no
// document form.
TExportContext ExportContextOf(TdmBase* Module, IExportData* Data, TOLEExcel* Excel);

// The most data rows one export writes: the rows of a sheet of the file format but the header.
constexpr int kMaxExportRows = 65535;

class TDataExport {
public:
  explicit TDataExport(TExportContext Context);

  // Each answers True when the file was saved or there was nothing to export, False when the export
  // failed (the user was told why). The file exports pass an error while writing rows on after
  // closing the window; nothing is saved then.
  bool ExportToExcel(TDataSet* DataSet, bool FormatNumbers);
  bool ExportToExcelAsText(TDataSet* DataSet);
  bool ExportToXlsFile(TDataSet* DataSet);
#if XKV_EDITION >= 9
  // One row per detail line: the master's key columns, then the visible detail columns.
  bool ExportMasterDetailToExcel(TDataSet* Master, TDataSet* Detail, bool FormatNumbers);
  bool ExportMasterDetailToXlsFile(TDataSet* Master, TDataSet* Detail);
#endif

  // The client settings folder, "c_data" and the user.
  AnsiString ExportFolder() const;
  // PROGRAM_yyyymmddhhnnss.xls.
  static AnsiString ExportFileName(const AnsiString& ProgramID, xkv::TDateTime When);
  // The full path of a new file in Folder: the file name of now, with "_2", "_3", ... before the
  // extension while a file of that name exists.
  AnsiString NewExportPath(const AnsiString& Folder) const;

private:
  enum TTextSource : xkv::Byte { tsPackage, tsFixed };
  enum TExportText : xkv::Byte { etFailedCreateExcel, etConvertStat, etCreateDirError, etOpenDoc, etSaveAsError };
  enum TExcelCellMode : xkv::Byte { cmTyped, cmAsText, cmMasterDetail };
  class TFrame;

  AnsiString Text(TTextSource Source, TExportText Which, const AnsiString& Arg = "") const;
  AnsiString ForDisplay(const AnsiString& Text) const;
  void Warn(const AnsiString& Text) const;
  bool AskToOpen(TTextSource Source, const AnsiString& Path) const;
  // Shows the limit message when Count rows exceed what a sheet holds; the rows to write.
  int LimitRows(int Count) const;
  AnsiString ComboText(TField* Field) const;

  bool ExportToWorkbook(TDataSet* DataSet, TExcelCellMode Mode, bool FormatNumbers, TTextSource Source);
  bool StartWorkbook(TTextSource Source);
  // Fills the workbook inside the frame, then saves it; an error while filling fails the export.
  bool FillAndSaveWorkbook(TFrame& Frame, TTextSource Source, const std::function<void()>& FillRows);
  // An export whose rows failed (Error is the reason) is not saved; the user sees the reason.
  bool SaveWorkbook(TTextSource Source, const AnsiString& Error);
  void WriteExcelHeader(const std::vector<TField*>& Fields);
  void WriteExcelRow(int Row, const std::vector<TField*>& Fields, TExcelCellMode Mode, bool FormatNumbers);
  // A cell that cannot be written shows "Error!" in red.
  void WriteExcelCell(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers);
  void WriteExcelValue(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers);
  void WriteExcelFloat(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers);
  void MarkErrorCell(int Row, int Column);

  // The created file's filter, nil after the user was told it cannot be created.
  std::unique_ptr<TXLSExport> CreateXlsFile(AnsiString& Path);
  void FinishXlsFile(TXLSExport& Filter, const AnsiString& Path);
  void WriteXlsValue(TXLSExport& Filter, int Line, int Column, TField* Field, bool EmptyNumbersAsLabels);

  TExportContext Context;
};

}  // namespace vorn

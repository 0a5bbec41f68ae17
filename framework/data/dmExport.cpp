// The spreadsheet exports.
#include "framework/data/dmExport.h"

#include <algorithm>
#include <vector>

#include "framework/data/dmBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/ShellAPI.h"

namespace vorn {

// Turns the records of a data set, or the lines of a master with its details, into a spreadsheet,
// either by driving the Excel application or by writing an .xls file directly. ExportContextOf
// gathers the form, folder and user data that an export needs, and TDataExport works from that
// context alone. Both routes run the row loop inside a TFrame, which freezes the display, shows
// progress and puts the cursors back. The Excel route starts the application, fills the sheet,
// then saves it; the file route creates the stream first, fills it, then closes it. Both end by
// asking whether to open the document.
XKV_DEFINE_CLASS(TXLSExport, xkv::TQRXLSFilter)

#if XKV_EDITION >= 9
void TXLSExport::CreateStream(const AnsiString& FileName) { xkv::TQRXLSFilter::CreateStream(FileName); }

void TXLSExport::CloseStream() { xkv::TQRXLSFilter::CloseStream(); }
#endif

namespace {

// The function-local static is built on the first call, so a factory can be set from another
// unit's start-up code whatever the initialisation order.
TExportProgressFactory& ProgressFactory() {
  static TExportProgressFactory factory;
  return factory;
}

// The language section of the exports' texts.
constexpr char kTextSection[] = "TdmSingle";
constexpr char kPercentEditMask[] = "###.##%;1; ";
// The general number format as the Chinese spreadsheet application names it.
constexpr char kLocalGeneralFormat[] = "G/通用格式";
constexpr char kErrorCellText[] = "Error!";
constexpr int kRedColorIndex = 3;
constexpr char kOpenVerb[] = "OPEN";
constexpr int kShowNormalWindow = 1;  // SW_SHOWNORMAL

// The texts of the exports: the language package's key and default, and the fixed text that the
// other exports use instead ("%s" stands for the folder or the file).
struct TTextEntry {
  // Entries of kTexts are picked by position, with a TExportText value as the index, so a new text
  // needs the same place in the table as in that enumeration.
  const char* Ident;
  const char* Default;
  const char* Fixed;
  bool Convert;  // the default and the fixed text are converted for display
};
constexpr TTextEntry kTexts[] = {
    {"sFailedCreateExcell", "创建新的 EXCEL 文件", "创建新的 EXCEL 文件", true},
    {"sConvertStat", "查询结果转 Excel 文件进度", "查询结果转 Excel 文件进度", false},
    {"sCreateDirError", "创建目录%s失败!", "创建目录：%s 失败!", true},
    {"sOpenDoc", "转出文档: \r%s\r\r是否打开文档?", "转出文档: \r%s\r\r是否打开文档?", true},
    {"sSaveAsError", "保存为----> %s 失败!", "保存为---->  %s 失败!", true},
};

// Replaces the first "%s" only, and a text without one comes back unchanged. Arg is not searched
// again, so a path that itself contains "%s" does no harm.
AnsiString Substitute(AnsiString Text, const AnsiString& Arg) {
  size_t at = Text.find("%s");
  if (at != AnsiString::npos) Text.replace(at, 2, Arg);
  return Text;
}

// How a field's value goes into a cell.
enum TValueKind : xkv::Byte { vkText, vkInteger, vkBoolean, vkFloat, vkFixedChar, vkOther };
// Several field types share one kind, so the writers switch over six kinds only. ftWord and
// ftAutoInc count as integers, ftCurrency and ftBCD as floats.
constexpr struct {
  xkv::TFieldType Type;
  TValueKind Kind;
} kValueKinds[] = {
    {xkv::ftString, vkText},     {xkv::ftWideString, vkText}, {xkv::ftSmallint, vkInteger},
    {xkv::ftInteger, vkInteger}, {xkv::ftWord, vkInteger},    {xkv::ftAutoInc, vkInteger},
    {xkv::ftBoolean, vkBoolean}, {xkv::ftFloat, vkFloat},     {xkv::ftCurrency, vkFloat},
    {xkv::ftBCD, vkFloat},       {xkv::ftFixedChar, vkFixedChar},
};

// A type that the table does not list, such as a date or a memo, becomes vkOther. The Excel route
// leaves such a cell unwritten, while the file route writes its display text as a label.
TValueKind KindOf(const TField* Field) {
  for (const auto& entry : kValueKinds)
    if (entry.Type == Field->DataType()) return entry.Kind;
  return vkOther;
}

bool IsNumber(TValueKind Kind) { return Kind == vkInteger || Kind == vkFloat; }

AnsiString YesNo(const TField* Field) { return Field->AsBoolean() ? "Y" : "N"; }

// The pointers still belong to the data set. The result is built once per export and used for the
// headings and for every row, which keeps each value under its own heading.
std::vector<TField*> VisibleFields(const TDataSet* DataSet) {
  std::vector<TField*> fields;
  std::copy_if(DataSet->FieldList().begin(), DataSet->FieldList().end(), std::back_inserter(fields),
               [](const TField* f) { return f->Visible(); });
  return fields;
}

#if XKV_EDITION >= 9
// The master fields that are key fields (entries of the comma list, without letter case), in field order.
std::vector<TField*> KeyColumns(const TDataSet* Master, AnsiString KeyFields) {
  // SplitFieldNames separates names at semicolons, so the comma list is rewritten first: "A,B"
  // becomes "A;B".
  std::replace(KeyFields.begin(), KeyFields.end(), ',', ';');
  const std::vector<AnsiString> keys = xkv::SplitFieldNames(KeyFields);
  std::vector<TField*> fields;
  for (TField* f : Master->FieldList())
    if (std::any_of(keys.begin(), keys.end(), [f](const AnsiString& k) { return xkv::SameText(k, f->FieldName()); }))
      fields.push_back(f);
  return fields;
}

// The detail lines of every master record, walked from the first.
int CountLines(TDataSet* Master, TDataSet* Detail) {
  // Relies on the detail showing just the lines of the current master record. Masters with 2, 0
  // and 3 lines give 5. The walk leaves the master at its end, so callers go back to First before
  // writing rows.
  int total = 0;
  for (Master->First(); !Master->Eof(); Master->Next()) total += Detail->RecordCount();
  return total;
}
#endif

}  // namespace

void SetExportProgressFactory(TExportProgressFactory Factory) { ProgressFactory() = std::move(Factory); }

// Returns null while no factory is set. TFrame tests for that, so exports then run without a
// progress window.
std::unique_ptr<IExportProgress> NewExportProgress(xkv::TComponent* Owner) {
  return ProgressFactory() ? ProgressFactory()(Owner) : nullptr;
}

// Fails at once when the module's owner is not both a TXKForm and an IExportForm, because
// messages, language texts and the folder all come from it. Without Brokers, the program and user
// identifiers keep the context's defaults.
TExportContext ExportContextOf(TdmBase* Module, IExportData* Data, TOLEExcel* Excel) {
  auto* form = dynamic_cast<TXKForm*>(Module->Owner());
  auto* exportForm = dynamic_cast<IExportForm*>(Module->Owner());
  if (!form || !exportForm) throw xkv::EInvalidOperation("The export needs the document form of its data module");
  TExportContext context;
  context.Form = form;
  context.Data = Data;
  context.Excel = Excel;
  context.KeyFields = Module->KeyFields;
  if (Module->Brokers) {
    context.ProgramID = Module->Brokers->ProgramID;
    context.UserID = Module->Brokers->UserID;
  }
  exportForm->GetIniFolder(context.IniFolder);
  return context;
}

// ---- the frame of every export: positions kept, display frozen, progress shown

class TDataExport::TFrame {
public:
  // Build the frame directly before its Run: the constructor already disables the controls, and
  // they are released only through Close. The Detail may be null. The progress range starts from
  // the master's record count as known now, before the rows are fetched, which is why exports may
  // call SetMax later.
  TFrame(TXKForm* Form, const AnsiString& Caption, TDataSet* Master, TDataSet* Detail = nullptr) {
    for (TDataSet* ds : {Master, Detail}) {
      if (!ds) continue;
      kept_.push_back({ds, ds->GetBookmark()});
      ds->DisableControls();
    }
    progress_ = NewExportProgress(Form);
    if (progress_) progress_->StartProgress(Caption, 0, Master->RecordCount());
  }
  void SetMax(int Max) {
    if (progress_) progress_->SetMaxValue(Max);
  }
  void Step() {
    if (progress_) progress_->StepProgress();
  }
  // Back to the kept positions (the master's first), display released, progress window closed.
  void Close() {
    // The master goes back first because moving it changes which lines the detail shows, and the
    // detail's bookmark belongs to the lines of the kept master record. A bookmark that is no
    // longer valid is skipped, but the controls are still enabled, to balance the constructor's
    // DisableControls.
    for (Kept& k : kept_) {
      if (k.DataSet->BookmarkValid(k.Mark)) k.DataSet->GotoBookmark(k.Mark);
      k.DataSet->EnableControls();
    }
    // With the list emptied and the progress window dropped, a second Close would do nothing, so
    // the controls are not enabled twice.
    kept_.clear();
    if (progress_) progress_->FinishProgress();
    progress_.reset();
  }
  // Runs Body and closes the frame whatever happens.
  template <class Body>
  void Run(Body body) {
    try {
      body();
    } catch (...) {
      Close();
      throw;
    }
    Close();
  }

private:
  struct Kept {
    TDataSet* DataSet;
    xkv::TBookmark Mark;
  };
  // Filled master first, then detail; Close depends on this order.
  std::vector<Kept> kept_;
  std::unique_ptr<IExportProgress> progress_;
};

// ---- texts, messages, folder and file

TDataExport::TDataExport(TExportContext context) : Context(std::move(context)) {}

// Takes the fixed text or the form's language package, depending on Source. A fixed text gets its
// argument before the conversion for display, a package text only after GetLangMsg has returned
// it.
AnsiString TDataExport::Text(TTextSource Source, TExportText Which, const AnsiString& Arg) const {
  const TTextEntry& entry = kTexts[Which];
  if (Source == tsFixed) {
    AnsiString text = Substitute(entry.Fixed, Arg);
    return entry.Convert ? ForDisplay(text) : text;
  }
  AnsiString text;
  Context.Form->GetLangMsg(kTextSection, entry.Ident, entry.Default, entry.Convert, text);
  return Substitute(text, Arg);
}

AnsiString TDataExport::ForDisplay(const AnsiString& Text) const {
  return Context.Form->XkConverter->ProgramToDisplay(Variant(Text)).ToStr();
}

void TDataExport::Warn(const AnsiString& Text) const { Context.Form->MsgDlg(Text, xkv::mtWarning, {xkv::mbOK}); }

bool TDataExport::AskToOpen(TTextSource Source, const AnsiString& Path) const {
  return Context.Form->MsgDlg(Text(Source, etOpenDoc, Path), xkv::mtConfirmation, {xkv::mbYes, xkv::mbNo}) ==
         xkv::mrYes;
}

// Warns and cuts only above the limit; exactly kMaxExportRows rows pass without a message. The
// callers use the result as the bound of their row loops.
int TDataExport::LimitRows(int Count) const {
  if (Count <= kMaxExportRows) return Count;
  const AnsiString limit = xkv::IntToStr(kMaxExportRows);
  Warn(ForDisplay("记录数超出" + limit + "条(共：" + xkv::IntToStr(Count) + "条),系统将只输出前" + limit + "条记录！"));
  return kMaxExportRows;
}

AnsiString TDataExport::ComboText(TField* Field) const {
  AnsiString text;
  Context.Data->GetComboDisplayText(Field->DataSet(), Field->FieldName(), Field->DisplayText(), text);
  return text;
}

// Gives each user a folder of their own: "D:\app" and user U1 lead to "D:\app\c_data\U1". The
// delimiter is added only if the folder lacks one.
AnsiString TDataExport::ExportFolder() const {
  return xkv::IncludeTrailingPathDelimiter(Context.IniFolder) + "c_data" + xkv::PathDelim + Context.UserID;
}

AnsiString TDataExport::ExportFileName(const AnsiString& ProgramID, xkv::TDateTime When) {
  // In this format "nn" stands for minutes, since "mm" is the month; a time of 14:07:09 ends the
  // name in 140709. The stamp is exact to the second only, so NewExportPath must deal with equal
  // names.
  return ProgramID + "_" + xkv::FormatDateTime("yyyymmddhhnnss", When) + ".xls";
}

AnsiString TDataExport::NewExportPath(const AnsiString& Folder) const {
  const AnsiString path = xkv::IncludeTrailingPathDelimiter(Folder) + ExportFileName(Context.ProgramID, Context.Clock());
  // The 4 is the length of ".xls", which ExportFileName puts at the end; a longer or shorter
  // extension needs another number here.
  const AnsiString stem = path.substr(0, path.size() - 4);
  AnsiString candidate = path;
  // A second export within the same second gets "_2" before the extension, a third "_3", so an
  // existing file is not chosen as the target.
  for (int n = 2; xkv::FileExists(candidate); ++n) candidate = stem + "_" + xkv::IntToStr(n) + ".xls";
  return candidate;
}

// ---- through the spreadsheet application

bool TDataExport::ExportToExcel(TDataSet* DataSet, bool FormatNumbers) {
  return ExportToWorkbook(DataSet, cmTyped, FormatNumbers, tsPackage);
}

bool TDataExport::ExportToExcelAsText(TDataSet* DataSet) { return ExportToWorkbook(DataSet, cmAsText, false, tsFixed); }

bool TDataExport::ExportToWorkbook(TDataSet* DataSet, TExcelCellMode Mode, bool FormatNumbers, TTextSource Source) {
  // Nothing to export counts as success, and Excel is not started for it.
  if (DataSet->IsEmpty()) return true;
  // Comes before the frame, so that a failed start leaves no frozen display to release.
  if (!StartWorkbook(Source)) return false;
  TFrame frame(Context.Form, Text(Source, etConvertStat), DataSet);
  return FillAndSaveWorkbook(frame, Source, [&] {
    // The rows are fetched before they are counted, since a client data set counts only the
    // records it has already loaded.
    Context.Data->FetchAll(DataSet);
    const int rows = LimitRows(DataSet->RecordCount());
#if XKV_EDITION >= 9
    frame.SetMax(rows);
#endif
    const std::vector<TField*> fields = VisibleFields(DataSet);
    WriteExcelHeader(fields);
    DataSet->First();
    // Row 1 holds the headings, so data begins in row 2 and ends in row rows + 1: three records
    // fill rows 2 to 4.
    for (int row = 2; row <= rows + 1 && !DataSet->Eof(); ++row, DataSet->Next()) {
      WriteExcelRow(row, fields, Mode, FormatNumbers);
      frame.Step();
    }
  });
}

bool TDataExport::FillAndSaveWorkbook(TFrame& Frame, TTextSource Source, const std::function<void()>& FillRows) {
  AnsiString error;
  try {
    Frame.Run(FillRows);
  } catch (const xkv::EAbort&) {
    Context.Excel->SetConnected(false);
    throw;
  } catch (const xkv::Exception& e) {
    error = e.Message();  // told the user by SaveWorkbook
  }
  return SaveWorkbook(Source, error);
}

// The application stays hidden while it is filled and becomes visible only if the user later asks
// to open the document. A failure in any of the four steps, naming the sheet included, ends in the
// same message and disconnects.
bool TDataExport::StartWorkbook(TTextSource Source) {
  try {
    Context.Excel->SetConnected(true);
    Context.Excel->SetVisible(false);
    Context.Excel->NewWorkbook();
    Context.Excel->SetSheetName(Context.ProgramID);
    return true;
  } catch (const xkv::Exception&) {  // the application cannot start: the user is told so
    Warn(Text(Source, etFailedCreateExcel));
    Context.Excel->SetConnected(false);
    return false;
  }
}

// Each failing branch disconnects Excel before returning false, so no hidden instance stays
// attached. Once the file is saved the result is true, whether or not the user opens it; a yes
// keeps the connection and shows the window.
bool TDataExport::SaveWorkbook(TTextSource Source, const AnsiString& Error) {
  if (!Error.empty()) {
    Context.Excel->SetConnected(false);
    Context.Form->MsgDlg(Error, xkv::mtError, {xkv::mbOK});
    return false;
  }
  const AnsiString folder = ExportFolder();
  if (!xkv::ForceDirectories(folder)) {
    Warn(Text(Source, etCreateDirError, folder));
    Context.Excel->SetConnected(false);
    return false;
  }
  const AnsiString path = NewExportPath(folder);
  try {
    Context.Excel->SaveWorkbookAs(path);
  } catch (const xkv::Exception&) {  // the application could not save: the user is told so
    Warn(Text(Source, etSaveAsError, path));
    Context.Excel->SetConnected(false);
    return false;
  }
  if (AskToOpen(Source, path)) Context.Excel->SetVisible(true);
  else Context.Excel->SetConnected(false);
  return true;
}

void TDataExport::WriteExcelHeader(const std::vector<TField*>& Fields) {
  // Sheet rows and columns count from 1 and the vector from 0, hence the added 1.
  for (size_t c = 0; c < Fields.size(); ++c)
    Context.Excel->WriteText(1, static_cast<int>(c) + 1, Fields[c]->DisplayLabel(), true, nullptr);
}

void TDataExport::WriteExcelRow(int Row, const std::vector<TField*>& Fields, TExcelCellMode Mode, bool FormatNumbers) {
  for (size_t c = 0; c < Fields.size(); ++c) WriteExcelCell(Row, static_cast<int>(c) + 1, Fields[c], Mode, FormatNumbers);
}

// Catches per cell, so one unreadable value costs a single cell and the export goes on. An
// exception from MarkErrorCell itself is not caught here and ends the filling.
void TDataExport::WriteExcelCell(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers) {
  try {
    WriteExcelValue(Row, Column, Field, Mode, FormatNumbers);
  } catch (const xkv::Exception&) {  // shown in the cell itself
    MarkErrorCell(Row, Column);
  }
}

void TDataExport::WriteExcelValue(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers) {
  TOLEExcel* excel = Context.Excel;
  switch (KindOf(Field)) {
    case vkText: excel->WriteText(Row, Column, ComboText(Field), true, nullptr); break;
    case vkInteger:
      if (Mode == cmAsText) {
        excel->WriteText(Row, Column, Field->DisplayText(), true, nullptr);
      } else {
        // The decimals are a setting of the shared Excel object, and a float cell written earlier
        // may have left another number there.
        excel->SetDecimals(0);
        excel->WriteInteger(Row, Column, Field->AsInteger(), true);
      }
      break;
    case vkBoolean: excel->WriteText(Row, Column, YesNo(Field), true, nullptr); break;
    case vkFloat: WriteExcelFloat(Row, Column, Field, Mode, FormatNumbers); break;
    case vkFixedChar: excel->WriteText(Row, Column, Field->DisplayText(), true, nullptr); break;
    // The cell stays empty but its column is still counted, so the following values remain under
    // their headings.
    case vkOther: break;
  }
}

// The order of the tests matters: text mode and the percent mask win over FormatNumbers, and
// FormatNumbers wins over the master-detail branch. Percent fields go out as display text, keeping
// the form the user sees.
void TDataExport::WriteExcelFloat(int Row, int Column, TField* Field, TExcelCellMode Mode, bool FormatNumbers) {
  TOLEExcel* excel = Context.Excel;
  if (Mode == cmAsText || Field->EditMask() == kPercentEditMask) {
    excel->WriteText(Row, Column, Field->DisplayText(), true, nullptr);
  } else if (FormatNumbers) {
    // A negative result means that no decimals are to be set: SetDecimals is skipped and
    // WriteFloat gets false. With 2, the setting becomes 2 and the flag true.
    const Integer decimals = Context.Data->GetFieldDecimals(Field->FieldName(), 7);
    if (decimals >= 0) excel->SetDecimals(static_cast<xkv::Word>(decimals));
    excel->WriteFloat(Row, Column, Field->AsFloat(), decimals >= 0, nullptr);
  } else if (Mode == cmMasterDetail) {
    VariantArgs at{Row, Column}, format{Variant(kLocalGeneralFormat)};
    excel->Sheet().Invoke("Cells", xkv::ikGet, at).Invoke("NumberFormatLocal", xkv::ikPut, format);
    excel->WriteText(Row, Column, Field->DisplayText(), false, nullptr);
  } else {
    excel->WriteText(Row, Column, Field->Text(), true, nullptr);
  }
}

void TDataExport::MarkErrorCell(int Row, int Column) {
  // Follows the chain Cells(Row, Column).Font.ColorIndex = 3: two property reads lead to the font
  // object and the last call sets its colour.
  VariantArgs at{Row, Column}, none, red{kRedColorIndex};
  Context.Excel->Sheet().Invoke("Cells", xkv::ikGet, at).Invoke("Font", xkv::ikGet, none).Invoke("ColorIndex", xkv::ikPut, red);
  Context.Excel->WriteText(Row, Column, kErrorCellText, false, nullptr);
}

// ---- as an .xls file

std::unique_ptr<TXLSExport> TDataExport::CreateXlsFile(AnsiString& Path) {
  const AnsiString folder = ExportFolder();
  if (!xkv::ForceDirectories(folder)) {
    Warn(Text(tsFixed, etCreateDirError, folder));
    return nullptr;
  }
  Path = NewExportPath(folder);
  auto filter = std::unique_ptr<TXLSExport>(xkv::New<TXLSExport>(Path));
  try {
    filter->CreateStream(Path);
  } catch (const xkv::Exception&) {  // told the user as the plain message
    xkv::ShowMessage("create file: " + Path + "  failed!");
    return nullptr;
  }
  return filter;
}

void TDataExport::FinishXlsFile(TXLSExport& Filter, const AnsiString& Path) {
  // The page is stored while the stream is still open, and the stream is closed before the
  // question, so that the program opening the file finds it complete.
  Filter.StorePage();
  Filter.CloseStream();
  if (!AskToOpen(tsFixed, Path)) return;
  xkv::TShellExecuteInfo open;
  open.hwnd = Context.Form->Handle();
  open.lpVerb = kOpenVerb;
  open.lpFile = Path;
  open.nShow = kShowNormalWindow;
  xkv::ShellExecuteEx(open);
}

// Integers and floats both go out as numbers. An empty number becomes an empty label when
// EmptyNumbersAsLabels is set; otherwise AsFloat writes 0 for a null field. ExportToXlsFile passes
// false, the master-detail export true.
void TDataExport::WriteXlsValue(TXLSExport& Filter, int Line, int Column, TField* Field, bool EmptyNumbersAsLabels) {
  const TValueKind kind = KindOf(Field);
  if (IsNumber(kind) && !(EmptyNumbersAsLabels && Field->Text().empty()))
    Filter.WriteNumber(Line, Column, Field->AsFloat());
  else if (IsNumber(kind))
    Filter.WriteData(xkv::xlsLabelCell, Line, Column, "");
  else
    Filter.WriteData(xkv::xlsLabelCell, Line, Column, kind == vkBoolean ? YesNo(Field) : ComboText(Field));
}

bool TDataExport::ExportToXlsFile(TDataSet* DataSet) {
  if (DataSet->IsEmpty()) return true;
  AnsiString path;
  std::unique_ptr<TXLSExport> filter = CreateXlsFile(path);
  if (!filter) return false;
  TFrame frame(Context.Form, Text(tsFixed, etConvertStat), DataSet);
  frame.Run([&] {
    Context.Data->FetchAll(DataSet);
    const int rows = LimitRows(DataSet->RecordCount());
#if XKV_EDITION >= 9
    frame.SetMax(rows);
#endif
    const std::vector<TField*> fields = VisibleFields(DataSet);
    for (size_t c = 0; c < fields.size(); ++c)
      filter->WriteData(xkv::xlsLabelCell, 0, static_cast<int>(c), fields[c]->DisplayLabel());
    DataSet->First();
    for (int line = 1; line <= rows && !DataSet->Eof(); ++line, DataSet->Next()) {
      for (size_t c = 0; c < fields.size(); ++c) WriteXlsValue(*filter, line, static_cast<int>(c), fields[c], false);
      frame.Step();
    }
  });
  FinishXlsFile(*filter, path);
  return true;
}

#if XKV_EDITION >= 9

// ---- master and detail: one row per detail line

bool TDataExport::ExportMasterDetailToExcel(TDataSet* Master, TDataSet* Detail, bool FormatNumbers) {
  // A closed detail has no lines to write, so this also counts as success and starts nothing.
  if (Master->IsEmpty() || !Detail->Active()) return true;
  if (!StartWorkbook(tsPackage)) return false;
  TFrame frame(Context.Form, Text(tsPackage, etConvertStat), Master, Detail);
  return FillAndSaveWorkbook(frame, tsPackage, [&] {
    Context.Data->FetchAll(Master);
    const int total = CountLines(Master, Detail);
    frame.SetMax(total);
    const int rows = LimitRows(total);
    // The key fields belong to the master and the rest to the detail, but one list serves the row
    // writer: each field reads its own data set's current record, so the key values repeat on
    // every line of a master.
    std::vector<TField*> fields = KeyColumns(Master, Context.KeyFields);
    for (TField* f : VisibleFields(Detail)) fields.push_back(f);
    WriteExcelHeader(fields);
    int row = 2;
    // The row number rises only in the inner loop, so a master without lines takes no row. Both
    // loops test the bound: the inner one may stop in the middle of a master, and the outer one
    // then ends as well.
    for (Master->First(); !Master->Eof() && row <= rows + 1; Master->Next())
      for (Detail->First(); !Detail->Eof() && row <= rows + 1; Detail->Next(), ++row) {
        WriteExcelRow(row, fields, cmMasterDetail, FormatNumbers);
        frame.Step();
      }
  });
}

bool TDataExport::ExportMasterDetailToXlsFile(TDataSet* Master, TDataSet* Detail) {
  if (Master->IsEmpty() || !Detail->Active()) return true;
  AnsiString path;
  std::unique_ptr<TXLSExport> filter = CreateXlsFile(path);
  if (!filter) return false;
  TFrame frame(Context.Form, Text(tsFixed, etConvertStat), Master, Detail);
  frame.Run([&] {
    Context.Data->FetchAll(Master);
    const int rows = LimitRows(CountLines(Master, Detail));
    frame.SetMax(rows);
    const std::vector<TField*> keys = KeyColumns(Master, Context.KeyFields);
    const std::vector<TField*> lines = VisibleFields(Detail);
    int column = 0;
    for (TField* f : keys) filter->WriteData(xkv::xlsLabelCell, 0, column++, f->DisplayLabel());
    for (TField* f : lines) filter->WriteData(xkv::xlsLabelCell, 0, column++, f->DisplayLabel());
    int line = 1;
    for (Master->First(); !Master->Eof() && line <= rows; Master->Next())
      for (Detail->First(); !Detail->Eof() && line <= rows; Detail->Next(), ++line) {
        column = 0;
        // Keys are written as labels even when their fields are numeric, unlike the detail values,
        // which go through WriteXlsValue.
        for (TField* f : keys) filter->WriteData(xkv::xlsLabelCell, line, column++, f->Text());
        for (TField* f : lines) WriteXlsValue(*filter, line, column++, f, true);
        frame.Step();
      }
  });
  FinishXlsFile(*filter, path);
  return true;
}

#endif

}  // namespace vorn

// The spreadsheet exports over plain client data sets: every file is read back by an independent
// reader; cells by field type, the user's folder and the file name, the texts and questions, the
// shell's open, the progress and the kept positions, the row limit, and failures told as failures.
#include "framework/data/dmExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "SingleModule.h"
#include "framework/data/dmDouble.h"
#include "framework/services/Installation.h"
#include "platform/com/ComObj.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/MemoryProvider.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/ShellAPI.h"
#include "support/XlsReader.h"

using namespace xkv;
using namespace vorn;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Program texts are GBK bytes while the readers' results are compared as UTF-8, so expected
// captions and dialog texts pass through here first. Plain ASCII comes out unchanged.
std::string Utf8(const AnsiString& gbk) { return AnsiToUtf8(gbk, CP_GBK); }

// The cells of a file as "R,C kind VALUE | fmt FORMAT" (fonts left out), or the reader's error.
std::vector<std::string> Cells(const std::string& file) {
  std::vector<std::string> out;
  // A line without a font part gives npos from find, so substr keeps it whole; that is how the
  // sheet line and a reader's error come through uncut.
  for (const std::string& line : testsupport::ReadXls(file)) out.push_back(line.substr(0, line.find(" | font")));
  return out;
}

// The data module's side: fetching every packet, decimals by field, and one combo (KIND and UNIT
// show "Yes" for Y).
class TFakeExportData : public IExportData {
public:
  // Throws before the first packet when FetchFails is set, so the export fails with no further
  // rows loaded. Otherwise it drains the packets and goes back to the first record, leaving the
  // cursor at the start for the caller.
  void FetchAll(TDataSet* DataSet) override {
    if (FetchFails) throw EDatabaseError("The server refused the packet");
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    while (cds->GetNextPacket() > 0) {
    }
    DataSet->First();
  }
  // A field missing from the map answers with the caller's default, so the exporter's own choice
  // stays in force for it.
  Integer GetFieldDecimals(const AnsiString& FieldName, Integer Default) override {
    auto it = Decimals.find(FieldName);
    return it == Decimals.end() ? Default : it->second;
  }
  // The combo is chosen by field name, not by value: KIND's "Y" becomes "Yes", while a "Y" in
  // another column, such as PAID, stays "Y". A value equal to FailOn throws, which stands for one
  // cell that cannot be written.
  void GetComboDisplayText(TDataSet*, const AnsiString& FieldName, const AnsiString& Value, AnsiString& Text) override {
    if (Value == FailOn) throw EConvertError("No text for " + Value);
    Text = (FieldName == "KIND" || FieldName == "UNIT") && Value == "Y" ? AnsiString("Yes") : Value;
  }

  // PRICE's 2 leads to the format "#,##0.00_ " in the spreadsheet exports. AMT's -1 leaves its
  // numbers as "General", as the master-detail test expects.
  std::map<AnsiString, Integer> Decimals{{"PRICE", 2}, {"AMT", -1}};
  // The initial text matches no value in the test rows, so no cell fails until a test sets it.
  AnsiString FailOn = "<none>";
  bool FetchFails = false;
};

// The progress window as a log of its calls.
class TLoggedProgress : public IExportProgress {
public:
  // Keeps only a reference to the caller's log, so that log must outlive the window. The fixture's
  // vector does, and it collects the calls of several exports in a row.
  explicit TLoggedProgress(std::vector<std::string>& log) : log_(log) {}
  void StartProgress(const AnsiString& Caption, Integer Min, Integer Max) override {
    log_.push_back("start " + Utf8(Caption) + " " + std::to_string(Min) + ".." + std::to_string(Max));
  }
  void SetMaxValue(Integer Max) override { log_.push_back("max " + std::to_string(Max)); }
  // Steps are only counted and reach the log as one total at the finish; otherwise the 70000-line
  // tests would log an entry per row.
  void StepProgress() override { ++steps_; }
  void FinishProgress() override { log_.push_back("steps " + std::to_string(steps_) + ", finish"); }

private:
  std::vector<std::string>& log_;
  int steps_ = 0;
};

// The order here is the order of the values that MasterRows puts in each line; a field added or
// moved must be changed in both places.
Variant LineFields() {
  return VarArrayOf({PacketFieldDef("LNO", ftString, 4), PacketFieldDef("UNIT", ftString, 1),
                     PacketFieldDef("AMT", ftFloat), PacketFieldDef("N", ftSmallint), PacketFieldDef("REMARK", ftMemo),
                     PacketFieldDef("DUE", ftDate)});
}

// LINES has to stay last, because OpenData takes the last field as the nested data set. The other
// fields match the value order in MasterRows.
Variant MasterFields() {
  return VarArrayOf({PacketFieldDef("DOCNO", ftString, 10), PacketFieldDef("DOC", ftString, 10),
                     PacketFieldDef("KIND", ftString, 1), PacketFieldDef("QTY", ftInteger),
                     PacketFieldDef("PRICE", ftFloat), PacketFieldDef("RATE", ftFloat),
                     PacketFieldDef("PAID", ftBoolean), PacketFieldDef("NOTE", ftMemo), PacketFieldDef("DDATE", ftDate),
                     PacketFieldDef("CODE", ftFixedChar, 4), PacketFieldDef("LINES", ftDataSet, 0, false, LineFields())});
}

const TDateTime kDay = EncodeDate(2025, 1, 31);

// Master m (from 1) is D00m with lines[m - 1] lines; line l of it is 000l, its AMT Null on even lines.
Variant MasterRows(const std::vector<int>& lines) {
  std::vector<Variant> rows;
  for (int m = 1; m <= static_cast<int>(lines.size()); ++m) {
    std::vector<Variant> detail;
    for (int l = 1; l <= lines[m - 1]; ++l)
      detail.push_back(VarArrayOf({Format("%.4d", {l}), l == 1 ? "Y" : "N", l % 2 ? Variant(l * 2.5) : Variant::Null(), l,
                                   "line memo", Variant::FromDate(kDay + l)}));
    // Master 2, for example, gives "D002", "X", "N", 6, 1003, 0.125, False, the memo, kDay, "C002"
    // and its lines. KIND is "Y" on the first master only, PAID is True on the odd ones.
    rows.push_back(VarArrayOf({Format("D%.3d", {m}), "X", m == 1 ? "Y" : "N", m * 3, 1000 + m * 1.5, 0.125, m % 2 == 1,
                               "memo text", Variant::FromDate(kDay), Format("C%.3d", {m}), VarArrayOf(detail)}));
  }
  return VarArrayOf(rows);
}

// Gives each test an installation with a spreadsheet application registered, a log in place of the
// progress window, and an exporter with a fixed clock. A test opens its data with MakeData or
// OpenData, queues the dialog answers, runs the export, then reads back the file, the boxes and
// the log.
class ExportTest : public Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    WriteClientIni("[CodePage]\r\nUICodePage=936\r\n");
    // Appends to the registry file that the base class set up, so its entries stay. The temporary
    // stream closes at the end of the statement, which puts the entry on disk before an export
    // looks for the application.
    std::ofstream(registry_.File(), std::ios::app)
        << "[HKEY_CLASSES_ROOT\\Excel.Application]\nLibrary=" XKV_BINARY_DIR "/ExcelApp.so\n";
    // Clears any factory registered for the application, such as the throwing one of the failure
    // test, so that the class entry above is what counts.
    RegisterComServer(kExcelProgId, nullptr);
    DialogService().Reset();
    ClearShellRequests();
    // The lambda captures the fixture, so TearDown has to withdraw it before the fixture goes
    // away.
    SetExportProgressFactory([this](TComponent*) { return std::make_unique<TLoggedProgress>(progress); });
    form = New<TXKForm>(nullptr);
    form->SetCaption("Export");
    excel = New<TOLEExcel>(form);
  }
  void TearDown() override {
    SetExportProgressFactory(nullptr);
    // Null when the test opened no data. The owner takes the connection and both data sets with
    // it, and it goes before the forms.
    if (owner) owner->Free();
    while (Screen()->FormCount() > 0) Screen()->Forms(Screen()->FormCount() - 1)->Free();
    DialogService().Reset();
    Installation::TearDown();
  }

  // Master and detail over the in-memory provider, in packets of PacketRecords; LINES is hidden.
  void MakeData(const std::vector<int>& lines, int packetRecords = -1) {
    OpenData(MasterFields(), MasterRows(lines), packetRecords);
    // RATE carries a display mask, yet the expected cells hold the plain 0.125: the exports must
    // take the value and not the masked text.
    master->FieldByName("RATE")->SetEditMask("###.##%;1; ");
    // Only DOCNO gets a label of its own; the other columns show their field names as headings.
    master->FieldByName("DOCNO")->SetDisplayLabel("单号");
  }
  // Any rows whose last field holds the lines.
  void OpenData(const Variant& fields, const Variant& rows, int packetRecords = -1) {
    // The provider must be registered and the packet size set before Open, which fetches the first
    // packet. With packetRecords at -1 all records come at once; a smaller number leaves rows on
    // the server for FetchAll to bring in.
    server->AddProvider("pvdMain", std::make_unique<TMemoryProvider>(fields, rows));
    owner = New<TComponent>(nullptr);
    auto* connection = New<TCustomRemoteServer>(owner);
    connection->SetAppServer(Variant(DispatchPtr(server)));
    master = New<TClientDataSet>(owner);
    master->SetRemoteServer(connection);
    master->SetProviderName("pvdMain");
    master->SetPacketRecords(packetRecords);
    master->Open();
    TField* lines = master->Fields(master->FieldCount() - 1);
    // Hidden fields are left out of the exports, so the nested data set makes no column of its
    // own.
    lines->SetVisible(false);
    detail = New<TClientDataSet>(owner);
    // Bound to the nested field, the detail shows the lines of the master's current record. Moving
    // the master therefore changes what detail holds.
    detail->SetDataSetField(static_cast<TDataSetField*>(lines));
    detail->Open();
  }
  // Masters D001, D002, ... with a quantity each and lines[m - 1] lines numbered from 1.
  void OpenLargeData(const std::vector<int>& lines) {
    std::vector<Variant> rows;
    for (int m = 1; m <= static_cast<int>(lines.size()); ++m) {
      std::vector<Variant> detailRows;
      for (int l = 1; l <= lines[m - 1]; ++l) detailRows.push_back(VarArrayOf({l}));
      rows.push_back(VarArrayOf({Format("D%.3d", {m}), m * 3, VarArrayOf(detailRows)}));
    }
    OpenData(VarArrayOf({PacketFieldDef("DOCNO", ftString, 10), PacketFieldDef("QTY", ftInteger),
                         PacketFieldDef("LINES", ftDataSet, 0, false, VarArrayOf({PacketFieldDef("N", ftInteger)}))}),
             VarArrayOf(rows));
  }
  // The fixed clock makes file names predictable: 2 March 2025, 09:05:03 gives
  // "VORN74_20250302090503". KeyFields names a field that no data set here has, and the expected
  // files show it is passed over. The context points at the fixture's data, form and excel, so the
  // fixture's settings take effect up to the moment of the export.
  TDataExport Exporter() {
    TExportContext context;
    context.Form = form;
    context.Data = &data;
    context.Excel = excel;
    context.ProgramID = "VORN74";
    context.UserID = "U01";
    context.KeyFields = "DOCNO, NOTHING";
    context.IniFolder = Client();
    context.Clock = [] { return EncodeDate(2025, 3, 2) + EncodeTime(9, 5, 3, 0); };
    return TDataExport(context);
  }
  std::string ExportFolder() const { return Client() + "c_data/U01/"; }
  std::string FirstFile() const { return ExportFolder() + "VORN74_20250302090503.xls"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // The folder does not exist until an export creates it, and iterating a missing folder would
    // throw. An absent folder therefore counts as no files.
    if (std::filesystem::exists(ExportFolder()))
      for (const auto& e : std::filesystem::directory_iterator(ExportFolder())) names.push_back(e.path().filename());
    // Directory order is not defined, so the names are sorted before tests compare them by
    // position.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    // Trailing blanks and line breaks are trimmed off, so the expected texts need not repeat them.
    for (const TDialogRecord& r : DialogService().Records()) out.push_back(Utf8(TrimRight(r.Text)));
    return out;
  }
  static std::string Question(const std::string& path) {
    // Only the fixed texts are converted; the path is joined as it stands.
    return Utf8("转出文档: \r") + path + Utf8("\r\r是否打开文档?");
  }

  // Shared with the connection through the dispatch pointer, and made anew for each test, so
  // "pvdMain" is registered once on each server.
  std::shared_ptr<TProviderServer> server = std::make_shared<TProviderServer>();
  TComponent* owner = nullptr;
  TClientDataSet* master = nullptr;
  TClientDataSet* detail = nullptr;
  TXKForm* form = nullptr;
  TOLEExcel* excel = nullptr;
  TFakeExportData data;
  // Receives the entries of every progress window opened in the test, in the order of the exports.
  std::vector<std::string> progress;
};

const std::string kCaption = Utf8("查询结果转 Excel 文件进度");

// ---- single table through the spreadsheet application

TEST_F(ExportTest, ExcelExportWritesTypedCellsSavesInTheUsersFolderAndKeepsThePosition) {
  // Three masters in packets of two: one row is still on the server when the export starts. The
  // cursor is then moved to record 2 to prove that it comes back there.
  MakeData({0, 0, 0}, 2);
  master->Next();
  // The question comes up inside the export call, so its answer has to be queued beforehand. A
  // test with several dialogs queues the answers in the order in which they appear.
  DialogService().QueueAnswer("No");
  EXPECT_TRUE(Exporter().ExportToExcel(master, true));

  EXPECT_THAT(Cells(FirstFile()),
              ElementsAre("sheet VORN74", "0,0 text " + Utf8("单号") + " | fmt @", "0,1 text DOC | fmt @",
                          "0,2 text KIND | fmt @", "0,3 text QTY | fmt @", "0,4 text PRICE | fmt @",
                          "0,5 text RATE | fmt @", "0,6 text PAID | fmt @", "0,7 text NOTE | fmt @",
                          "0,8 text DDATE | fmt @", "0,9 text CODE | fmt @",
                          // memo and date columns stay empty
                          "1,0 text D001 | fmt @", "1,1 text X | fmt @", "1,2 text Yes | fmt @",
                          "1,3 number 3 | fmt 0_ ", "1,4 number 1001.5 | fmt #,##0.00_ ", "1,5 text 0.125 | fmt @",
                          "1,6 text Y | fmt @", "1,9 text C001 | fmt @",
                          "2,0 text D002 | fmt @", "2,1 text X | fmt @", "2,2 text N | fmt @",
                          "2,3 number 6 | fmt 0_ ", "2,4 number 1003 | fmt #,##0.00_ ", "2,5 text 0.125 | fmt @",
                          "2,6 text N | fmt @", "2,9 text C002 | fmt @",
                          "3,0 text D003 | fmt @", "3,1 text X | fmt @", "3,2 text N | fmt @",
                          "3,3 number 9 | fmt 0_ ", "3,4 number 1004.5 | fmt #,##0.00_ ", "3,5 text 0.125 | fmt @",
                          "3,6 text Y | fmt @", "3,9 text C003 | fmt @"));
  EXPECT_THAT(Boxes(), ElementsAre(Question(FirstFile())));
  EXPECT_FALSE(excel->Connected());  // No: the application quits
  EXPECT_EQ(master->RecNo(), 2);
  // Controls left disabled would stop anything bound to the data set from following it, so a
  // finished export must have them enabled.
  EXPECT_FALSE(master->ControlsDisabled());
#if XKV_EDITION >= 9
  // The progress starts with the 2 records loaded so far; the maximum becomes 3 once the remaining
  // packet is in.
  EXPECT_THAT(progress, ElementsAre("start " + kCaption + " 0..2", "max 3", "steps 3, finish"));
#else
  // In these editions the maximum is not corrected after the fetch, so 3 steps run against a range
  // of 0..2.
  EXPECT_THAT(progress, ElementsAre("start " + kCaption + " 0..2", "steps 3, finish"));
#endif
}

TEST_F(ExportTest, NumbersGoAsTextsWithoutFormatsOrAsTextAndYesLeavesTheWorkbookOpen) {
  struct Case {
    const char* Name;
    std::function<bool(TDataExport&, TDataSet*)> Run;
    // The expected cells of QTY, PRICE and RATE in the first data row, the three columns where the
    // variants can differ.
    std::vector<std::string> Row;
  } cases[] = {
      {"plain numbers", [](TDataExport& e, TDataSet* ds) { return e.ExportToExcel(ds, false); },
       {"1,3 number 3 | fmt 0_ ", "1,4 text 1001.5 | fmt @", "1,5 text 0.125 | fmt @"}},
      {"as text", [](TDataExport& e, TDataSet* ds) { return e.ExportToExcelAsText(ds); },
       {"1,3 text 3 | fmt @", "1,4 text 1001.5 | fmt @", "1,5 text 0.125 | fmt @"}},
  };
  MakeData({0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this the second case would save as "_2", since the first case's file bears the same
    // second.
    std::filesystem::remove_all(ExportFolder());
    DialogService().QueueAnswer("Yes");
    TDataExport exporter = Exporter();
    EXPECT_TRUE(c.Run(exporter, master));
    std::vector<std::string> cells = Cells(FirstFile());
    // Entry 0 is the sheet and entries 1 to 10 are the headings, so "1,0" is entry 11 and entries
    // 14 to 16 are "1,3" to "1,5".
    EXPECT_THAT(std::vector<std::string>(cells.begin() + 14, cells.begin() + 17), ElementsAreArray(c.Row));
    // After Yes the application stays connected and is shown to the user; after No it quits. The
    // second case starts with the application still connected from the first.
    EXPECT_TRUE(excel->Connected());
    EXPECT_TRUE(excel->Visible());
  }
}

TEST_F(ExportTest, ACellThatCannotBeWrittenShowsErrorInRed) {
  MakeData({0, 0});
  // DOC holds "X" in every row, so one cell per row fails.
  data.FailOn = "X";
  DialogService().QueueAnswer("No");
  EXPECT_TRUE(Exporter().ExportToExcel(master, true));
  // Reads the raw lines, because Cells cuts off the font that carries the colour.
  std::vector<std::string> lines = testsupport::ReadXls(FirstFile());
  EXPECT_THAT(lines, testing::Contains("1,1 text Error! | fmt General | font Arial 10 colour 10"));
  EXPECT_THAT(lines, testing::Contains("2,1 text Error! | fmt General | font Arial 10 colour 10"));
  // The cell to the right of a failed one is still written: a failure costs its own cell and not
  // the row or the export.
  EXPECT_THAT(lines, testing::Contains(HasSubstr("2,2 text N |")));
}

// Every failure is told and answered False; nothing is saved and the application does not stay.
TEST_F(ExportTest, FailedExcelExportsAreToldAndSaveNothing) {
  struct Case {
    const char* Name;
    // Brings about one failure: a factory that throws, a plain file where the folder should go, a
    // refused packet, or a directory that bears the workbook's name.
    std::function<void()> Break;
    std::string Box;
  } cases[] = {
      {"no application",
       [] {
         RegisterComServer(kExcelProgId, []() -> DispatchPtr { throw EOleSysError("Invalid class string"); });
       },
       Utf8("创建新的 EXCEL 文件")},
      {"no folder", [this] { std::ofstream(Client() + "c_data"); }, Utf8("创建目录")},
      {"rows", [this] { data.FetchFails = true; }, "The server refused the packet"},
      {"saving", [this] { std::filesystem::create_directories(FirstFile()); }, Utf8("保存为----> ")},
  };
  MakeData({0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Undoes the previous case: it removes c_data whether it is a plain file or a tree, and the
    // next lines restore the application, the fetch and the dialogs. Each case then fails for its
    // own reason only.
    std::filesystem::remove_all(Client() + "c_data");
    RegisterComServer(kExcelProgId, nullptr);
    data.FetchFails = false;
    DialogService().Reset();
    c.Break();
    EXPECT_FALSE(Exporter().ExportToExcel(master, true));
    // Matches exactly one box, so a failure may not be told twice or be followed by the open
    // question.
    EXPECT_THAT(Boxes(), ElementsAre(HasSubstr(c.Box)));
    // Asks for a regular file and not for mere existence, because the saving case itself puts a
    // directory at this path.
    EXPECT_FALSE(std::filesystem::is_regular_file(FirstFile()));
    EXPECT_FALSE(excel->Connected());
  }
  // The registration is global and outlasts the test, so no throwing factory may stay behind,
  // whichever case runs last.
  RegisterComServer(kExcelProgId, nullptr);
}

TEST_F(ExportTest, AutomationTextsComeFromTheLanguagePackageOthersAreFixedAndConverted) {
  // Supplies both texts, the open question and the progress caption, which shows below that only
  // the export through the application uses them.
  folder_.Write("client/MultiLanguage/CHS/TdmSingle.Lng",
                "<r><sOpenDoc Msg=\"Open %s?\"/><sConvertStat Msg=\"Exporting\"/></r>");
  MakeData({0});
  DialogService().QueueAnswer("No");
  Exporter().ExportToExcel(master, true);
  DialogService().QueueAnswer("No");
  // Puts brackets round whatever passes the converter, so a converted text can be told from an
  // untouched one.
  form->XkConverter->SetTranslator(std::make_unique<TTranslator>(
      [](const char* src, int len, char* dst, int size) {
        std::string out = "[" + std::string(src, len) + "]";
        // Copies only when the text and its closing zero fit: "[abc]" has 5 characters and needs a
        // size of at least 6. The length is returned in either case, so a caller can ask for the
        // size first.
        if (size > static_cast<int>(out.size())) std::copy(out.c_str(), out.c_str() + out.size() + 1, dst);
        return static_cast<int>(out.size());
      },
      nullptr));
  form->XkConverter->UIMode = 2;
  Exporter().ExportToXlsFile(master);
  const std::string second = ExportFolder() + "VORN74_20250302090503_2.xls";
  // The first question comes from the package. The second is the fixed text in brackets, so it
  // went through the converter.
  EXPECT_THAT(Boxes(), ElementsAre("Open " + FirstFile() + "?", "[" + Question(second) + "]"));
  EXPECT_EQ(progress.front(), "start Exporting 0..1");
  // The file export's caption is the fixed one without brackets: unlike its question, it does not
  // go through the converter.
  EXPECT_THAT(progress, testing::Contains("start " + kCaption + " 0..1"));
}

// ---- single table as a file

TEST_F(ExportTest, XlsFileExportWritesLabelsAndNumbersAndYesOpensItWithTheShell) {
  MakeData({0, 0});
  // Empties PRICE on the first row, which this export writes as the number 0 and not as an empty
  // cell.
  master->Edit();
  master->FieldByName("PRICE")->Clear();
  master->Post();
  // Taken from the field, as the display text depends on the date settings in force. Both rows
  // hold kDay and share it.
  const std::string date = master->FieldByName("DDATE")->DisplayText();
  DialogService().QueueAnswer("Yes");
  EXPECT_TRUE(Exporter().ExportToXlsFile(master));

  // Unlike the export through the application, this one fills the memo column with "(MEMO)" and
  // the date column with its display text, and puts RATE in as a number.
  EXPECT_THAT(Cells(FirstFile()),
              ElementsAre("sheet Sheet1", "0,0 text " + Utf8("单号") + " | fmt General", "0,1 text DOC | fmt General",
                          "0,2 text KIND | fmt General", "0,3 text QTY | fmt General", "0,4 text PRICE | fmt General",
                          "0,5 text RATE | fmt General", "0,6 text PAID | fmt General", "0,7 text NOTE | fmt General",
                          "0,8 text DDATE | fmt General", "0,9 text CODE | fmt General",
                          "1,0 text D001 | fmt General", "1,1 text X | fmt General", "1,2 text Yes | fmt General",
                          "1,3 number 3 | fmt General", "1,4 number 0 | fmt General", "1,5 number 0.125 | fmt General",
                          "1,6 text Y | fmt General", "1,7 text (MEMO) | fmt General", "1,8 text " + date + " | fmt General",
                          "1,9 text C001 | fmt General",
                          "2,0 text D002 | fmt General", "2,1 text X | fmt General", "2,2 text N | fmt General",
                          "2,3 number 6 | fmt General", "2,4 number 1003 | fmt General", "2,5 number 0.125 | fmt General",
                          "2,6 text N | fmt General", "2,7 text (MEMO) | fmt General", "2,8 text " + date + " | fmt General",
                          "2,9 text C002 | fmt General"));
  EXPECT_THAT(Boxes(), ElementsAre(Question(FirstFile())));
  ASSERT_EQ(ShellRequests().size(), 1u);
  EXPECT_EQ(ShellRequests()[0].lpVerb, "OPEN");
  EXPECT_EQ(ShellRequests()[0].lpFile, FirstFile());
  EXPECT_EQ(ShellRequests()[0].hwnd, form->Handle());
  // 1 is SW_SHOWNORMAL, an ordinary window.
  EXPECT_EQ(ShellRequests()[0].nShow, 1);
  EXPECT_EQ(master->RecNo(), 1);
}

TEST_F(ExportTest, XlsFileFailuresAreToldAndLeaveNoFile) {
  MakeData({0});
  // A plain file named c_data keeps the user's folder from being created below it.
  std::ofstream(Client() + "c_data");
  EXPECT_FALSE(Exporter().ExportToXlsFile(master));
  std::filesystem::remove(Client() + "c_data");
  // Here the folder can be created, but a directory already has the file's name, so creating the
  // file fails.
  std::filesystem::create_directories(FirstFile());
  EXPECT_FALSE(Exporter().ExportToXlsFile(master));
  EXPECT_THAT(Boxes(), ElementsAre(Utf8("创建目录：") + Client() + "c_data/U01" + Utf8(" 失败!"),
                                   "create file: " + FirstFile() + "  failed!"));
  std::filesystem::remove(FirstFile());
  data.FetchFails = true;
  // A fetch error leaves this export as an exception, whereas ExportToExcel shows it in a box and
  // answers False.
  EXPECT_THROW(Exporter().ExportToXlsFile(master), EDatabaseError);
  EXPECT_THAT(Files(), IsEmpty());
  // One window only: the two earlier attempts failed before any progress began. The last one is
  // finished although the exception passed through, with no row stepped.
  EXPECT_THAT(progress, ElementsAre("start " + kCaption + " 0..1", "steps 0, finish"));
}

TEST_F(ExportTest, ExportsInTheSameSecondKeepEveryFile) {
  MakeData({0});
  for (int i = 0; i < 3; ++i) DialogService().QueueAnswer("No");
  Exporter().ExportToXlsFile(master);
  // The export through the application draws on the same numbering, so it gets "_2" and the file
  // export after it "_3".
  Exporter().ExportToExcel(master, true);
  Exporter().ExportToXlsFile(master);
  EXPECT_THAT(Files(), ElementsAre("VORN74_20250302090503.xls", "VORN74_20250302090503_2.xls",
                                   "VORN74_20250302090503_3.xls"));
  // The bare name depends on program and time alone; the suffix is added only where a file is
  // already in the way.
  EXPECT_EQ(TDataExport::ExportFileName("X", EncodeDate(2025, 3, 2) + EncodeTime(9, 5, 3, 0)), "X_20250302090503.xls");
}

TEST_F(ExportTest, AnEmptyOrClosedDataSetExportsNothing) {
  MakeData({});
  std::vector<std::function<bool(TDataExport&)>> exports = {
      [this](TDataExport& e) { return e.ExportToExcel(master, true); },
      [this](TDataExport& e) { return e.ExportToExcelAsText(master); },
      [this](TDataExport& e) { return e.ExportToXlsFile(master); },
#if XKV_EDITION >= 9
      [this](TDataExport& e) { return e.ExportMasterDetailToExcel(master, detail, true); },
      [this](TDataExport& e) { return e.ExportMasterDetailToXlsFile(master, detail); },
#endif
  };
  // The same exports run twice, first on an open data set without records, then on the closed one.
  for (bool open : {true, false}) {
    if (!open) master->Close();
    for (auto& run : exports) {
      TDataExport exporter = Exporter();
      // Nothing to export counts as success, so a caller cannot take True to mean that a file
      // exists.
      EXPECT_TRUE(run(exporter));
    }
  }
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Files(), IsEmpty());
  EXPECT_FALSE(excel->Connected());
}

TEST_F(ExportTest, ASingleTableBeyondTheSheetIsCutWithTheLimitMessage) {
  OpenLargeData(std::vector<int>(70000, 0));
  // Leaves QTY as the single column, hence the size "65536 x 1" below.
  master->FieldByName("DOCNO")->SetVisible(false);
  // OK answers the limit message, which comes before the export; No answers the open question
  // after it.
  DialogService().QueueAnswer("OK");
  DialogService().QueueAnswer("No");
  EXPECT_TRUE(Exporter().ExportToXlsFile(master));
  EXPECT_THAT(Boxes(), ElementsAre(Utf8("记录数超出65535条(共：70000条),系统将只输出前65535条记录！"), testing::_));
  // 65536 rows are the heading and 65535 records. The last record written is number 65535, whose
  // QTY is 65535 * 3 = 196605.
  EXPECT_THAT(testsupport::ReadXlsLastRow(FirstFile()), ElementsAre("sheet Sheet1 65536 x 1", "65535,0 number 196605"));
}

// ---- through the single data module

// A document form as the exports ask it: a base form that keeps the client settings folder.
class TExportingForm : public TXKForm, public IExportForm {
public:
  using TXKForm::TXKForm;
  // The data module gets the settings folder from its owner through this interface; a form without
  // it cannot export, as the later test shows.
  void GetIniFolder(AnsiString& Folder) const override { Folder = IniFolder; }
  AnsiString IniFolder;
};

TEST_F(ExportTest, TheSingleDataModuleExportsWithItsFetchDecimalsAndComboTexts) {
  auto* docForm = New<TExportingForm>(nullptr);
  docForm->IniFolder = Client();
  fakes::FakeHost host;
  auto* module = New<fakes::TSingleModule>(docForm);
  module->Brokers = fakes::DemoBrokers(docForm, host);
  auto singleServer = std::make_shared<fakes::TSingleServer>(5);
  module->MIDAS->SetAppServer(Variant(DispatchPtr(singleServer)));
  module->AppServer = module->MIDAS->AppServer();
  // Five records in packets of two: rows 4 and 5 reach the files only if the module's own fetch
  // brings in the rest.
  module->cdsMain->SetPacketRecords(2);
  module->cdsMain->Open();
  for (TField* f : module->cdsMain->FieldList())
    f->SetVisible(f->FieldName() == "ID" || f->FieldName() == "NAME" || f->FieldName() == "QTY");
  auto* combo = new TwwDBComboBox(docForm);
  // ControlType refers to the combo by this name, so the two must agree. Each item is the display
  // text, a tab and the stored value: "c" shows as "Cee".
  combo->SetName("cboNAME");
  combo->Items()->SetText("Cee\tc\r\nAy\ta\r\n");
  module->cdsMain->ControlType()->SetText("NAME;CustomEdit;cboNAME");
  // Gives QTY two decimals, seen below as the format "#,##0.00_ ".
  module->AddDecimalGroup(2, "QTY");

  DialogService().QueueAnswer("No");
  DialogService().QueueAnswer("No");
  EXPECT_TRUE(module->ExportToXlsFile(module->cdsMain));
  EXPECT_TRUE(module->ExportToExcel(module->cdsMain, true));
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  // The module uses the real time, so only the pattern can be checked. Within one second the plain
  // name sorts before the "_2" one, as "." comes before "_".
  EXPECT_THAT(files[0], testing::MatchesRegex("VORN74_[0-9]{14}\\.xls"));
  std::vector<std::string> xls = Cells(ExportFolder() + files[0]), sheet = Cells(ExportFolder() + files[1]);
  // The sheet name tells which export wrote which file, so the check does not hang on the order of
  // the names.
  if (xls[0] != "sheet Sheet1") std::swap(xls, sheet);
  // Three visible columns make the last six cells the last two rows.
  EXPECT_THAT(std::vector<std::string>(xls.end() - 6, xls.end()),
              ElementsAre("4,0 text M4 | fmt General", "4,1 text Cee | fmt General", "4,2 number 1.5 | fmt General",
                          "5,0 text M5 | fmt General", "5,1 text Ay | fmt General", "5,2 number 3 | fmt General"));
  EXPECT_THAT(std::vector<std::string>(sheet.end() - 6, sheet.end()),
              ElementsAre("4,0 text M4 | fmt @", "4,1 text Cee | fmt @", "4,2 number 1.5 | fmt #,##0.00_ ",
                          "5,0 text M5 | fmt @", "5,1 text Ay | fmt @", "5,2 number 3 | fmt #,##0.00_ "));
  // "b" has no item in the combo, so the stored value itself is written.
  EXPECT_THAT(xls, testing::Contains("3,1 text b | fmt General"));
  // Freed here and not left to TearDown, because the brokers were built on host, which ends with
  // this function.
  docForm->Free();
}

TEST_F(ExportTest, AModuleWithoutItsDocumentFormCannotExport) {
  auto* module = New<fakes::TSingleModule>(form);
  // A missing document form is raised as an exception, not told in a box with False.
  EXPECT_THROW(module->ExportToXlsFile(module->cdsMain), EInvalidOperation);
}

#if XKV_EDITION >= 9

// ---- master and detail

TEST_F(ExportTest, MasterDetailExportsWriteOneRowPerLineWithTheMastersKeys) {
  // D002 has no lines and so gets no row: D003 follows directly after the two rows of D001.
  MakeData({2, 0, 1});
  master->Last();
  DialogService().QueueAnswer("No");
  DialogService().QueueAnswer("No");
  EXPECT_TRUE(Exporter().ExportMasterDetailToExcel(master, detail, false));
  EXPECT_EQ(master->RecNo(), 3);
  master->First();
  detail->Last();
  EXPECT_TRUE(Exporter().ExportMasterDetailToXlsFile(master, detail));
  EXPECT_EQ(master->RecNo(), 1);
  EXPECT_EQ(detail->RecNo(), 2);

  master->First();
  detail->First();
  // The due date of a first line is kDay + 1 for any master, so this text also fits row 3. Row 2
  // is a day later and is matched by its beginning only.
  const std::string date1 = detail->FieldByName("DUE")->DisplayText();
  EXPECT_THAT(Cells(FirstFile()),
              ElementsAre("sheet VORN74", "0,0 text " + Utf8("单号") + " | fmt @", "0,1 text LNO | fmt @",
                          "0,2 text UNIT | fmt @", "0,3 text AMT | fmt @", "0,4 text N | fmt @",
                          "0,5 text REMARK | fmt @", "0,6 text DUE | fmt @",
                          "1,0 text D001 | fmt @", "1,1 text 0001 | fmt @", "1,2 text Yes | fmt @",
                          "1,3 number 2.5 | fmt General", "1,4 number 1 | fmt 0_ ",
                          "2,0 text D001 | fmt @", "2,1 text 0002 | fmt @", "2,2 text N | fmt @",
                          "2,3 text  | fmt General", "2,4 number 2 | fmt 0_ ",
                          "3,0 text D003 | fmt @", "3,1 text 0001 | fmt @", "3,2 text Yes | fmt @",
                          "3,3 number 2.5 | fmt General", "3,4 number 1 | fmt 0_ "));
  // A Null AMT is an empty text in both master-detail files, not the 0 that the single table file
  // writes for a Null PRICE.
  EXPECT_THAT(Cells(ExportFolder() + "VORN74_20250302090503_2.xls"),
              ElementsAre("sheet Sheet1", "0,0 text " + Utf8("单号") + " | fmt General", "0,1 text LNO | fmt General",
                          "0,2 text UNIT | fmt General", "0,3 text AMT | fmt General", "0,4 text N | fmt General",
                          "0,5 text REMARK | fmt General", "0,6 text DUE | fmt General",
                          "1,0 text D001 | fmt General", "1,1 text 0001 | fmt General", "1,2 text Yes | fmt General",
                          "1,3 number 2.5 | fmt General", "1,4 number 1 | fmt General",
                          "1,5 text (MEMO) | fmt General", "1,6 text " + date1 + " | fmt General",
                          "2,0 text D001 | fmt General", "2,1 text 0002 | fmt General", "2,2 text N | fmt General",
                          "2,3 text  | fmt General", "2,4 number 2 | fmt General", "2,5 text (MEMO) | fmt General",
                          testing::StartsWith("2,6 text "),
                          "3,0 text D003 | fmt General", "3,1 text 0001 | fmt General", "3,2 text Yes | fmt General",
                          "3,3 number 2.5 | fmt General", "3,4 number 1 | fmt General",
                          "3,5 text (MEMO) | fmt General", "3,6 text " + date1 + " | fmt General"));
  // The range starts with the number of masters and the maximum then becomes the number of lines.
  // Here both are 3, as 2 + 0 + 1 lines.
  EXPECT_THAT(progress, ElementsAre("start " + kCaption + " 0..3", "max 3", "steps 3, finish",
                                    "start " + kCaption + " 0..3", "max 3", "steps 3, finish"));
}

TEST_F(ExportTest, TheDoubleDataModuleExportsItsLinesWithTheMasterKeys) {
  MakeData({2, 1});
  auto* docForm = New<TExportingForm>(nullptr);
  docForm->IniFolder = Client();
  fakes::FakeHost host;
  auto* module = New<TdmDouble>(docForm);
  module->Brokers = fakes::DemoBrokers(docForm, host);
  module->KeyFields = "DOCNO";
  // Leaves one detail column beside the DOCNO key, two cells to a row.
  for (TField* f : detail->FieldList()) f->SetVisible(f->FieldName() == "LNO");
  for (const char* answer : {"No", "No"}) DialogService().QueueAnswer(answer);
  EXPECT_TRUE(module->ExportMasterDetailToXlsFile(master, detail));
  EXPECT_TRUE(module->ExportMasterDetailToExcel(master, detail, true));
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) {
    std::vector<std::string> cells = Cells(ExportFolder() + file);
    ASSERT_EQ(cells.size(), 9u) << file;
    EXPECT_THAT(cells[7], HasSubstr("3,0 text D002 |"));
    EXPECT_THAT(cells[8], HasSubstr("3,1 text 0001 |"));
  }
  docForm->Free();
}

TEST_F(ExportTest, SeventyThousandLinesAreCutAt65535RowsBothWays) {
  OpenLargeData(std::vector<int>(7, 10000));
  // Each export shows the limit message first and the open question last, so the answers
  // alternate.
  for (const char* answer : {"OK", "No", "OK", "No"}) DialogService().QueueAnswer(answer);
  EXPECT_TRUE(Exporter().ExportMasterDetailToExcel(master, detail, true));
  EXPECT_TRUE(Exporter().ExportMasterDetailToXlsFile(master, detail));
  const std::string limit = Utf8("记录数超出65535条(共：70000条),系统将只输出前65535条记录！");
  EXPECT_THAT(Boxes(), ElementsAre(limit, testing::_, limit, testing::_));
  EXPECT_THAT(testsupport::ReadXlsLastRow(FirstFile()),
              ElementsAre("sheet VORN74 65536 x 2", "65535,0 text D007", "65535,1 number 5535"));
  EXPECT_THAT(testsupport::ReadXlsLastRow(ExportFolder() + "VORN74_20250302090503_2.xls"),
              ElementsAre("sheet Sheet1 65536 x 2", "65535,0 text D007", "65535,1 number 5535"));
  // Both exports step once per written row, but the one through the application sets the maximum
  // to all 70000 lines and the file export to the 65535 it writes.
  EXPECT_THAT(progress, ElementsAre("start " + kCaption + " 0..7", "max 70000", "steps 65535, finish",
                                    "start " + kCaption + " 0..7", "max 65535", "steps 65535, finish"));
}

#endif

}  // namespace

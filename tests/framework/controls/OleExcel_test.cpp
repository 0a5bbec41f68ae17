// TOLEExcel against a recording "Excel.Application": the calls it makes and their order, the number
// formats, connecting and disconnecting, errors reaching the caller. The suite's own stand-in, which
// writes real files, is tested with the component in tests/suite/servers/excel.
#include "framework/controls/OleExcel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

using namespace vorn;
using namespace xkv;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Every object of the recording application writes its calls into one log ("Sheet.Cells(2,3).Font
// .Name := Arial"); property reads hand out further recording objects.
struct CallLog {
  // Calls() moves the lines out, so a check sees just what was logged since the previous one.
  std::vector<std::string> lines;
  // Counted up and down by the constructor and destructor of RecordingApplication. Zero proves
  // that the component has let go of its last reference, which the logged calls alone cannot show.
  int applications = 0;  // alive
  // Compared without case against the bare member name, not the whole path, so "NumberFormatLocal"
  // fails on whichever cell it is called.
  std::string failOn;    // a member whose call raises, as the application would
};

// Puts the type before the value so that a test can tell a number from its text: 12 as a number
// gives "int 12", as a string "12". Whatever is not empty, string, double or boolean is labelled
// "int".
std::string Text(const Variant& v) {
  if (v.IsEmpty()) return "Empty";
  std::string type = v.VarType() == varString ? "" : v.VarType() == varDouble ? "double " : v.VarType() == varBoolean ? "bool " : "int ";
  return type + v.AsString();
}

class Recorder : public IDispatch {
public:
  Recorder(std::shared_ptr<CallLog> log, std::string path) : log_(std::move(log)), path_(std::move(path)) {}
  // Builds the log line from the object's own path, the member and its arguments, then answers
  // with a new Recorder whose path is that line. Reading Cells(2,3) on "Sheet" therefore gives an
  // object called "Sheet.Cells(2,3)", and reading Font on it logs "Sheet.Cells(2,3).Font".
  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) override {
    std::string call = path_ + (path_.empty() ? "" : ".") + name;
    // On a put the last argument is the assigned value and is shown after ":=" instead of in the
    // brackets. Cells(2,3) := x arrives with three arguments, of which two are shown; a plain
    // property put shows none and gets no brackets.
    size_t shown = kind & ikPut ? args.size() - 1 : args.size();
    if (shown) {
      call += "(";
      for (size_t i = 0; i < shown; ++i) call += (i ? "," : "") + args[i].AsString();
      call += ")";
    }
    if (kind & ikPut) call += " := " + Text(args.back());
    // Logged before the failure is raised, so a refused call leaves its line too.
    log_->lines.push_back(call);
    if (SameText(name, log_->failOn)) throw EOleException("Excel refused " + name, -2146827284, "Microsoft Excel");
    if (kind & ikPut || SameText(name, "Quit") || SameText(name, "Select") || SameText(name, "SaveAs")) return {};
    // New workbooks and the active sheet restart with a short path; otherwise the lines would grow
    // into "App.WorkBooks.Add.ActiveSheet" and so on.
    std::string child = SameText(name, "Add") ? "Book" : SameText(name, "ActiveSheet") ? "Sheet" : call;
    return Variant(DispatchPtr(std::make_shared<Recorder>(log_, child)));
  }

protected:
  std::shared_ptr<CallLog> log_;
  std::string path_;
};

class RecordingApplication : public Recorder {
public:
  explicit RecordingApplication(std::shared_ptr<CallLog> log) : Recorder(log, "App") { ++log_->applications; }
  ~RecordingApplication() override { --log_->applications; }
};

class OleExcelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory runs once per connection, so a second connect gets a second application. It
    // captures a copy of the shared pointer, and all applications write into the same log.
    RegisterComServer(kExcelProgId, [log = log] { return std::make_shared<RecordingApplication>(log); });
    excel = New<TOLEExcel>(nullptr);
  }
  void TearDown() override {
    // A test that frees the component itself has to set excel to null, or it would be freed twice
    // here.
    if (excel) excel->Free();
    RegisterComServer(kExcelProgId, nullptr);
  }
  // The log from here on.
  std::vector<std::string> Calls() { return std::exchange(log->lines, {}); }
  // Connects and makes a workbook, then throws the log away, so that the test begins with a sheet
  // and no lines.
  void ConnectWithSheet() {
    excel->SetConnected(true);
    excel->NewWorkbook();
    Calls();
  }
  // Fills the caller's font and returns its address, which lets a test write the font inside the
  // call. The font has to live at least as long as that call.
  static TFont* MakeFont(TFontStyles style, int size, TFont& font) {
    font.SetName("Arial");
    font.SetSize(size);
    font.SetStyle(style);
    return &font;
  }

  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  TOLEExcel* excel = nullptr;
};

TEST_F(OleExcelTest, PropertiesStartAsPublished) {
  EXPECT_TRUE(excel->AutoCloseExcel());
  EXPECT_TRUE(excel->ExceptRaise());
  EXPECT_FALSE(excel->Visible());
  EXPECT_EQ(excel->Decimals(), 0);
  EXPECT_EQ(excel->DecimalSeparator(), '.');
  EXPECT_EQ(excel->ThousandSign(), ",");
  EXPECT_EQ(excel->NumberType(), tp_Number4);
  EXPECT_EQ(excel->DateType(), tpDate_8);
  EXPECT_EQ(excel->TimeType(), tp_Time1);
  EXPECT_EQ(excel->DateTimeType(), tp_DateTime1);
  EXPECT_FALSE(excel->Connected());
  EXPECT_TRUE(excel->Sheet().IsEmpty());
  const TPropInfo* numberType = TOLEExcel::StaticClass()->FindProperty("NumberType");
  ASSERT_NE(numberType, nullptr);
  // The names are indexed from 0, so index 4 holds the fifth.
  EXPECT_EQ(numberType->EnumNames.at(4), "tp_Number5");
  // Creating the component and reading its properties must not reach for the application.
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST(OleExcelSettings, TheCodePageComesFromTheClientSettings) {
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry(folder);
  // The registry key and the ini file are in place before the component is made; the code page
  // comes back as text.
  registry.WriteOrkestelKey(folder / "client/");
  folder.Write("client/OrkestelC.ini", "[CodePage]\r\nUICodePage=950\r\n");
  TOLEExcel* excel = New<TOLEExcel>(nullptr);
  EXPECT_EQ(excel->UICodePage(), "950");
  excel->Free();
}

TEST_F(OleExcelTest, NumberFormatsFollowTheTypeDecimalsAndThousandSign) {
  struct Case {
    TNumberType type;
    int decimals;
    const char* sign;
    const char* format;
  } cases[] = {
      {tp_Number1, 2, ",", "#,##0.00_);(#,##0.00)"}, {tp_Number2, 2, ",", "#,##0.00_);(#,##0.00)"},
      {tp_Number3, 2, ",", "#,##0.00;#,##0.00"},     {tp_Number4, 2, ",", "#,##0.00_ "},
      {tp_Number5, 2, ",", "#,##0.00_ ;-#,##0.00 "}, {tp_Number4, 0, "", "0_ "},
      {tp_Number4, 0, ",", "#,##0_ "},               {tp_Number3, 3, "", "0.000;0.000"},
      {tp_Number1, 1, "'", "#'##0.0_);(#'##0.0)"},
  };
  // The part before the semicolon formats positive numbers and the part after it negative ones.
  // The sign goes into the grouping: "'" with one decimal gives "#'##0.0", and an empty sign drops
  // the grouping and leaves "0". Without decimals the point goes as well, so tp_Number4 with 0 and
  // "" is "0_ ".
  for (const Case& c : cases) {
    excel->SetNumberType(c.type);
    excel->SetDecimals(c.decimals);
    excel->SetThousandSign(c.sign);
    EXPECT_EQ(excel->GetNumberFormat(), c.format) << c.type << " " << c.decimals << " " << c.sign;
  }
}

TEST_F(OleExcelTest, CompareNumbersHasATolerance) {
  struct Case {
    double a, b;
    int result;
  } cases[] = {{-0.000000001, 0, 0}, {-0.01, 0, -1}, {0.01, 0, 1}, {5, 5, 0}, {1e-7, 0, 1}, {2, 3, -1}};
  // The tolerance lies between the first case and the fifth: a difference of 1e-9 counts as equal,
  // one of 1e-7 does not.
  for (const Case& c : cases) EXPECT_EQ(TOLEExcel::CompareNumbers(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST_F(OleExcelTest, AWorkbookIsMadeNamedAndSaved) {
  excel->SetConnected(true);
  EXPECT_TRUE(excel->Connected());
  excel->SetVisible(false);
  excel->NewWorkbook();
  excel->SetSheetName("VORN74");
  excel->SaveWorkbookAs("/tmp/x.xls");
  // Connecting adds no line, as creating the object is no call on it. The sheet count has to be
  // set before Add, because it applies to workbooks made afterwards. The sheet is fetched once,
  // right after Add, and naming it uses that object.
  EXPECT_THAT(Calls(), ElementsAre("App.Visible := bool False", "App.SheetsInNewWorkbook := int 1", "App.WorkBooks",
                                   "App.WorkBooks.Add", "Book.ActiveSheet", "Sheet.Name := VORN74",
                                   "Book.SaveAs(/tmp/x.xls)"));
  EXPECT_FALSE(excel->Sheet().IsEmpty());
}

TEST_F(OleExcelTest, WriteTextSetsTheFontInItsOrder) {
  ConnectWithSheet();
  TFont font;
  excel->WriteText(2, 3, "单据", true, MakeFont(TFontStyles{fsBold, fsUnderline}, 12, font));
  // With the flag set, cell (1,1) is selected and the target gets the text format "@" before the
  // value; the other way round, a text such as "007" would already have been turned into a number.
  // FontStyle carries bold and italic, while underline and strikethrough are properties of their
  // own.
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(1,1)", "Sheet.Cells(1,1).Select", "Sheet.Cells(2,3)",
                                   "Sheet.Cells(2,3).NumberFormatLocal := @", "Sheet.Cells(2,3)",
                                   "Sheet.Cells(2,3).Font", "Sheet.Cells(2,3).Font.Name := Arial",
                                   "Sheet.Cells(2,3).Font.FontStyle := Bold", "Sheet.Cells(2,3).Font.Underline := int 2",
                                   "Sheet.Cells(2,3).Font.Strikethrough := bool False",
                                   "Sheet.Cells(2,3).Font.Size := int 12", "Sheet.Cells(2,3) := 单据"));
  // Without the flag there is no selecting and no format. Underline and strikethrough are written
  // even when off, so that a cell does not keep them from earlier use.
  excel->WriteText(1, 1, "x", false, MakeFont(TFontStyles{fsItalic, fsStrikeOut}, 9, font));
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(1,1)", "Sheet.Cells(1,1).Font", "Sheet.Cells(1,1).Font.Name := Arial",
                                   "Sheet.Cells(1,1).Font.FontStyle := Italic",
                                   "Sheet.Cells(1,1).Font.Underline := int -4142",
                                   "Sheet.Cells(1,1).Font.Strikethrough := bool True",
                                   "Sheet.Cells(1,1).Font.Size := int 9", "Sheet.Cells(1,1) := x"));
  // A null font leaves the cell's font alone: one call, the value.
  excel->WriteText(4, 1, "plain", false, nullptr);
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(4,1) := plain"));
}

TEST_F(OleExcelTest, NumbersGetTheirFormatsAndNegativeOnesARedFont) {
  ConnectWithSheet();
  excel->SetDecimals(2);
  // The format is the one GetNumberFormat gives for the default tp_Number4 with 2 decimals and
  // ",".
  excel->WriteFloat(3, 2, 1234.5, true, nullptr);
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(1,1)", "Sheet.Cells(1,1).Select", "Sheet.Cells(3,2)",
                                   "Sheet.Cells(3,2).NumberFormatLocal := #,##0.00_ ", "Sheet.Cells(3,2) := double 1234.5"));
  TFont font;
  excel->WriteFloat(4, 2, -0.01, false, MakeFont(TFontStyles{fsBold, fsItalic}, 10, font));
  // The colour is put before the rest of the font, and the size before the style, unlike in
  // WriteText. The exact list pins both orders.
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(4,2)", "Sheet.Cells(4,2).Font", "Sheet.Cells(4,2).Font.color := int 255",
                                   "Sheet.Cells(4,2).Font.Name := Arial", "Sheet.Cells(4,2).Font.Size := int 10",
                                   "Sheet.Cells(4,2).Font.FontStyle := Bold Italic",
                                   "Sheet.Cells(4,2).Font.Underline := int -4142",
                                   "Sheet.Cells(4,2).Font.Strikethrough := bool False",
                                   "Sheet.Cells(4,2) := double -0.01"));
  // The same value that CompareNumbers takes as equal to 0, so it is not treated as negative and
  // gets no red.
  excel->WriteFloat(5, 2, -0.000000001, false, &font);
  EXPECT_THAT(Calls(), testing::Not(testing::Contains("Sheet.Cells(5,2).Font.color := int 255")));
  // Integers ignore the 2 decimals set above and the "," sign: the format is "0_ ", not "#,##0.00_
  // ".
  excel->WriteInteger(6, 1, 42, true);
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(1,1)", "Sheet.Cells(1,1).Select", "Sheet.Cells(6,1)",
                                   "Sheet.Cells(6,1).NumberFormatLocal := 0_ ", "Sheet.Cells(6,1) := int 42"));
  excel->WriteInteger(6, 1, 7, false);
  EXPECT_THAT(Calls(), ElementsAre("Sheet.Cells(6,1) := int 7"));
}

TEST_F(OleExcelTest, WithoutTheObjectsCellCallsFailAndTheOthersDoNothing) {
  excel->SetVisible(true);  // not remembered without an application
  excel->NewWorkbook();
  excel->SetSheetName("x");
  excel->SaveWorkbookAs("x.xls");
  EXPECT_FALSE(excel->Visible());
  // Cell calls work on the sheet variant, which stays empty until NewWorkbook; calling through an
  // empty variant raises EVariantError.
  EXPECT_THROW(excel->WriteText(1, 1, "x", false, nullptr), EVariantError);
  EXPECT_THROW(excel->WriteInteger(1, 1, 1, false), EVariantError);
  EXPECT_THROW(excel->SelectSheetCell(1, 1), EVariantError);
  excel->SetConnected(true);
  EXPECT_THROW(excel->WriteFloat(1, 1, 1, false, nullptr), EVariantError);  // connected, no workbook yet
  // The failed write must stop before any call is logged, although an application is connected by
  // now.
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(OleExcelTest, ErrorsOfTheApplicationReachTheCaller) {
  ConnectWithSheet();
  log->failOn = "SaveAs";
  EXPECT_THROW(excel->SaveWorkbookAs("x.xls"), EOleException);
  log->failOn = "NumberFormatLocal";
  // Needs the flag set, since NumberFormatLocal is not touched without it.
  EXPECT_THROW(excel->WriteInteger(1, 1, 1, true), EOleException);
  excel->SetExceptRaise(false);  // stored only
  EXPECT_THROW(excel->WriteInteger(1, 1, 1, true), EOleException);
  // Takes the server away for new connections; the application that excel already holds is not
  // affected. The other component must fail to connect and stay disconnected.
  RegisterComServer(kExcelProgId, nullptr);
  TOLEExcel* other = New<TOLEExcel>(nullptr);
  EXPECT_THROW(other->SetConnected(true), EOleSysError);
  EXPECT_FALSE(other->Connected());
  other->Free();
}

TEST_F(OleExcelTest, DisconnectingQuitsWhenAutoCloseExcel) {
  excel->SetConnected(true);
  excel->NewWorkbook();
  Calls();
  excel->SetConnected(false);
  EXPECT_THAT(Calls(), ElementsAre("App.Quit"));
  EXPECT_FALSE(excel->Connected());
  EXPECT_TRUE(excel->Sheet().IsEmpty());
  // Quit alone is not enough: the application goes away when the sheet, the workbook and the
  // application reference have all been released.
  EXPECT_EQ(log->applications, 0);
  excel->SetConnected(false);  // nothing held: nothing to do
  // With automatic closing off, the reference is still dropped, so the count returns to 0 without
  // a Quit line.
  excel->SetAutoCloseExcel(false);
  excel->SetConnected(true);
  excel->SetConnected(false);
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_EQ(log->applications, 0);
}

// Connecting again: an invisible application no one could reach is quit; a visible one (the user may
// be reading a saved workbook in it) or one that must stay open is only let go.
TEST_F(OleExcelTest, ConnectingTwiceLeavesNothingRunningUnseen) {
  excel->SetConnected(true);
  excel->SetConnected(true);
  // The second connect quits the first application before or while replacing it, leaving one
  // alive.
  EXPECT_THAT(Calls(), ElementsAre("App.Quit"));
  EXPECT_EQ(log->applications, 1);

  excel->SetVisible(true);
  excel->SetConnected(true);
  // The one line comes from SetVisible; the reconnect adds no Quit. The count stays at 1 because a
  // recorder dies with its last reference.
  EXPECT_THAT(Calls(), ElementsAre("App.Visible := bool True"));
  EXPECT_EQ(log->applications, 1);

  excel->SetVisible(false);
  excel->SetAutoCloseExcel(false);
  // Invisible again, but automatic closing is off, and that alone is enough to prevent the Quit.
  excel->SetConnected(true);
  EXPECT_THAT(Calls(), ElementsAre("App.Visible := bool False"));
  EXPECT_EQ(log->applications, 1);
}

TEST_F(OleExcelTest, DestructionQuitsAndAFailingQuitIsOnlyLogged) {
  excel->SetConnected(true);
  excel->Free();
  // Keeps TearDown from freeing the component again.
  excel = nullptr;
  EXPECT_THAT(Calls(), ElementsAre("App.Quit"));
  EXPECT_EQ(log->applications, 0);

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry(folder);
  // Set up before the failure, because the alert file is expected in the Log folder under this
  // path.
  registry.WriteOrkestelKey(folder.Path());
  TOLEExcel* failing = New<TOLEExcel>(nullptr);
  failing->SetConnected(true);
  log->failOn = "Quit";
  // An exception leaving Free would fail the test here. The application is released even though
  // its Quit was refused.
  failing->Free();
  EXPECT_EQ(log->applications, 0);
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Log")) logs.push_back(entry.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].filename().string().rfind("Alert_OleExcel_", 0), 0u);
  EXPECT_NE(folder.Read("Log/" + logs[0].filename().string()).find("Excel refused Quit"), std::string::npos);
}

TEST_F(OleExcelTest, NothingHappensWhileDesigned) {
  excel->SetState(csDesigning);
  // In the designing state the request is dropped without an error, and no application is created.
  excel->SetConnected(true);
  EXPECT_FALSE(excel->Connected());
  EXPECT_EQ(log->applications, 0);
}

}  // namespace

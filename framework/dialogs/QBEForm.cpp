// The query-by-example dialog: its resource, the condition grid and the texts it hands back.
#include "framework/dialogs/QBEForm.h"

#include <algorithm>

#include "framework/data/AppServerIntf.h"
#include "framework/data/dmBase.h"
#include "framework/dialogs/DocuCondition.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/base/CompUtils.h"
#include "framework/services/libStrs.h"
#include "platform/db/wwClientDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace vorn {
namespace {

using xkv::TRect;

// The section name passed to GetLangMsg for the grid captions, the operator table and the message
// lines. Each call there also passes a default text.
constexpr const char* kSection = "TQBEForm";
// One operator a line, shown text TAB operator. FormCreate loads this text, or the one GetLangMsg
// gives for it, into the pick list of column 1, and ConditionContext hands the same lines to
// RowConditionText. The first line matters: FirstShown puts its shown text into a row that has no
// operator yet.
constexpr const char* kDefaultOperators =
    "等于\t=\r\n大于或等于\t>=\r\n小于或等于\t<=\r\n大于\t>\r\n小于\t<\r\n不等于\t<>\r\n起始于\tLLIKE\r\n"
    "终止于\tRLIKE\r\n包含\tILIKE\r\n存在于\tIN\r\n";
// The operators of pages 1 and 2 by their position in the operator combo: the SQL operator and the
// pattern around the value.
struct PageOperator {
  // Used to fill the combo. AssignCondition goes by the position in the table, not by this text,
  // so it may be reworded freely.
  const char* Shown;
  const char* Sql;
  // Before and After enclose the typed value ahead of quoting: the value AB becomes AB% with the
  // seventh entry, %AB with the eighth and %AB% with the ninth.
  const char* Before;
  const char* After;
};
// BuildPage adds these to the operator combo in this order and AssignCondition uses the combo's
// ItemIndex as index into the table, so the combo must not be sorted or get entries of its own.
constexpr PageOperator kPageOperators[] = {
    {"等于", "=", "", ""},      {"大于或等于", ">=", "", ""}, {"小于或等于", "<=", "", ""},
    {"大于", ">", "", ""},      {"小于", "<", "", ""},         {"不等于", "<>", "", ""},
    {"起始于", "like", "", "%"}, {"终止于", "like", "%", ""},   {"包含", "like", "%", "%"},
};
// Fields that go to the end of the field lists of pages 1 and 2. They are offered under their own
// names without the tests for visibility and column name that other fields have to pass.
constexpr const char* kSystemFields[] = {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE",
                                         "FLAG"};
// The fields that page 1 offers for the table ATTACH although their names do not end in a number.
// The comparison in IsAttachField minds case, unlike the one for the system fields.
constexpr const char* kAttachFields[] = {"Parent", "KeyValues", "CompanyID", "UserID",   "Type",    "SeqNo",
                                         "FileName", "DocID",   "Revision",  "AddDate", "AddTime", "KeyFields"};
// Indexed by ToolButton1->Tag, 0 to 3. Each name with "Execute" added must be a handler name
// registered in the class definition below, because ToolButton1Click looks the method up by that
// text.
constexpr const char* kViewStyleNames[] = {"ViewIcon", "ViewSmallIcon", "ViewList", "ViewReport"};
// A field of one of these types gets its value written without quotes in AssignCondition and has
// its typing filtered by ForFloatKeyPress. A field of another type is compared with a quoted
// string.
constexpr xkv::TFieldType kFloatKeyTypes[] = {xkv::ftSmallint, xkv::ftInteger, xkv::ftWord, xkv::ftFloat, xkv::ftBytes};
// The grid's columns are 0 field label, 1 operator, 2 value and 3 connector. The cell order in a
// saved scheme follows them, so moving a column would make the stored schemes land in the wrong
// cells.
constexpr int kValueCol = 2;
constexpr int kConnectorCol = 3;
constexpr xkv::TColor kOddRowColor = static_cast<xkv::TColor>(0xECFFFB);
constexpr xkv::TColor kEvenRowColor = static_cast<xkv::TColor>(0xE7F9CE);
constexpr xkv::TColor kValueEditColor = static_cast<xkv::TColor>(0xAFFFFF);
constexpr xkv::TColor kLineHintColor = static_cast<xkv::TColor>(0xDDFFFF);
// DrawText flags of a text with tab stops every 4 characters.
constexpr xkv::UINT kHintTextFlags = xkv::DT_EXPANDTABS | xkv::DT_TABSTOP | (4 << 8);
// The separators of a saved scheme are control characters because its parts hold line breaks and
// tabs themselves. This one ends a grid row in a scheme of page 0, and the line of a sort item in
// a scheme of the other pages.
constexpr char kRowEnd = '\x08';
constexpr char kTopRowEnd = '\x07';
constexpr char kPart = '\x03';
// This is a tab, which the sort line contains too. Reading still works because RestoreScheme first
// cuts the line at #8 and looks for the tab only in what follows.
constexpr char kSortFlagEnd = '\x09';

// Creates a control, names it and places it. The owner is the component it belongs to, the parent
// the window it appears in; parent may be null, as for the tab sheets, which are attached through
// SetPageControl instead. The name may point into a temporary string, since it is used before the
// call returns.
template <class T>
T* Make(xkv::TComponent* owner, xkv::TWinControl* parent, const char* name, TRect bounds,
        const AnsiString& caption = {}) {
  T* c = new T(owner);
  c->SetName(name);
  if (parent) c->SetParent(parent);
  c->SetBoundsRect(bounds);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// Turns a position and a size into edges: Box(440, 8, 80, 25) gives left 440, top 8, right 520,
// bottom 33.
TRect Box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

bool IsSystemFieldName(const AnsiString& name) {
  return std::any_of(std::begin(kSystemFields), std::end(kSystemFields),
                     [&](const char* f) { return xkv::SameText(f, name); });
}

bool IsAttachField(const AnsiString& name) {
  return std::any_of(std::begin(kAttachFields), std::end(kAttachFields), [&](const char* f) { return name == f; });
}

bool IsFloatKeyType(xkv::TFieldType type) {
  return std::find(std::begin(kFloatKeyTypes), std::end(kFloatKeyTypes), type) != std::end(kFloatKeyTypes);
}

// CREATE_DATE and MODI_DATE hold time stamps that begin with "YYYYMMDD".
bool IsDateName(const AnsiString& name) {
  return xkv::SameText(name, "CREATE_DATE") || xkv::SameText(name, "MODI_DATE");
}

// Whether the field's text handlers are the named published handlers of its data module.
bool HasHandlers(xkv::TField* field, const char* setText, const char* getText) {
  // A field carries no mark of being a date, so its kind is read from the handlers set on it: both
  // must be the very methods which the owner of its data set publishes under the given names. A
  // field without data set or owner is of no such kind. The final Assigned test keeps two empty
  // methods from counting as a match.
  xkv::TComponent* module = field->DataSet() ? field->DataSet()->Owner() : nullptr;
  if (!module) return false;
  return field->OnSetText.Method() == module->ClassType()->MethodAddress(module, setText) &&
         field->OnGetText.Method() == module->ClassType()->MethodAddress(module, getText) &&
         field->OnSetText.Assigned();
}

// The two time stamp fields are known by name, the others by their handlers. So CREATE_DATE is
// treated as a date even when its data module has set no handlers on it.
bool IsDateField(xkv::TField* f) {
  return IsDateName(f->FieldName()) || HasHandlers(f, "DateFieldSetText", "DateFieldGetText");
}
bool IsYearMonthField(xkv::TField* f) { return HasHandlers(f, "YMFieldSetText", "YMFieldGetText"); }
bool IsYearField(xkv::TField* f) { return HasHandlers(f, "YearFieldSetText", "YearFieldGetText"); }

// The part before the tab in the first pick list line, so "AND" from the connector list; '' when
// the column has no control or the list is empty.
AnsiString FirstShown(const xkv::TCellControl* c) {
  if (!c || c->Lines()->Count() == 0) return {};
  return GetToken(c->Lines()->Get(0), "\t", 1);
}


// The text of the year-month value is valid when it has more than 5 characters and a month 1..12.
bool IsValidYearMonth(const AnsiString& text) {
  // The text is expected as YYYYMM. The length test comes first because substr throws when it
  // starts beyond the end of the text. "202412" passes, "202413" fails on its month, and "20241"
  // is too short.
  if (text.size() <= 5) return false;
  // The default 0 lies outside 1..12, so two characters that are no number are refused by the same
  // range test.
  int month = xkv::StrToIntDef(text.substr(4, 2), 0);
  return month >= 1 && month <= 12;
}

// The parts of a text cut at every Sep; a trailing empty part is dropped.
std::vector<AnsiString> CutAll(AnsiString text, const AnsiString& sep) {
  // An empty part between two separators is kept, which RestoreScheme needs because it takes the
  // parts by position: an empty sort list must not move the detail text forward. The loop ends
  // once CutHead has used up the text.
  std::vector<AnsiString> parts;
  while (!text.empty()) {
    AnsiString head;
    CutHead(text, sep, head);
    parts.push_back(head);
  }
  return parts;
}

// The hint window of a long sort-list line: its text 8 pixels in and 2 down, inside a frame.
class TLineHintWindow : public xkv::THintWindow {
  XKV_CLASS(TLineHintWindow, xkv::THintWindow)
public:
  // The colour is set here because Paint fills the window with the window's own colour.
  explicit TLineHintWindow(xkv::TComponent* AOwner) : xkv::THintWindow(AOwner) { SetColor(kLineHintColor); }

protected:
  void Paint() override {
    // The rectangle comes before the text because it fills its inside with the brush and would
    // cover text drawn earlier. The font is set on the canvas each time, so it follows the one
    // that ListBox1MouseMove assigns after creating the window.
    xkv::TCanvas* c = Canvas();
    c->SetFont(Font());
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(xkv::clBlack);
    const TRect r = ClientRect();
    c->Rectangle(r);
    TRect text{r.Left + 8, r.Top + 2, r.Right, r.Bottom};
    c->DrawText(Caption(), text, kHintTextFlags);
  }
};

XKV_DEFINE_CLASS(TLineHintWindow, xkv::THintWindow)

}  // namespace

// Registers the handlers under their names. ToolButton1Click finds the four view handlers through
// these names at run time, so a renamed entry still compiles but is no longer found; change
// kViewStyleNames along with it.
XKV_DEFINE_CLASS(
    TQBEForm, TXKForm,
    meta.Handler("FormCreate", &TQBEForm::FormCreate)
        .Handler("FormDestroy", &TQBEForm::FormDestroy)
        .Handler("FormShow", &TQBEForm::FormShow)
        .Handler("FormActivate", &TQBEForm::FormActivate)
        .Handler("FormClose", &TQBEForm::FormClose)
        .Handler("FormKeyPress", &TQBEForm::FormKeyPress)
        .Handler("ExtPageControl1Change", &TQBEForm::ExtPageControl1Change)
        .Handler("BBOKClick", &TQBEForm::BBOKClick)
        .Handler("DoCondition", &TQBEForm::DoCondition)
        .Handler("cbTopRowKeyPress", &TQBEForm::cbTopRowKeyPress)
        .Handler("sg1SelectCell", &TQBEForm::sg1SelectCell)
        .Handler("sg1PickListClick", &TQBEForm::sg1PickListClick)
        .Handler("sg1KeyDown", &TQBEForm::sg1KeyDown)
        .Handler("sg1KeyPress", &TQBEForm::sg1KeyPress)
        .Handler("sg1MouseDown", &TQBEForm::sg1MouseDown)
        .Handler("sg1ValidateEdit", &TQBEForm::sg1ValidateEdit)
        .Handler("sg1CalcCellColors", &TQBEForm::sg1CalcCellColors)
        .Handler("sg1MouseWheel", &TQBEForm::sg1MouseWheel)
        .Handler("cboFieldDrawItem", &TQBEForm::cboFieldDrawItem)
        .Handler("ListBox1MouseMove", &TQBEForm::ListBox1MouseMove)
        .Handler("TabSheet2MouseMove", &TQBEForm::TabSheet2MouseMove)
        .Handler("ListBox2DragOver", &TQBEForm::ListBox2DragOver)
        .Handler("ListBox2DragDrop", &TQBEForm::ListBox2DragDrop)
        .Handler("cboFieldChange", &TQBEForm::cboFieldChange)
        .Handler("cboField2Change", &TQBEForm::cboField2Change)
        .Handler("ForFloatKeyPress", &TQBEForm::ForFloatKeyPress)
        .Handler("DateFieldDBComboDlgExit", &TQBEForm::DateFieldDBComboDlgExit)
        .Handler("BbAssignClick", &TQBEForm::BbAssignClick)
        .Handler("BbAssign2Click", &TQBEForm::BbAssign2Click)
        .Handler("BBClearClick", &TQBEForm::BBClearClick)
        .Handler("BBClear2Click", &TQBEForm::BBClear2Click)
        .Handler("Memo1Change", &TQBEForm::Memo1Change)
        .Handler("Memo2Change", &TQBEForm::Memo2Change)
        .Handler("chkBodyClick", &TQBEForm::chkBodyClick)
        .Handler("ListBox1DblClick", &TQBEForm::ListBox1DblClick)
        .Handler("ListBox2DblClick", &TQBEForm::ListBox2DblClick)
        .Handler("btnInsertClick", &TQBEForm::btnInsertClick)
        .Handler("btnOpenClick", &TQBEForm::btnOpenClick)
        .Handler("btnDeleteClick", &TQBEForm::btnDeleteClick)
        .Handler("lstConditionEdited", &TQBEForm::lstConditionEdited)
        .Handler("lstConditionKeyDown", &TQBEForm::lstConditionKeyDown)
        .Handler("ViewIconExecute", &TQBEForm::ViewIconExecute)
        .Handler("ViewSmallIconExecute", &TQBEForm::ViewSmallIconExecute)
        .Handler("ViewListExecute", &TQBEForm::ViewListExecute)
        .Handler("ViewReportExecute", &TQBEForm::ViewReportExecute)
        .Handler("ToolButton1Click", &TQBEForm::ToolButton1Click))

// ---------------------------------------------------------------- resource

TQBEForm::TQBEForm(xkv::TComponent* AOwner) : TXKForm(AOwner) {
  SetName("QBEForm");
  // The controls have to exist before BindHandlers, which reaches through the member pointers that
  // BuildResource fills.
  BuildResource();
  BindHandlers();
}

TQBEForm::~TQBEForm() = default;

// Builds the controls in the order in which they claim room: the top and bottom panels, the scheme
// panel at the right, and the page control, which takes the rest. Of 618 by 443 this leaves 618 -
// 188 = 430 across and 443 - 33 - 41 = 369 down, the size given to ExtPageControl1.
void TQBEForm::BuildResource() {
  SetCaption("设置查询条件");
  SetBorderStyle(xkv::bsDialog);
  SetClientWidth(618);
  SetClientHeight(443);
  // The form sees keys before the focused control does, so that FormKeyPress can prepare the grid
  // for Enter and catch Escape.
  SetKeyPreview(true);
  SetPosition(xkv::poScreenCenter);
  Font()->SetName("宋体");
  Font()->SetHeight(-13);

  Panel2 = Make<xkv::TPanel>(this, this, "Panel2", Box(0, 0, 618, 33));
  Panel2->SetAlign(xkv::alTop);
  cbTopRow = Make<TXkComboBox>(this, Panel2, "cbTopRow", Box(110, 6, 90, 21));
  cbTopRow->SetCaption("总信息笔数限制");
  for (const char* n : {"500", "0", "100", "200", "1000", "1500"}) cbTopRow->Items()->Add(n);
  // The same limit that GetRecordLimit returns when the text is no number.
  cbTopRow->SetText("500");

  Panel1 = Make<xkv::TPanel>(this, this, "Panel1", Box(0, 402, 618, 41));
  Panel1->SetAlign(xkv::alBottom);
  BBOK = Make<xkv::TBitBtn>(this, Panel1, "BBOK", Box(440, 8, 80, 25), "确定(&O)");
  BBOK->SetDefault(true);
  // The click both ends the dialog with mrOk and runs BBOKClick, so the condition texts are ready
  // when ShowModal returns to AskCondition.
  BBOK->SetModalResult(xkv::mrOk);
  BBCancel = Make<xkv::TBitBtn>(this, Panel1, "BBCancel", Box(528, 8, 80, 25), "取消(&C)");
  BBCancel->SetCancel(true);
  BBCancel->SetModalResult(xkv::mrCancel);
  // An invisible memo serves as the message table: MessageLine reads the line whose index is the
  // TQBEMessage value. The lines must therefore stay in the order of that enumeration, here and in
  // the text that FormCreate loads over them.
  moMsgLNG = Make<xkv::TMemo>(this, Panel1, "moMsgLNG", Box(8, 8, 40, 20));
  moMsgLNG->SetVisible(false);
#if XKV_EDITION < 9
  for (const char* line : {"希望您能够先输入您要找的信息!", "方案保存失败!", "方案名称", "创建时间", "方案载入失败!",
                           "确实要删除此方案吗？", "输入的日期信息错误, 请重新输入!", "输入的年月信息错误, 请重新输入!",
                           "方案名不可空白!", "方案名长度不可大于20!", "此方案名称已经存在！", "更改方案名失败!"})
    moMsgLNG->Lines()->Add(line);
#endif

  BuildSchemePanel();

  ExtPageControl1 = Make<TExtPageControl>(this, this, "ExtPageControl1", Box(0, 33, 430, 369));
  ExtPageControl1->SetAlign(xkv::alClient);
  // Each page fills the page control's area below its tabs.
  auto page = [&](const char* name, const char* caption) {
    // Created without a parent, because setting the page control is what places the sheet.
    auto* sheet = Make<xkv::TTabSheet>(this, nullptr, name, Box(4, 24, 422, 341), caption);
    sheet->SetPageControl(ExtPageControl1);
    return sheet;
  };
  // The order of creation gives the page indexes used throughout: 0 the grid, 1 the master
  // conditions, 2 the detail conditions. The index is also stored with each saved scheme, so
  // changing the order would make old schemes open on the wrong page.
  TabSheet1 = page("TabSheet1", "一般选项");
  TabSheet2 = page("TabSheet2", "高级设置");
  TabSheet3 = page("TabSheet3", "单身设置");
  TabSheet30 = page("TabSheet30", "");
  TabSheet30->SetTabVisible(false);

  sg1 = Make<xkv::TStringAlignGrid>(this, TabSheet1, "sg1", Box(0, 0, 422, 341));
  sg1->SetColCount(4);
  // Row 0 holds the captions and the conditions start at row 1. Two rows are the minimum that the
  // other grid methods keep: they clear the last condition row instead of deleting it.
  sg1->SetRowCount(2);
  sg1->SetFixedRows(1);
  sg1->SetFixedCols(0);
  sg1->SetDefaultRowHeight(20);
  const int widths[] = {131, 88, 187, 32};
  for (int c = 0; c < 4; ++c) sg1->SetColWidths(c, widths[c]);
  // With goAlwaysShowEditor the current cell stays in edit mode, which is why DoCondition and
  // btnInsertClick close the editor for a moment before the cells are read.
  sg1->SetOptions({xkv::goFixedVertLine, xkv::goFixedHorzLine, xkv::goVertLine, xkv::goHorzLine, xkv::goRowSizing,
                   xkv::goColSizing, xkv::goEditing, xkv::goTabs, xkv::goAlwaysShowEditor});
  sg1->SetColor(kOddRowColor);
  sg1->AutoEditNextCell = true;

  BuildPage(TabSheet2, true);
  BuildPage(TabSheet3, false);
  // Eight sets of label, operator combo and edit with numbered names on the page whose tab is
  // hidden. Each set is 28 pixels below the one before, so the third starts at 8 + 2 * 28 = 64.
  for (int i = 1; i <= 8; ++i) {
    const int top = 8 + (i - 1) * 28;
    AnsiString n = xkv::IntToStr(i);
    Make<xkv::TLabel>(this, TabSheet30, ("lblKeyField" + n).c_str(), Box(8, top, 80, 13));
    auto* filter = Make<xkv::TComboBox>(this, TabSheet30, ("cboKeyFilter" + n).c_str(), Box(96, top, 60, 21));
    for (const char* op : {"<", "<=", "=", ">=", ">", "like"}) filter->Items()->Add(op);
    Make<xkv::TEdit>(this, TabSheet30, ("edKeyValue" + n).c_str(), Box(164, top, 160, 21));
  }
}

// The free-condition page of the master table (with its sort list) or of the detail table.
void TQBEForm::BuildPage(xkv::TTabSheet* Page, bool Master) {
  // Both pages are built by the same code and differ in their names: those of the detail page end
  // in "2". The controls are collected in locals first and stored in the members of the right page
  // at the end; a control added here needs a member for each page.
  const char* suffix = Master ? "" : "2";
  auto name = [&](const char* base) { return AnsiString(base) + suffix; };
  auto* field = Make<xkv::TComboBox>(this, Page, name("cboField").c_str(), Box(8, 8, 200, 22));
  // Owner drawn because the lines contain a tab, which cboFieldDrawItem expands so that label and
  // column name stand in two columns.
  field->SetStyle(xkv::csOwnerDrawFixed);
  auto* op = Make<xkv::TComboBox>(this, Page, name("CbOperator").c_str(), Box(212, 8, 90, 22));
  op->SetStyle(xkv::csDropDownList);
  for (const PageOperator& o : kPageOperators) op->Items()->Add(o.Shown);
  // A data set in memory gives the value editors a real field to work on. SetupValueEditor can
  // then put the edit mask and the text handlers of the chosen field on "QBE", so a value is typed
  // and stored as it would be in the document.
  auto* temp = xkv::New<xkv::TClientDataSet>(this);
  temp->SetName(name("cdsTemp"));
  temp->FieldDefs().Add("QBE", xkv::ftString, 255);
  for (int k = 1; k <= 8; ++k) {
    const AnsiString number = xkv::IntToStr(k);
    temp->FieldDefs().Add("K" + number, xkv::ftString, 20);
  }
  temp->CreateDataSet();
  auto* source = xkv::New<xkv::TDataSource>(this);
  source->SetName(name("dsTemp"));
  source->SetDataSet(temp);
  // The combo and the check box lie in the same place and edit the same field. SetupValueEditor
  // shows one and hides the other, according to the chosen field.
  auto* value = Make<xkv::TwwDBComboBox>(this, Page, name("cboValue").c_str(), Box(306, 8, 110, 22));
  value->SetDataSource(source);
  value->SetDataField("QBE");
  value->SetColor(kValueEditColor);
  auto* check = Make<TFDbCheckBox>(this, Page, name("ckbValue").c_str(), Box(306, 8, 110, 22));
  check->SetDataSource(source);
  check->SetDataField("QBE");
  check->SetVisible(false);
  auto* assign = Make<xkv::TBitBtn>(this, Page, name("BbAssign").c_str(), Box(8, 36, 75, 25), "添加(&A)");
  auto* clear = Make<xkv::TBitBtn>(this, Page, name("BBClear").c_str(), Box(88, 36, 75, 25), "清除(&L)");
  auto* logic = Make<xkv::TRadioGroup>(this, Page, name("rgLogic").c_str(), Box(168, 30, 150, 36), "条件关系");
  logic->SetColumns(2);
  logic->Items()->Add("AND");
  logic->Items()->Add("OR");
  // There is nothing to connect yet; the group is enabled once the page's memo has a line.
  logic->SetEnabled(false);
  // The memo names do not follow the suffix rule: they are Memo1 and Memo2. The master's memo ends
  // at 70 + 120 = 190, above the sort lists which start at 196; the detail page has no sort lists
  // and uses the height down to 330.
  auto* memo = Make<xkv::TMemo>(this, Page, (Master ? "Memo1" : "Memo2"), Box(8, 70, 408, Master ? 120 : 260));
  memo->SetScrollBars(xkv::ssVertical);
  if (Master) {
    cboField = field, CbOperator = op, cdsTemp = temp, dsTemp = source, cboValue = value, ckbValue = check;
    BbAssign = assign, BBClear = clear, rgLogic = logic, Memo1 = memo;
    chkBody = Make<TBitCheckBox>(this, Page, "chkBody", Box(324, 40, 100, 17), "含单身筛选条件");
    // Stays hidden until SetupBody describes a detail table and the record limit panel is visible.
    chkBody->SetVisible(false);
    Label1 = Make<xkv::TLabel>(this, Page, "Label1", Box(8, 196, 100, 13), "设置排序字段");
    ListBox1 = Make<TFCheckListBox>(this, Page, "ListBox1", Box(8, 212, 180, 120));
    ListBox1->SetMultiSelect(true);
    ListBox2 = Make<TFCheckListBox>(this, Page, "ListBox2", Box(236, 212, 180, 120));
    // Automatic dragging lets the user reorder the sort lines inside this list; ListBox2DragOver
    // refuses other sources. A check mark on a line means descending.
    ListBox2->SetDragMode(xkv::dmAutomatic);
    SpeedButton1 = Make<xkv::TSpeedButton>(this, Page, "SpeedButton1", Box(196, 236, 32, 25), ">");
    SpeedButton2 = Make<xkv::TSpeedButton>(this, Page, "SpeedButton2", Box(196, 276, 32, 25), "<");
  } else {
    cboField2 = field, CbOperator2 = op, cdsTemp2 = temp, dsTemp2 = source, cboValue2 = value, ckbValue2 = check;
    BbAssign2 = assign, BBClear2 = clear, rgLogic2 = logic, Memo2 = memo;
  }
}

void TQBEForm::BuildSchemePanel() {
  pnlCondition = Make<xkv::TPanel>(this, this, "pnlCondition", Box(430, 33, 188, 369));
  pnlCondition->SetAlign(xkv::alRight);
  lblCondition = Make<xkv::TLabel>(this, pnlCondition, "lblCondition", Box(0, 0, 188, 17), " 查询方案");
  ToolBar1 = Make<xkv::TToolBar>(this, pnlCondition, "ToolBar1", Box(0, 17, 188, 26));
  ToolBar1->SetShowCaptions(true);
  btnInsert = Make<xkv::TToolButton>(this, ToolBar1, "btnInsert", Box(0, 0, 44, 22), "保存(&N)");
  btnOpen = Make<xkv::TToolButton>(this, ToolBar1, "btnOpen", Box(44, 0, 44, 22), "开启(&O)");
  btnDelete = Make<xkv::TToolButton>(this, ToolBar1, "btnDelete", Box(88, 0, 44, 22), "删除(&D)");
  ToolButton1 = Make<xkv::TToolButton>(this, ToolBar1, "ToolButton1", Box(132, 0, 44, 22));
  ToolButton1->SetStyle(xkv::tbsDropDown);
  mnList = new xkv::TPopupMenu(this);
  mnList->SetName("mnList");
  // The four entries are radio items, so that the menu shows the one view style in use;
  // SetViewStyle checks the entry that belongs to the style it sets.
  auto item = [&](const char* name, const char* caption) {
    auto* m = new xkv::TMenuItem(this);
    m->SetName(name);
    m->SetCaption(caption);
    m->SetRadioItem(true);
    mnList->Items()->Add(m);
    return m;
  };
  N7 = item("N7", "大型图标(&G)");
  N8 = item("N8", "小型图标(&M)");
  N9 = item("N9", "清单(&L)");
  N10 = item("N10", "详细信息(&D)");
  N7->SetChecked(true);
  ToolButton1->SetDropdownMenu(mnList);
  lstCondition = Make<xkv::TListView>(this, pnlCondition, "lstCondition", Box(0, 43, 188, 326));
  // The schemes are sorted by their caption, so an index in this list says nothing about the
  // record position in cdsSaveCondition. Selected schemes are looked up by name for that reason.
  lstCondition->SetSortType(xkv::stText);
}

void TQBEForm::BindHandlers() {
  using xkv::Bind;
  // Several controls share one handler: both sort lists the hint handler, the two arrow buttons
  // the double-click handlers of the lists, and a double click on a scheme the open button's. A
  // change in such a handler affects each of its users.
  OnCreate = Bind(this, &TQBEForm::FormCreate);
  OnDestroy = Bind(this, &TQBEForm::FormDestroy);
  OnShow = Bind(this, &TQBEForm::FormShow);
  OnActivate = Bind(this, &TQBEForm::FormActivate);
  OnClose = Bind(this, &TQBEForm::FormClose);
  OnKeyPress = Bind(this, &TQBEForm::FormKeyPress);
  ExtPageControl1->OnChange = Bind(this, &TQBEForm::ExtPageControl1Change);
  BBOK->OnClick = Bind(this, &TQBEForm::BBOKClick);
  cbTopRow->OnKeyPress = Bind(this, &TQBEForm::cbTopRowKeyPress);
  sg1->OnSelectCell = Bind(this, &TQBEForm::sg1SelectCell);
  sg1->OnComboBoxClick = Bind(this, &TQBEForm::sg1PickListClick);
  sg1->OnKeyDown = Bind(this, &TQBEForm::sg1KeyDown);
  sg1->OnKeyPress = Bind(this, &TQBEForm::sg1KeyPress);
  sg1->OnMouseDown = Bind(this, &TQBEForm::sg1MouseDown);
  sg1->OnValidateEdit = Bind(this, &TQBEForm::sg1ValidateEdit);
  sg1->OnCalcCellColors = Bind(this, &TQBEForm::sg1CalcCellColors);
  sg1->OnMouseWheel = Bind(this, &TQBEForm::sg1MouseWheel);
  for (xkv::TComboBox* field : {cboField, cboField2}) field->OnDrawItem = Bind(this, &TQBEForm::cboFieldDrawItem);
  for (TFCheckListBox* list : {ListBox1, ListBox2}) list->OnMouseMove = Bind(this, &TQBEForm::ListBox1MouseMove);
  TabSheet2->OnMouseMove = Bind(this, &TQBEForm::TabSheet2MouseMove);
  ListBox2->OnDragOver = Bind(this, &TQBEForm::ListBox2DragOver);
  ListBox2->OnDragDrop = Bind(this, &TQBEForm::ListBox2DragDrop);
  cboField->OnChange = Bind(this, &TQBEForm::cboFieldChange);
  cboField2->OnChange = Bind(this, &TQBEForm::cboField2Change);
  BbAssign->OnClick = Bind(this, &TQBEForm::BbAssignClick);
  BbAssign2->OnClick = Bind(this, &TQBEForm::BbAssign2Click);
  BBClear->OnClick = Bind(this, &TQBEForm::BBClearClick);
  BBClear2->OnClick = Bind(this, &TQBEForm::BBClear2Click);
  Memo1->OnChange = Bind(this, &TQBEForm::Memo1Change);
  Memo2->OnChange = Bind(this, &TQBEForm::Memo2Change);
  chkBody->OnClick = Bind(this, &TQBEForm::chkBodyClick);
  ListBox1->OnDblClick = Bind(this, &TQBEForm::ListBox1DblClick);
  SpeedButton1->OnClick = Bind(this, &TQBEForm::ListBox1DblClick);
  ListBox2->OnDblClick = Bind(this, &TQBEForm::ListBox2DblClick);
  SpeedButton2->OnClick = Bind(this, &TQBEForm::ListBox2DblClick);
  btnInsert->OnClick = Bind(this, &TQBEForm::btnInsertClick);
  btnOpen->OnClick = Bind(this, &TQBEForm::btnOpenClick);
  lstCondition->OnDblClick = Bind(this, &TQBEForm::btnOpenClick);
  btnDelete->OnClick = Bind(this, &TQBEForm::btnDeleteClick);
  lstCondition->OnKeyDown = Bind(this, &TQBEForm::lstConditionKeyDown);
  N7->OnClick = Bind(this, &TQBEForm::ViewIconExecute);
  N8->OnClick = Bind(this, &TQBEForm::ViewSmallIconExecute);
  N9->OnClick = Bind(this, &TQBEForm::ViewListExecute);
  N10->OnClick = Bind(this, &TQBEForm::ViewReportExecute);
  ToolButton1->OnClick = Bind(this, &TQBEForm::ToolButton1Click);
}

// ---------------------------------------------------------------- creation and life

void TQBEForm::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  FieldNameList = std::make_unique<xkv::TStringList>();
  BodyFieldNameList = std::make_unique<xkv::TStringList>();
  // Position 0 is set so that an operator and a connector are always chosen at the start;
  // AssignCondition takes both by index.
  for (xkv::TComboBox* op : {CbOperator, CbOperator2}) op->SetItemIndex(0);
  for (xkv::TRadioGroup* logic : {rgLogic, rgLogic2}) logic->SetItemIndex(0);
  // Each temporary data set gets a single record that is left in edit state. SetupValueEditor
  // clears the QBE field without calling Edit, so without these steps it would write to a data set
  // that is not being edited.
  for (xkv::TClientDataSet* temp : {cdsTemp, cdsTemp2}) {
    temp->Append();
    temp->Post();
    temp->Edit();
  }
  FirstActivation = true;
  HasBody = false;
  ExtPageControl1->SetActivePageIndex(0);
  TabSheet3->SetTabVisible(false);
  // Says whether the form's texts have been through the conversion in SetupMaster. The methods
  // that build field lines look at it to decide whether a label still has to be converted.
  TextsConverted = false;

  AnsiString text;
  GetLangMsg(kSection, "C_Operators", kDefaultOperators, false, text);
  xkv::TStringList lines;
  lines.SetText(text);
  // The lines hold shown text and stored operator, and the same lines later act as the operator
  // table in ConditionContext.
  sg1->SetColPickList(1, lines, true);
  // AND comes first and is therefore the connector that a new row starts with.
  lines.SetText("AND\r\nOR");
  sg1->SetColPickList(kConnectorCol, lines, true);
  // The digits in a name are column and row: "Cells10" is the caption of column 1 in row 0. The
  // connector column gets no caption.
  const char* const captions[][2] = {{"Cells00", "查询字段"}, {"Cells10", "操作符"}, {"Cells20", "条件"}};
  for (int c = 0; c < 3; ++c) {
    GetLangMsg(kSection, captions[c][0], captions[c][1], false, text);
    sg1->SetCells(c, 0, text);
  }
  GetLangMsg(kSection, "moMsgLngLines", moMsgLNG->Lines()->Text(), false, text);
  moMsgLNG->Lines()->SetText(text);

  AnsiString uiCodePage;
  GetUICodePage(uiCodePage);
  const bool chinese = uiCodePage == "936" || uiCodePage == "950";
  // The number of characters to which the labels are padded before the tab in the field lines.
  LabelWidth = chinese ? 14 : 22;
  // The tab width for DrawText stands in the second byte of its flags: 1024 is 4 * 256, a stop
  // every 4 characters, and 2048 is 8 * 256, one every 8.
  TabStopFormat = chinese ? 1024 : 2048;
  // The form's font must be on the canvas before the next line measures the text height, or the
  // items would get the height of another font.
  Canvas()->Font()->Assign(Font());
  const int itemHeight = chinese ? Canvas()->TextHeight("测试") + 2 : Canvas()->TextHeight("Test") + 5;
  for (xkv::TComboBox* field : {cboField, cboField2}) field->SetItemHeight(itemHeight);
  // No list line has a hint; real lines start at 0.
  HintItemIndex = -1;
}

void TQBEForm::FormDestroy(xkv::TObject*) {
  // The hint window and the field descriptions are the things released by hand here.
  FreeHintWindow();
  if (recordInfos_) recordInfos_->ClearRecordInfo();
}

void TQBEForm::FormShow(xkv::TObject* Sender) {
  TXKForm::FormShow(Sender);
  // The widths are measured when the dialog is shown, because the combos are filled by SetupMaster
  // and SetupBody, after creation.
  AdjustDropDownWidths();
  AnsiString uiCodePage;
  GetUICodePage(uiCodePage);
  if (uiCodePage == "950") cbTopRow->SetStyle(xkv::csDropDown);
}

void TQBEForm::FormActivate(xkv::TObject*) {
  // Done once in the life of the dialog; a second pass would make the memo 10 pixels taller again.
  // The extra height is given when either the record limit panel or the detail part is absent.
  if (FirstActivation) {
    ExtPageControl1->SetActivePageIndex(0);
    if (!Panel2->Visible() || !HasBody) Memo1->SetHeight(Memo1->Height() + 10);
  }
  // A dialog with a detail part starts every activation with the detail filter switched off. If
  // the detail page was the active one, page 1 takes its place, so that the user is not left on a
  // page whose tab is hidden.
  if (chkBody->Visible()) {
    if (ExtPageControl1->ActivePageIndex() == 2) {
      TabSheet3->SetTabVisible(false);
      ExtPageControl1->SetActivePageIndex(1);
    }
    TabSheet3->SetTabVisible(false);
    chkBody->SetChecked(false);
  }
  ApplyDefaultButton();
  FirstActivation = false;
}

void TQBEForm::FormClose(xkv::TObject*, xkv::TCloseAction&) {
  FreeHintWindow();
  HintItemIndex = -1;
}

void TQBEForm::FreeHintWindow() {
  // Setting the pointer to null makes repeated calls harmless; the mouse, close and destroy
  // handlers all call this without knowing whether a hint is showing.
  if (!HintWindow) return;
  HintWindow->Free();
  HintWindow = nullptr;
}

// On the grid page Enter moves through the cells, so OK must not be the default button there. On
// the other pages Enter confirms the dialog.
void TQBEForm::ApplyDefaultButton() { BBOK->SetDefault(ExtPageControl1->ActivePageIndex() != 0); }

void TQBEForm::ExtPageControl1Change(xkv::TObject*) { ApplyDefaultButton(); }

void TQBEForm::FormKeyPress(xkv::TObject*, char& Key) {
  // Enter in the last column: the grid is told in advance where to go, to a new row when
  // NewRowIndex allows one, otherwise back to the first cell.
  if (Key == '\r' && sg1->Col() == sg1->ColCount() - 1)
    sg1->AfterLastCellEdit = NewRowIndex(xkv::VK_RETURN) >= 0 ? xkv::lc_newcolrow : xkv::lc_first;
  // Escape is swallowed and closes the dialog as cancelled, whichever control has the focus.
  if (Key == '\x1B') {
    Key = 0;
    SetModalResult(xkv::mrCancel);
  }
}

void TQBEForm::cbTopRowKeyPress(xkv::TObject*, char& Key) {
  // Lets digits and backspace through. The cast is needed because isdigit is undefined for
  // negative values, which the bytes of Chinese characters can have as plain char.
  if (!std::isdigit(static_cast<unsigned char>(Key)) && Key != '\b') Key = 0;
}

AnsiString TQBEForm::MessageLine(TQBEMessage Index) const {
  // Gives '' for a message the memo has no line for, which can happen when the loaded text is
  // shorter than the enumeration.
  return Index < moMsgLNG->Lines()->Count() ? moMsgLNG->Lines()->Get(Index) : AnsiString();
}

void TQBEForm::ShowMessageLine(TQBEMessage Index) {
  MsgDlg(MessageLine(Index), xkv::mtError, {xkv::mbOK});
}

TdmRadical* TQBEForm::DataModule() const {
  // Null before SetupMaster and when the data set's owner is of another class. Callers have to
  // test the result; most then leave out the step that needs the module.
  return MasterDataSet ? dynamic_cast<TdmRadical*>(MasterDataSet->Owner()) : nullptr;
}

TfrmRadical* TQBEForm::DocumentForm() const { return dynamic_cast<TfrmRadical*>(Owner()); }

// The four conversions between the character forms of a text. What is saved goes through ToDB and
// comes back through FromDB; the WHERE text handed to the caller goes through ToProgram. Use the
// same direction for both sides of a comparison, as with the scheme names given to Locate.
AnsiString TQBEForm::ToDB(const AnsiString& Text) const { return XkConverter->DisplayToDB(Text).ToStr(); }
AnsiString TQBEForm::FromDB(const AnsiString& Text) const { return XkConverter->DBToDisplay(Text).ToStr(); }
AnsiString TQBEForm::ToProgram(const AnsiString& Text) const { return XkConverter->DisplayToProgram(Text).ToStr(); }
AnsiString TQBEForm::ToDisplay(const AnsiString& Text) const { return XkConverter->ProgramToDisplay(Text).ToStr(); }

// ---------------------------------------------------------------- binding

void TQBEForm::SetupMaster(xkv::TClientDataSet* DataSet, const AnsiString& TableName, const AnsiString& KeyFields,
                           const AnsiString& SelectList, bool HideRecordLimit) {
  // The table, its keys and the select list must be set before BuildFieldLists and
  // BuildGridFieldInfo, which read them. The description list has to exist before the grid is
  // filled, and FillKeyRows comes last because it picks fields from what the others have prepared.
  MasterDataSet = DataSet;
  MasterTable = TableName;
  MasterKeyFields = KeyFields;
  MasterSelectList = xkv::Trim(SelectList);
  // For this table the select list passed in is replaced by a fixed one, written as expression and
  // alias.
  if (TableName == "ATTACH")
    MasterSelectList = "XKVMA.MA002 UserName, ADM.MB002 ProgName, XKV.MB002 CompanyName, DVT.Status, DVT.DocName, "
                       "DVT.DocType, DVT.Description";
  BuildFieldLists();
  Panel2->SetVisible(!HideRecordLimit);
  // 33 is the height of the hidden panel, so the pages keep their size.
  if (HideRecordLimit) SetHeight(Height() - 33);
  ExtPageControl1->SetActivePageIndex(0);
  recordInfos_ = std::make_unique<TRecordInfoList>();
  lstCondition->Columns()->Clear();
  for (TQBEMessage line : {qmSchemeName, qmCreateDate}) {
    xkv::TListColumn* column = lstCondition->Columns()->Add();
    column->SetCaption(MessageLine(line));
    column->SetWidth(Canvas()->TextWidth(column->Caption()) + 16);
    if (line == qmSchemeName) column->SetAlignment(xkv::taRightJustify);
  }
  LoadSchemeList();
  BuildGridFieldInfo();
  // The form's texts are converted a single time. The flag guards against a second pass, when
  // SetupMaster is called again, over texts that are converted already.
  if (!TextsConverted) {
    XkConverter->ConvertWithExclusions(this, xkv::VarArrayOf({AnsiString()}), true);
    TextsConverted = true;
  }
  FillKeyRows();
}

void TQBEForm::ClearGrid() {
  while (sg1->RowCount() > 2) sg1->DeleteRow(sg1->RowCount() - 1);
  // The last condition row is emptied, not deleted. ResetCell also drops what sg1PickListClick has
  // put on a cell, such as its mask, its pick list or its check box.
  for (int c = 0; c < sg1->ColCount(); ++c) {
    sg1->SetCells(c, 1, "");
    sg1->ResetCell(c, 1);
  }
  // Without this, picking the label that was current before the clearing would look like no change
  // to sg1PickListClick, and the value cell would not be set up.
  CurrentFieldLabel.clear();
}

void TQBEForm::BuildGridFieldInfo() {
  recordInfos_->ClearRecordInfo();
  ClearGrid();
  xkv::TStringList fieldLines;
  // The fields come from the module's cdsMain and, if there is none, from the master data set. The
  // pick lists come from the combo boxes placed on the owner's gdHead, so the grid offers the same
  // choices as the document.
  TdmRadical* module = DataModule();
  auto* main = module ? dynamic_cast<xkv::TDataSet*>(module->FindComponent("cdsMain")) : nullptr;
  if (!main) main = MasterDataSet;
  auto* grid = Owner() ? dynamic_cast<xkv::TWinControl*>(Owner()->FindComponent("gdHead")) : nullptr;
  AnsiString dateMask, ymMask;
  if (module) module->DateFieldEditMask(dateMask), module->YMFieldEditMask(ymMask);
  for (int i = 0; i < main->FieldCount(); ++i) {
    xkv::TField* f = main->Fields(i);
    // Offered are visible data fields whose type counts as text or number; FieldTypeClass gives -1
    // for the rest.
    if (f->FieldKind() != xkv::fkData || !f->Visible() || FieldTypeClass(f->DataType()) < 0) continue;
    auto* info = xkv::New<TRecordInfo>();
    info->DisplayLabel = xkv::Trim(f->DisplayLabel());
    info->DataType = f->DataType();
    // The description belongs to the list only after AddObject, so a field that turns out not to
    // be offered must be freed here.
    if (!GridFieldExpression(f->FieldName(), MasterTable, MasterSelectList, info->Expression)) {
      info->Free();
      continue;
    }
    // The mask does more than guide typing: sg1ValidateEdit compares it with the module's masks to
    // find out whether a cell holds a date or a year-month.
    info->EditMask = IsDateField(f) ? dateMask : IsYearMonthField(f) ? ymMask : AnsiString();
    AnsiString controlType, params;
    if (xkv::wwDataSet_GetControl(main, f->FieldName(), controlType, params) && controlType == "CheckBox") {
      info->IsCheckBox = true;
      // The cell becomes a check box with fixed values, for which a mask makes no sense.
      info->EditMask.clear();
    }
    for (int k = 0; grid && k < grid->ControlCount(); ++k)
      if (auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(grid->Controls(k)))
        if (xkv::SameText(combo->DataField(), f->FieldName())) info->PickList->Assign(combo->Items());
    recordInfos_->AddObject(f->FieldName() + "=" + info->DisplayLabel, info);
    // The label shown in the grid may be the converted form of DisplayLabel, depending on whether
    // the form's texts have been converted already. The line is shown text TAB field name.
    AnsiString label = TextsConverted ? info->DisplayLabel : ToProgram(info->DisplayLabel);
    fieldLines.Add(label + "\t" + f->FieldName());
  }
  sg1->SetColPickList(0, fieldLines, true);
}

void TQBEForm::PrepareRow(int Row, const AnsiString& FieldLabel) {
  // Acts as if the user had picked the field. sg1PickListClick works on the current cell and does
  // nothing outside column 0, so the grid must be moved to that cell before the label is written
  // and the handler called.
  sg1->MoveColRow(0, Row, true, false);
  sg1->SetCells(0, Row, FieldLabel);
  sg1PickListClick(sg1);
}

void TQBEForm::FillKeyRows() {
  // Gives the dialog one prepared row for each visible key field. The first uses the empty row 1
  // and each further one is appended, so with two visible keys the grid ends with RowCount 3.
  bool filled = false;
  for (int i = 1; i <= CountFields(MasterKeyFields, ","); ++i) {
    xkv::TField* f = MasterDataSet->FindField(xkv::Trim(GetToken(MasterKeyFields, ",", i)));
#if XKV_EDITION >= 9
    // In this edition a key field which the data set does not have is passed over.
    if (!f || !f->Visible()) continue;
#else
    if (!f) f = MasterDataSet->FieldByName(xkv::Trim(GetToken(MasterKeyFields, ",", i)));
    if (!f->Visible()) continue;
#endif
    int row = 1;
    if (filled) {
      sg1->SetRowCount(sg1->RowCount() + 1);
      row = sg1->RowCount() - 1;
    }
    PrepareRow(row, f->DisplayLabel());
    filled = true;
  }
  // Leaves the user at the value of the first key, ready to type.
  if (filled) sg1->MoveColRow(kValueCol, 1, true, false);
}

// ---------------------------------------------------------------- the grid

void TQBEForm::sg1SelectCell(xkv::TObject*, int ACol, int ARow, bool&) {
  if (ARow < 1 || ARow >= sg1->RowCount()) return;
  // A row entered for the first time gets the first operator and connector, so that it is complete
  // as soon as field and value are filled in.
  if (sg1->Cells(1, ARow).empty()) sg1->SetCells(1, ARow, FirstShown(sg1->ColControl(1)));
  if (sg1->Cells(kConnectorCol, ARow).empty())
    sg1->SetCells(kConnectorCol, ARow, FirstShown(sg1->ColControl(kConnectorCol)));
  if (ACol != 0) return;
  TRecordInfo* info = recordInfos_ ? recordInfos_->FindRecordInfo(sg1->Cells(0, ARow)) : nullptr;
  // Entering column 0 records the row's field: its label, by which sg1PickListClick detects a
  // change, and in Tag whether the field is a number, which sg1KeyPress uses to filter typing.
  sg1->Tag = info && FieldTypeClass(info->DataType) == 0 ? 1 : 0;
  CurrentFieldLabel = sg1->Cells(0, ARow);
}

void TQBEForm::sg1PickListClick(xkv::TObject*) {
  const int row = sg1->Row();
  // Picking the same field again must not lose the value already typed, so only a changed label
  // goes further.
  if (sg1->Col() != 0 || row < 1 || sg1->Cells(0, row) == CurrentFieldLabel) return;
  CurrentFieldLabel = sg1->Cells(0, row);
  // The old value and the old kind of cell belong to the previous field. They are removed before
  // the new settings, because ResetCell would otherwise undo those.
  sg1->SetCells(kValueCol, row, "");
  sg1->ResetCell(kValueCol, row);
  TRecordInfo* info = recordInfos_ ? recordInfos_->FindRecordInfo(CurrentFieldLabel) : nullptr;
  if (!info) return;
  // The right alignment also serves as a mark: sg1ValidateEdit treats a right-aligned value as a
  // number. A numeric field with a pick list is left out, as its cell shows texts.
  if (FieldTypeClass(info->DataType) == 0 && info->PickList->Count() == 0)
    sg1->SetAlignCell(kValueCol, row, xkv::TMyAlign::alRight);
  // The cell switches between Y and N and starts with N, so the row has a value even if the user
  // never touches the box. Mask and pick list do not apply, hence the early return.
  if (info->IsCheckBox) {
    sg1->SetCellCheckBox(kValueCol, row, "Y;N");
    sg1->SetCells(kValueCol, row, "N");
    return;
  }
  sg1->SetEditMaskCell(kValueCol, row, info->EditMask);
  if (info->PickList->Count() > 0) sg1->SetCellPickList(kValueCol, row, *info->PickList, true);
}

void TQBEForm::AppendConditionRow() {
  // The operator and the connector are filled before the move, so the row is complete when it
  // becomes the current one.
  sg1->SetRowCount(sg1->RowCount() + 1);
  const int row = sg1->RowCount() - 1;
  sg1->SetCells(1, row, FirstShown(sg1->ColControl(1)));
  sg1->SetCells(kConnectorCol, row, FirstShown(sg1->ColControl(kConnectorCol)));
  sg1->MoveColRow(sg1->Col(), row, true, true);
}

void TQBEForm::sg1KeyDown(xkv::TObject*, xkv::Word& Key, xkv::TShiftState Shift) {
  if (Shift.Contains(xkv::ssAlt)) return;  // Alt+Down drops a pick list down
  if (Key == xkv::VK_UP || Key == xkv::VK_DOWN) {
    // Rows without a field are dropped as soon as the user moves up or down. The removal can
    // itself change the current row, so the key is used up and does not move the selection once
    // more.
    if (RemoveBlankRows() > 0) {
      Key = 0;
      return;
    }
  }
  // Ctrl+Delete removes the current row. The last remaining condition row is emptied instead, and
  // after the deletion of the bottom row the selection is moved back onto an existing one.
  if (Key == xkv::VK_DELETE && Shift.Contains(xkv::ssCtrl)) {
    Key = 0;
    if (sg1->RowCount() > 2) {
      sg1->DeleteRow(sg1->Row());
      if (sg1->Row() >= sg1->RowCount()) sg1->MoveColRow(sg1->Col(), sg1->RowCount() - 1, true, true);
    } else {
      for (int c = 0; c < sg1->ColCount(); ++c) sg1->SetCells(c, 1, "");
    }
    return;
  }
  // Down on the last row opens a new one, provided that each existing row has a field.
  if (Key == xkv::VK_DOWN && sg1->Row() == sg1->RowCount() - 1 && NewRowIndex(Key) >= 0) {
    Key = 0;
    AppendConditionRow();
  }
}

void TQBEForm::sg1KeyPress(xkv::TObject*, char& Key) {
  if (sg1->Tag == 1 && !std::isdigit(static_cast<unsigned char>(Key)) && Key != '.' && Key != '\b') Key = 0;
}

void TQBEForm::sg1MouseDown(xkv::TObject*, xkv::TMouseButton, xkv::TShiftState, int X, int Y) {
  int col = -1, row = -1;
  sg1->MouseToCell(X, Y, col, row);
  // A click in a filled row outside column 0 cleans up blank rows. Clicks in the field column do
  // not, so that a blank row survives while the user picks its field.
  if (row >= 1 && col >= 1 && !sg1->Cells(0, row).empty()) RemoveBlankRows();
}

int TQBEForm::NewRowIndex(xkv::Word) const {
  const xkv::TCellControl* fields = sg1->ColControl(0);
  // The result is the index a new row would get, or -1 when none may be added. Without any field
  // to choose, a further row is pointless.
  if (!fields || fields->Lines()->Count() == 0) return -1;
  int result = -1;
  // A row can be added from the last row only. With a single condition row its operator and
  // connector must be filled as well. With RowCount 3, the selection on row 2 and a field in both
  // rows, the result is 3.
  if (sg1->Row() == sg1->RowCount() - 1) {
    if (sg1->RowCount() > 2) result = sg1->RowCount();
    else if (!sg1->Cells(1, 1).empty() && !sg1->Cells(kConnectorCol, 1).empty()) result = sg1->RowCount();
  }
  // One row without a field anywhere is enough to forbid a new one.
  for (int r = 1; r < sg1->RowCount(); ++r)
    if (sg1->Cells(0, r).empty()) return -1;
  return result;
}

int TQBEForm::RemoveBlankRows() {
  int removed = 0;
  // Runs from the bottom up, so that a deletion does not shift rows still to be looked at. The
  // sole condition row is emptied instead of deleted but counts in the result too, so callers see
  // a value above 0 in that case as well.
  for (int r = sg1->RowCount() - 1; r >= 1; --r) {
    if (!sg1->Cells(0, r).empty()) continue;
    if (sg1->RowCount() > 2) {
      sg1->DeleteRow(r);
    } else {
      for (int c = 0; c < sg1->ColCount(); ++c) sg1->SetCells(c, r, "");
    }
    ++removed;
  }
  if (sg1->Row() >= sg1->RowCount()) sg1->MoveColRow(sg1->Col(), sg1->RowCount() - 1, true, true);
  return removed;
}

void TQBEForm::sg1ValidateEdit(xkv::TObject*, int ACol, int ARow, bool& Accept) {
  AnsiString text = sg1->Cells(ACol, ARow);
  TdmRadical* module = DataModule();
  // Other columns, empty values and dialogs without a data module are accepted unchecked; the date
  // layout and the masks come from the module.
  if (ACol != kValueCol || text.empty() || !module) return;
  AnsiString number, dateMask, ymMask;
  module->DateFieldEditMask(dateMask);
  module->YMFieldEditMask(ymMask);
  const AnsiString mask = sg1->EditMaskCell(ACol, ARow);
  // The kind of the value is read from what sg1PickListClick put on the cell: right alignment
  // means number, and the mask tells date from year-month. An unreadable number is blanked without
  // a message, while a bad date is refused and the user kept at the cell.
  if (sg1->AlignCell(ACol, ARow) == xkv::TMyAlign::alRight) {
    if (!ShortestNumber(text, number)) sg1->SetCells(ACol, ARow, "");
  } else if (!mask.empty() && mask == dateMask) {
    if (!IsValidYYYYMMDD(NormalizeDateText(text, module->DateFormatCode, module->DateSeparator))) {
      ShowMessageLine(qmBadDate);
      Accept = false;
    }
  } else if (!mask.empty() && mask == ymMask) {
    if (!IsValidYearMonth(YearMonthToStorage(text, module->DateFormatCode, module->DateSeparator))) {
      ShowMessageLine(qmBadYearMonth);
      Accept = false;
    }
  }
}

void TQBEForm::sg1CalcCellColors(xkv::TObject*, int, int ARow, xkv::TGridDrawState State, xkv::TBrush* ABrush,
                                 xkv::TFont* AFont) {
  // Caption cells keep the grid's own colours. The others alternate by row, starting with the odd
  // colour in row 1.
  if (State.Contains(xkv::gdFixed)) return;
  ABrush->SetColor(ARow % 2 == 1 ? kOddRowColor : kEvenRowColor);
  AFont->SetColor(xkv::clBlack);
}

void TQBEForm::sg1MouseWheel(xkv::TObject*, xkv::TShiftState, int, xkv::TPoint, bool& Handled) {
  // When blank rows were removed, the wheel turn counts as handled and the grid does not scroll as
  // well.
  Handled = RemoveBlankRows() > 0;
}

TConditionContext TQBEForm::ConditionContext() const {
  TConditionContext context;
  // The operator table is the pick list the user chose from, so a translated shown text is found
  // again when the condition is built.
  context.Operators = sg1->ColControl(1) ? sg1->ColControl(1)->Lines() : nullptr;
  if (TdmRadical* module = DataModule()) {
    context.DateFormatCode = module->DateFormatCode;
    context.DateSeparator = module->DateSeparator;
    module->DateFieldEditMask(context.DateEditMask);
    module->YMFieldEditMask(context.YMEditMask);
  }
  // The document form, when there is one, overrides the date layout of the data module. The masks
  // always come from the module. With neither of them the defaults of TConditionContext hold:
  // layout 1 and "/".
  if (TfrmRadical* form = DocumentForm()) {
    context.DateFormatCode = form->DateFormatCode;
    context.DateSeparator = form->DateSeparator;
  }
  return context;
}

AnsiString TQBEForm::RowCondition(int R) const {
  // Looked up by the trimmed label. An unknown label gives a null description, which
  // RowConditionText is prepared for.
  TRecordInfo* info = recordInfos_ ? recordInfos_->FindRecordInfo(xkv::Trim(sg1->Cells(0, R))) : nullptr;
  return RowConditionText(sg1->Cells(0, R), sg1->Cells(1, R), sg1->Cells(kValueCol, R),
                          sg1->Cells(kConnectorCol, R), info, ConditionContext());
}

AnsiString TQBEForm::GridCondition() const {
  std::vector<AnsiString> rows;
  // A row without a condition yields '' here and is left out by JoinRowConditions, so blank rows
  // need no treatment of their own.
  for (int r = 1; r < sg1->RowCount(); ++r) rows.push_back(RowCondition(r));
  return JoinRowConditions(rows);
}

// ---------------------------------------------------------------- condition texts

std::vector<std::pair<AnsiString, bool>> TQBEForm::SortItems() const {
  std::vector<std::pair<AnsiString, bool>> items;
  for (int i = 0; i < ListBox2->Items()->Count(); ++i)
    items.emplace_back(ListBox2->Items()->Get(i), ListBox2->ItemChecked(i));
  return items;
}

void TQBEForm::DoCondition() {
  // The page is remembered because ChosenWhere is called later and must pick the text that was
  // built for this page, even if another page has become active since.
  ConfirmedPage = ExtPageControl1->ActivePageIndex();
  if (ConfirmedPage == 0) {
    // Closing the cell editor comes before GridCondition reads the cells, so that an entry still
    // being typed is part of the condition; the editor is then shown again.
    if (sg1->EditorMode()) {
      sg1->SetEditorMode(false);
      sg1->ShowEditor();
    }
    MasterWhere = GridCondition();
    // The grid page has no sort list. The empty text makes AskCondition fall back to the key
    // fields.
    SortText.clear();
    return;
  }
  // With the detail filter on, both memos go into FullWhere; MasterWhere then holds the master
  // part alone.
  if (chkBody->Checked()) {
    MasterWhere = xkv::Trim(Memo1->Lines()->Text());
    DetailWhere = xkv::Trim(Memo2->Lines()->Text());
    FullWhere = DetailFullWhere(MasterWhere, DetailWhere, {MasterTable, MasterKeyFields, BodyTable, BodyKeyFields, JoinText});
  } else {
    MasterWhere = Memo1->Lines()->Text();
  }
  SortText = SortClause(SortItems(), MasterTable, MasterSelectList);
}

void TQBEForm::BBOKClick(xkv::TObject*) { DoCondition(); }

AnsiString TQBEForm::ChosenWhere() const {
  // FullWhere is written only when the detail filter is on, and never for the grid page, where it
  // could still hold the text of an earlier confirmation. In those cases MasterWhere is the
  // answer.
  return (ConfirmedPage == 1 || ConfirmedPage == 2) && chkBody->Checked() ? FullWhere : MasterWhere;
}

bool TQBEForm::AskCondition(AnsiString& Where, AnsiString& Order) {
  // On cancel neither parameter is touched, so the caller keeps its previous condition and order.
  if (ShowModal() != xkv::mrOk) return false;
  Order = xkv::Trim(SortText).empty() ? MasterKeyFields : SortText;
  Where = ToProgram(ChosenWhere());
  return true;
}

void TQBEForm::GetWhere(AnsiString& Where) const { Where = ChosenWhere(); }

void TQBEForm::BuildCondition(AnsiString& Where, AnsiString& Order) {
  // Builds the texts from the current page without showing the dialog. Unlike AskCondition it
  // returns an empty Order when no sort line is set. Where is changed for the pages 0 to 2 and
  // otherwise left as passed in.
  DoCondition();
  if (ConfirmedPage >= 0 && ConfirmedPage <= 2) Where = ToProgram(ChosenWhere());
  Order = SortText;
}

// An empty text or one that is no number counts as 500.
int TQBEForm::GetRecordLimit() const { return xkv::StrToIntDef(xkv::Trim(cbTopRow->Text()), 500); }

void TQBEForm::SetRecordLimit(int N) {
  AnsiString text = xkv::IntToStr(N);
  int index = cbTopRow->Items()->IndexOf(text);
  // A limit outside the list is added on top: SetRecordLimit(300) puts "300" before "500" and
  // selects it.
  if (index < 0) {
    cbTopRow->Items()->Insert(0, text);
    index = 0;
  }
  cbTopRow->SetItemIndex(index);
  cbTopRow->SetText(text);
}

// ---------------------------------------------------------------- pages 1 and 2

namespace {

// The select list as "expression alias" parts ("alias=expression" turned round).
std::vector<AnsiString> SelectParts(const AnsiString& selectList) {
  std::vector<AnsiString> parts;
  for (const AnsiString& raw : CutAll(selectList, ",")) {
    AnsiString part = xkv::Trim(raw);
    size_t eq = part.find('=');
    AnsiString alias = eq == AnsiString::npos ? AnsiString() : part.substr(0, eq);
    // "UserName=XKVMA.MA002" becomes "XKVMA.MA002 UserName", so later searches find the alias
    // behind its expression in either notation. When the text before the sign contains a blank it
    // is no alias, and the part stays as it is.
    if (!alias.empty() && alias.find(' ') == AnsiString::npos)
      part = xkv::Trim(part.substr(eq + 1)) + " " + alias;
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

// The field lines of page 1: padded label TAB field name (or the expression of an alias of the select
// list), the system fields last.
void TQBEForm::BuildFieldLists() {
  // Lines and names are filled in step: the ItemIndex of the combo is used as index into
  // FieldNameList to find the field behind a line. Any line added, skipped or moved needs the same
  // done to its name.
  xkv::TStringList lines, systemLines, names, systemNames;
  std::vector<AnsiString> parts = SelectParts(MasterSelectList);
  for (int i = 0; i < MasterDataSet->FieldCount(); ++i) {
    xkv::TField* f = MasterDataSet->Fields(i);
    if (f->FieldKind() != xkv::fkData) continue;
    const AnsiString name = f->FieldName();
    // Padding to LabelWidth brings the labels to one length, so the text after the tab starts in
    // the same column.
    AnsiString label = PadRight(TextsConverted ? f->DisplayLabel() : ToDB(f->DisplayLabel()), LabelWidth);
    if (IsSystemFieldName(name)) {
      systemLines.Add(label + "\t" + name);
      systemNames.Add(name);
      continue;
    }
    AnsiString second;
    // A visible field whose name ends in a two-digit number above 0 is taken as a column of the
    // table and offered under its own name.
    if ((f->Visible() && IsRealColumn(name, 2)) || (MasterTable == "ATTACH" && IsAttachField(name))) {
      second = name;
    } else if (f->Visible()) {
      // Other visible fields are taken for aliases. The expression is what stands before the
      // alias: in "XKVMA.MA002 UserName" the alias starts at position 13, so the first 12
      // characters are taken and trimmed to "XKVMA.MA002". An alias not found in a filled select
      // list is offered under its own name.
      auto part = std::find_if(parts.begin(), parts.end(), [&](const AnsiString& p) { return FindWholeWord(name, p) > 0; });
      if (part != parts.end()) second = xkv::Trim(part->substr(0, static_cast<size_t>(FindWholeWord(name, *part)) - 1));
      else if (!parts.empty()) second = name;
    }
    // Reached by invisible fields, and by aliases when there is no select list; they are not
    // offered.
    if (second.empty()) continue;
    lines.Add(label + "\t" + second);
    names.Add(name);
  }
  // Both pairs are joined in the same order, which keeps index and name together.
  lines.AddStrings(systemLines);
  names.AddStrings(systemNames);
  cboField->Items()->Assign(&lines);
  // The same lines serve as the choice of sort fields; SortClause later uses the part after the
  // tab.
  ListBox1->Items()->Assign(&lines);
  FieldNameList->Assign(&names);
  if (lines.Count() > 0) {
    cboField->SetItemIndex(0);
    // The value editor must fit the field selected in the line before.
    SetupValueEditor(true);
  }
}

// The field lines of page 2, as page 1's from the detail data set.
void TQBEForm::BuildBodyFieldLists() {
  xkv::TStringList lines, systemLines, names, systemNames;
  std::vector<AnsiString> parts = SelectParts(BodySelectList);
  for (int i = 0; i < BodyDataSet->FieldCount(); ++i) {
    xkv::TField* f = BodyDataSet->Fields(i);
    if (f->FieldKind() != xkv::fkData) continue;
    const AnsiString name = f->FieldName();
    AnsiString label = PadRight(f->DisplayLabel(), LabelWidth);
    if (IsSystemFieldName(name)) {
      systemLines.Add(label + "\t" + name);
      systemNames.Add(name);
      continue;
    }
    AnsiString second;
    bool column = IsRealColumn(name, 2) || IsRealColumn(name, 3);
    // Detail columns may end in a three-digit number as well. For the table ATTACH every data
    // field is offered under its own name, visible or not.
    if (BodyTable == "ATTACH" || (f->Visible() && column)) {
      second = name;
    } else if (f->Visible()) {
      auto part = std::find_if(parts.begin(), parts.end(), [&](const AnsiString& p) { return FindWholeWord(name, p) > 0; });
      // An expression that contains a subquery is not offered: second stays empty and the field is
      // skipped below.
      if (part != parts.end() && xkv::Pos("SELECT", xkv::UpperCase(*part)) == 0)
        second = xkv::Trim(part->substr(0, static_cast<size_t>(FindWholeWord(name, *part)) - 1));
      else if (part == parts.end() && !parts.empty()) second = name;
      if (part == parts.end() && !TextsConverted) label = PadRight(ToDB(f->DisplayLabel()), LabelWidth);
    }
    if (second.empty()) continue;
    AnsiString line = label + "\t" + second;
    // Once the form has been converted, the lines added later have to be brought to the display
    // form here, since SetupMaster does not convert a second time.
    lines.Add(TextsConverted ? ToDisplay(line) : line);
    names.Add(name);
  }
  lines.AddStrings(systemLines);
  names.AddStrings(systemNames);
  cboField2->Items()->Assign(&lines);
  BodyFieldNameList->Assign(&names);
  if (lines.Count() > 0) {
    cboField2->SetItemIndex(0);
    SetupValueEditor(false);
  }
}

AnsiString TQBEForm::GetFieldControlInfo(xkv::TField* Field) const {
  AnsiString controlType, params;
  // Describes the control the document uses for the field, in a form that SetupValueEditor takes
  // apart: "CheckBox;" with the two values, such as "CheckBox;Y;N", or "CustomEdit;" with the
  // lines of the combo box that the parameters name on the owner. Anything else gives ''.
  if (!xkv::wwDataSet_GetControl(Field->DataSet(), Field->FieldName(), controlType, params)) return {};
  if (controlType == "CheckBox") return "CheckBox;" + params;
  if (controlType != "CustomEdit" || !Owner()) return {};
  auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(Owner()->FindComponent(xkv::Trim(params)));
  return combo ? "CustomEdit;" + combo->Items()->Text() : AnsiString();
}

void TQBEForm::SetupValueEditor(bool Master) {
  xkv::TComboBox* fieldCombo = Master ? cboField : cboField2;
  xkv::TStrings* names = Master ? FieldNameList.get() : BodyFieldNameList.get();
  xkv::TDataSet* dataSet = Master ? static_cast<xkv::TDataSet*>(MasterDataSet) : BodyDataSet;
  xkv::TClientDataSet* temp = Master ? cdsTemp : cdsTemp2;
  xkv::TwwDBComboBox* value = Master ? cboValue : cboValue2;
  TFDbCheckBox* check = Master ? ckbValue : ckbValue2;
  const int index = fieldCombo->ItemIndex();
  // The line index must have a matching name; with nothing selected the editor stays as it was.
  if (!dataSet || index < 0 || index >= names->Count()) return;
  xkv::TField* field = dataSet->FindField(names->Get(index));
  xkv::TField* qbe = temp->FieldByName("QBE");
  // The value typed for the previous field must not be carried over to the new one.
  qbe->Clear();
  if (!field) return;
  // An empty event is assigned for text fields, which removes the number filter left by a numeric
  // field.
  value->OnKeyPress = IsFloatKeyType(field->DataType()) ? xkv::Bind(this, &TQBEForm::ForFloatKeyPress)
                                                         : xkv::TKeyPressEvent();
  // The field's own data module is preferred, since the detail data set may live in another module
  // than the master.
  auto* module = dynamic_cast<TdmRadical*>(field->DataSet() ? field->DataSet()->Owner() : nullptr);
  if (!module) module = DataModule();
  // The QBE field is shared by all fields of the page. Mask and handlers are removed before the
  // new ones are set, or a text field chosen after a date would still be edited and checked as a
  // date.
  qbe->SetEditMask({});
  qbe->OnSetText = nullptr;
  qbe->OnGetText = nullptr;
  qbe->OnValidate = nullptr;
  AnsiString mask;
  // The tests exclude each other in this order: date, year-month, year. The year case sets no
  // validation handler.
  if (module && IsDateField(field)) {
    module->DateFieldEditMask(mask);
    qbe->OnSetText = xkv::Bind(module, &TdmRadical::DateFieldSetText);
    qbe->OnGetText = xkv::Bind(module, &TdmRadical::DateFieldGetText);
    qbe->OnValidate = xkv::Bind(module, &TdmRadical::DateFieldValidate);
  } else if (module && IsYearMonthField(field)) {
    module->YMFieldEditMask(mask);
    qbe->OnSetText = xkv::Bind(module, &TdmRadical::YMFieldSetText);
    qbe->OnGetText = xkv::Bind(module, &TdmRadical::YMFieldGetText);
    qbe->OnValidate = xkv::Bind(module, &TdmRadical::YMFieldValidate);
  } else if (module && IsYearField(field)) {
    module->YearFieldEditMask(mask);
    qbe->OnSetText = xkv::Bind(module, &TdmRadical::YearFieldSetText);
    qbe->OnGetText = xkv::Bind(module, &TdmRadical::YearFieldGetText);
  }
  qbe->SetEditMask(mask);
  const AnsiString info = GetFieldControlInfo(field);
  value->Items()->Clear();
  value->SetStyle(xkv::csDropDown);
  value->OnExit = nullptr;
  // 11 is the length of "CustomEdit;", so the combo gets the lines behind the prefix; further down
  // 9 does the same for "CheckBox;".
  if (xkv::Pos("CustomEdit;", info) == 1) value->Items()->SetText(info.substr(11));
  AnsiString dateMask;
  if (module) module->DateFieldEditMask(dateMask);
  // Whether the field is a date is recognised by its mask. An empty mask must not match an empty
  // date mask, hence the first test.
  if (!mask.empty() && mask == dateMask) value->OnExit = xkv::Bind(this, &TQBEForm::DateFieldDBComboDlgExit);
  const bool isCheck = xkv::Pos("CheckBox;", info) == 1;
  if (isCheck) {
    AnsiString values = info.substr(9);
    // "Y;N" gives Y for the checked and N for the unchecked state.
    check->SetValueChecked(GetToken(values, ";", 1));
    check->SetValueUnchecked(GetToken(values, ";", 2));
  }
  check->SetVisible(isCheck);
  value->SetVisible(!isCheck);
}

void TQBEForm::cboFieldChange(xkv::TObject*) { SetupValueEditor(true); }
void TQBEForm::cboField2Change(xkv::TObject*) { SetupValueEditor(false); }

void TQBEForm::ForFloatKeyPress(xkv::TObject* Sender, char& Key) {
  auto* combo = dynamic_cast<xkv::TCustomComboBox*>(Sender);
  // A second decimal point is refused; otherwise digits, minus, point and backspace pass.
  if (Key == '.' && combo && combo->Text().find('.') != AnsiString::npos) Key = 0;
  else if (!std::isdigit(static_cast<unsigned char>(Key)) && Key != '-' && Key != '.' && Key != '\b') Key = 0;
}

void TQBEForm::DateFieldDBComboDlgExit(xkv::TObject* Sender) {
  auto* combo = static_cast<xkv::TwwDBComboBox*>(Sender);
  AnsiString shown = combo->Text();
  AnsiString separator = DataModule() ? DataModule()->DateSeparator : AnsiString("/");
  // A masked date left without digits still shows its separators, as in "  /  /  ". When nothing
  // but blanks remains without them the field is set to null, so that AssignCondition sees no
  // value.
  if (xkv::Trim(ReplaceAll(shown, separator, "", false)).empty() && combo->Field() && !combo->Field()->IsNull())
    combo->Field()->Clear();
}

void TQBEForm::AssignCondition(bool Master) {
  xkv::TwwDBComboBox* valueCombo = Master ? cboValue : cboValue2;
  // A click leaves the combo before this runs, but a shortcut or a call from code may not. The
  // typed text is then still in the control and is written to the field first.
  if (valueCombo->Focused()) valueCombo->DataLink()->UpdateRecord();
  xkv::TClientDataSet* temp = Master ? cdsTemp : cdsTemp2;
  xkv::TField* qbe = temp->FieldByName("QBE");
  AnsiString value = qbe->IsNull() ? AnsiString() : qbe->AsString();
  // The user sees the shown text of a pick list, while the condition needs the stored value behind
  // the tab. A text that is not in the list is used as typed.
  value = MapByPickList(valueCombo->Items(), value);
  if (value.empty()) {
    ShowMessageLine(qmNoValue);
    // Focus can be set only while the form is visible and the control able to take it.
    if (Visible() && valueCombo->CanFocus()) valueCombo->SetFocus();
    return;
  }
  xkv::TComboBox* fieldCombo = Master ? cboField : cboField2;
  xkv::TComboBox* opCombo = Master ? CbOperator : CbOperator2;
  xkv::TStrings* names = Master ? FieldNameList.get() : BodyFieldNameList.get();
  xkv::TDataSet* dataSet = Master ? static_cast<xkv::TDataSet*>(MasterDataSet) : BodyDataSet;
  const AnsiString table = Master ? MasterTable : BodyTable;
  const AnsiString selectList = Master ? MasterSelectList : BodySelectList;
  const int index = fieldCombo->ItemIndex();
  // With nothing selected the index is -1 and the first operator, equality, is used.
  const int opIndex = std::clamp(opCombo->ItemIndex(), 0, static_cast<int>(std::size(kPageOperators)) - 1);
  if (index < 0 || index >= names->Count()) return;
  const PageOperator& op = kPageOperators[opIndex];
  const AnsiString pattern = op.Before + value + op.After;
  const AnsiString fieldName = names->Get(index);
  // The part after the tab is a column name or the expression of an alias, as BuildFieldLists or
  // BuildBodyFieldLists put it there.
  const AnsiString shown = GetToken(fieldCombo->Text(), "\t", 2);
  const AnsiString q = xkv::Trim(table).empty() ? AnsiString() : table + ".";
  // An expression found in the select list is used as it stands, because it carries its own table
  // name; a plain column is qualified with the page's table.
  const bool alias = IsWholeWordIn(shown, selectList) > 0;
  xkv::TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
  AnsiString condition;
  // Numbers are written without quotes: the value 5 with >= on a column MB003 of table T gives
  // "(T.MB003 >= 5)".
  if (field && IsFloatKeyType(field->DataType())) {
    condition = "(" + (alias ? shown : q + fieldName) + " " + op.Sql + " " + pattern + ")";
  } else {
    // Quotes inside the value are doubled, so that O'Neil becomes 'O''Neil' and does not end the
    // string early.
    const AnsiString quoted = "'" + ReplaceAll(pattern, "'", "''", false) + "'";
    if (alias) condition = "(" + shown + " " + op.Sql + " " + quoted + ")";
    else if (IsDateName(fieldName))
      condition = DocumentForm() && DocumentForm()->SqlType != 0
                      ? AnsiString()
                      : "(SUBSTRING(" + q + fieldName + " ,1,8 ) " + op.Sql + " " + quoted + ")";
    else condition = "(" + q + fieldName + " " + op.Sql + " " + quoted + ")";
  }
  if (condition.empty()) return;
  xkv::TMemo* memo = Master ? Memo1 : Memo2;
  xkv::TRadioGroup* logic = Master ? rgLogic : rgLogic2;
  // The first condition stands alone and each later one starts with the chosen connector, as in "
  // AND (T.MB001 = 'A')". Each is in parentheses itself, but the lines are not grouped further, so
  // SQL binds AND before OR.
  if (memo->Lines()->Count() == 0) memo->Lines()->Add(condition);
  else memo->Lines()->Add("  " + logic->Items()->Get(std::max(logic->ItemIndex(), 0)) + " " + condition);
  logic->SetEnabled(memo->Lines()->Count() > 0);
}

void TQBEForm::BbAssignClick(xkv::TObject*) { AssignCondition(true); }
void TQBEForm::BbAssign2Click(xkv::TObject*) { AssignCondition(false); }

void TQBEForm::BBClearClick(xkv::TObject*) {
  Memo1->Lines()->Clear();
  rgLogic->SetEnabled(false);
}

void TQBEForm::BBClear2Click(xkv::TObject*) {
  Memo2->Lines()->Clear();
  rgLogic2->SetEnabled(false);
}

// The memos can be edited by hand as well, so the connector choice follows their content and not
// just the two buttons.
void TQBEForm::Memo1Change(xkv::TObject*) { rgLogic->SetEnabled(Memo1->Lines()->Count() > 0); }
void TQBEForm::Memo2Change(xkv::TObject*) { rgLogic2->SetEnabled(Memo2->Lines()->Count() > 0); }

void TQBEForm::SetupBody(xkv::TClientDataSet* DataSet, const AnsiString& BodyTable_, const AnsiString& BodyKeyFields_,
                         const AnsiString& BodySelectList_, const AnsiString& JoinText_) {
  // Call this after SetupMaster: that method decides whether the record limit panel is visible,
  // which the check box for the detail filter follows, and converts the form, which the field
  // lines depend on.
  BodyDataSet = DataSet;
  BodyTable = BodyTable_;
  BodyKeyFields = BodyKeyFields_;
  HasBody = true;
  BodySelectList = xkv::Trim(BodySelectList_);
  // A blank join text keeps the one set before.
  if (!xkv::Trim(JoinText_).empty()) JoinText = JoinText_;
  chkBody->SetVisible(Panel2->Visible());
  BuildBodyFieldLists();
}

void TQBEForm::chkBodyClick(xkv::TObject*) {
  // The tab is made visible before its page is activated. Switching the filter off leads back to
  // the master conditions.
  TabSheet3->SetTabVisible(chkBody->Checked());
  ExtPageControl1->SetActivePageIndex(chkBody->Checked() ? 2 : 1);
}

void TQBEForm::ListBox1DblClick(xkv::TObject*) { CopySelectedItems(ListBox1, ListBox2); }

void TQBEForm::ListBox2DblClick(xkv::TObject*) {
  // The index is -1 when no line is selected, and then there is nothing to delete.
  if (ListBox2->ItemIndex() >= 0) ListBox2->Items()->Delete(ListBox2->ItemIndex());
}

void TQBEForm::ListBox2DragOver(xkv::TObject*, xkv::TObject* Source, int, int, xkv::TDragState, bool& Accept) {
  Accept = Source == ListBox2;
}

void TQBEForm::ListBox2DragDrop(xkv::TObject*, xkv::TObject*, int X, int Y) {
  // A drop below the last line gives no item, which MoveSortItem takes as a move to the end.
  MoveSortItem(ListBox2->ItemAtPos({X, Y}, true));
}

void TQBEForm::ListBox1MouseMove(xkv::TObject* Sender, xkv::TShiftState, int X, int Y) {
  auto* list = dynamic_cast<xkv::TCustomListBox*>(Sender);
  if (!list) return;
  const int index = list->ItemAtPos({X, Y}, true);
  // The mouse moves many times over one line; without this test the hint would be destroyed and
  // rebuilt each time. The list is compared too, because both lists share this handler and the
  // index variable.
  if (index == HintItemIndex && list == HintList) return;
  FreeHintWindow();
  HintItemIndex = index;
  HintList = list;
  if (index < 0) return;
  const TRect line = list->ItemRect(index);
  // The tab is replaced by a blank so that the measured width is that of the text the hint shows.
  const AnsiString text = ReplaceAll(list->Items()->Get(index), "\t", " ", false);
  list->Canvas()->SetFont(list->Font());
  const int textWidth = list->Canvas()->TextWidth(text);
  // A hint is needed only when the line does not fit into the list.
  if (textWidth < line.Width()) return;
  AnsiString uiCodePage;
  GetUICodePage(uiCodePage);
  // 18 pixels beyond the text cover the 8 that Paint leaves at the left and some room at the
  // right: a text 200 wide gets a window of at least 218.
  const int width = std::max(textWidth + 18, line.Width());
  const int height = list->ItemHeight() + 2 + (uiCodePage == "437" ? 4 : 0);
  const xkv::TPoint origin = list->ClientToScreen({line.Left, line.Top});
  // Moved left when it would pass the right edge of the screen.
  const int left = std::min(origin.X, xkv::Screen()->Width() - width);
  HintWindow = new TLineHintWindow(list);
  HintWindow->Font()->Assign(list->Font());
  HintWindow->ActivateHint({left, origin.Y, left + width, origin.Y + height}, text);
}

void TQBEForm::TabSheet2MouseMove(xkv::TObject*, xkv::TShiftState, int, int) {
  // The pointer has left the lists. Resetting the index makes the hint appear again when it
  // returns to the same line.
  FreeHintWindow();
  HintItemIndex = -1;
}

void TQBEForm::cboFieldDrawItem(xkv::TWinControl* Control, int Index, const TRect& Rect, xkv::TOwnerDrawState) {
  auto* combo = static_cast<xkv::TCustomComboBox*>(Control);
  xkv::TCanvas* canvas = combo->Canvas();
  // The background is painted even when there is no item, since a combo without a selection is
  // drawn with an index of -1.
  canvas->FillRect(Rect);
  if (Index < 0 || Index >= combo->Items()->Count()) return;
  TRect text{Rect.Left + 3, Rect.Top, Rect.Right, Rect.Bottom};
  canvas->DrawText(combo->Items()->Get(Index), text,
                   xkv::DT_EXPANDTABS | xkv::DT_TABSTOP | static_cast<xkv::UINT>(TabStopFormat));
}

void TQBEForm::AdjustDropDownWidths() {
  const std::pair<xkv::TComboBox*, int> combos[] = {{cboField, 60}, {cboField2, 60}, {CbOperator, 5}, {CbOperator2, 5}};
  for (const auto& [combo, extra] : combos) {
    combo->Canvas()->SetFont(combo->Font());
    int widest = 0;
    for (int i = 0; i < combo->Items()->Count(); ++i)
      widest = std::max(widest, combo->Canvas()->TextWidth(combo->Items()->Get(i)));
    // The list may not reach beyond the parent's right edge less 5 pixels: a combo at 212 in a
    // parent 422 wide gets at most 422 - 212 - 5 = 205.
    const int room = combo->Parent()->ClientWidth() - combo->Left() - 5;
    combo->Perform(xkv::CB_SETDROPPEDWIDTH, static_cast<uintptr_t>(std::min(widest + extra, room)));
  }
}

void TQBEForm::MoveSortItem(int Target) {
  const int from = ListBox2->ItemIndex();
  const int count = ListBox2->Items()->Count();
  if (from < 0) return;
  // No target, or one past the end, means the last place. The target is a position in the finished
  // list: moving A in A, B, C to 2 deletes it first, leaving B, C, and inserts it at 2, giving B,
  // C, A.
  const int to = Target < 0 || Target >= count ? count - 1 : Target;
  // The check mark is lost with the deleted line, so it is read before and set again afterwards;
  // otherwise a descending sort would turn into an ascending one.
  const bool checked = ListBox2->ItemChecked(from);
  AnsiString line = ListBox2->Items()->Get(from);
  ListBox2->Items()->Delete(from);
  ListBox2->Items()->Insert(to, line);
  ListBox2->SetItemChecked(to, checked);
  ListBox2->SetItemIndex(to);
}

// ---------------------------------------------------------------- saved schemes

AnsiString TQBEForm::SchemeText() const {
  // The format is read back by RestoreScheme and exists in stored schemes, so both must change
  // together. It starts with the record limit and #7. On the grid page each row follows as four
  // lines closed by #8.
  AnsiString text = cbTopRow->Text() + kTopRowEnd;
  if (ExtPageControl1->ActivePageIndex() == 0) {
    for (int r = 1; r < sg1->RowCount(); ++r) {
      // A row with neither field nor value says nothing and is not saved, even if it has an
      // operator and a connector.
      if (sg1->Cells(0, r).empty() && sg1->Cells(kValueCol, r).empty()) continue;
      text += sg1->Cells(0, r) + "\r\n" + sg1->Cells(1, r) + "\r\n" + sg1->Cells(kValueCol, r) + "\r\n" +
              sg1->Cells(kConnectorCol, r) + kRowEnd;
    }
    return text;
  }
  // The other pages save four parts divided by #3: the master memo, the sort items, the detail
  // flag and the detail memo. A descending sort item is its line, #8, "1" and a tab.
  text += Memo1->Lines()->Text() + kPart;
  for (const auto& [line, descending] : SortItems()) text += line + kRowEnd + (descending ? "1" : "0") + kSortFlagEnd;
  return text + kPart + (chkBody->Checked() ? "1" : "0") + kPart + Memo2->Lines()->Text();
}

Variant TQBEForm::UserProgram(const Variant& First) const {
  // The key of the saved schemes: user and program, preceded by First when it is given. With a
  // scheme name in front the order matches the "NCONDITION;CREATOR;PROGRAMME" used with Locate.
  // Without brokers both are empty.
  TBrokers* brokers = DataModule() ? DataModule()->Brokers : nullptr;
  AnsiString user = brokers ? brokers->UserID : AnsiString();
  AnsiString program = brokers ? brokers->ProgramID : AnsiString();
  return First.IsEmpty() ? xkv::VarArrayOf({user, program}) : xkv::VarArrayOf({First, user, program});
}

bool TQBEForm::SaveScheme(const AnsiString& Name, bool Replace) {
  TdmRadical* module = DataModule();
  if (!module) return false;
  try {
    Variant owner = UserProgram(Variant());
    // The server call takes these by position: name, user, date, program, text, page, replace
    // flag. owner holds the user at 0 and the program at 1.
    Variant args = xkv::VarArrayOf({ToDB(Name), owner[0], xkv::FormatDateTime("yyyymmdd", xkv::Now()), owner[1],
                                    ToDB(SchemeText()), ExtPageControl1->ActivePageIndex(), Replace});
    // The call returns an error text, so an empty result means saved. An exception also ends as
    // false, and btnInsertClick shows one message for both.
    return InsertConTable(module->AppServer, VarAnsiToWide(args, 936)).empty();
  } catch (const xkv::Exception&) {
    return false;
  }
}

void TQBEForm::LoadSchemeList() {
  TdmRadical* module = DataModule();
  if (!module || !module->cdsSaveCondition) return;
  // Style and cursor are remembered because they are changed while the list is loaded, and have to
  // be put back on success as well as on an error.
  const xkv::TViewStyle style = lstCondition->ViewStyle();
  const xkv::TCursor cursor = xkv::Screen()->Cursor();
  lstCondition->SetViewStyle(xkv::vsList);
  xkv::Screen()->SetCursor(xkv::crHourGlass);
  try {
    lstCondition->Items()->Clear();
    LoadTable(module->AppServer, VarAnsiToWide(UserProgram(Variant()), 936));
    xkv::TClientDataSet* saved = module->cdsSaveCondition;
    // Closed and opened again so that the data set delivers the records just loaded and not those
    // it held before.
    saved->Close();
    saved->Open();
    for (saved->First(); !saved->Eof(); saved->Next()) {
      xkv::TListItem* item = lstCondition->Items()->Add();
      item->SetImageIndex(0);
      AnsiString name = saved->FieldByName("NCONDITION")->AsString();
      item->SetCaption(TextsConverted ? ToDisplay(name) : name);
      AnsiString date = saved->FieldByName("CREATE_DATE")->AsString();
      // A date that is not a valid YYYYMMDD is shown as stored.
      item->SubItems()->Add(IsValidYYYYMMDD(date) ? xkv::DateToStr(DateFromYYYYMMDD(date)) : date);
    }
  } catch (const xkv::Exception& e) {
    // The display is restored before the error goes on to the caller as a new exception with the
    // same message.
    lstCondition->SetViewStyle(style);
    xkv::Screen()->SetCursor(cursor);
    throw xkv::Exception(e.Message());
  }
  lstCondition->SetViewStyle(style);
  xkv::Screen()->SetCursor(cursor);
}

void TQBEForm::AskSchemeName(Variant& Result) {
  auto* dialog = xkv::New<TfrmDocuCondition>(this);
  dialog->Brokers = DataModule() ? DataModule()->Brokers : nullptr;
  try {
    bool ok = dialog->ShowModal() == xkv::mrOk;
    // After cancel the array has a single empty name and no second element. The caller must
    // therefore test the name before it reads the replace flag.
    Result = ok ? xkv::VarArrayOf({dialog->edConName->Text(), dialog->ReplaceExisting}) : xkv::VarArrayOf({AnsiString()});
  } catch (...) {
    dialog->Free();
    throw;
  }
  dialog->Free();
}

void TQBEForm::btnInsertClick(xkv::TObject*) {
  // As in DoCondition, the open cell editor is closed first, so that the scheme contains what is
  // being typed.
  if (sg1->EditorMode()) {
    sg1->SetEditorMode(false);
    sg1->ShowEditor();
  }
  Variant answer;
  AskSchemeName(answer);
  AnsiString name = answer[0].ToStr();
  if (name.empty()) return;
  if (!SaveScheme(name, answer[1].AsBoolean())) return ShowMessageLine(qmSaveFailed);
  LoadSchemeList();
  // The owner may keep a menu of the schemes; it is asked to rebuild it if it implements
  // IQBEOwner.
  if (auto* owner = dynamic_cast<IQBEOwner*>(Owner())) owner->RebuildConditionMenu();
}

void TQBEForm::btnOpenClick(xkv::TObject*) {
  xkv::TListItem* item = lstCondition->Selected();
  TdmRadical* module = DataModule();
  if (!item || !module) return;
  xkv::TClientDataSet* saved = module->cdsSaveCondition;
  bool restored = false;
  // The caption is converted as it was when saved, or the stored name would not be found. A scheme
  // that is missing and one that cannot be restored end in the same message.
  if (saved->Locate("NCONDITION;CREATOR;PROGRAMME", UserProgram(ToDB(item->Caption()))))
    restored = RestoreScheme(saved->FieldByName("ActivePage")->AsInteger(), saved->FieldByName("VCONDITION")->AsString());
  if (!restored) ShowMessageLine(qmLoadFailed);
}

void TQBEForm::ClearBlankValues() {
  // Values of nothing but blanks, which a masked cell can leave, become truly empty.
  for (int r = 1; r < sg1->RowCount(); ++r)
    if (xkv::Trim(sg1->Cells(kValueCol, r)).empty()) sg1->SetCells(kValueCol, r, "");
}

bool TQBEForm::RestoreScheme(int PageIndex, const AnsiString& SchemeText) {
  // A scheme of a page the dialog does not have cannot be restored.
  if (PageIndex < 0 || PageIndex >= ExtPageControl1->PageCount()) return false;
  try {
    ExtPageControl1->SetActivePageIndex(PageIndex);
    AnsiString rest = SchemeText;
    AnsiString topRow;
    // Takes the record limit off the front; rest then holds the page's own part.
    CutHead(rest, AnsiString(1, kTopRowEnd), topRow);
    cbTopRow->SetText(topRow);
    if (PageIndex == 0) {
      ClearGrid();
      bool first = true;
      for (const AnsiString& raw : CutAll(rest, AnsiString(1, kRowEnd))) {
        // The text is cut into rows before the conversion, as the separators belong to the stored
        // form.
        AnsiString part = FromDB(xkv::TrimRight(raw));
        // Leading blanks and tabs are removed but not line breaks: a break at the start stands for
        // an empty field label, and dropping it would shift the cells one column to the left. If
        // nothing else is left, the whole text is erased.
        part.erase(0, std::min(part.find_first_not_of(" \t"), part.size()));
        xkv::TStringList cells;
        cells.SetText(part);
        if (!first) sg1->SetRowCount(sg1->RowCount() + 1);
        const int row = first ? 1 : sg1->RowCount() - 1;
        first = false;
        // PrepareRow goes first because it clears the value and sets up its cell for the field.
        // The stored cells are written afterwards; in the other order the value would be lost.
        PrepareRow(row, cells.Count() > 0 ? cells.Get(0) : AnsiString());
        for (int c = 0; c < sg1->ColCount() && c < cells.Count(); ++c) sg1->SetCells(c, row, cells.Get(c));
      }
      ClearBlankValues();
      return true;
    }
    ListBox2->Items()->Clear();
    std::vector<AnsiString> parts = CutAll(rest, AnsiString(1, kPart));
    // Trailing parts may be missing, since CutAll drops an empty one at the end. The resize fills
    // them with '', so the accesses below stay in range.
    parts.resize(4);
    Memo1->Lines()->SetText(FromDB(parts[0]));
    // Each item is its line up to #8, then its flag up to #9 (the line itself holds a tab).
    for (AnsiString sort = xkv::Trim(parts[1]).empty() ? AnsiString() : parts[1]; !sort.empty();) {
      AnsiString line, flag;
      CutHead(sort, AnsiString(1, kRowEnd), line);
      CutHead(sort, AnsiString(1, kSortFlagEnd), flag);
      int index = ListBox2->Items()->Add(FromDB(line));
      ListBox2->SetItemChecked(index, flag == "1");
    }
    // Anything but "1" counts as off. The tab of the detail page is then set to match, whatever
    // page was active before.
    chkBody->SetChecked(parts[2] == "1");
    TabSheet3->SetTabVisible(chkBody->Checked());
    Memo2->Lines()->SetText(FromDB(parts[3]));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TQBEForm::btnDeleteClick(xkv::TObject*) {
  xkv::TListItem* item = lstCondition->Selected();
  TdmRadical* module = DataModule();
  if (!item || !module) return;
  if (MsgDlg(MessageLine(qmConfirmDelete) + item->Caption(), xkv::mtConfirmation, {xkv::mbYes, xkv::mbNo}) != xkv::mrYes)
    return;
  // As with saving, the server call answers with an error text and '' means done. The list and the
  // owner's menu are reloaded after success only.
  AnsiString error = DeleteConTable(module->AppServer, VarAnsiToWide(UserProgram(ToDB(item->Caption())), 936));
  if (!error.empty()) throw xkv::Exception(error);
  LoadSchemeList();
  if (auto* owner = dynamic_cast<IQBEOwner*>(Owner())) owner->RebuildConditionMenu();
}

void TQBEForm::lstConditionEdited(xkv::TObject*, xkv::TListItem* Item, AnsiString& S) {
  // S is the new name and goes back to the list, so putting the old caption into it undoes the
  // edit.
  const AnsiString old = Item->Caption();
  auto refuse = [&](TQBEMessage line) {
    ShowMessageLine(line);
    S = old;
  };
  if (xkv::Trim(S).empty()) return refuse(qmNameBlank);
  // The size counts bytes, not characters, so a Chinese name reaches the limit sooner than its
  // length suggests.
  if (S.size() > 20) return refuse(qmNameTooLong);
  for (int i = 0; i < lstCondition->Items()->Count(); ++i) {
    xkv::TListItem* other = lstCondition->Items()->Item(i);
    // The edited item itself is skipped, otherwise an unchanged name would be reported as already
    // present.
    if (other != Item && other->Caption() == S) return refuse(qmNameExists);
  }
  if (S == old) return;
  TdmRadical* module = DataModule();
  if (!module) return;
  Variant from = UserProgram(ToDB(old));
  Variant to = UserProgram(ToDB(S));
  // The server is changed first. If it refuses, the old name is restored and the local record and
  // the menu stay untouched, so the places that show the name keep agreeing.
  AnsiString error = ChangeConName(module->AppServer, from, to);
  if (!error.empty()) {
    refuse(qmRenameFailed);
    throw xkv::Exception(error);
  }
  xkv::TClientDataSet* saved = module->cdsSaveCondition;
  // The loaded record gets the new name too, because btnOpenClick looks for it there and the list
  // is not reloaded after a rename.
  if (saved->Locate("NCONDITION;CREATOR;PROGRAMME", UserProgram(ToDB(old)))) {
    saved->Edit();
    saved->FieldByName("NCONDITION")->SetAsString(ToDB(S));
    saved->Post();
  }
  auto* menu = Owner() ? dynamic_cast<xkv::TMenuItem*>(Owner()->FindComponent("mnCondition")) : nullptr;
  for (int i = 0; menu && i < menu->Count(); ++i)
    if (menu->Items(i)->Caption() == old) menu->Items(i)->SetCaption(S);
}

void TQBEForm::lstConditionKeyDown(xkv::TObject*, xkv::Word&, xkv::TShiftState) {}

void TQBEForm::SetViewStyle(xkv::TViewStyle Style, xkv::TMenuItem* Item) {
  // The update lock keeps the list from redrawing while its style changes.
  lstCondition->Items()->BeginUpdate();
  lstCondition->SetViewStyle(Style);
  lstCondition->Items()->EndUpdate();
  Item->SetChecked(true);
}

void TQBEForm::ViewIconExecute(xkv::TObject*) { SetViewStyle(xkv::vsIcon, N7); }
void TQBEForm::ViewSmallIconExecute(xkv::TObject*) { SetViewStyle(xkv::vsSmallIcon, N8); }
void TQBEForm::ViewListExecute(xkv::TObject*) { SetViewStyle(xkv::vsList, N9); }
void TQBEForm::ViewReportExecute(xkv::TObject*) { SetViewStyle(xkv::vsReport, N10); }

void TQBEForm::ToolButton1Click(xkv::TObject*) {
  // Each click goes to the next style, after 3 back to 0. From 0, the large icons, the first click
  // leads to 1, the small ones.
  ToolButton1->Tag = (ToolButton1->Tag + 1) % 4;
  xkv::TMethod method = ClassType()->MethodAddress(this, AnsiString(kViewStyleNames[ToolButton1->Tag]) + "Execute");
  xkv::TNotifyEvent::FromMethod(method)(this);
}

}  // namespace vorn

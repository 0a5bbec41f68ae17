// The user options dialog.
#include "framework/dialogs/Options.h"

#include <iterator>

#include "framework/data/dmBase.h"
#include "framework/dialogs/FormParts.h"
#include "framework/dialogs/UserSettings.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace vorn {

// Builds the options dialog in code, fills its boxes from the user-defined store and writes back
// what changed. Each showing loads the boxes and then takes a snapshot of their states; saving
// compares with that snapshot, so it has to follow the loading. The two option tables drive
// loading, snapshot and saving alike, and a box missing from them is neither loaded nor stored. OK
// stores the general options one by one and the four number boxes as a single XML text, puts
// refused boxes back to the snapshot and then renews it.
XKV_DEFINE_CLASS(TfrmOptions, TfrmXKDialog,
                 meta.Handler("FormCreate", &TfrmOptions::FormCreate)
                     .Handler("FormShow", &TfrmOptions::FormShow)
                     .Handler("FormDestroy", &TfrmOptions::FormDestroy)
                     .Handler("btnOKClick", &TfrmOptions::btnOKClick)
                     .Handler("lstTypeClick", &TfrmOptions::lstTypeClick)
                     .Handler("chkNumberClick", &TfrmOptions::chkNumberClick))

namespace {

using BoxMember = TBitCheckBox* TfrmOptions::*;

// A box of the general page: its key in the user-defined store, whether it is kept per program, and
// its value when the store has none.
struct GeneralOption {
  // A pointer to member, so the table can be constant and is applied to the dialog at hand with
  // this->*.
  BoxMember Box;
  const char* Section;
  // Loading passes section and key separately; saving joins them to one path, such as
  // "InputSettings002/IsKeepOnAdd".
  const char* Key;
  bool PerProgram;
  // BuildGeneralPage checks the boxes whose default is true. Those built states remain when the
  // owner offers no IUserSettings, so change both places together.
  bool Default;
};

// The loops dereference the box of every row, so a row may stand only under the edition condition
// that also declares and builds its box.
constexpr GeneralOption kGeneralOptions[] = {
    {&TfrmOptions::chkKeepOnAdd, "InputSettings002", "IsKeepOnAdd", false, true},
    {&TfrmOptions::chkFocusPageOne, "InputSettings001", "IsFocusPageOne", false, true},
#if XKV_EDITION >= 9
    {&TfrmOptions::chkColorManage, "InputSettings003", "IsColorManage", true, false},
    {&TfrmOptions::chkFastInput, "InputSettings004", "FastInputEnabled", true, true},
#endif
};

// The boxes of the number settings, in the order of the XML text, with their element names and the
// item of lstType they belong to.
struct NumberOption {
  BoxMember Box;
  const char* Element;
  int Type;
};

// The rows follow the placeholders of kNumberSettingsXml, because NumberSettingsXml fills them by
// position. Two rows swapped here alone would store one box's state under the other's element.
constexpr NumberOption kNumberOptions[] = {
    {&TfrmOptions::chkNumberAutoZero, "QuantityFieldAutoZero", 0},
    {&TfrmOptions::chkNumberThousand, "QuantityFieldThousand", 0},
    {&TfrmOptions::chkMoneyAutoZero, "MoneyFieldAutoZero", 1},
    {&TfrmOptions::chkMoneyThousand, "MoneyFieldThousand", 1},
};

// The root element must be named as kNumberFieldsSetting, or LoadNumberSettings ignores the text
// when it is read back.
constexpr const char* kNumberSettingsXml =
    "<NumberFieldsSetting Enabled=\"True\">"
    "  <QuantityFieldAutoZero>%s</QuantityFieldAutoZero>"
    "  <QuantityFieldThousand>%s</QuantityFieldThousand>"
    "  <MoneyFieldAutoZero>%s</MoneyFieldAutoZero>"
    "  <MoneyFieldThousand>%s</MoneyFieldThousand>"
    "</NumberFieldsSetting>";

constexpr const char* kLangSection = "TfrmOptions";
constexpr const char* kNotStored = "以下选项未能保存：";
constexpr const char* kNoServer = "未连接服务器";
constexpr const char* kLocalCurrency = "sys003";
// Long enough to show the separators and short enough in decimals to show the zero filling:
// "#,##0.000" gives 9,999,999.900 and "#,##0.###" gives 9,999,999.9.
constexpr double kExampleValue = 9999999.9;
constexpr Integer kDefaultMoneyDecimals = 2;
// Matches neither panel index, so ShowOptionPanel only hides.
constexpr int kNoPanel = -1;

// The one spelling for stored values, XML and snapshot lines; SnapshotState compares with this
// "True".
AnsiString BoolText(bool Value) { return Value ? "True" : "False"; }

// A separator and "000" give "#,##0.000"; without the separator it is "###0.000".
AnsiString NumberFormat(bool Thousand, const AnsiString& Decimals) {
  return xkv::Format("#%s##0.%s", {AnsiString(Thousand ? "," : ""), Decimals});
}

}  // namespace

// The form owns every control made here, so none is deleted by hand. pgMain has to exist before
// the two page builders, which attach their sheets to it.
TfrmOptions::TfrmOptions(xkv::TComponent* owner) : TfrmXKDialog(owner) {
  SetName("frmOptions");
  SetCaption("选项");
  SetBorderIcons({xkv::biSystemMenu});
  SetPosition(xkv::poDesktopCenter);
  SetClientWidth(370);
  SetClientHeight(268);
  pgMain = PlaceControl<TExtPageControl>(this, this, "pgMain", 8, 8, 354, 216);
  BuildGeneralPage();
  BuildDisplayPage();
  btnOK = PlaceControl<xkv::TButton>(this, this, "btnOK", 198, 234, 75, 25, "确定");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(xkv::mrOk);
  btnOK->OnClick = xkv::Bind(this, &TfrmOptions::btnOKClick);
  btnCancel = PlaceControl<xkv::TButton>(this, this, "btnCancel", 284, 234, 75, 25, "取消");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(xkv::mrCancel);
  // Never visible: it only carries the caption text that FormCreate converts for the user's code
  // page.
  mmoMsg = PlaceControl<xkv::TMemo>(this, this, "mmoMsg", 8, 234, 100, 25);
  mmoMsg->SetVisible(false);
  mmoMsg->Lines()->SetText("选项");
  OnCreate = xkv::Bind(this, &TfrmOptions::FormCreate);
  OnShow = xkv::Bind(this, &TfrmOptions::FormShow);
  OnDestroy = xkv::Bind(this, &TfrmOptions::FormDestroy);
}

void TfrmOptions::BuildGeneralPage() {
  tsGeneral = xkv::New<xkv::TTabSheet>(this);
  tsGeneral->SetName("tsGeneral");
  tsGeneral->SetPageControl(pgMain);
  tsGeneral->SetCaption("常规");
  chkKeepOnAdd = PlaceControl<TBitCheckBox>(this, tsGeneral, "chkKeepOnAdd", 24, 20, 220, 17, "保存后继续录入下一笔(&N)");
  chkKeepOnAdd->SetChecked(true);
  chkFocusPageOne = PlaceControl<TBitCheckBox>(this, tsGeneral, "chkFocusPageOne", 24, 48, 220, 17, "修改时转至第一页(&F)");
  chkFocusPageOne->SetChecked(true);
#if XKV_EDITION >= 9
  // Left without SetChecked, unlike its neighbours, because its default in kGeneralOptions is
  // false.
  chkColorManage = PlaceControl<TBitCheckBox>(this, tsGeneral, "chkColorManage", 24, 76, 120, 17, "启用颜色管理");
  lblStart = PlaceControl<xkv::TLabel>(this, tsGeneral, "lblStart", 148, 78, 96, 13, "(下次开启生效)");
  lblStart->Font()->SetColor(xkv::clRed);
  chkFastInput = PlaceControl<TBitCheckBox>(this, tsGeneral, "chkFastInput", 24, 104, 120, 17, "启用模糊输入");
  chkFastInput->SetChecked(true);
  lbl02 = PlaceControl<xkv::TLabel>(this, tsGeneral, "lbl02", 148, 106, 96, 13, "(下次开启生效)");
  lbl02->Font()->SetColor(xkv::clRed);
#endif
}

// Both example panels take the same place on the sheet, so only one may be visible at a time;
// ShowOptionPanel sees to that.
void TfrmOptions::BuildDisplayPage() {
  tsDisplay = xkv::New<xkv::TTabSheet>(this);
  tsDisplay->SetName("tsDisplay");
  tsDisplay->SetPageControl(pgMain);
  tsDisplay->SetCaption("显示");
  lblType = PlaceControl<xkv::TLabel>(this, tsDisplay, "lblType", 8, 8, 60, 13, "分类(&C)");
  lstType = PlaceControl<xkv::TListBox>(this, tsDisplay, "lstType", 8, 24, 89, 81);
  // The order of the lines is fixed: index 0 is the quantity panel and 1 the money panel, in
  // ShowOptionPanel as in NumberOption::Type.
  lstType->Items()->SetText("数值\r\n金额");
  lstType->OnClick = xkv::Bind(this, &TfrmOptions::lstTypeClick);
  lblType->SetFocusControl(lstType);
  lblNumberHint = PlaceControl<xkv::TLabel>(this, tsDisplay, "lblNumberHint", 8, 116, 330, 60,
                                            "数值格式用于一般数字的表示。\r\n金额格式则提供了单价、金额的专用格式");
  lblNumberHint->SetAutoSize(false);
  lblNumberHint->SetWordWrap(true);
  pnlNumber = BuildExamplePanel("Number", "使用(,)千位分隔符(&U)", lblNumberExample, chkNumberThousand,
                                chkNumberAutoZero);
  // Valid only after BuildExamplePanel has set the label through its reference parameter; the
  // label's parent is the group box made there.
  grpNumberExample = static_cast<xkv::TGroupBox*>(lblNumberExample->Parent());
  pnlMoney = BuildExamplePanel("Money", "使用千位分隔符(,)(&U)", lblMoneyExample, chkMoneyThousand, chkMoneyAutoZero);
  grpMoneyExample = static_cast<xkv::TGroupBox*>(lblMoneyExample->Parent());
}

// The panel "pnl" Kind: the example in its group box, the thousand separator and trailing-zero boxes.
xkv::TPanel* TfrmOptions::BuildExamplePanel(const AnsiString& Kind, const AnsiString& ThousandCaption,
                                            xkv::TLabel*& Example, TBitCheckBox*& Thousand, TBitCheckBox*& AutoZero) {
  // The control names are built from Kind, for example "chkNumberThousand". The snapshot finds a
  // box by its name, so Kind must differ between panels.
  auto* panel = PlaceControl<xkv::TPanel>(this, tsDisplay, "pnl" + Kind, 104, 8, 234, 100);
  // PlaceControl skips an empty caption, and a panel may show its name as its caption, so the text
  // is cleared here.
  panel->SetCaption("");
  auto* group = PlaceControl<xkv::TGroupBox>(this, panel, "grp" + Kind + "Example", 0, 0, 234, 44, "示例");
  Example = PlaceControl<xkv::TLabel>(this, group, "lbl" + Kind + "Example", 12, 20, 210, 13);
  Thousand = PlaceControl<TBitCheckBox>(this, panel, "chk" + Kind + "Thousand", 4, 52, 220, 17, ThousandCaption);
  AutoZero = PlaceControl<TBitCheckBox>(this, panel, "chk" + Kind + "AutoZero", 4, 76, 220, 17, "小数位自动补零(&Z)");
  for (TBitCheckBox* box : {Thousand, AutoZero}) {
    // The state is set before the handler is bound, so ShowExamples cannot run from here while the
    // money controls do not yet exist.
    box->SetChecked(true);
    box->OnClick = xkv::Bind(this, &TfrmOptions::chkNumberClick);
  }
  return panel;
}

// ---------------------------------------------------------------- creation and loading

void TfrmOptions::FormCreate(xkv::TObject* Sender) {
  TfrmXKDialog::FormCreate(Sender);
  AnsiString codePage;
  GetUICodePage(codePage);
  Variant caption = XkConverter->DisplayToProgram(mmoMsg->Lines()->Strings(0));
  // Code page "950" selects conversion 2, any other code page 0.
  SetCaption(XkConverter->ConvertVariant(codePage == "950" ? 2 : 0, caption).ToStr());
  pgMain->SetActivePageIndex(0);
  // Nothing is shown until the settings are loaded; AfterLoadOptions then shows the panel of the
  // item selected in the next line.
  ShowOptionPanel(kNoPanel);
  lstType->SetItemIndex(0);
  AfterCreateOptions();
}

void TfrmOptions::FormShow(xkv::TObject* Sender) {
  TfrmXKDialog::FormShow(Sender);
  LoadOptions();
  AfterLoadOptions();
}

void TfrmOptions::FormDestroy(xkv::TObject*) { OptionSnapshot.reset(); }

// The two halves are independent: the number settings need only Brokers, the general options an
// owner that implements IUserSettings.
void TfrmOptions::LoadOptions() {
  LoadNumberSettings();
  auto* settings = dynamic_cast<IUserSettings*>(Owner());
  if (!settings) return;
  for (const GeneralOption& o : kGeneralOptions)
    (this->*o.Box)->SetChecked(settings->GetUserSettingBool(o.Section, o.Key, o.Default));
}

// The stored text is outside input: only a NumberFieldsSetting document sets the boxes, all four at
// once; anything else (no text, no XML, another document, a failed call) leaves them as they are.
void TfrmOptions::LoadNumberSettings() {
  if (!Brokers) return;
  // The states are gathered here first, so a failure halfway through the elements cannot leave
  // some boxes new and others old.
  bool states[std::size(kNumberOptions)];
  try {
    Variant reply = Brokers->CallServerFunction(
        "GetUserDefine", xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, Brokers->ProgramID,
                                          AnsiString(kNumberFieldsSetting)}));
    if (VarIsEmptyOrNull(reply) || !reply.IsString()) return;
    xkv::TXmlNode root = LoadXmlText(reply.ToStr()).DocumentElement();
    if (!root || root.NodeName() != kNumberFieldsSetting) return;
    for (size_t i = 0; i < std::size(kNumberOptions); ++i)
      states[i] = ReadXmlBoolNode(root, kNumberOptions[i].Element, true);
  } catch (const std::exception&) {
    return;
  }
  for (size_t i = 0; i < std::size(kNumberOptions); ++i) (this->*kNumberOptions[i].Box)->SetChecked(states[i]);
}

// An override has to keep the snapshot step, or saving would compare with an earlier state or with
// none.
void TfrmOptions::AfterLoadOptions() {
  ShowOptionPanel(lstType->ItemIndex());
  ShowExamples();
  SnapshotOptions();
}

// ---------------------------------------------------------------- display page

void TfrmOptions::ShowOptionPanel(int Index) {
  // Hides each panel lying directly on the sheet, also one added by a derived form; the list and
  // the labels are no panels and stay.
  for (int i = 0; i < tsDisplay->ControlCount(); ++i)
    if (auto* panel = dynamic_cast<xkv::TPanel*>(tsDisplay->Controls(i))) panel->Hide();
  if (Index == 0) pnlNumber->Show();
  if (Index == 1) pnlMoney->Show();
}

void TfrmOptions::lstTypeClick(xkv::TObject*) { ShowOptionPanel(lstType->ItemIndex()); }

void TfrmOptions::chkNumberClick(xkv::TObject*) { ShowExamples(); }

// Both examples are renewed whichever box was clicked. The money format asks for the currency's
// decimals again on each call.
void TfrmOptions::ShowExamples() {
  lblNumberExample->SetCaption(xkv::FormatFloat(BuildQuantityFormat(), kExampleValue));
  lblMoneyExample->SetCaption(xkv::FormatFloat(BuildMoneyFormat(), kExampleValue));
}

AnsiString TfrmOptions::BuildQuantityFormat() const {
  return NumberFormat(chkNumberThousand->Checked(), chkNumberAutoZero->Checked() ? "000" : "###");
}

AnsiString TfrmOptions::BuildMoneyFormat() {
  // The count must not be negative, which GetMoneyDecimals ensures. Two decimals give "00" or
  // "##", so the example reads 9,999,999.90 or 9,999,999.9.
  return NumberFormat(chkMoneyThousand->Checked(), AnsiString(GetMoneyDecimals(), chkMoneyAutoZero->Checked() ? '0' : '#'));
}

// A currency the server does not know has no decimals to tell: the example then shows two.
Integer TfrmOptions::GetMoneyDecimals() {
  TfrmRadical* form = OwnerForm();
  // Each missing link, no owner form, no IUserSettings or a data module of another class, ends in
  // a null module and thus the default.
  auto* module = form && dynamic_cast<IUserSettings*>(form) ? dynamic_cast<TdmBase*>(form->DataModule) : nullptr;
  if (!module || !Brokers) return kDefaultMoneyDecimals;
  AnsiString currency;
  Brokers->GetSysInfoValue(kLocalCurrency, currency);
  const Integer decimals = module->GetCurrencyDecimals(currency, cdtMoney);
  // Zero is a valid answer and is kept; only a negative one is replaced.
  return decimals < 0 ? kDefaultMoneyDecimals : decimals;
}

// ---------------------------------------------------------------- snapshot and saving

void TfrmOptions::SnapshotOptions() {
  // Lines such as "chkKeepOnAdd=True" let Values look a state up by box name.
  if (!OptionSnapshot) OptionSnapshot = std::make_unique<xkv::TStringList>();
  OptionSnapshot->Clear();
  for (const GeneralOption& o : kGeneralOptions)
    OptionSnapshot->Add((this->*o.Box)->Name() + "=" + BoolText((this->*o.Box)->Checked()));
  for (const NumberOption& o : kNumberOptions)
    OptionSnapshot->Add((this->*o.Box)->Name() + "=" + BoolText((this->*o.Box)->Checked()));
}

bool TfrmOptions::SnapshotState(const TBitCheckBox* Box) const {
  return OptionSnapshot && OptionSnapshot->Values(Box->Name()) == "True";
}

bool TfrmOptions::OptionChanged(const TBitCheckBox* Box) const {
  // Without a snapshot every box counts as changed and would be written.
  return !OptionSnapshot || OptionSnapshot->Values(Box->Name()) != BoolText(Box->Checked());
}

AnsiString TfrmOptions::NumberSettingsXml() const {
  xkv::VariantArgs states;
  for (const NumberOption& o : kNumberOptions) states.emplace_back(BoolText((this->*o.Box)->Checked()));
  return xkv::Format(kNumberSettingsXml, states);
}

// Edition 8 keeps every option for all programs.
bool TfrmOptions::SetUserSetting(const AnsiString& KeyPath, const AnsiString& Value,
                                 [[maybe_unused]] const AnsiString& Scope, AnsiString& Error) {
  // The result is read from Error at the end, and SaveOptions passes the same string for each
  // call, so an old text must go first.
  Error.clear();
  if (!Brokers || !IsBound(Brokers->Counter)) {
    GetLangMsg(kLangSection, "sNoServer", kNoServer, true, Error);
    return false;
  }
#if XKV_EDITION >= 9
  const AnsiString& scope = Scope;
#else
  const AnsiString scope = kAllProgramsScope;
#endif
  try {
    Variant answer = Brokers->CallServerFunction(
        "SetUserDefine", xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, scope, KeyPath, Value}));
    // A text answer is the server's refusal; an empty text or an answer of another type counts as
    // success.
    if (answer.IsString()) Error = answer.ToStr();
  } catch (const std::exception& e) {
    Error = e.what();
  }
  return Error.empty();
}

void TfrmOptions::SaveOptions() {
  AnsiString notStored;
  auto refused = [&](const AnsiString& prefix, const TBitCheckBox* box, const AnsiString& error) {
    notStored += "\r\n" + prefix + xkv::StripHotkey(box->Caption()) + ": " + error;
  };
  AnsiString error;
  for (const GeneralOption& o : kGeneralOptions) {
    TBitCheckBox* box = this->*o.Box;
    if (!OptionChanged(box)) continue;
    const AnsiString scope = o.PerProgram && Brokers ? Brokers->ProgramID : AnsiString(kAllProgramsScope);
    if (SetUserSetting(AnsiString(o.Section) + "/" + o.Key, BoolText(box->Checked()), scope, error)) continue;
    refused("", box, error);
    // Must run before the snapshot is renewed below, since the old one holds the state to return
    // to.
    box->SetChecked(SnapshotState(box));
  }
  // The four boxes share one stored text, so a single change sends all four states.
  bool numbersChanged = false;
  for (const NumberOption& o : kNumberOptions) numbersChanged = numbersChanged || OptionChanged(this->*o.Box);
  if (numbersChanged && !SetUserSetting(".", NumberSettingsXml(), kAllProgramsScope, error)) {
    for (const NumberOption& o : kNumberOptions) {
      TBitCheckBox* box = this->*o.Box;
      // Only the changed boxes are named in the message and put back; the others already match the
      // snapshot.
      if (!OptionChanged(box)) continue;
      refused(lstType->Items()->Strings(o.Type) + " ", box, error);
      box->SetChecked(SnapshotState(box));
    }
    ShowExamples();
  }
  // Stored boxes enter with their new state and refused ones with the old, so saving again would
  // not resend what was stored.
  SnapshotOptions();
  if (notStored.empty()) return;
  AnsiString heading;
  GetLangMsg(kLangSection, "sNotStored", kNotStored, true, heading);
  MsgDlg(heading + notStored, xkv::mtWarning, {xkv::mbOK});
}

void TfrmOptions::btnOKClick(xkv::TObject*) {
  // The dialog closes with OK even if something was refused. Saving finishes before the handler
  // returns, so the document form reads the boxes after any were put back.
  SetModalResult(xkv::mrOk);
  SaveOptions();
}

}  // namespace vorn

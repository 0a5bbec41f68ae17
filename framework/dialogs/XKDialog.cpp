// The base of the small modal dialogs.
#include "framework/dialogs/XKDialog.h"

#include "framework/services/libStrs.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/classes/TypInfo.h"

namespace vorn {

// Gives small modal dialogs shared key handling, date entry and look-ups on top of the owner
// form's broker. FormCreate has to run first, because it copies the broker pointer and date layout
// that the other methods read. F2, F3 and F4 arrive either as key presses or as WM_OPENF messages
// and end in the same virtual operations, so one override serves both routes. Look-up answers go
// through XkConverter and are then written into the controls by column position.
XKV_DEFINE_CLASS(TfrmXKDialog, TXKForm,
                 meta.Handler("FormCreate", &TfrmXKDialog::FormCreate)
                     .Handler("FormShow", &TfrmXKDialog::FormShow)
                     .Handler("FormKeyDown", &TfrmXKDialog::FormKeyDown)
                     .Handler("FormKeyPress", &TfrmXKDialog::FormKeyPress);
                 MessageHandler(meta, WM_OPENF2, &TfrmXKDialog::WMOpenF2);
                 MessageHandler(meta, WM_OPENF3, &TfrmXKDialog::WMOpenF3);
                 MessageHandler(meta, WM_OPENF4, &TfrmXKDialog::WMOpenF4))

namespace {

// Digits of the year part of each date layout code; other codes have no year part.
struct YearLayout {
  Integer Code;
  int YearDigits;
  bool YearLast;
};
// With "/" as separator, {2, 4, true} makes BlankDateText build two blanks, "/", two blanks, "/",
// four blanks; {5, 3, false} puts three blanks for the year in front.
constexpr YearLayout kYearLayouts[] = {{1, 4, false}, {2, 4, true}, {3, 4, true}, {4, 2, false}, {5, 3, false}};

// A string of spaces counts as blank, but a number such as 0 or an array does not.
bool IsBlankValue(const Variant& v) {
  return v.IsEmpty() || v.IsNull() || (v.IsString() && xkv::Trim(v.ToStr()).empty());
}

// The array test comes first so that bounds are read from arrays only; an upper bound below the
// lower one means no elements.
bool IsNonEmptyArray(const Variant& v) { return v.IsArray() && v.HighBound() >= v.LowBound(); }

// Each control from the first takes the column of its position, as far as the row reaches.
void FillControls(const std::vector<xkv::TControl*>& Controls, size_t First, const Variant& Row) {
  for (size_t i = First; i < Controls.size(); ++i) {
    // With First 1 and a row starting at column 0, Controls[1] takes column 0 and Controls[2]
    // column 1.
    const int column = Row.LowBound() + static_cast<int>(i - First);
    if (column > Row.HighBound()) return;
    auto* edit = dynamic_cast<xkv::TCustomEdit*>(Controls[i]);
    auto* label = dynamic_cast<xkv::TCustomLabel*>(Controls[i]);
    // A control that is neither edit nor label is skipped but still uses up its column, so the
    // ones after it keep their places.
    if (edit || label) Controls[i]->SetText(Row[column].ToStr());
  }
}

}  // namespace

TfrmXKDialog::TfrmXKDialog(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("frmXKDialog");
  SetBorderStyle(xkv::bsDialog);
  SetClientWidth(394);
  SetClientHeight(322);
  Font()->SetName("宋体");
  Font()->SetHeight(-13);
  // Key preview lets the form see keys before the focused control does; FormKeyDown and
  // FormKeyPress depend on it.
  SetKeyPreview(true);
  OnCreate = xkv::Bind(this, &TfrmXKDialog::FormCreate);
  OnShow = xkv::Bind(this, &TfrmXKDialog::FormShow);
  OnKeyDown = xkv::Bind(this, &TfrmXKDialog::FormKeyDown);
  OnKeyPress = xkv::Bind(this, &TfrmXKDialog::FormKeyPress);
}

void TfrmXKDialog::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  // Under any other kind of owner the defaults stay: layout code 1, an empty separator and no
  // broker, which the look-up methods test for.
  if (TfrmRadical* owner = OwnerForm()) {
    Brokers = owner->Brokers;
    DateFormatCode = owner->DateFormatCode;
    DateSeparator = owner->DateSeparator;
  }
  XkConverter->ConvertForm(this, "", true);
  // Set after ConvertForm, so the owner's caption is the one that stays.
  if (auto* owner = dynamic_cast<xkv::TCustomForm*>(Owner())) SetCaption(owner->Caption());
}

void TfrmXKDialog::FormShow(xkv::TObject* Sender) {
  TXKForm::FormShow(Sender);
  if (GetUIMode() != 0 || GetDBMode() != 0) ShowPackComboItems();
}

// A bound pack combo with an item selected shows the shown part of that item (before the tab).
// The first component is passed over, as the dialogs always have.
void TfrmXKDialog::ShowPackComboItems() {
  for (int i = 1; i < ComponentCount(); ++i) {
    auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(Components(i));
    if (!combo || !combo->DataSource() || !combo->DataSource()->DataSet() || combo->DataField().empty() ||
        combo->ItemIndex() < 0)
      continue;
    try {
      // An item made of "Cash", a tab and "1" shows as "Cash".
      combo->SetText(GetToken(combo->Items()->Strings(combo->ItemIndex()), "\t", 1));
    } catch (const xkv::Exception&) {
      // A combo that cannot take the text keeps the one it shows.
    }
  }
}

// ActiveControl can be null, and SetFocus raises an exception on a control that is hidden or
// disabled, hence both tests.
void TfrmXKDialog::FocusIfCan(xkv::TWinControl* Control) {
  if (Control && Control->CanFocus()) Control->SetFocus();
}

void TfrmXKDialog::DoF2Key(Word&, xkv::TWinControl* Control) { FocusIfCan(Control); }
void TfrmXKDialog::DoF3Key(Word&, xkv::TWinControl* Control) { FocusIfCan(Control); }
void TfrmXKDialog::DoF4Key(Word&, xkv::TWinControl* Control) { FocusIfCan(Control); }

// Key is handed on by reference, so an override can set it to 0 to consume the key; the base
// operations leave it unchanged.
void TfrmXKDialog::FormKeyDown(xkv::TObject*, Word& Key, xkv::TShiftState) {
  switch (Key) {
    case xkv::VK_F2: DoF2Key(Key, ActiveControl()); break;
    case xkv::VK_F3: DoF3Key(Key, ActiveControl()); break;
    case xkv::VK_F4: DoF4Key(Key, ActiveControl()); break;
    default: break;
  }
}

void TfrmXKDialog::FormKeyPress(xkv::TObject*, char& Key) {
  xkv::TWinControl* active = ActiveControl();
  // Memos and grids keep Enter for themselves.
  if (Key != '\r' || dynamic_cast<xkv::TCustomMemo*>(active) || IsInGrid(active)) return;
  // Clearing Key stops the focused control from handling the same Enter; the message below then
  // moves the focus to the next tab stop.
  Key = 0;
  Perform(xkv::WM_NEXTDLGCTL, 0, 0);
}

void TfrmXKDialog::WMOpenF2(xkv::TMessage& Msg) {
  Word key = xkv::VK_F2;
  // LParam carries the address of the control, which must still exist when the message is handled.
  // Changes an override makes to the local key are dropped.
  DoF2Key(key, reinterpret_cast<xkv::TWinControl*>(Msg.LParam));
}

void TfrmXKDialog::WMOpenF3(xkv::TMessage& Msg) {
  Word key = xkv::VK_F3;
  DoF3Key(key, reinterpret_cast<xkv::TWinControl*>(Msg.LParam));
}

void TfrmXKDialog::WMOpenF4(xkv::TMessage& Msg) {
  Word key = xkv::VK_F4;
  DoF4Key(key, reinterpret_cast<xkv::TWinControl*>(Msg.LParam));
}

void TfrmXKDialog::BlankDateText(AnsiString& Text) const {
  const AnsiString blanks2(2, ' ');
  for (const YearLayout& l : kYearLayouts) {
    if (l.Code != DateFormatCode) continue;
    const AnsiString year(l.YearDigits, ' ');
    Text = l.YearLast ? blanks2 + DateSeparator + blanks2 + DateSeparator + year
                      : year + DateSeparator + blanks2 + DateSeparator + blanks2;
    return;
  }
  // For an unlisted code the template starts with the separator and has no year part, six
  // characters with a one-character separator.
  Text = DateSeparator + blanks2 + DateSeparator + blanks2;
}

void TfrmXKDialog::PickDate(xkv::TEdit* Edit) {
  AnsiString start = NormalizeDateText(Edit->Text(), DateFormatCode, DateSeparator);
  // A blank edit, the result "0" or an invalid date would give the picker no usable start, so
  // today is used.
  if (xkv::Trim(Edit->Text()).empty() || start == "0" || !IsValidYYYYMMDD(start))
    start = xkv::FormatDateTime("yyyymmdd", xkv::Date());
  const TfrmRadical* owner = OwnerForm();
  // The flag is true for owner layout codes above 3, such as 4 and 5. Without a broker the day
  // stays empty and the edit is not touched.
  const AnsiString day = Brokers ? Brokers->PickDay(owner && owner->DateFormatCode > 3, start) : AnsiString();
  if (!day.empty()) Edit->SetText(DateToTextByKind(DateFormatCode, DateSeparator, DateFromYYYYMMDD(day)));
  BringToFront();
}

void TfrmXKDialog::LookupIntoEdit(xkv::TEdit* Edit, const AnsiString& Table, const Variant& Values,
                                  const AnsiString& LookupNo) {
  // A list of one control means that only the first column of the chosen row is used. Note that
  // Table is the second parameter here but the last one there.
  LookupIntoControls({Edit}, Values, LookupNo, Table);
}

void TfrmXKDialog::LookupIntoControls(const std::vector<xkv::TControl*>& Controls, const Variant& Values,
                                      const AnsiString& LookupNo, const AnsiString& Table) {
  // Controls[0] must not be null, since its text is read below as the search value.
  if (Controls.empty() || !Brokers) return;
  Variant answer;
  Brokers->F2Lookup(Table, LookupNo, Values, Controls[0]->Text(), false, false, static_cast<Integer>(Handle()), "",
                    "", "", answer);
  answer = XkConverter->ProgramToDisplay(answer);
  // The answer is an array of rows, of which only the first is used.
  if (IsNonEmptyArray(answer) && answer[answer.LowBound()].IsArray())
    FillControls(Controls, 0, answer[answer.LowBound()]);
  BringToFront();
}

bool TfrmXKDialog::ValidateByLookup(const std::vector<xkv::TControl*>& Controls, const AnsiString& MsgType,
                                    Variant Values, const AnsiString& LookupNo, const AnsiString& Table) {
  auto* edit = Controls.empty() ? nullptr : dynamic_cast<xkv::TCustomEdit*>(Controls[0]);
  // An empty edit passes, so a caller that requires a value has to test for it separately.
  if (!edit || edit->Text().empty() || !Brokers) return true;
  // The validator gets an array in each case: blank Values become the typed text, a single value
  // such as 5 becomes a one-element array, and an array is passed as it is.
  if (IsBlankValue(Values))
    Values = xkv::VarArrayOf({edit->Text()});
  else if (!Values.IsArray())
    Values = xkv::VarArrayOf({Values});
  Variant row;
  const bool known = Brokers->CheckByValidator(Table, LookupNo, Values, row);
  row = XkConverter->ProgramToDisplay(row);
  if (!known) {
    AnsiString caption;
    CaptionOfControl(this, edit, caption);
    // Only "E" returns the focus to the edit; any other type shows the warning and leaves the
    // focus alone. Both make the result false.
    if (MsgType == "E") {
      Brokers->ShowMsg("E", "000001", {caption});
      FocusIfCan(edit);
    } else {
      Brokers->ShowMsg("W", "000004", {caption}, false);
    }
    return false;
  }
  // Filling starts at index 1, so the typed text stays and Controls[1] gets the row's first
  // column.
  if (row.IsArray()) FillControls(Controls, 1, row);
  return true;
}

void TfrmXKDialog::CaptionOfControl(xkv::TComponent* Owner, xkv::TComponent* Control, AnsiString& Caption) {
  Caption.clear();
  if (!Control) return;
  // A published Caption ends the search even when it is empty; labels are tried only for controls
  // without one.
  if (xkv::IsPublishedProp(Control, "Caption")) {
    Caption = xkv::GetStrProp(Control, "Caption");
    return;
  }
  if (!Owner) return;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* label = dynamic_cast<xkv::TCustomLabel*>(Owner->Components(i));
    if (label && label->FocusControl() == Control) {
      Caption = label->Caption();
      return;
    }
  }
}

}  // namespace vorn

// Labels, edits, memos, combo and list boxes, buttons, check boxes, radio buttons, group boxes.
#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextBytes.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

namespace {

// Implements the standard controls, which keep their text, selection and check state themselves.
// Input arrives as characters, keys, mouse presses or control messages and is led into a few
// shared methods, such as TypeInto for edits and SelectByUser for the lists, which change the
// state first and call the events afterwards. Setting ItemIndex from a program raises no click,
// while changing a check state does unless clicks are disabled. Combo and list boxes paint on a
// canvas of their own, and the combo box reads the recorded operations back to describe its open
// list.
const std::vector<AnsiString> kAlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};
// Shared by the edits and the combo box. Both name lists have to stay above the class definitions
// that use them.
const std::vector<AnsiString> kCharCaseNames{"ecNormal", "ecUpperCase", "ecLowerCase"};

// The part that TEdit and TMemo have in common. Text is left out on purpose of difference: TEdit
// publishes it itself, while TMemo publishes Lines.
void PublishEditCommon(TMetaClass& meta) {
  PublishControlBasics(meta);
  PublishColorAndFont(meta);
  PublishCtl3D(meta);
  PublishClickEvents(meta);
  PublishMouseEvents(meta);
  PublishFocusAndKeys(meta);
  meta.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
      .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
      .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, kCharCaseNames, "TEditCharCase")
      .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
      .Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
      .Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName)
      .Event("OnChange", &TCustomEdit::OnChange);
}

bool IsAccelFor(char key, const AnsiString& caption) {
  char hot = GetHotkey(caption);
  // A caption without a mark has hot key 0 and must match nothing, not even a key of 0. With
  // "&Save" both 's' and 'S' match.
  return hot && hot == UpperCase(AnsiString(1, key))[0];
}

AnsiString ApplyCharCase(const AnsiString& text, TEditCharCase charCase) {
  if (charCase == ecUpperCase) return UpperCase(text);
  if (charCase == ecLowerCase) return LowerCase(text);
  return text;
}

AnsiString Quoted(const AnsiString& s) { return " \"" + s + "\""; }

}  // namespace

// Double-byte text cannot be read backwards, because a trail byte may look like a lead byte, so
// the scan starts at the beginning. For a one-byte character followed by a double-byte one and pos
// 3, i goes 0, 1, 3 and the result is 1. Position 0 gives 0.
int PrevCharPos(const AnsiString& text, int pos) {
  int i = 0, last = 0;
  while (i < pos && i < static_cast<int>(text.size())) {
    last = i;
    i = NextCharPos(text, i);
  }
  return last;
}

int NextCharPos(const AnsiString& text, int pos) {
  int size = static_cast<int>(text.size());
  if (pos >= size) return size;
  // A lead byte that ends the text counts as one byte, so the result does not pass the size.
  return pos + (IsDBCSLeadByte(static_cast<Byte>(text[pos])) && pos + 1 < size ? 2 : 1);
}

// The message methods named in these definitions are reached by message number through Perform:
// ReplaceText sends CM_TEXTCHANGED to get to Change, and the button controls send themselves
// CN_COMMAND to get to CNCommand. A handler that is not registered here would simply not run.
XKV_DEFINE_CLASS(TCustomLabel, TGraphicControl,
                 MessageHandler(meta, CM_TEXTCHANGED, &TCustomLabel::CMTextChanged);
                 MessageHandler(meta, CM_FONTCHANGED, &TCustomLabel::CMFontChanged);
                 MessageHandler(meta, CM_DIALOGCHAR, &TCustomLabel::CMDialogChar))
XKV_DEFINE_CLASS(TLabel, TCustomLabel,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
                     .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, kAlignmentNames,
                               "TAlignment")
                     .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout,
                               {"tlTop", "tlCenter", "tlBottom"}, "TTextLayout")
                     .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
                     .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
                     .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
                     .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl))
XKV_DEFINE_CLASS(TCustomEdit, TWinControl, MessageHandler(meta, CM_TEXTCHANGED, &TCustomEdit::CMTextChanged))
XKV_DEFINE_CLASS(TEdit, TCustomEdit,
                 PublishEditCommon(meta); PublishText(meta);
                 meta.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
                     .Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize))
XKV_DEFINE_CLASS(TCustomMemo, TCustomEdit)
XKV_DEFINE_CLASS(TMemo, TCustomMemo,
                 PublishEditCommon(meta);
                 meta.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
                     .Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
                     .Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
                     .Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
                     .Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
                               {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, "TScrollStyle")
                     .Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, kAlignmentNames,
                               "TAlignment"))
XKV_DEFINE_CLASS(TCustomComboBox, TWinControl,
                 MessageHandler(meta, CB_GETDROPPEDWIDTH, &TCustomComboBox::CBGetDroppedWidth);
                 MessageHandler(meta, CB_SETDROPPEDWIDTH, &TCustomComboBox::CBSetDroppedWidth))
XKV_DEFINE_CLASS(TComboBox, TCustomComboBox,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishText(meta);
                 PublishClickEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
                     .Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
                     .Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
                               {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                               "TComboBoxStyle")
                     .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
                     .Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
                     .Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
                     .Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
                     .Property("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase, kCharCaseNames,
                               "TEditCharCase")
                     .Property("ImeName", &TCustomComboBox::ImeName, &TCustomComboBox::SetImeName)
                     .Event("OnChange", &TCustomComboBox::OnChange)
                     .Event("OnSelect", &TCustomComboBox::OnSelect)
                     .Event("OnDropDown", &TCustomComboBox::OnDropDown)
                     .Event("OnCloseUp", &TCustomComboBox::OnCloseUp)
                     .Event("OnDrawItem", &TCustomComboBox::OnDrawItem)
                     .Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem))
XKV_DEFINE_CLASS(TCustomListBox, TWinControl)
XKV_DEFINE_CLASS(TListBox, TCustomListBox,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishDragEvents(meta);
                 PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
                     .Property("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
                     .Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
                     .Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
                     .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
                     .Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
                               {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}, "TListBoxStyle")
                     .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
                     .Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
                     .Property("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth)
                     .Event("OnDrawItem", &TCustomListBox::OnDrawItem)
                     .Event("OnMeasureItem", &TCustomListBox::OnMeasureItem))
XKV_DEFINE_CLASS(TButtonControl, TWinControl)
XKV_DEFINE_CLASS(TButton, TButtonControl,
                 MessageHandler(meta, CN_COMMAND, &TButton::CNCommand);
                 MessageHandler(meta, CM_DIALOGKEY, &TButton::CMDialogKey);
                 MessageHandler(meta, CM_DIALOGCHAR, &TButton::CMDialogChar);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Default", &TButton::Default, &TButton::SetDefault)
                     .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
                     .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult))
XKV_DEFINE_CLASS(TCustomCheckBox, TButtonControl,
                 MessageHandler(meta, CN_COMMAND, &TCustomCheckBox::CNCommand);
                 MessageHandler(meta, BM_SETCHECK, &TCustomCheckBox::BMSetCheck);
                 MessageHandler(meta, BM_GETCHECK, &TCustomCheckBox::BMGetCheck);
                 MessageHandler(meta, CM_DIALOGCHAR, &TCustomCheckBox::CMDialogChar))
XKV_DEFINE_CLASS(TCheckBox, TCustomCheckBox,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState,
                               {"cbUnchecked", "cbChecked", "cbGrayed"}, "TCheckBoxState")
                     .Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
                     .Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
                     .Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment,
                               kAlignmentNames, "TLeftRight"))
XKV_DEFINE_CLASS(TRadioButton, TButtonControl,
                 MessageHandler(meta, CN_COMMAND, &TRadioButton::CNCommand);
                 MessageHandler(meta, BM_SETCHECK, &TRadioButton::BMSetCheck);
                 MessageHandler(meta, BM_GETCHECK, &TRadioButton::BMGetCheck);
                 MessageHandler(meta, CM_DIALOGCHAR, &TRadioButton::CMDialogChar);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
                     .Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, kAlignmentNames,
                               "TLeftRight"))
XKV_DEFINE_CLASS(TCustomGroupBox, TCustomControl)
XKV_DEFINE_CLASS(TGroupBox, TCustomGroupBox,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta))

// ---------------------------------------------------------------- labels

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(Left(), Top(), 65, 17);
  SetParentColor(true);
  // With auto-size on, the bounds set above are only a starting point and are replaced by the
  // measured size.
  AdjustBounds();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  // Switching auto-size off also comes here, but AdjustBounds then returns at once and the label
  // keeps its present size.
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // Alignment changes neither width nor height, so a repaint is enough. AdjustBounds uses it only
  // to choose the edge that stays in place.
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  // The size depends on this flag: when it is off, the "&" marks are drawn and count in the width.
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
  if (focusControl_ == v) return;
  focusControl_ = v;
  // Has v report its destruction to Notification, which clears focusControl_. Otherwise
  // CMDialogChar could later call a control that no longer exists.
  if (v) v->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
  inherited::Loaded();
  // AdjustBounds does nothing while csLoading is set, so caption and font changes made during
  // loading are measured here, after the inherited call.
  AdjustBounds();
}

// Fits the label to its caption, measured without accelerator marks when those are not drawn. With
// word wrap the width belongs to the user of the label and is kept.
void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || HasState(csLoading) || HasState(csDestroying)) return;
  AnsiString text = showAccelChar_ ? StripHotkey(Caption()) : Caption();
  // An empty caption is measured as one space.
  if (text.empty()) text = " ";
  int width = wordWrap_ ? Width() : TextWidthOf(*Font(), text);
  int height = TextHeightOf(*Font());
  // A right-justified label keeps its right edge: at left 10 and width 65, a new width of 40 moves
  // the left to 35, and the edge stays at 75.
  int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  // Needed besides AdjustBounds, which does nothing for a label without auto-size although its
  // text still has to be redrawn.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage&) { AdjustBounds(); }

void TCustomLabel::CMDialogChar(TMessage& msg) {
  if (!focusControl_ || !Enabled() || !showAccelChar_ || !IsAccelFor(static_cast<char>(msg.WParam), Caption())) return;
  // If the target cannot take the focus, Result stays untouched and the character is not reported
  // as handled.
  if (focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    msg.Result = 1;
  }
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  TRect r = ClientRect();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // The background is finished by now, or wanted see-through, so the text must not paint a box of
  // its own.
  c->Brush()->SetStyle(bsClear);
  // Both tables are indexed by the enum values, so their order has to follow the enums.
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static constexpr UINT kLayout[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  // The vertical flags are added only to single-line text, because DrawText ignores DT_VCENTER and
  // DT_BOTTOM without DT_SINGLELINE.
  UINT flags = kAlign[alignment_] | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE | kLayout[layout_]);
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->DrawText(Caption(), r, flags);
}

// ---------------------------------------------------------------- edits

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(Left(), Top(), 121, 21);
  SetTabStop(true);
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (charCase_ == v) return;
  charCase_ = v;
  // Existing text is converted at once, and typed text later in TypeInto. Going back to ecNormal
  // leaves the text alone, since the former case is not kept.
  if (v != ecNormal) SetText(ApplyCharCase(Text(), v));
}

// Text stored this way counts as unmodified, with the caret at the start and a half-received
// double-byte character forgotten. ReplaceText calls the inherited version instead, because user
// edits must keep none of these resets.
void TCustomEdit::StoreText(const AnsiString& v) {
  inherited::StoreText(v);
  selStart_ = 0;
  selLength_ = 0;
  modified_ = false;
  pendingLead_ = 0;
}

void TCustomEdit::CMTextChanged(TMessage&) { Change(); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
  // Entering with the keyboard selects the whole text; a mouse click is about to place the caret
  // itself, so it is left out.
  if (autoSelect_ && !FocusingByMouse()) SelectAll();
  inherited::DoEnter();
}

// Positions and lengths are bytes. The start is limited first because the limit of the length
// depends on it: in a text of 10 bytes, start 8 and length 5 become 8 and 2.
void TCustomEdit::SetSelection(int start, int length) {
  int size = static_cast<int>(Text().size());
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
}

// Setting the start drops the selection, so a range is chosen by setting the start first and the
// length second.
void TCustomEdit::SetSelStart(int v) { SetSelection(v, 0); }
void TCustomEdit::SetSelLength(int v) { SetSelection(selStart_, v); }
AnsiString TCustomEdit::SelText() const { return Text().substr(selStart_, selLength_); }
void TCustomEdit::SelectAll() { SetSelection(0, static_cast<int>(Text().size())); }

// Goes the way of typed text, so read-only, the character case and the maximum length apply, and a
// refusal passes silently.
void TCustomEdit::SetSelText(const AnsiString& v) { TypeInto(v); }

// The path shared by typing, pasting and deleting: replaces the selection with the text and puts
// the caret after it. An empty text deletes the selection. Returns false when nothing was changed
// because the edit is locked or full.
bool TCustomEdit::TypeInto(const AnsiString& typed) {
  if (readOnly_ || !EditCanModify()) return false;
  AnsiString text = Text();
  AnsiString insert = ApplyCharCase(typed, charCase_);
  // The bytes that remain once the selection is gone. With a maximum of 10, a text of 9 and 2
  // selected, 7 remain and 3 may be inserted.
  int room = static_cast<int>(text.size()) - selLength_;
  if (maxLength_ > 0) {
    // The lower limit of 0 matters when a program has stored more than the maximum: a negative
    // number would turn into a huge size_t.
    insert = CutToBytes(insert, static_cast<size_t>(std::max(maxLength_ - room, 0)));
    // Stops a full edit from losing its selection to a character that does not fit, while a
    // deletion, where typed is empty, goes on.
    if (insert.empty() && !typed.empty()) return false;
  }
  ReplaceText(text.substr(0, selStart_) + insert + text.substr(selStart_ + selLength_),
              selStart_ + static_cast<int>(insert.size()));
  return true;
}

// The order counts: SetSelection limits the caret by the new text, so that is stored first, and
// caret and modified_ are final before CM_TEXTCHANGED leads to OnChange.
void TCustomEdit::ReplaceText(const AnsiString& text, int caret) {
  inherited::StoreText(text);
  SetSelection(caret, 0);
  modified_ = true;
  Perform(CM_TEXTCHANGED);
  Invalidate();
}

void TCustomEdit::DeleteBack() {
  if (selLength_ == 0) {
    if (selStart_ == 0) return;
    // Selecting back to the previous character's start lets TypeInto remove a double-byte
    // character whole.
    int prev = PrevCharPos(Text(), selStart_);
    SetSelection(prev, selStart_ - prev);
  }
  TypeInto({});
}

void TCustomEdit::DeleteForward() {
  if (selLength_ == 0) SetSelection(selStart_, NextCharPos(Text(), selStart_) - selStart_);
  // At the end of the text the selection is still empty here, so no change event is raised.
  if (selLength_ > 0) TypeInto({});
}

void TCustomEdit::CopyToClipboard() {
  // The text of a password edit is not put on the clipboard.
  if (selLength_ > 0 && !passwordChar_) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (readOnly_ || selLength_ == 0) return;
  CopyToClipboard();
  TypeInto({});
}

void TCustomEdit::PasteFromClipboard() {
  if (Clipboard()->HasText()) TypeInto(Clipboard()->AsText());
}

void TCustomEdit::SystemChar(char ch) {
  auto b = static_cast<Byte>(ch);
  // Tested before the control codes because the byte completes a character whatever its value. The
  // pair is inserted in one step, so change handlers do not see half a character.
  if (pendingLead_) {
    AnsiString pair{pendingLead_, ch};
    // Cleared before TypeInto, which runs change handlers and does not reset it itself.
    pendingLead_ = 0;
    TypeInto(pair);
    return;
  }
  // Backspace, Ctrl+C, Ctrl+V and Ctrl+X arrive as these character codes.
  switch (b) {
    case 8: DeleteBack(); return;
    case 3: CopyToClipboard(); return;
    case 22: PasteFromClipboard(); return;
    case 24: CutToClipboard(); return;
    default: break;
  }
  // Other control characters, Tab and Enter among them, are dropped; a memo picks out the ones it
  // wants before calling this method.
  if (b < 32) return;
  if (IsDBCSLeadByte(b)) {
    pendingLead_ = ch;
    return;
  }
  TypeInto(AnsiString(1, ch));
}

// Handles the caret and clipboard keys. Moves go by whole characters through PrevCharPos and
// NextCharPos, so the caret does not land inside a double-byte character.
void TCustomEdit::SystemKeyDown(Word key, TShiftState shift) {
  const AnsiString& text = Text();
  int size = static_cast<int>(text.size());
  int end = selStart_ + selLength_;
  bool extend = shift.Contains(ssShift);
  switch (key) {
    case VK_DELETE:
      if (extend) CutToClipboard();
      else DeleteForward();
      break;
    case VK_INSERT:
      if (extend) PasteFromClipboard();
      else if (shift.Contains(ssCtrl)) CopyToClipboard();
      break;
    case VK_LEFT:
      if (extend) SetSelection(selLength_ > 0 ? selStart_ : PrevCharPos(text, selStart_),
                               selLength_ > 0 ? PrevCharPos(text, end) - selStart_ : selStart_ - PrevCharPos(text, selStart_));
      else SetSelection(selLength_ > 0 ? selStart_ : PrevCharPos(text, selStart_), 0);
      break;
    case VK_RIGHT:
      if (extend) SetSelection(selStart_, NextCharPos(text, end) - selStart_);
      else SetSelection(selLength_ > 0 ? end : NextCharPos(text, selStart_), 0);
      break;
    // With Shift, Home keeps the end of the selection and End keeps its start.
    case VK_HOME: SetSelection(0, extend ? end : 0); break;
    case VK_END: SetSelection(extend ? selStart_ : size, extend ? size - selStart_ : 0); break;
    default: break;
  }
}

AnsiString TCustomEdit::DescribeValue() const {
  // One mark per byte stands in for the text of a password edit.
  AnsiString shown = passwordChar_ ? AnsiString(Text().size(), passwordChar_) : Text();
  AnsiString s = Quoted(shown);
  if (readOnly_) s += " readonly";
  return s;
}

// ---------------------------------------------------------------- memos

namespace {

// The memo's lines: its text split at line breaks; a text ending with a break has no empty last line.
class TMemoStrings : public TStrings {
public:
  // Stores no lines: each call splits the memo's text again, so the text is the single source.
  // Loops over many lines therefore repeat the split for each access. The memo owns this object
  // through lines_, so memo_ outlives it.
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(Split().size()); }
  AnsiString Get(int index) const override {
    auto lines = Split();
    // The access below relies on IndexError not returning.
    if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
    return lines[index];
  }
  void Put(int index, const AnsiString& s) override {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
    lines[index] = s;
    // EndsWithBreak still reads the old text here, because the memo changes only inside Store. An
    // s that contains breaks becomes several lines at the next split.
    Store(lines, EndsWithBreak());
  }
  void Insert(int index, const AnsiString& s) override {
    auto lines = Split();
    if (index < 0 || index > static_cast<int>(lines.size())) IndexError(index);
    // A first line gets a closing break. Appending to a text without one leaves the new last line
    // open too: "a" plus "b" gives "a\r\nb".
    bool trailing = lines.empty() || index < static_cast<int>(lines.size()) || EndsWithBreak();
    lines.insert(lines.begin() + index, s);
    Store(lines, trailing);
  }
  void Delete(int index) override {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
    lines.erase(lines.begin() + index);
    Store(lines, EndsWithBreak());
  }
  void Clear() override { memo_->SetText({}); }

private:
  bool EndsWithBreak() const {
    const AnsiString& t = memo_->Text();
    return !t.empty() && (t.back() == '\n' || t.back() == '\r');
  }
  // Accepts "\r\n", a lone "\r" and a lone "\n" as breaks: "a\r\n\nb" gives "a", an empty line and
  // "b". Since "a" and "a\r\n" give the same list, callers that write back pass the closing break
  // on separately.
  std::vector<AnsiString> Split() const {
    std::vector<AnsiString> lines;
    const AnsiString& t = memo_->Text();
    size_t start = 0;
    while (start < t.size()) {
      size_t brk = t.find_first_of("\r\n", start);
      if (brk == AnsiString::npos) {
        lines.push_back(t.substr(start));
        break;
      }
      lines.push_back(t.substr(start, brk - start));
      start = brk + (t.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
  }
  // Joins the lines with "\r\n", whatever breaks the text had before, and replaces the memo's
  // whole text.
  void Store(const std::vector<AnsiString>& lines, bool trailing) {
    AnsiString t;
    for (size_t i = 0; i < lines.size(); ++i) t += lines[i] + (i + 1 < lines.size() || trailing ? "\r\n" : "");
    memo_->SetText(t);
  }
  TCustomMemo* memo_;
};

}  // namespace

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(Left(), Top(), 185, 89);
  SetAutoSelect(false);
  // Unlike the single-line edit, a memo has no csFixedHeight.
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

TCustomMemo::~TCustomMemo() = default;

intptr_t TCustomMemo::WantedKeys() const {
  intptr_t keys = inherited::WantedKeys();
  // Claims Enter for the memo, which a default button could otherwise take as a dialog key.
  if (wantReturns_) keys |= DLGC_WANTALLKEYS;
  if (wantTabs_) keys |= DLGC_WANTTAB;
  return keys;
}

void TCustomMemo::SystemChar(char ch) {
  // A line feed, which Ctrl+Enter produces, breaks the line even when wantReturns_ is off; a
  // carriage return does so only when it is on.
  if ((ch == '\r' && wantReturns_) || ch == '\n') {
    TypeInto("\r\n");
    return;
  }
  if (ch == '\t' && wantTabs_) {
    TypeInto("\t");
    return;
  }
  inherited::SystemChar(ch);
}

AnsiString TCustomMemo::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i) s += '|';
    s += lines_->Get(i);
  }
  s += "]";
  if (ReadOnly()) s += " readonly";
  return s;
}

// ---------------------------------------------------------------- combo boxes

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStringList>()), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);
  SetControlStyle({csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight});
  // Changes made directly on the item list must reach the control too, so that itemIndex_ does not
  // point past the end.
  items_->OnChange = Bind(this, &TCustomComboBox::ItemsChanged);
}

TCustomComboBox::~TCustomComboBox() { canvas_->Free(); }

bool TCustomComboBox::Sorted() const { return items_->Sorted(); }
void TCustomComboBox::SetSorted(bool v) { items_->SetSorted(v); }

void TCustomComboBox::ItemsChanged(TObject*) {
  if (itemIndex_ >= items_->Count()) {
    itemIndex_ = -1;
    // Without an edit part the text must be that of the chosen item, so it goes with the index.
    // With one, the user's text stays.
    if (!HasEdit()) inherited::StoreText({});
  }
  Invalidate();
}

// The program's way to choose: an index out of range means no choice and empties the text. Unlike
// SelectByUser it calls neither Click nor Select.
void TCustomComboBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  inherited::StoreText(v >= 0 ? items_->Get(v) : AnsiString());
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  // A style without an edit part cannot show free text, so the text is looked up in the list and
  // emptied when it is not there.
  if (!HasEdit()) SetItemIndex(items_->IndexOf(Text()));
}

void TCustomComboBox::Clear() {
  items_->Clear();
  // ItemsChanged leaves the text of a combo with an edit part alone, so it is emptied here.
  SetItemIndex(-1);
}

void TCustomComboBox::SetDroppedDown(bool v) {
  if (droppedDown_ == v) return;
  // Set before the events, so a handler that reads the state or closes the list again finds it up
  // to date.
  droppedDown_ = v;
  Invalidate();
  if (v) DropDown();
  else CloseUp();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

// A choice calls OnChange only when no OnSelect is set. Typing in the edit part calls Change
// directly and does not depend on this.
void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// Shared by keys, type-ahead and ChooseItem. Index and text are stored before the events, so
// handlers read the new choice. The range check lets key handlers pass -1 for an empty list, and
// choosing the current item again raises the events again.
void TCustomComboBox::SelectByUser(int index) {
  if (index < 0 || index >= items_->Count() || !EditCanModify()) return;
  itemIndex_ = index;
  inherited::StoreText(items_->Get(index));
  Invalidate();
  Click();
  Select();
}

bool TCustomComboBox::ChooseItem(const AnsiString& item) {
  int index = -1;
  // Looks for the exact text first, so among items that IndexOf might treat as equal the exact one
  // wins.
  for (int i = 0; i < items_->Count() && index < 0; ++i)
    if (items_->Get(i) == item) index = i;
  if (index < 0) index = items_->IndexOf(item);
  if (index < 0) return false;
  MouseClick(this);  // takes the focus and opens the list
  // Makes sure the list is open even if the click did not open it; when it is open already, this
  // does nothing and raises no second OnDropDown.
  SetDroppedDown(true);
  SelectByUser(index);
  SetDroppedDown(false);
  return true;
}

void TCustomComboBox::SystemChar(char ch) {
  auto b = static_cast<Byte>(ch);
  if (!HasEdit()) {
    if (b < 32) return;
    AnsiString prefix = UpperCase(AnsiString(1, ch));
    int count = items_->Count();
    // Starts after the current item and wraps round, so repeating a letter steps through its
    // items. With 3 items and index 1 the order is 2, 0, 1; with index -1 it starts at 0. An empty
    // list skips the loop and with it the division by count.
    for (int k = 1; k <= count; ++k) {
      int i = (itemIndex_ + k) % count;
      if (UpperCase(items_->Get(i).substr(0, 1)) == prefix) {
        SelectByUser(i);
        return;
      }
    }
    return;
  }
  if (!EditCanModify()) return;
  // The edit part has no caret: characters are added at the end and Backspace removes the last
  // one.
  AnsiString text = Text();
  if (pendingLead_) {
    text += AnsiString{pendingLead_, ch};
    pendingLead_ = 0;
  } else if (b == 8) {
    if (text.empty()) return;
    // Cuts from the start of the last character, so a double-byte one goes as a whole.
    text.erase(PrevCharPos(text, static_cast<int>(text.size())));
  } else if (b < 32) {
    return;
  } else if (IsDBCSLeadByte(b)) {
    pendingLead_ = ch;
    return;
  } else {
    text += ApplyCharCase(AnsiString(1, ch), charCase_);
  }
  if (maxLength_ > 0) text = CutToBytes(text, static_cast<size_t>(maxLength_));
  // A character that did not fit changes nothing, so the chosen index stays and no change event is
  // raised.
  if (text == Text()) return;
  inherited::StoreText(text);
  // Typed text is no longer tied to an item, even when it happens to equal one.
  itemIndex_ = -1;
  Invalidate();
  Change();
}

void TCustomComboBox::SystemKeyDown(Word key, TShiftState shift) {
  // Tested before the switch, so Alt+Down opens or closes the list without also moving to the next
  // item.
  if ((key == VK_DOWN && shift.Contains(ssAlt)) || key == VK_F4) {
    SetDroppedDown(!droppedDown_);
    return;
  }
  switch (key) {
    case VK_UP: SelectByUser(std::max(itemIndex_ - 1, 0)); break;
    case VK_DOWN: SelectByUser(std::min(itemIndex_ + 1, items_->Count() - 1)); break;
    case VK_HOME: SelectByUser(0); break;
    // For an empty list this is -1, which SelectByUser ignores.
    case VK_END: SelectByUser(items_->Count() - 1); break;
    case VK_RETURN: case VK_ESCAPE: SetDroppedDown(false); break;
    default: break;
  }
}

// The brush and font are prepared by the caller. An owner-drawn combo without a choice comes here
// from Paint with index -1, and OnDrawItem gets that value too.
void TCustomComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  if (index >= 0 && index < items_->Count()) canvas_->TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomComboBox::Paint() {
  // The canvas records its operations and DescribeValue reads them, so those of the previous paint
  // must go first.
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  TRect r = ClientRect();
  if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
    DrawItem(itemIndex_, {2, 2, r.Right - 18, r.Bottom - 2}, {odComboBoxEdit});
  } else {
    canvas_->FillRect(r);
    canvas_->TextOut(3, 3, Text());
  }
  if (droppedDown_) PaintList();
}

// Draws the open list below the control, on the same canvas.
void TCustomComboBox::PaintList() {
  const int count = items_->Count();
  const int shown = std::min(count, std::max(dropDownCount_, 1));
  // Scrolls just far enough to show the chosen item: with 20 items, 8 shown and index 12, first is
  // 5 and rows 5 to 12 appear. Index -1 gives 0, and shown never exceeds count, so the upper limit
  // is not negative.
  const int first = std::clamp(itemIndex_ - shown + 1, 0, count - shown);
  for (int k = 0; k < shown; ++k) {
    const int index = first + k;
    const bool selected = index == itemIndex_;
    // Set again for each row, because a selected row changes the canvas font's colour.
    canvas_->SetFont(Font());
    canvas_->Brush()->SetColor(selected ? clHighlight : Color());
    if (selected) canvas_->Font()->SetColor(clHighlightText);
    // Rows start at Height(), which is how DescribeValue tells them from the edit part.
    const int top = Height() + k * itemHeight_;
    TOwnerDrawState state;
    if (selected) state = {odSelected, odFocused};
    DrawItem(index, {0, top, DroppedWidth(), top + itemHeight_}, state);
  }
}

void TCustomComboBox::CBGetDroppedWidth(TMessage& msg) { msg.Result = DroppedWidth(); }

void TCustomComboBox::CBSetDroppedWidth(TMessage& msg) {
  droppedWidth_ = static_cast<int>(msg.WParam);
  if (droppedDown_) Invalidate();
  // Answers with the width in effect, which need not be the number just stored.
  msg.Result = DroppedWidth();
}

// While the list is open: its width and the texts it was last painted with, one item each.
AnsiString TCustomComboBox::DescribeValue() const {
  AnsiString s = Quoted(Text()) + " index " + IntToStr(itemIndex_) + " of " + IntToStr(items_->Count());
  if (!droppedDown_) return s;
  s += " dropped down, width " + IntToStr(DroppedWidth()) + " [";
  bool first = true;
  for (const TDrawOp& op : canvas_->Ops()) {
    // Keeps the text operations of the list rows and passes over fills and the edit part above
    // them.
    if (op.Rect.Top < Height() || (op.Kind != dkTextOut && op.Kind != dkTextRect && op.Kind != dkDrawText)) continue;
    s += (first ? "" : "|") + op.Text;
    first = false;
  }
  return s + "]";
}

// ---------------------------------------------------------------- list boxes

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStringList>()), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csSetCaption, csDoubleClicks, csOpaque});
  items_->OnChange = Bind(this, &TCustomListBox::ItemsChanged);
}

TCustomListBox::~TCustomListBox() { canvas_->Free(); }

bool TCustomListBox::Sorted() const { return items_->Sorted(); }
void TCustomListBox::SetSorted(bool v) { items_->SetSorted(v); }

void TCustomListBox::SetStyle(TListBoxStyle v) {
  style_ = v;
  Invalidate();
}

void TCustomListBox::SetItemHeight(int v) {
  // Zero and negative heights are ignored, since ItemAtPos and the page keys divide by
  // itemHeight_.
  if (v > 0) itemHeight_ = v;
  Invalidate();
}

void TCustomListBox::SetTopIndex(int v) {
  // The inner max keeps the upper limit at 0 for an empty list; std::clamp must not get a limit
  // below the lower one.
  topIndex_ = std::clamp(v, 0, std::max(Count() - 1, 0));
  Invalidate();
}

void TCustomListBox::ItemsChanged(TObject*) {
  // selected_ holds one flag per item, and SetItemIndex, PaintItem and others index it on that
  // assumption, so it is resized with each change of the list.
  selected_.resize(static_cast<size_t>(items_->Count()), false);
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (topIndex_ >= std::max(items_->Count(), 1)) topIndex_ = 0;
  Invalidate();
}

void TCustomListBox::Clear() { items_->Clear(); }

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= Count()) v = -1;
  itemIndex_ = v;
  // A single-select list has one mark at most, so the old one goes first. With multi-select the
  // other marks stay.
  if (!multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
  if (v >= 0) selected_[v] = true;
  Invalidate();
}

bool TCustomListBox::Selected(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return selected_[index];
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  if (!multiSelect_) {
    // In a single-select list the mark follows the index. With index 3, deselecting 3 gives -1,
    // while deselecting 5 leaves 3 chosen.
    SetItemIndex(v ? index : (itemIndex_ == index ? -1 : itemIndex_));
    return;
  }
  selected_[index] = v;
  // Draws just this row; itemIndex_ does not move.
  PaintItem(index);
}

int TCustomListBox::SelCount() const {
  // -1 says that the count does not apply, so a caller must not use it as a number of items.
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

// The result is not clipped: with top index 5 and rows of 16, item 3 lies at -32. ChooseItem and
// Paint compare it with the client height.
TRect TCustomListBox::ItemRect(int index) const {
  int top = (index - topIndex_) * itemHeight_;
  return {0, top, ClientWidth(), top + itemHeight_};
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  if (p.Y < 0 || p.X < 0 || p.X >= ClientWidth()) return -1;
  // The reverse of ItemRect: with top index 5 and rows of 16, Y 40 gives 5 + 2 = 7.
  int index = topIndex_ + p.Y / itemHeight_;
  if (index < Count()) return index;
  // Below the last item a caller can ask for -1 or for Count(), the position after the last item.
  return existing ? -1 : Count();
}

// Shared by mouse and keys. An index outside the list, such as ItemAtPos returns for empty space,
// changes nothing and raises no click. A toggled item becomes the current one even when its mark
// is taken away.
void TCustomListBox::SelectByUser(int index) {
  if (index < 0 || index >= Count()) return;
  bool toggle = multiSelect_ && GetShiftState().Contains(ssCtrl);
  if (toggle) {
    selected_[index] = !selected_[index];
    itemIndex_ = index;
    Invalidate();
  } else {
    SetItemIndex(index);
  }
  Click();
}

bool TCustomListBox::ChooseItem(const AnsiString& item) {
  int index = -1;
  for (int i = 0; i < Count() && index < 0; ++i)
    if (items_->Get(i) == item) index = i;
  if (index < 0) index = items_->IndexOf(item);
  if (index < 0) return false;
  // The choice is made by a simulated click, so the row has to be in view first. ItemRect is asked
  // again afterwards because scrolling moves the row.
  if (index < topIndex_ || ItemRect(index).Bottom > ClientHeight()) SetTopIndex(index);
  TRect r = ItemRect(index);
  MouseClick(this, 2, r.Top + r.Height() / 2);
  return true;
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Selects before the inherited call, so whatever that runs already finds the new index.
  if (button == mbLeft) SelectByUser(ItemAtPos({x, y}, true));
  inherited::MouseDown(button, shift, x, y);
}

void TCustomListBox::SystemKeyDown(Word key, TShiftState) {
  int last = Count() - 1;
  // A page is one row less than fits, so a row of the old page stays in reach: with a height of 96
  // and rows of 16 it is 6 - 1 = 5. The limit of 1 keeps the keys working in a very low list.
  int page = std::max(ClientHeight() / itemHeight_ - 1, 1);
  switch (key) {
    case VK_UP: SelectByUser(std::max(itemIndex_ - 1, 0)); break;
    case VK_DOWN: SelectByUser(std::min(itemIndex_ + 1, last)); break;
    case VK_HOME: SelectByUser(0); break;
    case VK_END: SelectByUser(last); break;
    case VK_PRIOR: SelectByUser(std::max(itemIndex_ - page, 0)); break;
    case VK_NEXT: SelectByUser(std::min(itemIndex_ + page, last)); break;
    default: break;
  }
}

// Relies on PaintItem having set the brush and font for the row's state.
void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  if (index < Count()) canvas_->TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomListBox::PaintItem(int index) {
  if (index < 0 || index >= Count()) return;
  TOwnerDrawState state;
  bool selected = selected_[index];
  if (selected) state.Include(odSelected);
  if (!Enabled()) state.Include(odDisabled);
  bool focused = Focused() && index == itemIndex_;
  if (focused) state.Include(odFocused);
  // Starting from the control's font undoes the highlight colour that an earlier selected row left
  // on the canvas.
  canvas_->SetFont(Font());
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(selected ? clHighlight : Color());
  if (selected) canvas_->Font()->SetColor(clHighlightText);
  TRect r = ItemRect(index);
  DrawItem(index, r, state);
  // Drawn after DrawItem so that the fill does not cover it; owner-drawn rows get it as well.
  if (focused) canvas_->DrawFocusRect(r);
}

void TCustomListBox::Paint() {
  canvas_->ClearOps();
  canvas_->Brush()->SetColor(Color());
  canvas_->FillRect(ClientRect());
  // Tests the top of a row, not its bottom, so a last row that is partly in view is drawn too.
  for (int i = topIndex_; i < Count() && ItemRect(i).Top < ClientHeight(); ++i) PaintItem(i);
}

AnsiString TCustomListBox::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < Count(); ++i) {
    if (i) s += '|';
    if (selected_[i]) s += '*';
    s += items_->Get(i);
  }
  return s + "] index " + IntToStr(itemIndex_);
}

// ---------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // csClickEvents is left out because the click comes from CN_COMMAND.
  SetControlStyle({csSetCaption, csDoubleClicks});
}

// A press counts only when the mouse went down on the button and the button then had the focus.
void TButtonControl::DefaultHandler(TMessage& msg) {
  // The inherited handling runs first, since the focus is tested afterwards.
  inherited::DefaultHandler(msg);
  // A button that cannot take the focus still accepts the press.
  if (msg.Msg == WM_LBUTTONDOWN) pressed_ = Focused() || !CanFocus();
  if (msg.Msg == WM_LBUTTONUP && pressed_) {
    pressed_ = false;
    // The notification code travels in the high word of WParam, where the CNCommand methods read
    // it.
    Perform(CN_COMMAND, static_cast<uintptr_t>(BN_CLICKED) << 16);
  }
}

void TButtonControl::SystemKeyUp(Word key, TShiftState) {
  // Space acts on release and takes the same way as the mouse, so each class gives it its own
  // meaning in CNCommand.
  if (key == VK_SPACE) Perform(CN_COMMAND, static_cast<uintptr_t>(BN_CLICKED) << 16);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetTabStop(true);
  SetBounds(Left(), Top(), 75, 25);
  SetColor(clBtnFace);
}

void TButton::Click() {
  // Set before the inherited click, so an OnClick handler can still change the form's result.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  inherited::Click();
}

void TButton::CNCommand(TMessage& msg) {
  if ((msg.WParam >> 16) == BN_CLICKED) Click();
}

bool TButton::IsActive() const {
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  // A default button answers Enter unless another TButton has the focus, which then answers it
  // itself.
  return default_ && !(form && dynamic_cast<TButton*>(form->FocusedControl()));
}

void TButton::CMDialogKey(TMessage& msg) {
  Word key = static_cast<Word>(msg.WParam);
  bool press = (key == VK_RETURN && IsActive()) || (key == VK_ESCAPE && cancel_);
  // A shift key held down, or a button that cannot take the focus, leaves the key unhandled.
  if (press && GetShiftState().Empty() && CanFocus()) {
    Click();
    msg.Result = 1;
  }
}

void TButton::CMDialogChar(TMessage& msg) {
  if (IsAccelFor(static_cast<char>(msg.WParam), Caption()) && CanFocus()) {
    // Clicks without moving the focus, unlike the check box and radio button.
    Click();
    msg.Result = 1;
  }
}

AnsiString TButton::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (default_) s += " default";
  if (cancel_) s += " cancel";
  return s;
}

// ---------------------------------------------------------------- check boxes and radio buttons

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetTabStop(true);
  SetBounds(Left(), Top(), 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  Invalidate();
  // A change made by a program raises a click as well, unless clicks are disabled; setting the
  // present state again does not.
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  RecreateWnd();
  Invalidate();
}

// The table gives the next state by the present one. With grayed allowed the cycle is unchecked,
// grayed, checked, unchecked; without it a grayed box goes to checked and then alternates.
void TCustomCheckBox::Toggle() {
  static constexpr TCheckBoxState kNext[] = {cbChecked, cbUnchecked, cbChecked};
  SetState(state_ == cbUnchecked && allowGrayed_ ? cbGrayed : kNext[state_]);
}

void TCustomCheckBox::CNCommand(TMessage& msg) {
  if ((msg.WParam >> 16) == BN_CLICKED) Toggle();
}

void TCustomCheckBox::BMSetCheck(TMessage& msg) {
  // Larger values are limited to 2, because state_ indexes the tables in Toggle and DescribeValue.
  // No click is raised here, in contrast to SetState.
  state_ = static_cast<TCheckBoxState>(std::min<uintptr_t>(msg.WParam, 2));
  Invalidate();
}

void TCustomCheckBox::BMGetCheck(TMessage& msg) { msg.Result = state_; }

void TCustomCheckBox::CMDialogChar(TMessage& msg) {
  if (!IsAccelFor(static_cast<char>(msg.WParam), Caption()) || !CanFocus()) return;
  SetFocus();
  // SetFocus may not succeed, so the box toggles only once it really has the focus. The character
  // counts as handled either way.
  if (Focused()) Toggle();
  msg.Result = 1;
}

AnsiString TCustomCheckBox::DescribeValue() const {
  static const char* const kMarks[] = {" [ ]", " [x]", " [?]"};
  return inherited::DescribeValue() + kMarks[state_];
}

// TabStop is not set here: SetCheckedState turns it on and off with the check mark.
TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(Left(), Top(), 113, 17); }

void TRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  RecreateWnd();
  Invalidate();
}

// Keeps at most one radio button checked among those with the same parent. The siblings are
// unchecked before the click, so a handler sees the final state. They return early for false, so
// they neither raise a click nor come back to this button.
void TRadioButton::SetCheckedState(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  SetTabStop(v);
  Invalidate();
  if (!v) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetCheckedState(false);
  if (!ClicksDisabled()) Click();
}

void TRadioButton::DoEnter() {
  inherited::DoEnter();
  // Arriving by keyboard checks the button; with the mouse the check waits for CN_COMMAND when the
  // button is released.
  if (!FocusingByMouse() && !checked_) SetCheckedState(true);
}

void TRadioButton::CNCommand(TMessage& msg) {
  if ((msg.WParam >> 16) == BN_CLICKED) SetCheckedState(true);
  else if ((msg.WParam >> 16) == BN_DOUBLECLICKED) DblClick();
}

void TRadioButton::BMSetCheck(TMessage& msg) {
  // Sets this button's mark alone: siblings, TabStop and click events are left as they are.
  checked_ = msg.WParam != 0;
  Invalidate();
}

void TRadioButton::BMGetCheck(TMessage& msg) { msg.Result = checked_ ? BST_CHECKED : BST_UNCHECKED; }

void TRadioButton::CMDialogChar(TMessage& msg) {
  if (!IsAccelFor(static_cast<char>(msg.WParam), Caption()) || !CanFocus()) return;
  // No explicit check is needed, because taking the focus this way runs DoEnter, which checks the
  // button.
  SetFocus();
  msg.Result = 1;
}

AnsiString TRadioButton::DescribeValue() const { return inherited::DescribeValue() + (checked_ ? " (o)" : " ( )"); }

// ---------------------------------------------------------------- group boxes

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 185, 105);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetColor(clBtnFace);
  SetParentColor(true);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  int h = c->TextHeight("0");
  c->Brush()->SetColor(Color());
  // Only the frame is wanted, so the rectangle must not fill the inside.
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBtnShadow);
  // The top line starts at half the text height, so it runs through the middle of the caption: at
  // 16 it lies at 8.
  c->Rectangle(0, h / 2, Width(), Height());
  if (Caption().empty()) return;
  // The solid brush lets the caption cover the frame line behind it. Without a caption the method
  // has returned and the line stays whole.
  c->Brush()->SetStyle(bsSolid);
  // Measured without the accelerator marks, which DrawText does not show as characters.
  TRect r{8, 0, 8 + c->TextWidth(StripHotkey(Caption())), h};
  c->DrawText(Caption(), r, DT_LEFT | DT_SINGLELINE);
}

}  // namespace xkv

// Menu items, main and pop-up menus, short cuts.
#include "platform/ui/Menus.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

namespace xkv {

// Registers the menu classes, converts between short cuts, keys and texts, and runs the tree of
// menu items. A TMenu creates a root TMenuItem whose nested items_ lists form the tree; items
// point back through parent_, and the root carries menu_, which GetParentMenu climbs to. A key
// press enters at IsShortCut, is packed by ShortCut, looked up depth first and ends in the item's
// Click. On destruction the menu frees the root, the root frees its sub-items, and each sub-item
// takes itself out of its parent's list.
XKV_DEFINE_CLASS(TMenuItem, TComponent,
                 meta.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
                     .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
                     .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
                     .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
                     .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
                     .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
                     .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck)
                     .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex)
                     .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
                     .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
                     .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault)
                     .Event("OnClick", &TMenuItem::OnClick))
XKV_DEFINE_CLASS(TMenu, TComponent,
                 meta.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw)
                     .Property("Images", &TMenu::Images, &TMenu::SetImages))
XKV_DEFINE_CLASS(TMainMenu, TMenu, meta.Property("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge))
XKV_DEFINE_CLASS(TPopupMenu, TMenu,
                 meta.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup)
                     .Event("OnPopup", &TPopupMenu::OnPopup))

// ---------------------------------------------------------------- short cuts

namespace {

struct KeyText {
  Word Key;
  const char* Text;
};

// Texts used for short cuts. They can differ from KeyName: VK_BACK is "BkSp" here but "Backspace"
// there.
constexpr KeyText kKeyTexts[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},     {VK_HOME, "Home"},     {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},    {VK_DELETE, "Del"},
};

// From here on the function hides the struct of the same name. A key without a text, such as a
// numeric pad digit, gives an empty string, which ShortCutToText passes on as its own result.
AnsiString KeyText(Word key) {
  for (const auto& k : kKeyTexts)
    if (k.Key == key) return k.Text;
  if (key >= VK_F1 && key <= VK_F12) return "F" + IntToStr(key - VK_F1 + 1);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, static_cast<char>(key));
  return {};
}

Word KeyOfText(const AnsiString& text) {
  for (const auto& k : kKeyTexts)
    if (SameText(k.Text, text)) return k.Key;
  // KeyFromName adds the longer spellings, such as "PageUp", and returns 0 for an unknown name.
  return KeyFromName(text);
}

struct ShiftText {
  TShortCut Bit;
  const char* Text;
};
constexpr ShiftText kShiftTexts[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift) {
  // The key has the low byte and the flags the top three bits, so a larger code would run into the
  // flags. Ctrl+S packs to 0x53 | 0x4000 = 0x4053.
  if (key & 0xFF00) return scNone;
  TShortCut s = key;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

AnsiString ShortCutToText(TShortCut shortCut) {
  AnsiString name = KeyText(shortCut & 0xFF);
  if (name.empty()) return {};
  AnsiString s;
  // The table order fixes the order of the prefixes: 0x6053 becomes "Shift+Ctrl+S".
  for (const auto& t : kShiftTexts)
    if (shortCut & t.Bit) s += t.Text;
  return s + name;
}

TShortCut TextToShortCut(const AnsiString& text) {
  AnsiString rest = text;
  TShortCut bits = 0;
  // Repeats until a pass strips nothing, so the prefixes may come in any order. "ctrl+shift+s"
  // loses "ctrl+" in the first pass and "shift+" in the second, leaving "s" and the result 0x6053.
  for (bool found = true; found;) {
    found = false;
    for (const auto& t : kShiftTexts) {
      AnsiString prefix = t.Text;
      // The text must be longer than the prefix, so a bare "Ctrl+" is not stripped to nothing; it
      // names no key and ends as scNone.
      if (rest.size() > prefix.size() && SameText(rest.substr(0, prefix.size()), prefix)) {
        bits |= t.Bit;
        rest.erase(0, prefix.size());
        found = true;
      }
    }
  }
  Word key = KeyOfText(rest);
  return key ? static_cast<TShortCut>(key | bits) : scNone;
}

// A single mark is skipped and the character after it kept, so "&File" gives "File"; a mark at the
// very end is dropped.
AnsiString StripHotkey(const AnsiString& caption) {
  AnsiString out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&';
      if (i + 1 < caption.size()) ++i;
      else continue;
    }
    out += caption[i];
  }
  return out;
}

char GetHotkey(const AnsiString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      // A doubled mark is stepped over as a pair, so "A && &B" yields 'B'.
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      return UpperCase(caption.substr(i + 1, 1))[0];
    }
  return 0;
}

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

void TMenuItem::BeforeDestruction() {
  Destroying();
  // The sub-items go first, while this item's list still exists for them to leave.
  Clear();
  if (parent_) parent_->Remove(this);
  Application()->Input().Forget(this);
  inherited::BeforeDestruction();
}

void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  if (!v || !radioItem_ || !parent_) return;
  // Writes the siblings' field directly, so unchecking them does not run this method again.
  for (TMenuItem* sibling : parent_->items_)
    if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("Menu index out of range (" + IntToStr(index) + ")");
  return items_[index];
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item has one parent at most; it must be removed from the old one before it can be inserted
  // elsewhere.
  if (item->parent_) throw EInvalidOperation("Menu inserted twice");
  if (index < 0 || index > Count()) throw EListError("Menu index out of range (" + IntToStr(index) + ")");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

// Unlinks the item without freeing it; Delete does the same by index.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) throw EInvalidOperation("Sub-menu is not in menu");
  items_.erase(it);
  item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear() {
  while (!items_.empty()) items_.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  for (TMenuItem* item : items_)
    if (SameText(StripHotkey(item->caption_), StripHotkey(caption))) return item;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // The check changes before OnClick, so the handler reads the new state.
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

void TMenuItem::DrawItem(TCanvas* canvas, const TRect& rect, bool selected) {
  TMenu* menu = GetParentMenu();
  if (menu && menu->OwnerDraw() && OnDrawItem) {
    OnDrawItem(this, canvas, rect, selected);
    return;
  }
  canvas->Brush()->SetColor(selected ? clHighlight : clMenu);
  canvas->Font()->SetColor(selected ? clHighlightText : clMenuText);
  canvas->FillRect(rect);
  TRect textRect = rect;
  canvas->DrawText(StripHotkey(caption_), textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

AnsiString TMenuItem::Describe() const {
  AnsiString s = ClassName();
  if (!Name().empty()) s += " " + Name();
  s += " \"" + caption_ + "\"";
  if (shortCut_) s += " " + ShortCutToText(shortCut_);
  if (checked_) s += " checked";
  if (!visible_) s += " hidden";
  if (!enabled_) s += " disabled";
  return s;
}

// ---------------------------------------------------------------- menus

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

// BeforeDestruction has normally freed the root already and left items_ null.
TMenu::~TMenu() { FreeAndNil(items_); }

void TMenu::BeforeDestruction() {
  Destroying();
  FreeAndNil(items_);
  inherited::BeforeDestruction();
}

namespace {
TMenuItem* FindShortCut(TMenuItem* parent, TShortCut shortCut) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    // A parent is tested before its sub-items, and the first match wins, hidden and disabled items
    // included.
    if (item->ShortCut() == shortCut) return item;
    if (TMenuItem* found = FindShortCut(item, shortCut)) return found;
  }
  return nullptr;
}

void DescribeItems(const TMenuItem* parent, int level, AnsiString& out) {
  for (int i = 0; i < parent->Count(); ++i) {
    out += AnsiString(static_cast<size_t>(level) * 2, ' ') + parent->Items(i)->Describe() + "\n";
    DescribeItems(parent->Items(i), level + 1, out);
  }
}
}  // namespace

TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
  // Items without a short cut hold scNone, so searching for it would find the first of them.
  return shortCut == scNone ? nullptr : FindShortCut(items_, shortCut);
}

bool TMenu::IsShortCut(Word key, TShiftState shift) {
  TMenuItem* item = FindItem(ShortCut(key, shift));
  if (!item) return false;
  item->Click();
  return true;
}

void TMenu::SetImages(TComponent* v) {
  if (images_ == v) return;
  images_ = v;
  // Asks v to report its destruction to Notification, which then clears images_; without this the
  // pointer would dangle.
  if (v) v->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

AnsiString TMenu::Describe() const {
  AnsiString s = ClassName() + (Name().empty() ? AnsiString() : " " + Name()) + "\n";
  DescribeItems(items_, 1, s);
  return s;
}

void TPopupMenu::Popup(int, int) {
  if (OnPopup) OnPopup(this);
}

}  // namespace xkv

// Menus: menu items with captions, short cuts, checks and sub-items; the main menu of a form and
// pop-up menus; short cuts as key plus shift bits and their texts ("Ctrl+S", "F5").
#pragma once

#include <vector>

#include "platform/ui/Controls.h"

namespace xkv {

using TShortCut = Word;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
AnsiString ShortCutToText(TShortCut shortCut);
// scNone for a text that names no short cut.
TShortCut TextToShortCut(const AnsiString& text);

class TMenu;

// Drawing of an owner-drawn item: the item, the canvas, the item's rectangle, whether it is selected.
using TMenuDrawItemEvent = TEvent<TObject*, TCanvas*, TRect, bool>;

class TMenuItem : public TComponent {
  XKV_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* owner);
  // Frees the sub-items and leaves the parent item.
  void BeforeDestruction() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v) { shortCut_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  // Checking a radio item unchecks the other radio items of its group under the same parent.
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v) { radioItem_ = v; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  Byte GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Byte v) { groupIndex_ = v; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v) { imageIndex_ = v; }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  // A separator line (caption "-").
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  void Delete(int index);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // A sub-item by caption without "&" and letter case, or nil.
  TMenuItem* Find(const AnsiString& caption) const;
  // The menu the item belongs to, or nil.
  TMenu* GetParentMenu() const;

  // Runs the item: nothing when disabled; AutoCheck toggles Checked; then OnClick.
  virtual void Click();
  // Paints the item into the rectangle: OnDrawItem in an owner-drawn menu, else the caption on the
  // menu colour (the highlight when selected).
  void DrawItem(TCanvas* canvas, const TRect& rect, bool selected);
  AnsiString Describe() const;

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;

private:
  friend class TMenu;
  AnsiString caption_;
  TShortCut shortCut_ = scNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool checked_ = false;
  bool radioItem_ = false;
  bool autoCheck_ = false;
  Byte groupIndex_ = 0;
  Integer imageIndex_ = -1;
  AnsiString hint_;
  bool default_ = false;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;
};

class TMenu : public TComponent {
  XKV_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  void BeforeDestruction() override;

  // The root item, whose sub-items are the menu's items.
  TMenuItem* Items() const { return items_; }
  // The item with the short cut (any depth), or nil.
  TMenuItem* FindItem(TShortCut shortCut) const;
  // Runs the item with the key's short cut; true when the key is one (even if the item is disabled).
  bool IsShortCut(Word key, TShiftState shift);
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v) { ownerDraw_ = v; }
  TComponent* Images() const { return images_; }
  void SetImages(TComponent* v);
  // Every item, one line each, indented by depth.
  AnsiString Describe() const;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TMenuItem* items_;
  bool ownerDraw_ = false;
  TComponent* images_ = nullptr;
};

class TMainMenu : public TMenu {
  XKV_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  bool AutoMerge() const { return autoMerge_; }
  void SetAutoMerge(bool v) { autoMerge_ = v; }

private:
  bool autoMerge_ = false;
};

class TPopupMenu : public TMenu {
  XKV_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
  // Fires OnPopup; the headless menu then waits for a click on one of its items.
  virtual void Popup(int x, int y);
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* v) { popupComponent_ = v; }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  TNotifyEvent OnPopup;

private:
  TComponent* popupComponent_ = nullptr;
  bool autoPopup_ = true;
};

// The caption without its accelerator marks ("&&" stays one "&").
AnsiString StripHotkey(const AnsiString& caption);
// The accelerator character of a caption (upper case), or 0.
char GetHotkey(const AnsiString& caption);

}  // namespace xkv

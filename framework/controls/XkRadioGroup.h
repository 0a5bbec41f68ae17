// TXkRadioGroup: a group box holding one TXkGroupButton per item, arranged in columns; the buttons
// are made from the items and never stored with the form.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/XkRadioButton.h"
#include "platform/classes/StringList.h"

namespace vorn {

class TXkRadioGroup;

// One button of a radio group, created by the group with the group as owner and parent.
class TXkGroupButton : public TXkRadioButton {
  XKV_CLASS(TXkGroupButton, TXkRadioButton)
public:
  explicit TXkGroupButton(TXkRadioGroup* group);
  void BeforeDestruction() override;
  void KeyPress(char& key) override;
  void KeyDown(xkv::Word& key, xkv::TShiftState shift) override;

private:
  TXkRadioGroup* Group() const;
  void CNCommand(xkv::TMessage& msg);
  bool inClick_ = false;
};

class TXkRadioGroup : public xkv::TCustomGroupBox {
  XKV_CLASS(TXkRadioGroup, xkv::TCustomGroupBox)
public:
  explicit TXkRadioGroup(xkv::TComponent* owner);
  void BeforeDestruction() override;

  xkv::TStrings* Items() const { return items_.get(); }
  void SetItems(xkv::TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  // Clamped to -1 .. button count - 1; the new button is checked (which fires OnClick).
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TXkGroupButton* Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

  // Clicks the button of the item with that caption, as the user would.
  bool ChooseItem(const AnsiString& item) override;
  // Whether the user may change the selection now.
  virtual bool CanChangeSelection();
  void Loaded() override;

protected:
  void CreateWnd() override;
  AnsiString DescribeValue() const override;
  // The click handler of every button.
  void ButtonClicked(xkv::TObject* sender);
  bool Reading() const { return HasState(xkv::csLoading); }

private:
  friend class TXkGroupButton;
  void ItemsChanged(xkv::TObject* sender);
  void SyncButtons();
  void SetButtonCount(int count);
  void PlaceButtons();
  void CMEnabledChanged(xkv::TMessage& msg);
  void CMFontChanged(xkv::TMessage& msg);
  void WMSize(xkv::TMessage& msg);

  std::vector<TXkGroupButton*> buttons_;
  std::unique_ptr<xkv::TStringList> items_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

}  // namespace vorn

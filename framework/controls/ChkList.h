// TFCheckListBox: an owner-drawn list box whose items each carry a check mark drawn with a symbol
// font; TCheck is the flag record an item keeps as its object.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::AnsiString;

// The checked flag of one item.
class TCheck : public xkv::TObject {
  XKV_CLASS(TCheck, xkv::TObject)
public:
  bool Checked = false;
};

using TCheckEvent = xkv::TEvent<xkv::TObject*, int>;

class TFCheckListBox : public xkv::TCustomListBox {
  XKV_CLASS(TFCheckListBox, xkv::TCustomListBox)
public:
  explicit TFCheckListBox(xkv::TComponent* owner);
  ~TFCheckListBox() override;

  // The size of the mark in pixels; never above ItemHeight at the time it is set.
  int BoxSize() const { return boxSize_; }
  void SetBoxSize(int v);
  // The background of selected items.
  xkv::TColor BarColor() const { return barColor_; }
  void SetBarColor(xkv::TColor v);
  // 0 or less: no marks; 1 to 4: the mark characters and colours.
  int CheckStyle() const { return checkStyle_; }
  void SetCheckStyle(int v);

  // An item's flag (its TCheck is created, unchecked, when first read). Writing repaints the item
  // and fires OnCheck, even when the flag does not change.
  bool ItemChecked(int index);
  void SetItemChecked(int index, bool v);
  void ToggleItem(int index);
  // The mark's rectangle for an item rectangle.
  xkv::TRect MarkRect(const xkv::TRect& itemRect) const;

  TCheckEvent OnCheck;

protected:
  virtual void DoCheck(int index);
  void DrawItem(int index, const xkv::TRect& rect, xkv::TOwnerDrawState state) override;
  void MouseDown(xkv::TMouseButton button, xkv::TShiftState shift, int x, int y) override;
  void KeyDown(xkv::Word& key, xkv::TShiftState shift) override;
  AnsiString DescribeValue() const override;

private:
  // The item's own flag record, or nil while it has none.
  TCheck* FindCheck(int index) const;
  TCheck* CheckOf(int index);
  void DrawMark(const xkv::TRect& itemRect, bool checked, bool selected);
  // Frees the flags of items that are gone, then runs the list's own change handling.
  void ItemsChanged(xkv::TObject* sender);

  int boxSize_ = 18;
  xkv::TColor barColor_ = xkv::clActiveCaption;
  int checkStyle_ = 1;
  std::vector<std::unique_ptr<TCheck>> checks_;
  xkv::TNotifyEvent listChanged_;
};

}  // namespace vorn

// Extra controls: panels, bevels, images and radio groups.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/StdCtrls.h"

namespace xkv {

// Declares decorative and grouping controls: a panel framed by two bevels, a standalone bevel, an
// image backed by a one-bitmap picture, and a group box that holds radio buttons. Setters without
// a body here are defined elsewhere, while the inline ones either store a flag or forward to an
// object the control already holds. An image reaches its pixels through its picture, which in turn
// forwards loading and size queries to its bitmap. The radio group keeps a string list, a vector
// of buttons and a selected index, which have to stay in step.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
  XKV_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int v);
  bool FullRepaint() const { return fullRepaint_; }
  // Stores the flag alone and asks for no repaint.
  void SetFullRepaint(bool v) { fullRepaint_ = v; }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }

protected:
  // Narrows the caller's rectangle in place, so the method can be const although its argument
  // changes.
  void AdjustClientRect(TRect& rect) const override;
  void Paint() override;

private:
  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  // The names come from TFormBorderStyle in Forms.h, where bsNone is 0 and bsSingle is 1; the
  // default is therefore no border.
  int borderStyle_ = 0;  // bsNone or bsSingle
  bool fullRepaint_ = true;
  bool locked_ = false;
};

class TPanel : public TCustomPanel {
  XKV_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// These enumerators are unscoped and share namespace xkv with TFormBorderStyle's bsNone, bsSingle
// and the rest, so a name added here must not occur there.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
  XKV_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* owner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A picture holding one bitmap.
class TPicture : public TPersistent {
  XKV_CLASS(TPicture, TPersistent)
public:
  TPicture();
  ~TPicture() override;
  TBitmap* Bitmap() const { return bitmap_; }
  // Hands v to the existing bitmap and leaves bitmap_ itself unchanged, so a pointer obtained from
  // Bitmap() still refers to the picture's bitmap afterwards.
  void SetBitmap(TBitmap* v) { bitmap_->Assign(v); }
  // Null stands for an empty bitmap, so callers must test the result; Bitmap() returns the object
  // in both cases.
  TGraphic* Graphic() const { return bitmap_->Empty() ? nullptr : bitmap_; }
  int Width() const { return bitmap_->Width(); }
  int Height() const { return bitmap_->Height(); }
  void LoadFromFile(const AnsiString& fileName) { bitmap_->LoadFromFile(fileName); }
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

private:
  void Changed(TObject* sender);
  // Has no initializer, and the accessors dereference it unchecked, so the constructor must set it
  // before any of them runs.
  TBitmap* bitmap_;
};

class TImage : public TGraphicControl {
  XKV_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* Picture() const { return picture_; }
  void SetPicture(TPicture* v) { picture_->Assign(v); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);

protected:
  void Paint() override;
  AnsiString DescribeValue() const override;

private:
  void PictureChanged(TObject* sender);
  TPicture* picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool transparent_ = false;
  bool autoSize_ = false;
};

// A group box with one radio button per item, arranged in columns. Setting ItemIndex checks the
// item's button, which reports the change with OnClick as the original does.
class TCustomRadioGroup : public TCustomGroupBox {
  XKV_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  // The group keeps ownership through items_; callers may edit the list but must not free it.
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TRadioButton* Buttons(int index) const;
  bool ChooseItem(const AnsiString& item) override;
  // Whether the user may change the selection (data-aware groups put their data set into edit).
  virtual bool CanModify() { return true; }

protected:
  void Loaded() override;
  AnsiString DescribeValue() const override;
  void ArrangeButtons();

private:
  friend class TGroupButton;
  void ItemsChange(TObject* sender);
  void UpdateButtons();
  void ButtonClick(TObject* sender);
  void WMSize(TMessage& msg);
  void CMFontChanged(TMessage& msg);
  void CMEnabledChanged(TMessage& msg);
  std::unique_ptr<TStringList> items_;
  // Plain pointers: clearing or shrinking the vector frees no button.
  std::vector<TRadioButton*> buttons_;
  // Indexes start at 0, so the initial -1 matches no item.
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  XKV_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

}  // namespace xkv

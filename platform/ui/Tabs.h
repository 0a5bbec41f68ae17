// The tab set: a row of tabs from a string list. Every change of TabIndex, by the user or in code,
// asks OnChange (which may refuse it) and then fires OnClick, as the original does.
#pragma once

#include <memory>

#include "platform/classes/StringList.h"
#include "platform/ui/Controls.h"

namespace xkv {

class TTabSet;
// Sender, new tab index, allow change.
using TTabChangeEvent = TEvent<TObject*, int, bool&>;
// Sender, canvas, tab rectangle, tab index, selected.
using TTabSetDrawEvent = TEvent<TObject*, TCanvas*, const TRect&, int, bool>;
enum TTabSetStyle { tsStandard, tsOwnerDraw };

class TTabSet : public TCustomControl {
  XKV_CLASS(TTabSet, TCustomControl)
public:
  explicit TTabSet(TComponent* owner);
  ~TTabSet() override;

  TStrings* Tabs() const { return tabs_.get(); }
  void SetTabs(TStrings* v) { tabs_->Assign(v); }
  int TabIndex() const { return tabIndex_; }
  // EInvalidOperation outside -1 .. count - 1.
  void SetTabIndex(int v);
  TTabSetStyle Style() const { return style_; }
  void SetStyle(TTabSetStyle v);
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int v);
  int StartMargin() const { return startMargin_; }
  void SetStartMargin(int v);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor v);
  TColor UnselectedColor() const { return unselectedColor_; }
  void SetUnselectedColor(TColor v);
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor v);
  bool DitherBackground() const { return ditherBackground_; }
  void SetDitherBackground(bool v) { ditherBackground_ = v; }
  TRect TabRect(int index) const;
  int ItemAtPos(TPoint p) const;
  bool ChooseItem(const AnsiString& item) override;

  TTabChangeEvent OnChange;
  TTabSetDrawEvent OnDrawTab;

protected:
  virtual bool CanChange(int newIndex);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;
  AnsiString DescribeValue() const override;

private:
  void TabsChanged(TObject* sender);
  std::unique_ptr<TStringList> tabs_;
  int tabIndex_ = -1;
  TTabSetStyle style_ = tsStandard;
  int tabHeight_ = 20;
  int startMargin_ = 5;
  TColor selectedColor_ = clBtnFace;
  TColor unselectedColor_ = clWindow;
  TColor backgroundColor_ = clBtnFace;
  bool ditherBackground_ = true;
};

}  // namespace xkv

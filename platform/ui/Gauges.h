// The progress gauge.
#pragma once

#include "platform/ui/Controls.h"

namespace xkv {

// Describes a control that shows how far a value has come between two bounds, drawn in one of five
// kinds. The value, its bounds and the colours live in private fields that the setters change,
// while Paint and DescribeValue override the base control to show them. A new gauge is a
// horizontal bar at 0 of 100.
enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TGauge : public TGraphicControl {
  XKV_CLASS(TGauge, TGraphicControl)
public:
  explicit TGauge(TComponent* owner);

  TGaugeKind Kind() const { return kind_; }
  void SetKind(TGaugeKind v);
  Integer MinValue() const { return minValue_; }
  void SetMinValue(Integer v);
  Integer MaxValue() const { return maxValue_; }
  void SetMaxValue(Integer v);
  // Kept between MinValue and MaxValue.
  Integer Progress() const { return progress_; }
  void SetProgress(Integer v);
  // Goes through SetProgress, so a step follows the same path as a direct set; a negative v moves
  // back.
  void AddProgress(Integer v) { SetProgress(progress_ + v); }
  // Whole percent of the way from MinValue to MaxValue.
  Integer PercentDone() const;
  bool ShowText() const { return showText_; }
  void SetShowText(bool v);
  TColor ForeColor() const { return foreColor_; }
  void SetForeColor(TColor v);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor v);

protected:
  void Paint() override;
  AnsiString DescribeValue() const override;

private:
  TGaugeKind kind_ = gkHorizontalBar;
  Integer minValue_ = 0;
  Integer maxValue_ = 100;
  Integer progress_ = 0;
  bool showText_ = true;
  TColor foreColor_ = clBlack;
  TColor backColor_ = clWhite;
};

}  // namespace xkv

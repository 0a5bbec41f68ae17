// The progress gauge.
#include "platform/ui/Gauges.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace xkv {

// Draws a progress value within a range as a filled bar, a percentage text or both. The range
// setters pass the current progress through SetProgress again, which clamps it and requests a
// repaint, so progress stays between the two bounds. PercentDone turns that state into a whole
// percentage, which painting and the text description share. Setters that affect only the look
// store their value and invalidate the control.
XKV_DEFINE_CLASS(TGauge, TGraphicControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishClickEvents(meta);
                 meta.Property("Kind", &TGauge::Kind, &TGauge::SetKind,
                               {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"}, "TGaugeKind")
                     .Property("MinValue", &TGauge::MinValue, &TGauge::SetMinValue)
                     .Property("MaxValue", &TGauge::MaxValue, &TGauge::SetMaxValue)
                     .Property("Progress", &TGauge::Progress, &TGauge::SetProgress)
                     .Property("ShowText", &TGauge::ShowText, &TGauge::SetShowText)
                     .Property("ForeColor", &TGauge::ForeColor, &TGauge::SetForeColor, {}, "TColor")
                     .Property("BackColor", &TGauge::BackColor, &TGauge::SetBackColor, {}, "TColor"))

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) { SetBounds(Left(), Top(), 100, 100); }

void TGauge::SetKind(TGaugeKind v) {
  kind_ = v;
  Invalidate();
}

// A minimum above the maximum is cut down to it, so with 0..100 a request for 150 gives 100. To
// move the range to 200..300, set the maximum first. A progress of 30 becomes 50 when the minimum
// rises to 50.
void TGauge::SetMinValue(Integer v) {
  minValue_ = std::min(v, maxValue_);
  SetProgress(progress_);
}

void TGauge::SetMaxValue(Integer v) {
  maxValue_ = std::max(v, minValue_);
  SetProgress(progress_);
}

void TGauge::SetProgress(Integer v) {
  progress_ = std::clamp(v, minValue_, maxValue_);
  Invalidate();
}

// An empty range gives 0 and avoids dividing by zero. The product is formed in 64 bits, since a
// progress of 50,000,000 times 100 exceeds 32. The division truncates: 2 in 0..3 gives 66.
Integer TGauge::PercentDone() const {
  if (maxValue_ == minValue_) return 0;
  return static_cast<Integer>(static_cast<Int64>(progress_ - minValue_) * 100 / (maxValue_ - minValue_));
}

void TGauge::SetShowText(bool v) {
  showText_ = v;
  Invalidate();
}

void TGauge::SetForeColor(TColor v) {
  foreColor_ = v;
  Invalidate();
}

void TGauge::SetBackColor(TColor v) {
  backColor_ = v;
  Invalidate();
}

void TGauge::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(backColor_);
  c->FillRect(r);
  if (kind_ == gkHorizontalBar || kind_ == gkVerticalBar) {
    // Starts as the whole area and is then cut to the finished share, from the left or from the
    // bottom up. At 33 percent, a width of 250 fills 250 * 33 / 100 = 82.
    TRect done = r;
    if (kind_ == gkHorizontalBar) done.Right = r.Left + r.Width() * PercentDone() / 100;
    else done.Top = r.Bottom - r.Height() * PercentDone() / 100;
    c->Brush()->SetColor(foreColor_);
    c->FillRect(done);
  }
  if (!showText_) return;
  c->SetFont(Font());
  // A clear brush keeps the text from painting a background box over the bar.
  c->Brush()->SetStyle(bsClear);
  c->DrawText(IntToStr(PercentDone()) + "%", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Starts with a space so that it can follow other text, as in " 30 of 0..100 (30%)".
AnsiString TGauge::DescribeValue() const {
  const AnsiString progress = IntToStr(progress_);
  return " " + progress + " of " + IntToStr(minValue_) + ".." + IntToStr(maxValue_) + " (" +
         IntToStr(PercentDone()) + "%)";
}

}  // namespace xkv

// TExtPageControl: owner-drawn tabs.
#include "framework/controls/ExtPage.h"

namespace vorn {

using namespace xkv;

XKV_DEFINE_CLASS(TExtPageControl, TPageControl)

void TExtPageControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style |= TCS_OWNERDRAWFIXED;
}

// The tab index counts visible tabs only, so the page is found past the pages with hidden tabs.
void TExtPageControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
  if (OnDrawTab) {
    inherited::DrawTab(tabIndex, rect, active);
    return;
  }
  TCanvas* c = Canvas();
  TRect r = active ? InflateRect(rect, -2, -2) : rect;
  TFontStyles style = c->Font()->Style();
  if (active) {
    c->Font()->SetColor(clCaptionText);
    style.Include(fsBold);
    c->Brush()->SetColor(clActiveCaption);
  } else {
    c->Font()->SetColor(clInactiveCaptionText);
    style.Exclude(fsBold);
    c->Brush()->SetColor(clInactiveCaption);
  }
  c->Font()->SetStyle(style);
  c->FillRect(r);
  if (!active) r.Top += 2;
  TTabSheet* page = PageOfTab(tabIndex);
  c->DrawText(page ? page->Caption() : AnsiString(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

}  // namespace vorn

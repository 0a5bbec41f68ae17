// TExtPageControl: a page control that draws its own tabs, the active one bold on the active-caption
// colours and the others on the inactive-caption colours.
#pragma once

#include "platform/ui/ComCtrls.h"

namespace vorn {

class TExtPageControl : public xkv::TPageControl {
  XKV_CLASS(TExtPageControl, xkv::TPageControl)
public:
  explicit TExtPageControl(xkv::TComponent* owner) : xkv::TPageControl(owner) {}

protected:
  void CreateParams(xkv::TCreateParams& params) override;
  // OnDrawTab when assigned, else the built-in drawing.
  void DrawTab(int tabIndex, const xkv::TRect& rect, bool active) override;
};

}  // namespace vorn

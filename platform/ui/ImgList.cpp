// Image lists.
#include "platform/ui/ImgList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Cuts bitmap strips into cells of one fixed size and keeps each cell as a bitmap of its own,
// reached by index. The list owns these bitmaps: adding creates them, and delete, clear and
// destruction free them. Each cell is made with the width and height in force at the time, so a
// new size drops them all. Whatever adds or removes images ends in the OnChange event.
XKV_DEFINE_CLASS(TCustomImageList, TComponent,
                 meta.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth)
                     .Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight)
                     .Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, {}, "TColor")
                     .Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked)
                     .Event("OnChange", &TCustomImageList::OnChange))
XKV_DEFINE_CLASS(TImageList, TCustomImageList)

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

void TCustomImageList::BeforeDestruction() {
  // Emptied before the inherited call, while the object is still whole, because Clear may fire
  // OnChange with this list as sender.
  Clear();
  inherited::BeforeDestruction();
}

void TCustomImageList::Changed() {
  if (OnChange) OnChange(this);
}

// Changing the size empties the list, as the original does.
void TCustomImageList::SetWidth(int v) {
  if (v == width_ || v <= 0) return;
  width_ = v;
  Clear();
}

void TCustomImageList::SetHeight(int v) {
  if (v == height_ || v <= 0) return;
  height_ = v;
  Clear();
}

int TCustomImageList::Add(TBitmap* image, TBitmap*) {
  if (!image || image->Empty()) throw EInvalidOperation("Invalid image size");
  int first = Count();
  // The strip is cut from the left in whole cells: 50 pixels at width 16 give 3 images and the
  // last 2 pixels are dropped. A strip narrower than one cell still gives one image.
  int count = std::max(image->Width() / width_, 1);
  for (int i = 0; i < count; ++i) {
    auto* b = new TBitmap;
    b->SetSize(width_, height_);
    b->Canvas()->CopyRect(Bounds(0, 0, width_, height_), image->Canvas(), Bounds(i * width_, 0, width_, height_));
    b->SetTransparentColor(image->TransparentColor());
    b->SetTransparent(masked_);
    images_.push_back(b);
  }
  Changed();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  int first = Add(image);
  // Just the images added by this call get maskColor, in place of the colour Add took from the
  // strip.
  for (int i = first; i < Count(); ++i) images_[i]->SetTransparentColor(maskColor);
  return first;
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Image index out of bounds (" + IntToStr(index) + ")");
  images_[index]->Free();
  images_.erase(images_.begin() + index);
  Changed();
}

void TCustomImageList::Clear() {
  // An empty list returns before Changed, so clearing twice fires one event.
  if (images_.empty()) return;
  for (TBitmap* b : images_) b->Free();
  images_.clear();
  Changed();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) const {
  if (index < 0 || index >= Count() || !image) return false;
  image->Assign(images_[index]);
  return true;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  TBitmap* b = images_[index];
  canvas->BrushCopy(Bounds(x, y, width_, height_), b, Bounds(0, 0, width_, height_), b->TransparentColor());
}

}  // namespace xkv

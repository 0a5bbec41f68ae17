// Image lists: images of one size, added from bitmap strips, drawn by index.
#pragma once

#include <vector>

#include "platform/ui/Graphics.h"

namespace xkv {

class TCustomImageList : public TComponent {
  XKV_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* owner);
  void BeforeDestruction() override;

  int Width() const { return width_; }
  void SetWidth(int v);
  int Height() const { return height_; }
  void SetHeight(int v);
  int Count() const { return static_cast<int>(images_.size()); }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v) { bkColor_ = v; }
  bool Masked() const { return masked_; }
  void SetMasked(bool v) { masked_ = v; }

  // Adds the images of a strip (its width divided by Width images); returns the first index.
  int Add(TBitmap* image, TBitmap* mask = nullptr);
  // The same, with the pixels of maskColor transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  // Copies image `index` into the bitmap; false for an index out of range.
  bool GetBitmap(int index, TBitmap* image) const;
  void Draw(TCanvas* canvas, int x, int y, int index) const;

  TNotifyEvent OnChange;

private:
  void Changed();
  int width_ = 16;
  int height_ = 16;
  TColor bkColor_ = clNone;
  bool masked_ = true;
  std::vector<TBitmap*> images_;
};

class TImageList : public TCustomImageList {
  XKV_CLASS(TImageList, TCustomImageList)
public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};

}  // namespace xkv

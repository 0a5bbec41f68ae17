// Colours, fonts, brushes, pens, bitmaps and the recording canvas.
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Implements the drawing objects of a window layer that needs no screen. A canvas call copies the
// current font, brush and pen settings into a display list entry, and calls with a pixel meaning
// then paint the bitmap the canvas is bound to, if there is one. Each bitmap owns a canvas bound
// back to itself, and canvas painting ends in TBitmap::SetPixel, which clips to the bitmap and
// resolves system colours. Property changes are reported through OnChange, but single pixel writes
// are not.
XKV_DEFINE_CLASS(TFont, TPersistent,
                 meta.Property("Name", &TFont::Name, &TFont::SetName)
                     .Property("Height", &TFont::Height, &TFont::SetHeight)
                     .Property("Size", &TFont::Size, &TFont::SetSize)
                     .Property("Charset", &TFont::Charset, &TFont::SetCharset, {}, "TFontCharset")
                     .Property("Color", &TFont::Color, &TFont::SetColor, {}, "TColor")
                     .Property("Style", &TFont::Style, &TFont::SetStyle,
                               {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, "TFontStyles")
                     .Property("Pitch", &TFont::Pitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"},
                               "TFontPitch"))
XKV_DEFINE_CLASS(TBrush, TPersistent,
                 meta.Property("Color", &TBrush::Color, &TBrush::SetColor, {}, "TColor")
                     .Property("Style", &TBrush::Style, &TBrush::SetStyle,
                               {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                "bsCross", "bsDiagCross"},
                               "TBrushStyle"))
XKV_DEFINE_CLASS(TPen, TPersistent,
                 meta.Property("Color", &TPen::Color, &TPen::SetColor, {}, "TColor")
                     .Property("Width", &TPen::Width, &TPen::SetWidth)
                     .Property("Style", &TPen::Style, &TPen::SetStyle,
                               {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                "psInsideFrame"},
                               "TPenStyle"))
XKV_DEFINE_CLASS(TCanvas, TPersistent)
XKV_DEFINE_CLASS(TGraphic, TPersistent)
XKV_DEFINE_CLASS(TBitmap, TGraphic,
                 meta.Property("Width", &TBitmap::Width, &TBitmap::SetWidth)
                     .Property("Height", &TBitmap::Height, &TBitmap::SetHeight)
                     .Property("TransparentColor", &TBitmap::TransparentColor, &TBitmap::SetTransparentColor, {},
                               "TColor"))

// ---------------------------------------------------------------- rectangles

TRect InflateRect(const TRect& r, int dx, int dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

// Rectangles that only touch give an empty one in place: {0,0,10,10} and {10,0,20,10} give
// {10,0,10,10}. With a gap between them the result is all zeros.
TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left || r.Bottom < r.Top) return {};
  return r;
}

AnsiString RectToStr(const TRect& r) {
  const AnsiString left = IntToStr(r.Left);
  return "(" + left + "," + IntToStr(r.Top) + "," + IntToStr(r.Right) + "," + IntToStr(r.Bottom) + ")";
}

// ---------------------------------------------------------------- colours

namespace {

// The classic Windows scheme, by system colour index.
constexpr TColor kSystemColors[] = {
    0xC0C0C0,  // scroll bar
    0x808000,  // background
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3D dark shadow
    0xC0C0C0,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
};

struct ColorName {
  TColor Color;
  const char* Name;
};

// ColorToString takes the first entry with an equal value, so clLtGray, which equals clSilver, is
// written as "clSilver". A constant missing here is written in hex and is not known by name to
// StringToColor.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
};

}  // namespace

TColor ColorToRGB(TColor color) {
  // System colours have the top bit set and so are negative. clBtnFace is 0x8000000F, so its index
  // is 15 and the result 0xC0C0C0; an index past the table gives black.
  if (color < 0) {
    unsigned index = static_cast<unsigned>(color) & 0xFF;
    return index < std::size(kSystemColors) ? kSystemColors[index] : clBlack;
  }
  // Drops the bits above the three colour bytes, so clNone turns into white and clDefault into
  // black. Compare with those constants before converting.
  return color & 0xFFFFFF;
}

AnsiString ColorToString(TColor color) {
  for (const ColorName& n : kColorNames)
    if (n.Color == color) return n.Name;
  // The text needs ten characters: the dollar sign, eight digits and the terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
  return buf;
}

// Names are compared with the text as given, while the numeric forms are trimmed first. Text that
// fits none of the forms raises EConvertError.
TColor StringToColor(const AnsiString& text) {
  for (const ColorName& n : kColorNames)
    if (SameText(n.Name, text)) return n.Color;
  AnsiString t = Trim(text);
  if (!t.empty() && t[0] == '$') {
    char* end = nullptr;
    unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
    // Requires the digits to run to the end of the text and at least one character after the
    // dollar sign. The cast through unsigned keeps the top bit, so "$8000000F" comes back as
    // clBtnFace.
    if (end && *end == '\0' && t.size() > 1) return static_cast<TColor>(static_cast<unsigned>(v));
  }
  Integer v;
  if (TryStrToInt(t, v)) return v;
  throw EConvertError("'" + text + "' is not a valid colour");
}

// ---------------------------------------------------------------- font, brush, pen

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const AnsiString& v) {
  // Setting an equal value returns early, so OnChange fires only for a real change; the other font
  // setters do the same.
  if (name_ == v) return;
  name_ = v;
  Changed();
}

void TFont::SetHeight(int v) {
  if (height_ == v) return;
  height_ = v;
  Changed();
}

namespace {
// Computes a * b / c in 64 bits and rounds halves away from zero; c must be positive. For -11, 72
// and 96 the product is -792, less 48 is -840, and the division gives -8.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}
}  // namespace

// The minus sign turns a character height into a positive size: height -11 is 8 points, and
// SetSize(8) leads back to -11. A positive cell height reads as a negative size, which SetSize
// turns back into a positive height.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch); }
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, ScreenPixelsPerInch, 72)); }

void TFont::SetCharset(Byte v) {
  if (charset_ == v) return;
  charset_ = v;
  Changed();
}

void TFont::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  Changed();
}

void TFont::SetStyle(TFontStyles v) {
  if (style_ == v) return;
  style_ = v;
  Changed();
}

void TFont::SetPitch(TFontPitch v) {
  if (pitch_ == v) return;
  pitch_ = v;
  Changed();
}

// Copies the fields directly rather than through the setters, so listeners get one notification
// after all six are in place, and none when the fonts are already equal. OnChange itself is not
// copied.
void TFont::Assign(TPersistent* source) {
  auto* f = dynamic_cast<TFont*>(source);
  if (!f) return inherited::Assign(source);
  if (SameAs(*f)) return;
  name_ = f->name_;
  height_ = f->height_;
  charset_ = f->charset_;
  color_ = f->color_;
  style_ = f->style_;
  pitch_ = f->pitch_;
  Changed();
}

// Must cover every field that Assign copies, because Assign skips the copy when this returns true.
bool TFont::SameAs(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && charset_ == o.charset_ && color_ == o.color_ &&
         style_ == o.style_ && pitch_ == o.pitch_;
}

AnsiString TFont::Describe() const {
  AnsiString s = name_ + " " + IntToStr(height_) + " charset " + IntToStr(charset_) + " " + ColorToString(color_);
  // Indexed by TFontStyle, so the words must stay in the order of that enum.
  static const char* const kStyles[] = {"bold", "italic", "underline", "strikeout"};
  for (int i = 0; i < 4; ++i)
    if (style_.Contains(static_cast<TFontStyle>(i))) s += AnsiString(" ") + kStyles[i];
  return s;
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  // A new colour on a clear brush makes it solid so that the colour shows. For a clear brush with
  // a certain colour, set the colour first and the style after it.
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (style_ == v) return;
  style_ = v;
  Changed();
}
// Unlike the font's Assign, this notifies even when nothing differs.
void TBrush::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TBrush*>(source);
  if (!b) return inherited::Assign(source);
  color_ = b->color_;
  style_ = b->style_;
  Changed();
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  Changed();
}
void TPen::SetWidth(int v) {
  if (width_ == v) return;
  width_ = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (style_ == v) return;
  style_ = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (mode_ == v) return;
  mode_ = v;
  Changed();
}
// Copies the mode as well as the three drawing properties, then notifies once, also when the pens
// were equal.
void TPen::Assign(TPersistent* source) {
  auto* p = dynamic_cast<TPen*>(source);
  if (!p) return inherited::Assign(source);
  color_ = p->color_;
  width_ = p->width_;
  style_ = p->style_;
  mode_ = p->mode_;
  Changed();
}

// ---------------------------------------------------------------- text metrics

int FontCharHeight(const TFont& font) {
  // The sign only tells character from cell height, so both are used as a plain pixel count. Zero,
  // meaning no set height, counts as 13.
  int h = font.Height();
  if (h < 0) return -h;
  return h > 0 ? h : 13;
}

int TextWidthOf(const TFont& font, const AnsiString& text) {
  // Half the height is rounded up: the default height of 11 gives 6 pixels a byte, so "OK" is 12
  // wide. Bytes are counted as they stand, tabs included.
  return static_cast<int>(text.size()) * ((FontCharHeight(font) + 1) / 2);
}

int TextHeightOf(const TFont& font) { return FontCharHeight(font); }

// ---------------------------------------------------------------- graphics and bitmaps

void TGraphic::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// The canvas keeps a plain pointer back to this bitmap and is freed with it, so a pointer taken
// from Canvas() must not outlive the bitmap.
TBitmap::TBitmap() : canvas_(new TCanvas) { canvas_->SetTarget(this); }

TBitmap::~TBitmap() { canvas_->Free(); }

void TBitmap::SetSize(int width, int height) {
  // Negative sizes count as zero, which keeps the size of the pixel vector valid.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<TColor> pixels(static_cast<size_t>(width) * height, clWhite);
  // Pixels lie row by row at y * width + x, so a new width moves every row but the first. Going
  // from 2 to 3 wide, pixel (0,1) moves from index 2 to 3; resizing the vector alone would shear
  // the picture.
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x) pixels[y * width + x] = pixels_[y * width_ + x];
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  // clNone can mark a missing pixel because stored pixels are plain RGB values, at most 0xFFFFFF,
  // and never equal it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return pixels_[y * width_ + x];
}

namespace {
// The three channels are summed without weights: clRed gives 255 and turns black, while clGray
// gives exactly 384 and turns white.
TColor ToMonochrome(TColor rgb) {
  return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) < 384 ? clBlack : clWhite;
}
}  // namespace

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // System colours are resolved before storing, so the pixels stay plain RGB and the channel sum
  // of ToMonochrome has real channels to work on. OnChange does not fire here or in Fill.
  TColor rgb = ColorToRGB(color);
  pixels_[y * width_ + x] = monochrome_ ? ToMonochrome(rgb) : rgb;
}

void TBitmap::Fill(TColor color) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, color);
}

void TBitmap::SetMonochrome(bool v) {
  if (monochrome_ == v) return;
  monochrome_ = v;
  // Switching off leaves the pixels black and white, as the former colours are not kept.
  if (v)
    for (TColor& p : pixels_) p = ToMonochrome(p);
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  // Row 0 is the top, so the last row holds the bottom-left pixel. It is read at each call, and
  // painting over that corner changes the transparent colour.
  return Empty() ? clNone : Pixel(0, height_ - 1);
}

// Also switches the mode to tmFixed, since in tmAuto the stored colour would be ignored.
void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  transparentMode_ = tmFixed;
  Changed();
}

void TBitmap::Assign(TPersistent* source) {
  // A null source empties the bitmap rather than raising an error.
  if (!source) {
    SetSize(0, 0);
    return;
  }
  auto* b = dynamic_cast<TBitmap*>(source);
  if (!b) return inherited::Assign(source);
  if (b == this) return;
  width_ = b->width_;
  height_ = b->height_;
  pixels_ = b->pixels_;
  pixelFormat_ = b->pixelFormat_;
  monochrome_ = b->monochrome_;
  transparentColor_ = b->transparentColor_;
  transparentMode_ = b->transparentMode_;
  // Comes after the other fields because it may fire OnChange, and a listener must not see a
  // half-copied bitmap. When the flag differs, listeners are told twice. The canvas and its
  // display list stay this bitmap's own.
  SetTransparent(b->Transparent());
  Changed();
}

void TBitmap::DrawOn(TCanvas* canvas, const TRect& r) const {
  TBitmap* target = canvas->Target();
  // On a canvas without a bitmap there are no pixels to change, and a rectangle without area would
  // lead to a division by zero below.
  if (!target || Empty() || r.Width() <= 0 || r.Height() <= 0) return;
  // For an opaque bitmap clNone serves as a key that no stored pixel equals, so every pixel is
  // drawn.
  TColor transparent = Transparent() ? ColorToRGB(TransparentColor()) : clNone;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      // Takes the nearest source pixel by integer division. A bitmap 2 wide drawn 6 wide uses
      // column 0 for offsets 0 to 2 and column 1 for 3 to 5.
      TColor p = Pixel((x - r.Left) * width_ / r.Width(), (y - r.Top) * height_ / r.Height());
      if (p != transparent) target->SetPixel(x, y, p);
    }
}

AnsiString TBitmap::Describe() const {
  if (Empty()) return "TBitmap empty";
  return "TBitmap " + IntToStr(width_) + "x" + IntToStr(height_);
}

namespace {

// Writes the lowest byte first, as BMP files need on any machine: 54 in four bytes becomes 36 00
// 00 00 in hex.
void PutLE(std::string& out, unsigned v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

unsigned GetLE(const std::string& in, size_t at, int bytes) {
  // Every field and pixel of a loaded file is read through here, so a file that ends too early
  // raises an error instead of being read past its end.
  if (at + bytes > in.size()) throw EInvalidOperation("Bitmap file is truncated");
  unsigned v = 0;
  // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended and filling
  // the higher bits.
  for (int i = 0; i < bytes; ++i) v |= static_cast<unsigned>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

void TBitmap::SaveToFile(const AnsiString& fileName) const {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a row of 16.
  int rowSize = (width_ * 3 + 3) / 4 * 4;
  std::string out;
  out += "BM";
  // The pixels start at 54, after a file header of 14 bytes and an info header of 40. The fields
  // below must keep their order and widths, since LoadFromFile reads them at fixed offsets.
  PutLE(out, 54 + rowSize * height_, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);
  PutLE(out, width_, 4);
  PutLE(out, height_, 4);
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);
  PutLE(out, rowSize * height_, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  // A positive height in the header means that the bottom row comes first, and each pixel is
  // stored as blue, green, red.
  for (int y = height_ - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < width_; ++x) {
      TColor p = Pixel(x, y);
      out.push_back(static_cast<char>(GetBValue(p)));
      out.push_back(static_cast<char>(GetGValue(p)));
      out.push_back(static_cast<char>(GetRValue(p)));
    }
    out.append(rowSize - (out.size() - start), '\0');
  }
  // The file is opened only once the whole image has been built in memory.
  std::ofstream f(fileName, std::ios::binary);
  if (!f) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Decodes into local variables and replaces the bitmap's own fields only at the end, so a file
// rejected halfway leaves the bitmap as it was.
void TBitmap::LoadFromFile(const AnsiString& fileName) {
  std::ifstream f(fileName, std::ios::binary);
  if (!f) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The size check covers both headers, so the fixed offsets below lie within the data.
  if (in.size() < 54 || in.compare(0, 2, "BM") != 0) throw EInvalidOperation("Bitmap image is not valid");
  unsigned offset = GetLE(in, 10, 4);
  unsigned header = GetLE(in, 14, 4);
  int w = static_cast<int>(GetLE(in, 18, 4));
  int h = static_cast<int>(GetLE(in, 22, 4));
  int bits = static_cast<int>(GetLE(in, 28, 2));
  if (GetLE(in, 30, 4) != 0 || w <= 0 || h == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    throw EInvalidOperation("Bitmap image is not valid");
  // A negative height marks a file stored from the top row down.
  bool bottomUp = h > 0;
  h = std::abs(h);
  std::vector<TColor> palette;
  if (bits <= 8) {
    unsigned count = GetLE(in, 46, 4);
    // A count of zero stands for the full palette of that depth, 16 entries for 4 bits.
    if (count == 0) count = 1u << bits;
    for (unsigned i = 0; i < count; ++i) {
      // The palette follows the info header, whose size is read from the file. With a header of
      // 40, entry 2 starts at 14 + 40 + 8 = 62; its bytes are blue, green, red and one that is not
      // used.
      size_t at = 14 + header + i * 4;
      palette.push_back(RGB(static_cast<Byte>(GetLE(in, at + 2, 1)), static_cast<Byte>(GetLE(in, at + 1, 1)),
                            static_cast<Byte>(GetLE(in, at, 1))));
    }
  }
  // Rounds the row up to whole 32-bit units: 10 pixels of 1 bit make 41 / 32 = 1 unit, or 4 bytes,
  // and 3 pixels of 24 bits make 3 units, or 12.
  int rowSize = (w * bits + 31) / 32 * 4;
  std::vector<TColor> pixels(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    size_t base = offset + static_cast<size_t>(row) * rowSize;
    int y = bottomUp ? h - 1 - row : row;
    for (int x = 0; x < w; ++x) {
      TColor c;
      if (bits >= 24) {
        // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is skipped.
        size_t at = base + static_cast<size_t>(x) * (bits / 8);
        c = RGB(static_cast<Byte>(GetLE(in, at + 2, 1)), static_cast<Byte>(GetLE(in, at + 1, 1)),
                static_cast<Byte>(GetLE(in, at, 1)));
      } else {
        size_t bit = static_cast<size_t>(x) * bits;
        unsigned byte = GetLE(in, base + bit / 8, 1);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
        // upper half of the byte, and x = 1 shifts by 0 and takes the lower half.
        unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // The file may declare fewer colours than its pixel depth can address, so the index is
        // checked before use.
        if (index >= palette.size()) throw EInvalidOperation("Bitmap image is not valid");
        c = palette[index];
      }
      pixels[static_cast<size_t>(y) * w + x] = c;
    }
  }
  width_ = w;
  height_ = h;
  pixels_ = std::move(pixels);
  // The loaded pixels may hold any colour, which a monochrome bitmap must not.
  monochrome_ = false;
  Changed();
}

// ---------------------------------------------------------------- canvas

TCanvas::TCanvas() : font_(new TFont), brush_(new TBrush), pen_(new TPen) {}

// The font, brush and pen belong to the canvas; the target bitmap does not and is left alone.
TCanvas::~TCanvas() {
  font_->Free();
  brush_->Free();
  pen_->Free();
}

// Copies the settings by value, so later changes to the font, brush or pen leave recorded entries
// as they were. Text, points, flags and the single colour keep their defaults for the caller to
// fill in.
TDrawOp TCanvas::Op(TDrawKind kind, const TRect& r) const {
  TDrawOp op;
  op.Kind = kind;
  op.Rect = r;
  op.BrushColor = brush_->Color();
  op.BrushStyle = brush_->Style();
  op.PenColor = pen_->Color();
  op.PenWidth = pen_->Width();
  op.PenStyle = pen_->Style();
  op.FontName = font_->Name();
  op.FontHeight = font_->Height();
  op.FontColor = font_->Color();
  op.FontStyle = font_->Style();
  op.FontCharset = font_->Charset();
  return op;
}

namespace {

// The right and bottom edges are exclusive, so a rectangle with no area or with swapped edges
// paints nothing. Parts outside the bitmap are dropped by SetPixel.
void FillPixels(TBitmap* target, const TRect& r, TColor color) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) target->SetPixel(x, y, color);
}

// Draws one-pixel rings from the edge inwards, so a thick frame never leaves r. It stops once a
// ring has no area: a 5 by 5 rectangle is filled after three rings, whatever the width.
void FramePixels(TBitmap* target, const TRect& r, TColor color, int width) {
  for (int i = 0; i < width; ++i) {
    TRect f = InflateRect(r, -i, -i);
    if (f.Width() <= 0 || f.Height() <= 0) return;
    FillPixels(target, {f.Left, f.Top, f.Right, f.Top + 1}, color);
    FillPixels(target, {f.Left, f.Bottom - 1, f.Right, f.Bottom}, color);
    FillPixels(target, {f.Left, f.Top, f.Left + 1, f.Bottom}, color);
    FillPixels(target, {f.Right - 1, f.Top, f.Right, f.Bottom}, color);
  }
}

// Pixels of a line from a to b, the end point left out as the platform does.
void LinePixels(TBitmap* target, TPoint a, TPoint b, TColor color) {
  // Bresenham's line with one error term for all directions, for which dy must be negative. From
  // (0,0) to (3,1) it paints (0,0), (1,0) and (2,1); a line of no length paints nothing.
  int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  while (a.X != b.X || a.Y != b.Y) {
    target->SetPixel(a.X, a.Y, color);
    // Taken once before both tests, so that a diagonal step judges both axes by the same error.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      a.X += sx;
    }
    if (e2 <= dx) {
      err += dx;
      a.Y += sy;
    }
  }
}

using RasterOp = std::function<TColor(TColor src, TColor dest, TColor brush)>;

// Built on the first call and shared afterwards. A copy mode without an entry here makes CopyRect
// raise an error.
const std::map<TCopyMode, RasterOp>& RasterOps() {
  static const std::map<TCopyMode, RasterOp> ops = {
      {cmSrcCopy, [](TColor s, TColor, TColor) { return s; }},
      {cmSrcPaint, [](TColor s, TColor d, TColor) { return s | d; }},
      {cmSrcAnd, [](TColor s, TColor d, TColor) { return s & d; }},
      {cmSrcInvert, [](TColor s, TColor d, TColor) { return s ^ d; }},
      {cmBlackness, [](TColor, TColor, TColor) { return clBlack; }},
      {cmWhiteness, [](TColor, TColor, TColor) { return clWhite; }},
      {cmBrushWhereBlack, [](TColor s, TColor d, TColor b) { return s == clBlack ? b : d; }},
  };
  return ops;
}

}  // namespace

void TCanvas::FillRect(const TRect& r) {
  // Recorded first and in every case, so the display list is the same with or without a bitmap. A
  // clear brush leaves an entry but no pixels; other styles fill with the plain colour.
  Record(Op(dkFillRect, r));
  if (target_ && brush_->Style() != bsClear) FillPixels(target_, r, brush_->Color());
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  TRect r{left, top, right, bottom};
  Record(Op(dkRectangle, r));
  if (!target_) return;
  if (brush_->Style() != bsClear) FillPixels(target_, r, brush_->Color());
  // Comes after the fill because the frame lies inside the same rectangle and would be painted
  // over. A pen width of 0 still gives one pixel.
  if (pen_->Style() != psClear) FramePixels(target_, r, pen_->Color(), std::max(pen_->Width(), 1));
}

void TCanvas::FrameRect(const TRect& r) {
  Record(Op(dkFrameRect, r));
  // The frame takes the brush's colour, not the pen's, and is one pixel wide.
  if (target_) FramePixels(target_, r, brush_->Color(), 1);
}

void TCanvas::DrawFocusRect(const TRect& r) { Record(Op(dkFocusRect, r)); }

// Only recorded, without the corner sizes; no pixels change.
void TCanvas::RoundRect(int left, int top, int right, int bottom, int, int) {
  Record(Op(dkRoundRect, {left, top, right, bottom}));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) { Record(Op(dkEllipse, {left, top, right, bottom})); }

// Leaves no entry in the display list; the next LineTo records the start point.
void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  Record(Op(dkLine, {penPos_.X, penPos_.Y, x, y}));
  if (target_ && pen_->Style() != psClear) LinePixels(target_, penPos_, {x, y}, pen_->Color());
  // Must follow the two uses of the old position above. Each line leaves out its end pixel, which
  // a following LineTo then paints as its start.
  penPos_ = {x, y};
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  // The rectangle stays all zeros, as the shape is held by the points.
  TDrawOp op = Op(dkPolygon, {});
  op.Points = points;
  Record(std::move(op));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  TDrawOp op = Op(dkPolyline, {});
  op.Points = points;
  Record(std::move(op));
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  TDrawOp op = Op(dkTextOut, Bounds(x, y, TextWidth(text), TextHeight(text)));
  op.Text = text;
  Record(std::move(op));
  // Moves the pen to the end of the text, so a following LineTo starts there.
  penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  TDrawOp op = Op(dkTextRect, r);
  op.Text = text;
  // The display list keeps the text's origin as the single point, next to the rectangle.
  op.Points = {{x, y}};
  Record(std::move(op));
}

int TCanvas::TextHeight(const AnsiString&) const { return TextHeightOf(*font_); }

namespace {

// The text with each tab replaced by the blanks up to the next multiple of `every` characters.
AnsiString ExpandTabs(const AnsiString& text, size_t every) {
  AnsiString out;
  for (char ch : text) {
    if (ch != '\t') {
      out += ch;
      continue;
    }
    // The column is the length of the output so far: after "ab" with stops every 8, a tab adds 6
    // blanks, and at column 8 it adds a full 8. The value of every must not be zero.
    out.append(every - out.size() % every, ' ');
  }
  return out;
}

}  // namespace

int TCanvas::DrawText(const AnsiString& text, TRect& r, UINT flags) {
  const bool tabStop = (flags & DT_TABSTOP) != 0;
  const size_t stops = tabStop ? (flags >> 8) & 0xFF : 0;
  // Replaces a missing count with 8, which also keeps ExpandTabs from dividing by zero.
  const size_t every = stops != 0 ? stops : 8;
  const AnsiString shown = flags & DT_EXPANDTABS ? ExpandTabs(text, every) : text;
  int h = TextHeight(shown);
  // With DT_TABSTOP the bit of DT_CALCRECT belongs to the tab count: a count of 4 sets just that
  // bit, and the text must still be drawn. Measuring moves only the right and bottom edges and
  // records nothing.
  if (!tabStop && (flags & DT_CALCRECT)) {
    r.Right = r.Left + TextWidth(shown);
    r.Bottom = r.Top + h;
    return h;
  }
  TDrawOp op = Op(dkDrawText, r);
  op.Text = shown;
  op.Flags = flags;
  Record(std::move(op));
  return h;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  // A null graphic is not recorded either.
  if (!graphic) return;
  TRect r = Bounds(x, y, graphic->Width(), graphic->Height());
  TDrawOp op = Op(dkDraw, r);
  op.Text = graphic->Describe();
  Record(std::move(op));
  graphic->DrawOn(this, r);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic) return;
  TDrawOp op = Op(dkStretchDraw, r);
  op.Text = graphic->Describe();
  Record(std::move(op));
  graphic->DrawOn(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
  TDrawOp op = Op(dkCopyRect, dest);
  op.Points = {{src.Left, src.Top}, {src.Right, src.Bottom}};
  Record(std::move(op));
  auto rop = RasterOps().find(copyMode_);
  // The call is already in the display list when an unsupported mode raises this, and the check
  // applies even to a canvas without a bitmap.
  if (rop == RasterOps().end()) throw EInvalidOperation("Copy mode " + IntToStr(copyMode_) + " is not supported");
  TBitmap* from = source ? source->Target() : nullptr;
  if (!target_ || !from || dest.Width() <= 0 || dest.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
  TBitmap copy;
  copy.Assign(from);  // the source may be this very bitmap
  TColor brush = ColorToRGB(brush_->Color());
  for (int y = dest.Top; y < dest.Bottom; ++y)
    for (int x = dest.Left; x < dest.Right; ++x) {
      TColor s = copy.Pixel(src.Left + (x - dest.Left) * src.Width() / dest.Width(),
                            src.Top + (y - dest.Top) * src.Height() / dest.Height());
      TColor d = target_->Pixel(x, y);
      // Pixels outside either bitmap are skipped, so a source rectangle that hangs over the edge
      // leaves that part of the destination untouched.
      if (s == clNone || d == clNone) continue;
      target_->SetPixel(x, y, rop->second(s, d, brush));
    }
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& src, TColor transparent) {
  TDrawOp op = Op(dkBrushCopy, dest);
  op.Points = {{src.Left, src.Top}, {src.Right, src.Bottom}};
  op.Color = transparent;
  op.Points = {{src.Left, src.Top}, {src.Right, src.Bottom}};
  op.Text = bitmap ? bitmap->Describe() : AnsiString("nil");
  Record(std::move(op));
  if (!target_ || !bitmap || dest.Width() <= 0 || dest.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
  // Stored pixels are RGB, so a system colour has to be resolved before it can match them.
  TColor key = ColorToRGB(transparent);
  for (int y = dest.Top; y < dest.Bottom; ++y)
    for (int x = dest.Left; x < dest.Right; ++x) {
      TColor s = bitmap->Pixel(src.Left + (x - dest.Left) * src.Width() / dest.Width(),
                               src.Top + (y - dest.Top) * src.Height() / dest.Height());
      // Source positions outside the bitmap are left unpainted. The brush colour may be a system
      // colour, which the target's SetPixel resolves.
      if (s != clNone) target_->SetPixel(x, y, s == key ? brush_->Color() : s);
    }
}

TColor TCanvas::Pixel(int x, int y) const { return target_ ? target_->Pixel(x, y) : clNone; }

void TCanvas::SetPixel(int x, int y, TColor color) {
  TDrawOp op = Op(dkPixel, {x, y, x + 1, y + 1});
  op.Color = color;
  Record(std::move(op));
  if (target_) target_->SetPixel(x, y, color);
}

namespace {
// Indexed by TDrawKind, so a new kind needs its name at the same position here and a case in
// TDrawOp::Describe.
constexpr const char* kDrawKindNames[] = {"FillRect", "Rectangle", "FrameRect", "FocusRect", "TextOut",
                                          "TextRect", "DrawText",  "Line",      "Ellipse",   "RoundRect",
                                          "Polygon",  "Polyline",  "Draw",      "StretchDraw", "CopyRect",
                                          "BrushCopy", "Pixel"};
}  // namespace

// Writes only the settings that matter for the kind: filling {0,0,10,10} with a red brush gives
// "FillRect (0,0,10,10) brush clRed".
AnsiString TDrawOp::Describe() const {
  AnsiString s = AnsiString(kDrawKindNames[Kind]) + " " + RectToStr(Rect);
  switch (Kind) {
    case dkFillRect: case dkFrameRect: s += " brush " + ColorToString(BrushColor); break;
    case dkRectangle: case dkEllipse: case dkRoundRect: case dkPolygon:
      s += " brush " + (BrushStyle == bsClear ? AnsiString("clear") : ColorToString(BrushColor)) + " pen " +
           ColorToString(PenColor);
      break;
    case dkLine: case dkPolyline: s += " pen " + ColorToString(PenColor) + " width " + IntToStr(PenWidth); break;
    case dkTextOut: case dkTextRect: case dkDrawText:
      s += " \"" + Text + "\" font " + FontName + " " + IntToStr(FontHeight) + " " + ColorToString(FontColor);
      if (FontStyle.Contains(fsBold)) s += " bold";
      // Names the background only when the brush would fill it.
      if (BrushStyle != bsClear) s += " on " + ColorToString(BrushColor);
      break;
    case dkPixel: s += " " + ColorToString(Color); break;
    case dkDraw: case dkStretchDraw: case dkBrushCopy: case dkCopyRect: s += " " + Text; break;
    case dkFocusRect: break;
  }
  return s;
}

AnsiString TCanvas::DescribeOps() const {
  AnsiString s;
  // Every entry ends with a line break, the last one too; an empty list gives an empty text.
  for (const TDrawOp& op : ops_) s += op.Describe() + "\n";
  return s;
}

}  // namespace xkv

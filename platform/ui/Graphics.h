// Graphics of the headless window layer: points and rectangles, colours (system colours in the
// original numbering), fonts, brushes, pens, deterministic text metrics, and the recording canvas
// that keeps every drawing call in a display list.
#pragma once

#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Set.h"

namespace xkv {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
// Grows (negative: shrinks) a rectangle on every side.
TRect InflateRect(const TRect& r, int dx, int dy);
TRect IntersectRect(const TRect& a, const TRect& b);
AnsiString RectToStr(const TRect& r);

// Colours: $00BBGGRR, or a system colour: $80000000 or the system colour index.
using TColor = Integer;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The RGB value of a colour; system colours take the classic Windows scheme.
TColor ColorToRGB(TColor color);
constexpr Byte GetRValue(TColor c) { return static_cast<Byte>(c & 0xFF); }
constexpr Byte GetGValue(TColor c) { return static_cast<Byte>((c >> 8) & 0xFF); }
constexpr Byte GetBValue(TColor c) { return static_cast<Byte>((c >> 16) & 0xFF); }
constexpr TColor RGB(Byte r, Byte g, Byte b) { return r | (g << 8) | (b << 16); }
// "clRed", "clBtnFace", or "$00BBGGRR" for colours without a name; and back (EConvertError).
AnsiString ColorToString(TColor color);
TColor StringToColor(const AnsiString& text);

// Cursors.
using TCursor = Smallint;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Character sets of fonts.
constexpr Byte ANSI_CHARSET = 0;
constexpr Byte DEFAULT_CHARSET = 1;
constexpr Byte SYMBOL_CHARSET = 2;
constexpr Byte GB2312_CHARSET = 134;
constexpr Byte CHINESEBIG5_CHARSET = 136;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Pixels per logical inch of the headless screen.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TPersistent {
  XKV_CLASS(TFont, TPersistent)
public:
  TFont() = default;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return height_; }
  void SetHeight(int v);
  // Points at the screen's pixels per inch.
  int Size() const;
  void SetSize(int v);
  Byte Charset() const { return charset_; }
  void SetCharset(Byte v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);

  void Assign(TPersistent* source) override;
  bool SameAs(const TFont& other) const;
  AnsiString Describe() const;

  TNotifyEvent OnChange;

private:
  void Changed();
  AnsiString name_ = "MS Sans Serif";
  int height_ = -11;
  Byte charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontPitch pitch_ = fpDefault;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TPersistent {
  XKV_CLASS(TBrush, TPersistent)
public:
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle v);
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
                pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };

class TPen : public TPersistent {
  XKV_CLASS(TPen, TPersistent)
public:
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle v);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode v);
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

// Deterministic text metrics: every byte is half the character height wide (so a double-byte
// character is as wide as the font is high), and a line is the character height high.
int FontCharHeight(const TFont& font);
int TextWidthOf(const TFont& font, const AnsiString& text);
int TextHeightOf(const TFont& font);

// Flags of DrawText.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
// With DT_TABSTOP, bits 8 to 15 of the flags give the characters between tab stops (default 8), so
// the flags of those bits (DT_NOCLIP, DT_CALCRECT, DT_NOPREFIX) cannot go with it.
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

class TCanvas;

// Raster operations of CopyRect (the canvas's CopyMode).
using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmWhiteness = 0x00FF0062;
// Paints the brush where the source is black and keeps the destination elsewhere.
constexpr TCopyMode cmBrushWhereBlack = 0x00E20746;

class TGraphic : public TPersistent {
  XKV_CLASS(TGraphic, TPersistent)
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int v) = 0;
  virtual void SetHeight(int v) = 0;
  bool Empty() const { return Width() == 0 || Height() == 0; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // Draws the graphic into the rectangle of the canvas (stretching when the sizes differ).
  virtual void DrawOn(TCanvas* canvas, const TRect& r) const = 0;
  virtual AnsiString Describe() const = 0;
  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  bool transparent_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A small RGB bitmap. Pixels hold RGB colours; a monochrome bitmap holds only black and white.
class TBitmap : public TGraphic {
  XKV_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int v) override { SetSize(v, height_); }
  void SetHeight(int v) override { SetSize(width_, v); }
  // New pixels are white; the overlapping part keeps its pixels.
  void SetSize(int width, int height);
  TCanvas* Canvas() const { return canvas_; }

  TColor Pixel(int x, int y) const;          // clNone outside the bitmap
  void SetPixel(int x, int y, TColor color); // ignored outside the bitmap
  void Fill(TColor color);

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat v) { pixelFormat_ = v; }
  // Switching on turns every pixel black (red + green + blue below 384) or white.
  bool Monochrome() const { return monochrome_; }
  void SetMonochrome(bool v);
  // tmAuto: the bottom-left pixel; tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode v) { transparentMode_ = v; }

  void Assign(TPersistent* source) override;
  void DrawOn(TCanvas* canvas, const TRect& r) const override;
  AnsiString Describe() const override;
  // Reads and writes uncompressed BMP files (24-bit written; 1, 4, 8, 24 and 32-bit read).
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
  TCanvas* canvas_;
  TPixelFormat pixelFormat_ = pfDevice;
  bool monochrome_ = false;
  TColor transparentColor_ = clNone;
  TTransparentMode transparentMode_ = tmAuto;
};

enum TDrawKind {
  dkFillRect, dkRectangle, dkFrameRect, dkFocusRect, dkTextOut, dkTextRect, dkDrawText, dkLine, dkEllipse,
  dkRoundRect, dkPolygon, dkPolyline, dkDraw, dkStretchDraw, dkCopyRect, dkBrushCopy, dkPixel
};

// One drawing call with the canvas state it used.
struct TDrawOp {
  TDrawKind Kind = dkFillRect;
  TRect Rect;                  // the target rectangle (lines: from the start to the end point)
  std::vector<TPoint> Points;  // polygons and polylines; copies: the source rectangle's corners
  AnsiString Text;             // texts; for graphics their description
  UINT Flags = 0;              // DrawText flags
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = bsSolid;
  TColor PenColor = clBlack;
  int PenWidth = 1;
  TPenStyle PenStyle = psSolid;
  AnsiString FontName;
  int FontHeight = 0;
  TColor FontColor = clBlack;
  TFontStyles FontStyle;
  Byte FontCharset = DEFAULT_CHARSET;
  TColor Color = clNone;       // pixels and the transparent colour of brush copies
  AnsiString Describe() const;
};

// A canvas records every drawing call in its display list. A canvas bound to a bitmap also changes
// the bitmap's pixels for the calls that have a pixel meaning (fills, frames, lines, pixels, copies).
class TCanvas : public TPersistent {
  XKV_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  TFont* Font() const { return font_; }
  void SetFont(TFont* v) { font_->Assign(v); }
  TBrush* Brush() const { return brush_; }
  void SetBrush(TBrush* v) { brush_->Assign(v); }
  TPen* Pen() const { return pen_; }
  void SetPen(TPen* v) { pen_->Assign(v); }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }
  TRect ClipRect() const { return clipRect_; }
  void SetClipRect(const TRect& r) { clipRect_ = r; }

  void FillRect(const TRect& r);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FrameRect(const TRect& r);
  void DrawFocusRect(const TRect& r);
  void RoundRect(int left, int top, int right, int bottom, int x3, int y3);
  void Ellipse(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void TextOut(int x, int y, const AnsiString& text);
  void TextRect(const TRect& r, int x, int y, const AnsiString& text);
  // DrawText: with DT_CALCRECT only computes the rectangle (returned through r); returns the height.
  // DT_EXPANDTABS turns each tab into the blanks up to the next tab stop; the display list keeps
  // the text so expanded.
  int DrawText(const AnsiString& text, TRect& r, UINT flags);
  int TextWidth(const AnsiString& text) const { return TextWidthOf(*font_, text); }
  int TextHeight(const AnsiString& text) const;
  TPoint TextExtent(const AnsiString& text) const { return {TextWidth(text), TextHeight(text)}; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode v) { copyMode_ = v; }
  // Draws a graphic at its own size; a transparent bitmap leaves its transparent colour out.
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
  // Copies src of the bitmap, with the pixels of colour `transparent` replaced by the brush.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& src, TColor transparent);
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  const std::vector<TDrawOp>& Ops() const { return ops_; }
  void ClearOps() { ops_.clear(); }
  // The display list, one call a line.
  AnsiString DescribeOps() const;

  // The bitmap whose pixels this canvas paints, or nil.
  TBitmap* Target() const { return target_; }
  void SetTarget(TBitmap* bitmap) { target_ = bitmap; }

private:
  TDrawOp Op(TDrawKind kind, const TRect& r) const;
  void Record(TDrawOp op) { ops_.push_back(std::move(op)); }
  TFont* font_;
  TBrush* brush_;
  TPen* pen_;
  TPoint penPos_;
  TRect clipRect_{0, 0, 0x7FFF, 0x7FFF};
  TCopyMode copyMode_ = cmSrcCopy;
  std::vector<TDrawOp> ops_;
  TBitmap* target_ = nullptr;
};

}  // namespace xkv

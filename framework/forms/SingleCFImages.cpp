// The single-table form's images: the command images of the tool bar and the menu (indices 0 to 11 of
// ImageList1), the calculator and colour-query images of imgSingle, and the sort marks of SortMapList.
// Each glyph is a 9 x 9 mask drawn at twice its size on a white, transparent ground.
#include <array>

#include "framework/forms/SingleCF.h"

namespace vorn {

namespace {

constexpr int kGlyphSize = 9;
constexpr int kGlyphScale = 2;

struct Glyph {
  xkv::TColor Color;
  std::array<const char*, kGlyphSize> Rows;
};

// ImageList1: add, query, modify, delete, print, first, prior, next, last, refresh, save, cancel.
constexpr Glyph kCommandGlyphs[] = {
    {xkv::clGreen, {"....#....", "....#....", "....#....", "....#....", "#########", "....#....", "....#....", "....#....", "....#...."}},
    {xkv::clNavy, {"..####...", ".#....#..", "#......#.", "#......#.", "#......#.", ".#....#..", "..####...", "......##.", ".......##"}},
    {xkv::clOlive, {".......##", "......###", ".....###.", "....###..", "...###...", "..###....", ".###.....", "##.......", "#........"}},
    {xkv::clRed, {"#.......#", ".#.....#.", "..#...#..", "...#.#...", "....#....", "...#.#...", "..#...#..", ".#.....#.", "#.......#"}},
    {xkv::clGray, {"..#####..", "..#...#..", "#########", "#.......#", "#.......#", "#########", "..#...#..", "..#...#..", "..#####.."}},
    {xkv::clNavy, {"#.....#..", "#....##..", "#...###..", "#..####..", "#.#####..", "#..####..", "#...###..", "#....##..", "#.....#.."}},
    {xkv::clNavy, {"......#..", ".....##..", "....###..", "...####..", "..#####..", "...####..", "....###..", ".....##..", "......#.."}},
    {xkv::clNavy, {"..#......", "..##.....", "..###....", "..####...", "..#####..", "..####...", "..###....", "..##.....", "..#......"}},
    {xkv::clNavy, {"..#.....#", "..##....#", "..###...#", "..####..#", "..#####.#", "..####..#", "..###...#", "..##....#", "..#.....#"}},
    {xkv::clTeal, {"..####...", ".#....#..", "#......#.", "#......#.", "#......#.", "#....###.", ".#....##.", "..####.#.", "........."}},
    {xkv::clGreen, {".........", "........#", ".......##", "#.....##.", "##...##..", ".##.##...", "..###....", "...#.....", "........."}},
    {xkv::clMaroon, {".........", ".#.....#.", "..#...#..", "...#.#...", "....#....", "...#.#...", "..#...#..", ".#.....#.", "........."}},
};

#if XKV_EDITION >= 9
// imgSingle: the calculator, the colour query.
constexpr Glyph kSingleGlyphs[] = {
    {xkv::clNavy, {"#########", "#.......#", "#.#####.#", "#.......#", "#.#.#.#.#", "#.......#", "#.#.#.#.#", "#.......#", "#########"}},
    {xkv::clPurple, {"#########", ".#######.", "..#####..", "...###...", "...###...", "...###...", "...###...", "...###...", "...###..."}},
};
#endif

// SortMapList: ascending, descending.
constexpr Glyph kSortGlyphs[] = {
    {xkv::clGray, {".........", ".........", "....#....", "...###...", "..#####..", ".#######.", ".........", ".........", "........."}},
    {xkv::clGray, {".........", ".........", ".#######.", "..#####..", "...###...", "....#....", ".........", ".........", "........."}},
};

template <std::size_t N>
void AddGlyphs(xkv::TImageList* List, const Glyph (&Glyphs)[N]) {
  for (const Glyph& glyph : Glyphs) {
    xkv::TBitmap image;
    image.SetSize(kGlyphSize * kGlyphScale, kGlyphSize * kGlyphScale);
    image.Fill(xkv::clWhite);
    for (int y = 0; y < kGlyphSize * kGlyphScale; ++y)
      for (int x = 0; x < kGlyphSize * kGlyphScale; ++x)
        if (glyph.Rows[y / kGlyphScale][x / kGlyphScale] == '#') image.SetPixel(x, y, glyph.Color);
    List->AddMasked(&image, xkv::clWhite);
  }
}

}  // namespace

void TfrmSingle::BuildImageLists() {
  if (ImageList1->Count() == 0) AddGlyphs(ImageList1, kCommandGlyphs);
#if XKV_EDITION >= 9
  AddGlyphs(imgSingle, kSingleGlyphs);
#endif
  AddGlyphs(SortMapList, kSortGlyphs);
}

}  // namespace vorn

// The layout of the code-table file "Language": the table index of a GBK or BIG5 double-byte pair.
// Header only, as a file format shared with the programs that write the file.
#pragma once

#include "platform/rtl/Types.h"

namespace vorn {

namespace codetable {

// A block of GBK pairs laid out row by row: index = base + (lead - firstLead) * rowLength + (trail - trailLow).
struct PairBlock {
  xkv::Byte leadLow, leadHigh, trailLow, trailHigh;
  int base;
  xkv::Byte firstLead;
  int rowLength;
};

// The five GBK regions of the GB table, tried in this order. The symbol rows and the GB2312 hanzi share
// rows of 94 counted from lead 0xA1, so rows 0xAA-0xAF stay empty.
inline constexpr PairBlock kGBBlocks[] = {
    {0xA1, 0xA9, 0xA1, 0xFE, 0, 0xA1, 94},
    {0xB0, 0xF7, 0xA1, 0xFE, 0, 0xA1, 94},
    {0x81, 0xA0, 0x40, 0xFE, 8178, 0x81, 191},
    {0xAA, 0xFE, 0x40, 0xA0, 14290, 0xAA, 97},
    {0xA8, 0xA9, 0x40, 0xA0, 22535, 0xA8, 97},
};

// The two trail ranges of a BIG5 row of 157 characters; the lead byte is not checked.
struct TrailRange {
  xkv::Byte low, high;
  int offset;
};
inline constexpr TrailRange kBig5Trails[] = {{0x40, 0x7E, 0}, {0xA1, 0xFE, 63}};
inline constexpr xkv::Byte kBig5FirstLead = 0xA1;
inline constexpr int kBig5RowLength = 157;

// Index of a GBK pair in the GB table; -1 outside its regions.
inline int GBPairIndex(xkv::Byte lead, xkv::Byte trail) {
  for (const PairBlock& b : kGBBlocks)
    if (lead >= b.leadLow && lead <= b.leadHigh && trail >= b.trailLow && trail <= b.trailHigh)
      return b.base + (lead - b.firstLead) * b.rowLength + (trail - b.trailLow);
  return -1;
}

// Index of a BIG5 pair in the BIG5 table; -1 for a trail byte outside both ranges.
inline int Big5PairIndex(xkv::Byte lead, xkv::Byte trail) {
  for (const TrailRange& r : kBig5Trails)
    if (trail >= r.low && trail <= r.high) {
      int index = (lead - kBig5FirstLead) * kBig5RowLength + r.offset + (trail - r.low);
      return index >= 0 ? index : -1;
    }
  return -1;
}

}  // namespace codetable

// Table index of the pair at the start of the text; -1 when there is none or the text is shorter than
// two bytes.
inline int GBIndex(const xkv::AnsiString& pair) {
  return pair.size() < 2 ? -1 : codetable::GBPairIndex(static_cast<xkv::Byte>(pair[0]), static_cast<xkv::Byte>(pair[1]));
}
inline int Big5Index(const xkv::AnsiString& pair) {
  return pair.size() < 2 ? -1 : codetable::Big5PairIndex(static_cast<xkv::Byte>(pair[0]), static_cast<xkv::Byte>(pair[1]));
}

}  // namespace vorn

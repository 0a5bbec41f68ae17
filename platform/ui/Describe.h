// Helpers of the descriptions of controls (TControl::Describe, DescribeTree) that list rows: the rows'
// cells set in columns, and whether the listed items show the colours they were drawn in.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace xkv {

// A line of a description that lists rows: its margin and its cells.
struct TDescribedLine {
  AnsiString Margin;
  std::vector<AnsiString> Cells;
};

// The lines with their cells in columns as wide as their widest cell, two blanks apart, each line
// after its margin, without trailing blanks and ended by a line break.
AnsiString AlignColumns(const std::vector<TDescribedLine>& lines);

// While one lives, descriptions show each listed item's colours (a grid's cells); they leave them out
// otherwise.
class TDescribeColours {
public:
  TDescribeColours();
  ~TDescribeColours();
  TDescribeColours(const TDescribeColours&) = delete;
  TDescribeColours& operator=(const TDescribeColours&) = delete;

  static bool Shown();
};

}  // namespace xkv

// Helpers of the descriptions of controls.
#include "platform/ui/Describe.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace xkv {

namespace {

// A count and not a flag, so that scopes can nest: colours stay shown until the last scope has
// ended.
int colourScopes = 0;

}  // namespace

AnsiString AlignColumns(const std::vector<TDescribedLine>& lines) {
  std::vector<size_t> widths;
  for (const TDescribedLine& line : lines)
    for (size_t c = 0; c < line.Cells.size(); ++c) {
      if (c == widths.size()) widths.push_back(0);
      widths[c] = std::max(widths[c], line.Cells[c].size());
    }
  AnsiString s;
  for (const TDescribedLine& line : lines) {
    AnsiString text = line.Margin;
    // The last cell of a line gets no padding. Elsewhere a 3-character cell in a column 5 wide
    // gets 2 + 2 blanks; the difference can't wrap, as widths[c] is the maximum.
    for (size_t c = 0; c < line.Cells.size(); ++c)
      text += line.Cells[c] + (c + 1 < line.Cells.size() ? AnsiString(widths[c] - line.Cells[c].size() + 2, ' ') : "");
    s += TrimRight(text) + "\n";
  }
  return s;
}

TDescribeColours::TDescribeColours() { ++colourScopes; }

TDescribeColours::~TDescribeColours() { --colourScopes; }

bool TDescribeColours::Shown() { return colourScopes > 0; }

}  // namespace xkv

// A workbook in the legacy binary spreadsheet format (BIFF8 records in the "Workbook" stream of a
// compound document): sheets with number, text and blank cells, each cell with a style made of a
// number format and a font. Texts are kept as Unicode; cells are collected in memory, 16 bytes each,
// and streamed to the file, in row order, when the workbook is saved.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Graphics.h"

namespace xkv {

class TCompoundFile;

// The sheet's limits of the format: rows 0 to 65535, columns 0 to 255, 32767 characters a text.
constexpr int XlsMaxRow = 65535;
constexpr int XlsMaxCol = 255;
constexpr int XlsMaxTextLength = 32767;
// A font colour that lets the spreadsheet choose (the window text colour).
constexpr TColor clXlsAutomatic = clDefault;

struct TXlsFont {
  WideString Name = u"Arial";
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  // RGB ($00BBGGRR), written as the nearest colour of the format's standard palette.
  TColor Color = clXlsAutomatic;
  bool operator==(const TXlsFont&) const = default;
};

struct TXlsStyle {
  // The number format in the spreadsheet's own (English) notation; "General" is the default.
  WideString NumberFormat = u"General";
  TXlsFont Font;
  bool operator==(const TXlsStyle&) const = default;
};

// The colour of an entry of the format's standard palette (8 to 63); ERangeError for other indices.
TColor XlsPaletteColor(int index);
// Raises EConvertError when `name` cannot name a sheet beside the `others` (empty, longer than 31
// characters, holding one of : \ / ? * [ ], or the name of another sheet, ignoring letter case).
void CheckSheetName(const WideString& name, const std::vector<WideString>& others);

enum TXlsCellKind : Byte { xckBlank, xckNumber, xckText };

// One cell as the workbook keeps it; made by the workbook's Number, Text and Blank.
struct TXlsCell {
  Word Row = 0;
  Word Col = 0;
  Word Style = 0;
  TXlsCellKind Kind = xckBlank;
  union {
    double Number = 0;  // of a number cell
    Cardinal Text;      // of a text cell: the text's number in the workbook's text pool
  };
};

class TXlsWorkbook {
public:
  TXlsWorkbook();
  TXlsWorkbook(const TXlsWorkbook&) = delete;
  TXlsWorkbook& operator=(const TXlsWorkbook&) = delete;

  // Adds a sheet and answers its index. EConvertError for a name CheckSheetName refuses.
  int AddSheet(const WideString& name);
  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  const WideString& SheetName(int sheet) const;
  void RenameSheet(int sheet, const WideString& name);

  // The style index of a look (equal looks share one); style 0 is the default look.
  Word AddStyle(const TXlsStyle& style);

  // Cells; ERangeError for a position outside the sheet or a text that is too long.
  TXlsCell Number(int row, int col, double value, Word style = 0) const;
  TXlsCell Text(int row, int col, const WideString& text, Word style = 0);
  TXlsCell Blank(int row, int col, Word style) const;
  // Puts a cell into a sheet; a later cell at the same place replaces the earlier one.
  void Add(int sheet, const TXlsCell& cell);

  // Writes the BIFF8 "Workbook" stream into the file, a piece at a time; the sheets' cells are put
  // in row order first.
  void SaveTo(TCompoundFile& file);
  // Writes the file whole; nothing is left behind when that fails (EFCreateError, EInOutError).
  void SaveToFile(const AnsiString& fileName);

private:
  struct Sheet {
    WideString Name;
    // In blocks rather than one array, so that a large sheet neither copies its cells as it grows
    // nor takes fresh memory from the system every time.
    std::deque<TXlsCell> Cells;
    bool Sorted = true;
  };
  struct TextHash {
    size_t operator()(const WideString& s) const noexcept { return std::hash<std::u16string>()(s); }
  };

  std::vector<WideString> SheetNamesBut(int sheet) const;
  // The workbook globals with the sheets' positions left 0, the positions' places in them, and the
  // number of each pooled text in the shared text table.
  std::string Globals(std::vector<size_t>& sheetOffsetAt, std::vector<Cardinal>& sstIndex) const;
  Sheet& SheetAt(int sheet);
  const Sheet& SheetAt(int sheet) const;

  std::vector<Sheet> sheets_;
  std::vector<TXlsStyle> styles_;
  std::unordered_map<WideString, Cardinal, TextHash> textIndex_;
  std::vector<const WideString*> texts_;
};

}  // namespace xkv

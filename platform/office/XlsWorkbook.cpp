// BIFF8 writing: the workbook globals (code page, window, fonts, number formats, cell formats, the
// normal style, the sheet directory and the shared text table) followed by one substream per sheet
// (dimensions, cells in row order, window). Records longer than the format's 8224 bytes of data are
// continued in CONTINUE records, as the format requires for the shared text table. A number that the
// compact RK form holds exactly goes out in it, the consecutive ones of a row in one MULRK record;
// other numbers take a NUMBER record each.
#include "platform/office/XlsWorkbook.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/office/CompoundFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {
namespace {

enum RecordType : Word {
  rtEof = 0x000A,
  rtDateMode = 0x0022,
  rtFont = 0x0031,
  rtContinue = 0x003C,
  rtWindow1 = 0x003D,
  rtCodePage = 0x0042,
  rtBoundSheet = 0x0085,
  rtSst = 0x00FC,
  rtLabelSst = 0x00FD,
  rtMulRk = 0x00BD,
  rtRk = 0x027E,
  rtExtSst = 0x00FF,
  rtDimensions = 0x0200,
  rtBlank = 0x0201,
  rtNumber = 0x0203,
  rtWindow2 = 0x023E,
  rtStyle = 0x0293,
  rtBof = 0x0809,
  rtXf = 0x00E0,
  rtFormat = 0x041E,
};

constexpr size_t kMaxRecordData = 8224;
constexpr Word kBiff8 = 0x0600;
constexpr Word kBofGlobals = 0x0005;
constexpr Word kBofSheet = 0x0010;
constexpr Word kUnicodeCodePage = 1200;
// The first index of a format of our own; lower numbers are the spreadsheet's built-in formats.
constexpr Word kFirstCustomFormat = 164;
// Excel's own files hold 15 style formats, then the cell formats; style k of the workbook is cell
// format 15 + k (15 being the default cell format).
constexpr Word kStyleXfCount = 15;
constexpr Word kFirstCellXf = 15;
// The font index 4 does not exist in the format: the fifth font record has index 5.
constexpr Word kDefaultFontCount = 4;
constexpr Word kAutomaticColor = 0x7FFF;
// A stream shorter than this would go into the container's small-block area, which some readers
// handle badly; the workbook stream is padded to it.
constexpr size_t kMinStreamSize = 4096;
// The workbook stream goes to the file in pieces of about this size.
constexpr size_t kChunk = 1 << 16;

// The built-in number formats that have a number of their own.
struct BuiltInFormat {
  Word Index;
  const char16_t* Code;
};
constexpr BuiltInFormat kBuiltInFormats[] = {
    {0, u"General"}, {1, u"0"}, {2, u"0.00"}, {3, u"#,##0"}, {4, u"#,##0.00"}, {9, u"0%"}, {10, u"0.00%"},
    {11, u"0.00E+00"}, {14, u"m/d/yy"}, {49, u"@"},
};

// The standard palette (indices 8 to 63), as $00BBGGRR colours.
constexpr TColor kPalette[] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000080, 0x008000,
    0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080, 0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC,
    0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080,
    0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696, 0x663300, 0x669933,
    0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333,
};
constexpr Word kFirstPaletteIndex = 8;

Word PaletteIndex(TColor color) {
  if (color == clXlsAutomatic) return kAutomaticColor;
  TColor rgb = ColorToRGB(color);
  auto distance = [rgb](TColor c) {
    int dr = GetRValue(c) - GetRValue(rgb), dg = GetGValue(c) - GetGValue(rgb), db = GetBValue(c) - GetBValue(rgb);
    return dr * dr + dg * dg + db * db;
  };
  auto best = std::min_element(std::begin(kPalette), std::end(kPalette),
                               [&](TColor a, TColor b) { return distance(a) < distance(b); });
  return static_cast<Word>(kFirstPaletteIndex + (best - std::begin(kPalette)));
}

bool FitsInOneByte(const WideString& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// The value of an RK number: 30 bits of a signed integer or the top 30 bits of a double, then
// divided by 100 when its lowest bit says so, as readers decode it.
double RkValue(Cardinal rk) {
  double value = (rk & 2) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                          : std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~3u) << 32);
  return (rk & 1) ? value / 100 : value;
}

// The RK form of a value when one gives back exactly the same double (sign of zero included).
bool ToRk(double value, Cardinal& rk) {
  auto exact = [value](Cardinal r) { return std::bit_cast<std::uint64_t>(RkValue(r)) == std::bit_cast<std::uint64_t>(value); };
  constexpr double kLowest = -(1 << 29), kHighest = (1 << 29) - 1;
  constexpr std::uint64_t kLowBits = (std::uint64_t(1) << 34) - 1;
  for (Cardinal scaled : {0u, 1u}) {
    const double v = scaled ? value * 100 : value;
    if (v >= kLowest && v <= kHighest && v == std::trunc(v)) {
      rk = (static_cast<Cardinal>(static_cast<std::int32_t>(v)) << 2) | 2 | scaled;
      if (exact(rk)) return true;
    }
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    if ((bits & kLowBits) == 0) {
      rk = static_cast<Cardinal>(bits >> 32) | scaled;
      if (exact(rk)) return true;
    }
  }
  return false;
}

char* Put16(char* p, unsigned v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  return p + 2;
}
char* Put32(char* p, Cardinal v) { return Put16(Put16(p, v & 0xFFFF), v >> 16); }
char* PutF64(char* p, double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  return Put32(Put32(p, static_cast<Cardinal>(bits)), static_cast<Cardinal>(bits >> 32));
}

// Little-endian record data.
class Bytes {
public:
  Bytes& U8(unsigned v) {
    data_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& U16(unsigned v) { return U8(v).U8(v >> 8); }
  Bytes& U32(Cardinal v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // The characters of a text, one byte each when they all fit, else two.
  Bytes& Chars(const WideString& text, bool oneByte) {
    for (char16_t c : text) oneByte ? U8(c) : U16(c);
    return *this;
  }
  // A text with a one-byte (short) or two-byte length, its option byte and its characters.
  Bytes& Text(const WideString& text, bool shortLength) {
    bool oneByte = FitsInOneByte(text);
    shortLength ? U8(static_cast<unsigned>(text.size())) : U16(static_cast<unsigned>(text.size()));
    return U8(oneByte ? 0 : 1).Chars(text, oneByte);
  }
  size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }

private:
  std::string data_;
};

// The records of one stream.
class Stream {
public:
  void Record(Word type, const Bytes& body) { Record(type, body.Data()); }
  void Record(Word type, const std::string& body) {
    Bytes header;
    header.U16(type).U16(static_cast<unsigned>(body.size()));
    data_ += header.Data();
    data_ += body;
  }
  size_t Size() const { return data_.size(); }
  std::string& Data() { return data_; }
  const std::string& Data() const { return data_; }

private:
  std::string data_;
};

// The workbook stream on its way to the file: records gather in a buffer that goes out a chunk at a
// time. Without a file the bytes are only counted.
class RecordOut {
public:
  explicit RecordOut(TCompoundFile* file) : file_(file) { buffer_.reserve(kChunk + kMaxRecordData + 4); }

  size_t Position() const { return done_ + buffer_.size(); }
  // Room for a record of `size` bytes of data, its header written; answers where the data goes.
  // The caller fills it all, then calls End.
  char* Begin(Word type, size_t size) {
    const size_t at = buffer_.size();
    buffer_.resize(at + 4 + size);
    return Put16(Put16(buffer_.data() + at, type), static_cast<unsigned>(size));
  }
  void End() {
    if (buffer_.size() >= kChunk) Flush();
  }
  void Record(Word type, const Bytes& body) {
    std::memcpy(Begin(type, body.Size()), body.Data().data(), body.Size());
    End();
  }
  // Bytes already made into records.
  void Append(const std::string& records) {
    Flush();
    Send(records);
  }
  void Flush() {
    Send(buffer_);
    buffer_.clear();
  }

private:
  void Send(const std::string& bytes) {
    if (file_ && !bytes.empty()) file_->Write(bytes.data(), bytes.size());
    done_ += bytes.size();
  }

  TCompoundFile* file_;
  std::string buffer_;
  size_t done_ = 0;
};

Bytes Bof(Word kind) {
  Bytes b;
  return b.U16(kBiff8).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x06);
}

Bytes FontRecord(const TXlsFont& font) {
  Bytes b;
  // The bold bit of older versions is set beside the weight, as Excel's own files do; readers look
  // at either.
  unsigned options = (font.Bold ? 0x0001 : 0) | (font.Italic ? 0x0002 : 0) | (font.StrikeOut ? 0x0008 : 0);
  b.U16(static_cast<unsigned>(std::lround(font.Size * 20))).U16(options).U16(PaletteIndex(font.Color));
  b.U16(font.Bold ? 700 : 400).U16(0).U8(font.Underline ? 1 : 0).U8(0).U8(DEFAULT_CHARSET).U8(0);
  return b.Text(font.Name, true);
}

// A cell format record: font, number format, locked, parent style 0, bottom-aligned, and the marks of
// the attributes that differ from the parent style.
Bytes CellXf(Word font, Word format) {
  Bytes b;
  unsigned used = (format ? 0x04 : 0) | (font ? 0x08 : 0);
  b.U16(font).U16(format).U16(0x0001).U8(0x20).U8(0).U8(0).U8(used);
  return b.U32(0).U32(0).U16(0x20C0);
}

Bytes StyleXf(Word font) {
  Bytes b;
  b.U16(font).U16(0).U16(0xFFF5).U8(0x20).U8(0).U8(0).U8(font ? 0xF4 : 0);
  return b.U32(0).U32(0).U16(0x20C0);
}

// The shared text table in SST and CONTINUE records, with its EXTSST index of every bucket's first
// text. `streamOffset` is where the SST record starts in the stream.
class SharedTexts {
public:
  explicit SharedTexts(size_t streamOffset, Cardinal total, const std::vector<const WideString*>& texts)
      : offset_(streamOffset) {
    perBucket_ = std::max<size_t>(8, texts.size() / 128 + 1);
    body_.U32(total).U32(static_cast<Cardinal>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) Add(*texts[i], i % perBucket_ == 0);
    Flush();
  }

  void WriteTo(Stream& out) const {
    out.Data() += records_.Data();
    Bytes ext;
    ext.U16(static_cast<unsigned>(perBucket_));
    for (const auto& [position, inRecord] : buckets_) ext.U32(position).U16(inRecord).U16(0);
    out.Record(rtExtSst, ext);
  }

private:
  void Add(const WideString& text, bool bucketStart) {
    bool oneByte = FitsInOneByte(text);
    size_t charSize = oneByte ? 1 : 2;
    // The length and option byte may not be split from the first character.
    if (body_.Size() + 3 + (text.empty() ? 0 : charSize) > kMaxRecordData) Flush();
    if (bucketStart) {
      size_t inRecord = 4 + body_.Size();
      buckets_.emplace_back(static_cast<Cardinal>(offset_ + records_.Size() + inRecord), static_cast<Word>(inRecord));
    }
    body_.U16(static_cast<unsigned>(text.size())).U8(oneByte ? 0 : 1);
    size_t done = 0;
    while (done < text.size()) {
      size_t room = (kMaxRecordData - body_.Size()) / charSize;
      if (room == 0) {
        Flush();
        body_.U8(oneByte ? 0 : 1);  // a continued text starts its record with its option byte
        continue;
      }
      size_t n = std::min(room, text.size() - done);
      body_.Chars(text.substr(done, n), oneByte);
      done += n;
    }
  }

  void Flush() {
    records_.Record(records_.Size() == 0 ? rtSst : rtContinue, body_);
    body_ = Bytes();
  }

  size_t offset_;
  size_t perBucket_;
  Bytes body_;
  Stream records_;
  std::vector<std::pair<Cardinal, Word>> buckets_;
};

AnsiString PositionText(int row, int col) { return "row " + IntToStr(row) + ", column " + IntToStr(col); }

bool Before(const TXlsCell& a, const TXlsCell& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; }

// Puts the cells of a sheet in row order, a later cell at the same place winning.
void PutInRowOrder(std::deque<TXlsCell>& cells) {
  std::stable_sort(cells.begin(), cells.end(), Before);
  size_t kept = 0;
  for (const TXlsCell& c : cells) {
    if (kept > 0 && !Before(cells[kept - 1], c)) cells[kept - 1] = c;
    else cells[kept++] = c;
  }
  cells.resize(kept);
}

// Numbers of consecutive cells of one row in RK form, from cell `first` on: an RK record for one, a
// MULRK for more.
void WriteRks(RecordOut& out, const std::deque<TXlsCell>& cells, size_t first, const Cardinal* rks, size_t count) {
  const TXlsCell& c = cells[first];
  if (count == 1) {
    char* p = out.Begin(rtRk, 10);
    Put32(Put16(Put16(Put16(p, c.Row), c.Col), kFirstCellXf + c.Style), rks[0]);
  } else {
    char* p = Put16(Put16(out.Begin(rtMulRk, 6 + 6 * count), c.Row), c.Col);
    for (size_t i = 0; i < count; ++i) p = Put32(Put16(p, kFirstCellXf + cells[first + i].Style), rks[i]);
    Put16(p, c.Col + static_cast<unsigned>(count) - 1);
  }
  out.End();
}

// A cell in a record of its own.
void WriteCell(RecordOut& out, const TXlsCell& c, const std::vector<Cardinal>& sstIndex) {
  static constexpr Word kType[] = {rtBlank, rtNumber, rtLabelSst};
  static constexpr size_t kSize[] = {6, 14, 10};
  char* p = Put16(Put16(Put16(out.Begin(kType[c.Kind], kSize[c.Kind]), c.Row), c.Col), kFirstCellXf + c.Style);
  if (c.Kind == xckNumber) PutF64(p, c.Number);
  else if (c.Kind == xckText) Put32(p, sstIndex[c.Text]);
  out.End();
}

// One sheet's substream; its cells are in row order.
void WriteSheet(RecordOut& out, const std::deque<TXlsCell>& cells, const std::vector<Cardinal>& sstIndex, bool first) {
  out.Record(rtBof, Bof(kBofSheet));
  Bytes dims;
  if (cells.empty()) {
    dims.U32(0).U32(0).U16(0).U16(0).U16(0);
  } else {
    auto [minCol, maxCol] = std::minmax_element(cells.begin(), cells.end(),
                                                [](const TXlsCell& a, const TXlsCell& b) { return a.Col < b.Col; });
    dims.U32(cells.front().Row).U32(cells.back().Row + 1u).U16(minCol->Col).U16(maxCol->Col + 1u).U16(0);
  }
  out.Record(rtDimensions, dims);
  std::array<Cardinal, XlsMaxCol + 1> rks;
  for (size_t i = 0; i < cells.size();) {
    const TXlsCell& c = cells[i];
    size_t run = 0;
    auto rkAt = [&](size_t k) {
      const TXlsCell& next = cells[i + k];
      return next.Kind == xckNumber && next.Row == c.Row && next.Col == c.Col + k && ToRk(next.Number, rks[k]);
    };
    while (i + run < cells.size() && rkAt(run)) ++run;
    if (run > 0) WriteRks(out, cells, i, rks.data(), run);
    else WriteCell(out, c, sstIndex);
    i += std::max<size_t>(run, 1);
  }
  out.Record(rtWindow2, Bytes().U16(first ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U32(0));
  out.Record(rtEof, Bytes());
}

}  // namespace

TColor XlsPaletteColor(int index) {
  if (index < kFirstPaletteIndex || index >= kFirstPaletteIndex + static_cast<int>(std::size(kPalette)))
    throw ERangeError("Palette index " + IntToStr(index) + " out of range");
  return kPalette[index - kFirstPaletteIndex];
}

void CheckSheetName(const WideString& name, const std::vector<WideString>& others) {
  static constexpr char16_t kForbidden[] = u":\\/?*[]";
  if (name.empty() || name.size() > 31 || name.find_first_of(kForbidden) != WideString::npos)
    throw EConvertError("Invalid sheet name \"" + WideToAnsi(name) + "\"");
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (const WideString& other : others) {
    bool same = name.size() == other.size() &&
                std::equal(name.begin(), name.end(), other.begin(), [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
    if (same) throw EConvertError("A sheet named \"" + WideToAnsi(name) + "\" already exists");
  }
}

TXlsWorkbook::TXlsWorkbook() { styles_.push_back(TXlsStyle()); }

const WideString& TXlsWorkbook::SheetName(int sheet) const { return SheetAt(sheet).Name; }

TXlsWorkbook::Sheet& TXlsWorkbook::SheetAt(int sheet) {
  if (sheet < 0 || sheet >= SheetCount()) throw ERangeError("Sheet index " + IntToStr(sheet) + " out of range");
  return sheets_[sheet];
}

const TXlsWorkbook::Sheet& TXlsWorkbook::SheetAt(int sheet) const {
  return const_cast<TXlsWorkbook*>(this)->SheetAt(sheet);
}

std::vector<WideString> TXlsWorkbook::SheetNamesBut(int sheet) const {
  std::vector<WideString> names;
  for (int i = 0; i < SheetCount(); ++i)
    if (i != sheet) names.push_back(sheets_[i].Name);
  return names;
}

int TXlsWorkbook::AddSheet(const WideString& name) {
  CheckSheetName(name, SheetNamesBut(-1));
  sheets_.push_back(Sheet{name, {}, true});
  return SheetCount() - 1;
}

void TXlsWorkbook::RenameSheet(int sheet, const WideString& name) {
  SheetAt(sheet);
  CheckSheetName(name, SheetNamesBut(sheet));
  sheets_[sheet].Name = name;
}

Word TXlsWorkbook::AddStyle(const TXlsStyle& style) {
  auto it = std::find(styles_.begin(), styles_.end(), style);
  if (it != styles_.end()) return static_cast<Word>(it - styles_.begin());
  if (styles_.size() >= 4000) throw EOutOfResources("Too many different cell formats in one workbook");
  styles_.push_back(style);
  return static_cast<Word>(styles_.size() - 1);
}

TXlsCell TXlsWorkbook::Blank(int row, int col, Word style) const {
  if (row < 0 || row > XlsMaxRow || col < 0 || col > XlsMaxCol)
    throw ERangeError("Cell " + PositionText(row, col) + " is outside the sheet (rows 0 to 65535, columns 0 to 255)");
  if (style >= styles_.size()) throw ERangeError("Unknown cell style " + IntToStr(style));
  TXlsCell cell;
  cell.Row = static_cast<Word>(row);
  cell.Col = static_cast<Word>(col);
  cell.Style = style;
  return cell;
}

TXlsCell TXlsWorkbook::Number(int row, int col, double value, Word style) const {
  if (!std::isfinite(value)) throw ERangeError("Cell " + PositionText(row, col) + ": the value is not a finite number");
  TXlsCell cell = Blank(row, col, style);
  cell.Kind = xckNumber;
  cell.Number = value;
  return cell;
}

TXlsCell TXlsWorkbook::Text(int row, int col, const WideString& text, Word style) {
  TXlsCell cell = Blank(row, col, style);
  if (text.size() > XlsMaxTextLength)
    throw ERangeError("Cell " + PositionText(row, col) + ": a text has at most 32767 characters");
  auto [it, added] = textIndex_.try_emplace(text, static_cast<Cardinal>(texts_.size()));
  if (added) texts_.push_back(&it->first);
  cell.Kind = xckText;
  cell.Text = it->second;
  return cell;
}

void TXlsWorkbook::Add(int sheet, const TXlsCell& cell) {
  Sheet& s = SheetAt(sheet);
  if (!s.Cells.empty() && !Before(s.Cells.back(), cell)) {
    if (!Before(cell, s.Cells.back())) {
      s.Cells.back() = cell;
      return;
    }
    s.Sorted = false;
  }
  s.Cells.push_back(cell);
}

std::string TXlsWorkbook::Globals(std::vector<size_t>& sheetOffsetAt, std::vector<Cardinal>& sstIndex) const {
  // The texts that cells use, numbered in the order of their first use.
  sstIndex.assign(texts_.size(), UINT32_MAX);
  std::vector<const WideString*> sst;
  Cardinal textCells = 0;
  for (const Sheet& sheet : sheets_)
    for (const TXlsCell& c : sheet.Cells) {
      if (c.Kind != xckText) continue;
      ++textCells;
      if (sstIndex[c.Text] == UINT32_MAX) {
        sstIndex[c.Text] = static_cast<Cardinal>(sst.size());
        sst.push_back(texts_[c.Text]);
      }
    }

  // Fonts and number formats of the styles, each once.
  std::vector<TXlsFont> fonts;
  std::vector<WideString> formats;
  std::vector<std::pair<Word, Word>> xfs;  // font index, format index
  for (const TXlsStyle& style : styles_) {
    Word font = 0;
    if (!(style.Font == TXlsFont())) {
      auto it = std::find(fonts.begin(), fonts.end(), style.Font);
      if (it == fonts.end()) it = fonts.insert(fonts.end(), style.Font);
      font = static_cast<Word>(kDefaultFontCount + 1 + (it - fonts.begin()));
    }
    auto builtIn = std::find_if(std::begin(kBuiltInFormats), std::end(kBuiltInFormats),
                                [&](const BuiltInFormat& f) { return style.NumberFormat == f.Code; });
    Word format;
    if (builtIn != std::end(kBuiltInFormats)) {
      format = builtIn->Index;
    } else {
      auto it = std::find(formats.begin(), formats.end(), style.NumberFormat);
      if (it == formats.end()) it = formats.insert(formats.end(), style.NumberFormat);
      format = static_cast<Word>(kFirstCustomFormat + (it - formats.begin()));
    }
    xfs.emplace_back(font, format);
  }

  xkv::Stream globals;
  globals.Record(rtBof, Bof(kBofGlobals));
  globals.Record(rtCodePage, Bytes().U16(kUnicodeCodePage));
  globals.Record(rtWindow1, Bytes().U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258));
  globals.Record(rtDateMode, Bytes().U16(0));
  for (Word i = 0; i < kDefaultFontCount; ++i) globals.Record(rtFont, FontRecord(TXlsFont()));
  for (const TXlsFont& font : fonts) globals.Record(rtFont, FontRecord(font));
  for (size_t i = 0; i < formats.size(); ++i) {
    if (formats[i].size() > 255) throw ERangeError("A number format has at most 255 characters");
    globals.Record(rtFormat, Bytes().U16(static_cast<unsigned>(kFirstCustomFormat + i)).Text(formats[i], false));
  }
  for (Word i = 0; i < kStyleXfCount; ++i) globals.Record(rtXf, StyleXf(i == 0 ? 0 : i <= 2 ? 1 : i <= 4 ? 2 : 0));
  for (const auto& [font, format] : xfs) globals.Record(rtXf, CellXf(font, format));
  globals.Record(rtStyle, Bytes().U16(0x8000).U8(0).U8(0xFF));
  sheetOffsetAt.clear();
  for (const Sheet& sheet : sheets_) {
    sheetOffsetAt.push_back(globals.Size() + 4);
    globals.Record(rtBoundSheet, Bytes().U32(0).U8(0).U8(0).Text(sheet.Name, true));
  }
  SharedTexts(globals.Size(), textCells, sst).WriteTo(globals);
  globals.Record(rtEof, Bytes());
  return std::move(globals.Data());
}

void TXlsWorkbook::SaveTo(TCompoundFile& file) {
  if (sheets_.empty()) throw EInvalidOperation("A workbook needs at least one sheet");
  for (Sheet& sheet : sheets_)
    if (!sheet.Sorted) {
      PutInRowOrder(sheet.Cells);
      sheet.Sorted = true;
    }
  std::vector<size_t> sheetOffsetAt;
  std::vector<Cardinal> sstIndex;
  std::string globals = Globals(sheetOffsetAt, sstIndex);
  // Each sheet starts where the ones before it end; the sizes come from writing them uncounted.
  size_t at = globals.size();
  for (size_t i = 0; i < sheets_.size(); ++i) {
    Put32(globals.data() + sheetOffsetAt[i], static_cast<Cardinal>(at));
    if (i + 1 == sheets_.size()) break;
    RecordOut counter(nullptr);
    WriteSheet(counter, sheets_[i].Cells, sstIndex, i == 0);
    at += counter.Position();
  }
  file.BeginStream("Workbook");
  RecordOut out(&file);
  out.Append(globals);
  for (size_t i = 0; i < sheets_.size(); ++i) WriteSheet(out, sheets_[i].Cells, sstIndex, i == 0);
  if (out.Position() < kMinStreamSize) out.Append(std::string(kMinStreamSize - out.Position(), '\0'));
  out.Flush();
  file.EndStream();
}

void TXlsWorkbook::SaveToFile(const AnsiString& fileName) {
  if (sheets_.empty()) throw EInvalidOperation("A workbook needs at least one sheet");
  TCompoundFile file(fileName);
  SaveTo(file);
  file.Commit();
}

}  // namespace xkv

// The stand-in's automation objects over the workbook content. Cells and fonts are views of one cell
// of a sheet; what they change is kept in the sheet until the workbook is saved.
#include "suite/servers/excel/ExcelApplication.h"

#include <memory>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/servers/excel/ExcelBook.h"

namespace suite::excel {

using namespace xkv;

namespace {

constexpr int xlUnderlineStyleSingle = 2;
constexpr int xlUnderlineStyleNone = -4142;
constexpr int xlColorIndexAutomatic = -4105;
// ColorIndex n is the entry n + 7 of the palette.
constexpr int kColorIndexes = 56;
// With this offset ColorIndex 1 is palette entry 8 and ColorIndex 56 is entry 63.
constexpr int kPaletteOffset = 7;
constexpr double kMaxFontSize = 409;
// The general format in the notation of the Chinese edition, as NumberFormatLocal speaks it.
constexpr char16_t kLocalGeneral[] = u"G/通用格式";
constexpr char16_t kGeneral[] = u"General";

// What the objects of one application share.
struct TSession {
  // Set once by the application's Quit and not cleared again; objects the client still holds read
  // it here because they share the session.
  bool Quit = false;
  bool Visible = false;
  int SheetsInNewWorkbook = 3;
  // The session's own references only: a workbook object holds its book as well, so clearing this
  // list does not destroy a book that is still referenced.
  std::vector<std::shared_ptr<TBook>> Books;
};
using SessionPtr = std::shared_ptr<TSession>;

// Every object fails once its application has quit.
class TExcelObject : public TAutoObject {
public:
  explicit TExcelObject(SessionPtr session) : session_(std::move(session)) {}
  // The check comes before the member is looked up, so an unknown name also reports the ended
  // application. An override that answers a name itself bypasses it and has to test Quit first.
  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) override {
    if (session_->Quit) throw EOleException("The server application has quit", static_cast<Integer>(0x80010108));
    return TAutoObject::Invoke(name, kind, args);
  }

protected:
  SessionPtr session_;
};

// Makes a new automation object at each call. Two reads of the same Font are thus two objects,
// which agree because their state lives in the shared sheet and session, not in the objects.
template <class T, class... A>
Variant Object(A&&... args) {
  return Variant(DispatchPtr(std::make_shared<T>(std::forward<A>(args)...)));
}

// Keeps the sheet and a position instead of a pointer to the cell, and looks the cell up at every
// access. Its share of the sheet lets it outlive the range it came from.
class TFontObject : public TExcelObject {
public:
  TFontObject(SessionPtr session, std::shared_ptr<TSheet> sheet, int row, int col)
      : TExcelObject(std::move(session)), sheet_(std::move(sheet)), row_(row), col_(col) {
    Property("Name", [this] { return Variant(Font().Name); }, [this](const Variant& v) { Font().Name = v.AsWideString(); });
    Property("FontStyle", [this] { return Variant(StyleText()); }, [this](const Variant& v) { SetStyleText(v.AsString()); });
    Property("Underline", [this] { return Variant(Font().Underline ? xlUnderlineStyleSingle : xlUnderlineStyleNone); },
             [this](const Variant& v) { SetUnderline(v.AsInteger()); });
    Property("Strikethrough", [this] { return Variant(Font().StrikeOut); },
             [this](const Variant& v) { Font().StrikeOut = v.AsBoolean(); });
    Property("Size", [this] { return Variant(Font().Size); }, [this](const Variant& v) { SetSize(v.AsDouble()); });
    // The mask keeps the low 24 bits: 0x020000FF is stored as 0x0000FF.
    Property("Color", [this] { return Variant(ColorToRGB(Font().Color)); },
             [this](const Variant& v) { Font().Color = v.AsInteger() & 0xFFFFFF; });
    Property("ColorIndex", [this] { return Variant(ColorIndex()); }, [this](const Variant& v) { SetColorIndex(v.AsInteger()); });
  }

private:
  TXlsFont& Font() { return sheet_->At(row_, col_).Style.Font; }

  AnsiString StyleText() {
    const TXlsFont& f = Font();
    return f.Bold && f.Italic ? "Bold Italic" : f.Bold ? "Bold" : f.Italic ? "Italic" : "Regular";
  }
  // Both flags are written together, so "Bold" on a bold italic cell takes the italic away. The
  // match ignores case, and an unknown text raises with the font unchanged.
  void SetStyleText(const AnsiString& text) {
    static constexpr struct {
      const char* Text;
      bool Bold, Italic;
    } kStyles[] = {{"Regular", false, false}, {"Bold", true, false}, {"Italic", false, true}, {"Bold Italic", true, true}};
    for (const auto& s : kStyles)
      if (SameText(text, s.Text)) {
        Font().Bold = s.Bold;
        Font().Italic = s.Italic;
        return;
      }
    RaiseExcelError("Unable to set the FontStyle property of the Font class");
  }
  void SetUnderline(int value) {
    if (value != xlUnderlineStyleSingle && value != xlUnderlineStyleNone)
      RaiseExcelError("Unable to set the Underline property of the Font class");
    Font().Underline = value == xlUnderlineStyleSingle;
  }
  // Both limits are allowed: 1 and 409 are stored, while 0.5 and 409.5 raise and leave the old
  // size.
  void SetSize(double size) {
    if (size < 1 || size > kMaxFontSize) RaiseExcelError("Unable to set the Size property of the Font class");
    Font().Size = size;
  }
  // Searches the palette from index 1 upwards, so a colour that stands there more than once
  // answers its lowest index. A colour set through Color that the palette lacks answers the
  // automatic index, though the cell keeps that colour.
  int ColorIndex() {
    TColor color = Font().Color;
    if (color == clXlsAutomatic) return xlColorIndexAutomatic;
    for (int i = 1; i <= kColorIndexes; ++i)
      if (XlsPaletteColor(i + kPaletteOffset) == color) return i;
    return xlColorIndexAutomatic;
  }
  // Stores the palette's colour, not the index: index 3 stores the colour of entry 10. The
  // automatic index is negative and needs its own branch ahead of the range test.
  void SetColorIndex(int index) {
    if (index == xlColorIndexAutomatic) Font().Color = clXlsAutomatic;
    else if (index >= 1 && index <= kColorIndexes) Font().Color = XlsPaletteColor(index + kPaletteOffset);
    else RaiseExcelError("Unable to set the ColorIndex property of the Font class");
  }

  std::shared_ptr<TSheet> sheet_;
  int row_;
  int col_;
};

class TRangeObject : public TExcelObject {
public:
  TRangeObject(SessionPtr session, std::shared_ptr<TSheet> sheet, int row, int col)
      : TExcelObject(std::move(session)), sheet_(std::move(sheet)), row_(row), col_(col) {
    // Called for its range check, so a position outside the sheet fails when the range is made and
    // not at its first use. It also creates the cell, which saving leaves out while it has neither
    // value nor style.
    sheet_->At(row_, col_);
    Method("Select", [this](VariantArgs&) {
      sheet_->Select(row_, col_);
      return Variant(true);
    });
    Property("NumberFormatLocal", [this] { return Variant(LocalFormat()); },
             [this](const Variant& v) { SetLocalFormat(v.AsWideString()); });
    Property("Font", [this] { return Object<TFontObject>(session_, sheet_, row_, col_); });
  }

private:
  // Only the general format is translated; other formats read back exactly as they are stored.
  WideString LocalFormat() {
    const WideString& format = sheet_->At(row_, col_).Style.NumberFormat;
    return format == kGeneral ? WideString(kLocalGeneral) : format;
  }
  // The general format is stored under its neutral name, so the rest of the code has one spelling
  // to compare with. Any other text, such as "@", is stored unchanged and unchecked.
  void SetLocalFormat(const WideString& local) {
    if (local.empty()) RaiseExcelError("Unable to set the NumberFormatLocal property of the Range class");
    sheet_->At(row_, col_).Style.NumberFormat = local == kLocalGeneral ? WideString(kGeneral) : local;
  }

  std::shared_ptr<TSheet> sheet_;
  int row_;
  int col_;
};

// Holds the book besides the sheet because a new name has to be compared with those of the other
// sheets.
class TSheetObject : public TExcelObject {
public:
  TSheetObject(SessionPtr session, std::shared_ptr<TBook> book, std::shared_ptr<TSheet> sheet)
      : TExcelObject(std::move(session)), book_(std::move(book)), sheet_(std::move(sheet)) {
    Property("Name", [this] { return Variant(sheet_->Name()); },
             [this](const Variant& v) { book_->Rename(*sheet_, v.AsWideString()); });
  }

  // Cells(Row, Col) reads the cell; Cells(Row, Col) := Value writes its value.
  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) override {
    // Cells takes arguments and is answered here, ahead of the registered members; any other name
    // goes to the base.
    if (!SameText(name, "Cells")) return TExcelObject::Invoke(name, kind, args);
    // This branch would otherwise miss the Quit test; the base call raises the error.
    if (session_->Quit) return TExcelObject::Invoke(name, kind, args);
    // The new value arrives as the last argument: Cells(2, 3) := 5 comes as [2, 3, 5].
    if (kind & ikPut) {
      if (args.size() != 3) RaiseExcelError("Cells takes a row, a column and the value");
      sheet_->Put(args[0].AsInteger(), args[1].AsInteger(), args[2]);
      return {};
    }
    if (args.size() != 2) RaiseExcelError("Cells takes a row and a column");
    // A read answers an object over the cell, not the cell's value.
    return Object<TRangeObject>(session_, sheet_, args[0].AsInteger(), args[1].AsInteger());
  }

private:
  std::shared_ptr<TBook> book_;
  std::shared_ptr<TSheet> sheet_;
};

class TWorkbookObject : public TExcelObject {
public:
  TWorkbookObject(SessionPtr session, std::shared_ptr<TBook> book)
      : TExcelObject(std::move(session)), book_(std::move(book)) {
    // The first sheet is the active one throughout. It exists because the sheet count of a new
    // workbook is at least 1.
    Property("ActiveSheet", [this] { return Object<TSheetObject>(session_, book_, book_->Sheet(0)); });
    Method("SaveAs", [this](VariantArgs& args) {
      if (args.empty() || Arg(args, 0).ToStr().empty()) RaiseExcelError("SaveAs needs a file name");
      book_->SaveAs(Arg(args, 0).AsString());
      return Variant();
    });
  }

private:
  std::shared_ptr<TBook> book_;
};

class TWorkbooksObject : public TExcelObject {
public:
  explicit TWorkbooksObject(SessionPtr session) : TExcelObject(std::move(session)) {
    // The sheet count is read at the call, so changing SheetsInNewWorkbook affects later workbooks
    // only.
    Method("Add", [this](VariantArgs&) {
      auto book = std::make_shared<TBook>(session_->SheetsInNewWorkbook);
      session_->Books.push_back(book);
      return Object<TWorkbookObject>(session_, book);
    });
  }
};

class TApplicationObject : public TExcelObject {
public:
  // The one place a session is created; the other objects receive it from the object that makes
  // them.
  TApplicationObject() : TExcelObject(std::make_shared<TSession>()) {
    // Drops the session's books without saving them. The session itself lives on while any object
    // holds it, which keeps the flag readable for late calls.
    Method("Quit", [this](VariantArgs&) {
      session_->Books.clear();
      session_->Quit = true;
      return Variant();
    });
    Property("Visible", [this] { return Variant(session_->Visible); },
             [this](const Variant& v) { session_->Visible = v.AsBoolean(); });
    Property("SheetsInNewWorkbook", [this] { return Variant(session_->SheetsInNewWorkbook); },
             [this](const Variant& v) { SetSheetsInNewWorkbook(v.AsInteger()); });
    Property("WorkBooks", [this] { return Object<TWorkbooksObject>(session_); });
  }

private:
  // A count outside 1 to 255 raises and leaves the previous one in force.
  void SetSheetsInNewWorkbook(int count) {
    if (count < 1 || count > 255) RaiseExcelError("Unable to set the SheetsInNewWorkbook property");
    session_->SheetsInNewWorkbook = count;
  }
};

}  // namespace

IDispatch* NewExcelApplication() { return new TApplicationObject(); }

}  // namespace suite::excel

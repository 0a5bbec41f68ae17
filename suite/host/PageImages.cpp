// Page images drawn with libgd.
#include "suite/host/PageImages.h"

#include <gd.h>
#include <gdfonts.h>

#include <fstream>
#include <functional>
#include <memory>

#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/InstallFolders.h"
#include "suite/host/PrintedDocument.h"

namespace suite {

namespace {

// Turns a document's text lines into A4 raster pages with libgd and writes them as numbered GIF or
// JPG files. RenderPageImages checks the request, has RenderDocument build the text, passes it to
// DrawPages and saves the encoded pages; the paths go into a TRenderJob, which is what the caller
// receives. DrawPages cuts the text into runs of kPageLines lines, draws them with DrawLine and
// encodes the canvas with Encode. All pages are encoded in memory before the first file is opened,
// so a failure while drawing leaves nothing on disk.
constexpr const char* kServerName = "VantorWorkCenter.Manager";
// A4 in inches, the margin in pixels, the JPG quality.
constexpr double kPageWidthInches = 8.27, kPageHeightInches = 11.69;
constexpr int kMargin = 40;
constexpr int kJpgQuality = 85;
constexpr int kDefaultResolution = 96;
constexpr int kMinResolution = 48, kMaxResolution = 300;

using TImage = std::unique_ptr<gdImage, decltype(&gdImageDestroy)>;


// Draws a line of text in the process code page: single bytes with the built-in font; a double-byte
// character, which that font has no glyph for, as a box two cells wide.
void DrawLine(gdImagePtr image, int x, int y, const AnsiString& text, int color) {
  gdFontPtr font = gdFontGetSmall();
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A byte from 0x80 up takes the following byte with it, whatever that byte's value, so ++i
    // skips it. The bytes 41 B0 A1 thus advance x by three cells. A lone high byte at the end of
    // the text has no partner and is drawn as '?'.
    if (c >= 0x80 && i + 1 < text.size()) {
      gdImageRectangle(image, x + 1, y + 1, x + 2 * font->w - 2, y + font->h - 2, color);
      x += 2 * font->w;
      ++i;
    } else {
      gdImageChar(image, font, x, y, c < 0x80 ? c : '?', color);
      x += font->w;
    }
  }
}

std::string Encode(gdImagePtr image, int kind) {
  int size = 0;
  void* bytes = kind == kJpgImages ? gdImageJpegPtr(image, &size, kJpgQuality) : gdImageGifPtr(image, &size);
  if (!bytes) throw xkv::EOleException("The page image cannot be encoded", 0, kServerName);
  std::string out(static_cast<const char*>(bytes), size);
  // The buffer was allocated by gd, so gdFree must release it; the string above already holds its
  // own copy.
  gdFree(bytes);
  return out;
}

// The rendering job handed back to the caller, which ends it with Quit(0).
class TRenderJob : public xkv::TAutoObject {
public:
  explicit TRenderJob(std::vector<AnsiString> files) : files_(std::move(files)) {
    // Nothing is left to stop: the files are complete before the caller gets this object.
    Method("Quit", [](xkv::VariantArgs&) { return Variant(); });
    Property("Files", [this] {
      std::vector<Variant> names(files_.begin(), files_.end());
      return xkv::VarArrayOf(names);
    });
  }

private:
  std::vector<AnsiString> files_;
};

}  // namespace

std::vector<std::string> DrawPages(const std::vector<AnsiString>& lines, int kind, int resolution) {
  int width = static_cast<int>(kPageWidthInches * resolution), height = static_cast<int>(kPageHeightInches * resolution);
  // At 96 dpi the page is 1122 pixels high, so (1122 - 80) / 40 gives 26 pixels a line. The font
  // height plus 2 is the lower bound that keeps lines from overlapping at low resolutions.
  int lineHeight = std::max(gdFontGetSmall()->h + 2, (height - 2 * kMargin) / kPageLines);
  std::vector<std::string> pages;
  for (size_t first = 0; first < lines.size() || pages.empty(); first += kPageLines) {
    TImage image(gdImageCreate(width, height), &gdImageDestroy);
    if (!image) throw xkv::EOleException("No memory for a page image", 0, kServerName);
    gdImageColorAllocate(image.get(), 255, 255, 255);  // the first colour is the background
    int ink = gdImageColorAllocate(image.get(), 0, 0, 0);
    for (size_t i = first; i < lines.size() && i < first + kPageLines; ++i)
      DrawLine(image.get(), kMargin, kMargin + static_cast<int>(i - first) * lineHeight, lines[i], ink);
    pages.push_back(Encode(image.get(), kind));
  }
  return pages;
}

Variant RenderPageImages(THostDatabase& db, const Variant& start, const Variant& options,
                         const std::function<void(const AnsiString&)>& print) {
  Variant spec = ItemOf(options, 2);
  // An empty kind becomes 0, which the check below refuses like any other value but 1 and 2.
  int kind = ItemOf(spec, 1).IsEmpty() ? 0 : ItemOf(spec, 1).AsInteger();
  if (!ItemOf(spec, 0).IsArray() || (kind != kJpgImages && kind != kGifImages))
    throw xkv::EOleException("ExecWork 11 takes [[key values], 1 or 2, path, resolution, format]", 0, kServerName);
  int resolution = ItemOf(spec, 3).IsEmpty() ? kDefaultResolution : ItemOf(spec, 3).AsInteger();
  // A value out of range is replaced by the default, not clamped: 600 gives 96, not 300.
  if (resolution < kMinResolution || resolution > kMaxResolution) resolution = kDefaultResolution;
  AnsiString prefix = ConfinedPath(ItemOf(spec, 2).ToStr(), {ClientFolder(), ServerFolder()});
  std::vector<Variant> keys = ParamList(ItemOf(spec, 0));
  TPrintedDocument doc = RenderDocument(db, ItemOf(start, 1).ToStr(), ItemOf(start, 2).ToStr(), keys);
  AnsiString format = ItemOf(spec, 4).ToStr();
  // Position 1 is right after the title, which RenderDocument always puts first; inserting there
  // needs that line to exist.
  if (!format.empty()) doc.Lines.insert(doc.Lines.begin() + 1, "FORMAT: " + format);
  std::vector<std::string> pages = DrawPages(doc.Lines, kind, resolution);
  std::vector<AnsiString> files;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Numbers count from 1 and are padded to two digits, so page 100 simply becomes _P100.
    AnsiString file = prefix + "_P" + xkv::Format("%.2d", {static_cast<xkv::Integer>(i + 1)}) +
                      (kind == kJpgImages ? ".JPG" : ".GIF");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out now, so a write error is seen here and not lost when the
    // stream closes.
    if (!out.write(pages[i].data(), static_cast<std::streamsize>(pages[i].size())).flush())
      throw xkv::EOleException("The page image " + file + " cannot be written", 0, kServerName);
    files.push_back(file);
  }
  // Must come before the return, which moves files into the job.
  print("images " + doc.Program + " " + xkv::IntToStr(static_cast<int>(files.size())) + " " + prefix);
  return Variant(xkv::DispatchPtr(std::make_shared<TRenderJob>(std::move(files))));
}

}  // namespace suite

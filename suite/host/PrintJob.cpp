// The print job.
#include "suite/host/PrintJob.h"

#include <cstring>
#include <fstream>

#include "platform/classes/IniFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/InstallFolders.h"
#include "suite/host/PrintedDocument.h"

namespace suite {

namespace {

// Writes a document as a print job, a text file with a header, and reports the outcome through the
// print callback. RunPrintJob unpacks the request, lets RenderDocument build the text, makes the
// folder, gets an unused name from NewJobFile and writes header, blank line and document.
// WorkstationFormat supplies the header's format from an ini file. An xkv::Exception raised while
// rendering or writing becomes a "refused" message and the answer False.
constexpr const char* kNoFormat = "<New>";


// Key values 310 and 0001 give "310||0001".
AnsiString KeyText(const std::vector<Variant>& keys) {
  AnsiString text;
  for (const Variant& k : keys) text += (text.empty() ? "" : "||") + k.ToStr();
  return text;
}

// A new file of the folder named after the print program and the time.
AnsiString NewJobFile(const AnsiString& folder, const AnsiString& printProgram) {
  // In this pattern nn stands for minutes, as mm is the month; zzz adds milliseconds.
  AnsiString base = folder + printProgram + "-" + xkv::FormatDateTime("yyyymmddhhnnsszzz", xkv::Now());
  AnsiString file = base + ".txt";
  // A second job in the same millisecond gets "-2" before the extension, the next one "-3".
  for (int n = 2; xkv::FileExists(file); ++n) file = base + "-" + xkv::IntToStr(n) + ".txt";
  return file;
}

}  // namespace

AnsiString WorkstationFormat(const AnsiString& printProgram, const AnsiString& formatKey) {
  // An ini key ends at the first "=" and its line at a line break, so these characters cannot
  // stand in a key: "A=1" is looked up as "A$EQUAL$1".
  static const char* const kEscapes[][2] = {{"=", "$EQUAL$"}, {"\r", "$CR$"}, {"\n", "$LF$"}};
  AnsiString key = formatKey;
  // The search resumes behind the inserted text, so a replacement is not scanned again.
  for (const auto& e : kEscapes)
    for (size_t at = key.find(e[0]); at != AnsiString::npos; at = key.find(e[0], at + std::strlen(e[1])))
      key.replace(at, 1, e[1]);
  xkv::TIniFile ini(ClientFolder() + "UserDef.ini");
  AnsiString format = ini.ReadString("VoucherFormatDef", xkv::Trim(xkv::UpperCase(printProgram) + "_" + key), "");
  return format.empty() ? AnsiString(kNoFormat) : format;
}

Variant RunPrintJob(THostDatabase& db, const Variant& start, const Variant& options,
                    const std::function<void(const AnsiString&)>& print) {
  AnsiString user = ItemOf(start, 0).ToStr(), company = ItemOf(start, 1).ToStr(), printProgram = ItemOf(start, 2).ToStr();
  Variant extra = ItemOf(options, 2);
  bool preview = !ItemOf(extra, 0).IsEmpty() && ItemOf(extra, 0).AsBoolean();
  Variant keyValues = ItemOf(extra, 1);
  // Anything but an array counts as no keys, which RenderDocument then refuses, because a
  // configured master key has at least one name.
  std::vector<Variant> keys = keyValues.IsArray() ? ParamList(keyValues) : std::vector<Variant>();
  // Built before the try block so that success and refusal messages start alike.
  AnsiString what = "print " + printProgram + " " + KeyText(keys);
  try {
    // Rendering comes first, so a refused document leaves no file behind.
    TPrintedDocument doc = RenderDocument(db, company, printProgram, keys);
    AnsiString folder = ServerFolder() + kPrintJobsFolder + xkv::PathDelim;
    if (!xkv::ForceDirectories(folder)) throw xkv::EOleException("The folder " + folder + " cannot be made");
    AnsiString file = NewJobFile(folder, printProgram);
    std::ofstream out(file, std::ios::binary);
    const std::pair<const char*, AnsiString> header[] = {
        {"print program", printProgram},
        {"program", doc.Program},
        {"format", WorkstationFormat(printProgram, keys.empty() ? AnsiString() : keys[0].ToStr())},
        {"output", preview ? "preview" : "print"},
        {"user", user},
        {"company", company},
        {"keys", KeyText(keys)}};
    for (const auto& [name, value] : header) out << name << ": " << xkv::AnsiToUtf8(value) << "\n";
    out << "\n";
    for (const AnsiString& line : doc.Lines) out << xkv::AnsiToUtf8(line) << "\n";
    // One test covers the whole file: a failed open or write leaves the stream in a failed state,
    // and the flush brings out errors still hidden in the buffer.
    if (!out.flush()) throw xkv::EOleException("The print job " + file + " cannot be written");
    print(what + (preview ? " preview " : " print ") + file);
    return Variant(true);
  } catch (const xkv::Exception& e) {
    print(what + " refused: " + e.Message());
    return Variant(false);
  }
}

}  // namespace suite

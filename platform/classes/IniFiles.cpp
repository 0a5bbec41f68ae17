// Ini files: the file is parsed once into lines with an index of its sections and keys, read by the
// first matching section and key, and written back whole after a change.
#include "platform/classes/IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileCache.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Answers reads from a parsed TIniText that Text gets through a shared file cache, and each public
// method holds that shared pointer while it uses the lines. Changes never touch the shared text: a
// method copies its lines, edits the copy and passes it to Store, which replaces the file and then
// drops the cached content. Names are trimmed and upper-cased for lookup, while the original
// spelling stays in the lines.
XKV_DEFINE_CLASS(TIniFile, TObject)

namespace {

struct TIniLine {
  // The text as read. Save writes only this field, so comments, spacing and quotes of untouched
  // lines survive a rewrite.
  AnsiString Raw;
  // Other covers blank lines, comments and lines without '='.
  enum Kind { Other, Section, Key } Type = Other;
  AnsiString Name;   // section or key name, trimmed
  AnsiString Value;  // key value, trimmed and unquoted
};

TIniLine ParseLine(const AnsiString& raw) {
  TIniLine line;
  line.Raw = raw;
  AnsiString t = Trim(raw);
  if (t.empty() || t[0] == ';') return line;
  if (t[0] == '[') {
    size_t close = t.find(']');
    line.Type = TIniLine::Section;
    // Text after ']' is ignored, and without a ']' the rest of the line is the name: "[ Main ] x"
    // and "[Main" both give "Main".
    line.Name = Trim(t.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
    return line;
  }
  // The first '=' splits, so "a=b=c" is key "a" with value "b=c". A ';' later in the line is part
  // of the value.
  size_t eq = t.find('=');
  if (eq == AnsiString::npos) return line;
  line.Type = TIniLine::Key;
  line.Name = Trim(t.substr(0, eq));
  line.Value = Trim(t.substr(eq + 1));
  // Strips one pair of matching quotes, which keeps blanks inside them. The size check leaves a
  // value that is a single quote character as it is.
  if (line.Value.size() >= 2 && (line.Value[0] == '"' || line.Value[0] == '\'') && line.Value.back() == line.Value[0])
    line.Value = line.Value.substr(1, line.Value.size() - 2);
  return line;
}

// The lines of a file with the first header of each section name and the first line of each key name
// in that section, names without letter case.
class TIniText {
public:
  explicit TIniText(const std::string& bytes) {
    size_t start = 0;
    // Splits at LF and drops one CR before it. A final line break adds no empty line, and a last
    // line without one still counts.
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      AnsiString raw = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      lines_.push_back(ParseLine(raw));
      start = end == std::string::npos ? bytes.size() : end + 1;
    }
    size_t header = 0;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const TIniLine& l = lines_[i];
      if (l.Type == TIniLine::Section) {
        // emplace keeps the first header of a name, so the test is true only for that one. Keys
        // under a repeated header, or before the first header, stay out of the index: with [A] x=1
        // [a] x=2, x reads as 1.
        inSection = sections_.emplace(UpperCase(l.Name), i).first->second == i;
        header = i;
      } else if (l.Type == TIniLine::Key && inSection) {
        // Keyed by the header's line number, so equal key names in different sections do not
        // collide; the first line of a name wins.
        keys_.emplace(std::make_pair(header, UpperCase(l.Name)), i);
      }
    }
  }

  // Index of the first section header with that name.
  std::optional<size_t> FindSection(const AnsiString& name) const {
    auto it = sections_.find(UpperCase(Trim(name)));
    return it == sections_.end() ? std::nullopt : std::optional<size_t>(it->second);
  }

  // One past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const {
    // Stops at the next header, even one that repeats this name, or at the end of the file.
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].Type != TIniLine::Section) ++i;
    return i;
  }

  // The key lines of the first section of that name, first of each name only.
  std::vector<const TIniLine*> Keys(const AnsiString& section) const {
    std::vector<const TIniLine*> keys;
    auto header = FindSection(section);
    if (!header) return keys;
    for (size_t i = *header + 1; i < SectionEnd(*header); ++i) {
      const TIniLine& l = lines_[i];
      // The lookup cannot fail, as each key line under a first header has its name indexed;
      // comparing line numbers drops the repeats. The pointers stay valid only as long as this
      // TIniText.
      if (l.Type == TIniLine::Key && keys_.at({*header, UpperCase(l.Name)}) == i) keys.push_back(&l);
    }
    return keys;
  }

  std::optional<size_t> FindKey(const AnsiString& section, const AnsiString& ident) const {
    auto header = FindSection(section);
    if (!header) return std::nullopt;
    auto it = keys_.find({*header, UpperCase(Trim(ident))});
    return it == keys_.end() ? std::nullopt : std::optional<size_t>(it->second);
  }

  const std::vector<TIniLine>& Lines() const { return lines_; }

private:
  std::vector<TIniLine> lines_;
  std::map<AnsiString, size_t> sections_;
  std::map<std::pair<size_t, AnsiString>, size_t> keys_;
};

// Writes the lines to a temporary file beside the target and moves it over the target.
void Save(const std::vector<TIniLine>& lines, const AnsiString& fileName) {
  // In the same directory, so the rename below stays within one file system and swaps the file in
  // one step.
  AnsiString temp = fileName + ".~tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  for (size_t i = 0; ok && i < lines.size(); ++i) {
    // Each line gets CRLF, whatever ending it was read with.
    AnsiString text = lines[i].Raw + "\r\n";
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  }
  // fclose flushes the buffer, so a full disk may show only here; its result counts, and the file
  // is closed even after a failed write.
  if (f) ok = std::fclose(f) == 0 && ok;
  struct stat st {};
  // The new file takes over the permissions of the one it replaces; a target that does not exist
  // yet leaves the defaults.
  if (ok && stat(fileName.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
  // On failure the target still has its old content, and the temporary file is removed.
  if (!ok || std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EIniFileException("Unable to write to " + fileName);
  }
}

TFileCache<TIniText>& Cache() {
  static TFileCache<TIniText> cache([](const AnsiString&, const std::string& bytes) { return TIniText(bytes); });
  return cache;
}

std::shared_ptr<const TIniText> Text(const AnsiString& fileName) { return Cache().Get(fileName); }

// Saves the changed lines of the file; its kept content is read anew on the next use.
void Store(const std::vector<TIniLine>& lines, const AnsiString& fileName) {
  // If Save raises, the cached text is kept, which still matches the unchanged file.
  Save(lines, fileName);
  Cache().Forget(fileName);
}

bool HasLineBreak(const AnsiString& s) { return s.find_first_of("\r\n") != AnsiString::npos; }

// Refuses names that would read back as something else: key "a=b" would become key "a", a leading
// '[' a header and a leading ';' a comment. A line break would split the entry into two lines. The
// emptiness tests come first, so key[0] is read only when there is one.
void CheckWritable(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  AnsiString key = Trim(ident);
  AnsiString name = Trim(section);
  bool bad = name.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(ident) || HasLineBreak(value) ||
             name.find(']') != AnsiString::npos || key.find('=') != AnsiString::npos || key[0] == '[' || key[0] == ';';
  if (bad) throw EIniFileException("Invalid section, key or value for an ini file: [" + section + "] " + ident);
}

}  // namespace

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback) const {
  auto text = Text(fileName_);
  auto i = text->FindKey(section, ident);
  // The fallback is for a missing key only; a key with nothing after '=' gives an empty string.
  return i ? text->Lines()[*i].Value : fallback;
}

Integer TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, Integer fallback) const {
  // A missing key and a value that is no integer both end in the fallback.
  return StrToIntDef(ReadString(section, ident, AnsiString()), fallback);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) const {
  // Reads numbers, not words: 0 is false, any other integer true, and "yes" gives the fallback.
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* idents) const {
  auto text = Text(fileName_);
  idents->BeginUpdate();
  // The list is emptied even when the section does not exist.
  idents->Clear();
  for (const TIniLine* k : text->Keys(section)) idents->Add(k->Name);
  idents->EndUpdate();
}

void TIniFile::ReadSections(TStrings* sections) const {
  auto text = Text(fileName_);
  sections->BeginUpdate();
  sections->Clear();
  for (const TIniLine& l : text->Lines()) {
    if (l.Type != TIniLine::Section || l.Name.empty()) continue;
    bool seen = false;
    // The index holds upper-cased names in sorted order, so the lines are walked instead, to give
    // file order and original spelling; repeated headers are listed once.
    for (int i = 0; i < sections->Count() && !seen; ++i) seen = SameText(sections->Get(i), l.Name);
    if (!seen) sections->Add(l.Name);
  }
  sections->EndUpdate();
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* values) const {
  auto text = Text(fileName_);
  values->BeginUpdate();
  values->Clear();
  // Gives the parsed value, so a line a = "x" is listed as a=x.
  for (const TIniLine* k : text->Keys(section)) values->Add(k->Name + "=" + k->Value);
  values->EndUpdate();
}

// A header with no key lines under it counts as not existing.
bool TIniFile::SectionExists(const AnsiString& section) const { return !Text(fileName_)->Keys(section).empty(); }

// Hands out the parsed text without its type, which is local to this source; the holder keeps that
// text alive.
std::shared_ptr<const void> TIniFile::Content() const { return Text(fileName_); }

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
  return Text(fileName_)->FindKey(section, ident).has_value();
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  CheckWritable(section, ident, value);
  auto text = Text(fileName_);
  std::vector<TIniLine> lines = text->Lines();
  // Parsed like a line from a file, so Raw holds the trimmed key, '=' and the value as given.
  TIniLine line = ParseLine(Trim(ident) + "=" + value);
  if (auto i = text->FindKey(section, ident)) {
    // Replaced in place, so the order of keys stays; the old line's spacing and quotes go.
    lines[*i] = line;
  } else if (auto header = text->FindSection(section)) {
    // New keys go after the section's last non-blank line. For [A], x=1, blank, [B], the end is 3
    // and steps back to 2, so the blank line still separates the sections.
    size_t at = text->SectionEnd(*header);
    while (at > *header + 1 && Trim(lines[at - 1].Raw).empty()) --at;  // before the blank lines
    lines.insert(lines.begin() + at, line);
  } else {
    // A blank line sets the new section off, unless the file is empty or already ends in one.
    if (!lines.empty() && !Trim(lines.back().Raw).empty()) lines.push_back(TIniLine{});
    const AnsiString name = Trim(section);
    lines.push_back(ParseLine("[" + name + "]"));
    lines.push_back(line);
  }
  Store(lines, fileName_);
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, Integer value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  auto text = Text(fileName_);
  auto i = text->FindKey(section, ident);
  // Nothing to delete means no rewrite of the file.
  if (!i) return;
  std::vector<TIniLine> lines = text->Lines();
  lines.erase(lines.begin() + *i);
  Store(lines, fileName_);
}

void TIniFile::EraseSection(const AnsiString& section) {
  auto text = Text(fileName_);
  auto header = text->FindSection(section);
  if (!header) return;
  std::vector<TIniLine> lines = text->Lines();
  // Takes the header and everything up to the next one, comments and blank lines included.
  lines.erase(lines.begin() + *header, lines.begin() + text->SectionEnd(*header));
  Store(lines, fileName_);
}

}  // namespace xkv

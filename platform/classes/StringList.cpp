// String lists.
#include "platform/classes/StringList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Implements string lists in two layers: TStrings builds searching, name and value access, text
// conversion and bulk changes on a few virtual primitives, and TStringList supplies these over a
// vector of text and object pairs. Bulk changes sit between BeginUpdate and EndUpdate, whose
// counter mutes the notifications of the steps inside. A sorted list finds entries and insertion
// points by binary search, which works only while the items stay ordered by CompareStrings, so Put
// and Insert of TStringList refuse to work on it.
XKV_DEFINE_CLASS(TStrings, TPersistent)
XKV_DEFINE_CLASS(TStringList, TStrings)

// ======================================================================== TStrings

void TStrings::IndexError(int index) const {
  throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TStrings::Put(int index, const AnsiString& s) {
  // The text is replaced by deleting and inserting, so the attached object has to be fetched
  // before the old item goes.
  TObject* object = GetObject(index);
  BeginUpdate();
  try {
    Delete(index);
    InsertObject(index, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  Insert(index, s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
  EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

// The target index counts after the removal: moving 0 to 2 in a, b, c first leaves b, c and then
// gives b, c, a.
void TStrings::Move(int from, int to) {
  if (from == to) return;
  BeginUpdate();
  AnsiString s = Get(from);
  TObject* object = GetObject(from);
  Delete(from);
  InsertObject(to, s, object);
  EndUpdate();
}

void TStrings::Exchange(int a, int b) {
  BeginUpdate();
  AnsiString sa = Get(a), sb = Get(b);
  TObject* oa = GetObject(a);
  TObject* ob = GetObject(b);
  Put(a, sb);
  Put(b, sa);
  PutObject(a, ob);
  PutObject(b, oa);
  EndUpdate();
}

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  const AnsiString sep(1, NameValueSeparator);
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    int p = AnsiPos(sep, s);
    // AnsiPos counts from 1 and gives 0 when nothing is found. In "ab=c" p is 3, so the name is
    // the first 2 characters, and ValueFromIndex takes the text from offset 3, just behind the
    // separator.
    if (p > 0 && CompareStrings(s.substr(0, p - 1), name) == 0) return i;
  }
  return -1;
}

AnsiString TStrings::Names(int index) const {
  AnsiString s = Get(index);
  int p = AnsiPos(AnsiString(1, NameValueSeparator), s);
  return p > 0 ? s.substr(0, p - 1) : AnsiString();
}

AnsiString TStrings::ValueFromIndex(int index) const {
  AnsiString s = Get(index);
  int p = AnsiPos(AnsiString(1, NameValueSeparator), s);
  return p > 0 ? s.substr(p) : AnsiString();
}

AnsiString TStrings::Values(const AnsiString& name) const {
  int i = IndexOfName(name);
  return i >= 0 ? ValueFromIndex(i) : AnsiString();
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  // An empty value removes the entry instead of storing "name=". A new name first gets a blank
  // item, which Put then fills.
  if (!value.empty()) {
    if (i < 0) i = Add(AnsiString());
    Put(i, name + NameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

AnsiString TStrings::Text() const {
  AnsiString r;
  for (int i = 0; i < Count(); ++i) r += Get(i) + "\r\n";
  return r;
}

// CR LF, a lone CR and a lone LF each end one line. A line end at the very end of the text adds no
// empty item: "a", CR LF, CR LF gives a and one empty item, not two.
void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == AnsiString::npos) end = text.size();
      Add(text.substr(start, end - start));
      start = end;
      if (start < text.size() && text[start] == '\r') ++start;
      if (start < text.size() && text[start] == '\n') ++start;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::JoinDelimited(char delimiter, char quote) const {
  if (Count() == 1 && Get(0).empty()) return AnsiString(2, quote);  // reads back as one empty item
  AnsiString r;
  for (int i = 0; i < Count(); ++i) {
    AnsiString s = Get(i);
    bool quoted = false;
    // Steps by whole characters, so that the trail byte of a double-byte character is not taken
    // for a quote or delimiter.
    for (size_t k = 0; k < s.size() && !quoted; k += CharLength(s, k))
      quoted = CharLength(s, k) == 1 && (static_cast<unsigned char>(s[k]) <= ' ' || s[k] == quote || s[k] == delimiter);
    if (i > 0) r += delimiter;
    r += quoted ? AnsiQuotedStr(s, quote) : s;
  }
  return r;
}

// An unquoted item ends at a blank as well as at the delimiter, so "a b,c" gives a, b and c;
// blanks within an item survive only in quotes.
void TStrings::SplitDelimited(const AnsiString& text, char delimiter, char quote) {
  auto blank = [&](size_t p) { return p < text.size() && text[p] != '\0' && static_cast<unsigned char>(text[p]) <= ' '; };
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    while (blank(p)) ++p;
    while (p < text.size()) {
      if (text[p] == quote) {
        Add(AnsiExtractQuotedStr(text, p, quote));
      } else {
        size_t start = p;
        while (p < text.size() && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter)
          p += CharLength(text, p);
        Add(text.substr(start, p - start));
      }
      while (blank(p)) ++p;
      if (p < text.size() && text[p] == delimiter) {
        // A delimiter as the last character stands for one more, empty item: "a," gives a and an
        // empty item, which is also what JoinDelimited writes for that pair.
        if (p + 1 == text.size()) Add(AnsiString());
        do ++p; while (blank(p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::DelimitedText() const { return JoinDelimited(Delimiter, QuoteChar); }
void TStrings::SetDelimitedText(const AnsiString& text) { SplitDelimited(text, Delimiter, QuoteChar); }
AnsiString TStrings::CommaText() const { return JoinDelimited(',', '"'); }
void TStrings::SetCommaText(const AnsiString& text) { SplitDelimited(text, ',', '"'); }

// The state changes before the counter rises here and after it falls in EndUpdate, so both
// notifications see a count of 0 and get through; nested pairs only move the counter.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// Compares the text exactly, whatever CompareStrings would say about letter case, and ignores the
// attached objects.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

void TStrings::Assign(TPersistent* source) {
  auto* strings = dynamic_cast<TStrings*>(source);
  if (!strings) {
    inherited::Assign(source);
    return;
  }
  // Without this, Clear would empty the source before it is copied.
  if (strings == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(*strings);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<AnsiString> TStrings::ToVector() const {
  std::vector<AnsiString> r;
  for (int i = 0; i < Count(); ++i) r.push_back(Get(i));
  return r;
}

// ======================================================================== TStringList

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[index].Text;
}

void TStringList::Put(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(index);
  Changing();
  items_[index].Text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[index].Object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  items_[index].Object = object;
  Changed();
}

// In a sorted list Find sets the place. With dupIgnore an equal item stays as it is and its index
// is returned; the object passed in is not stored. InsertItem is called directly because Insert
// refuses sorted lists.
int TStringList::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  if (sorted_ && Find(s, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// When nothing matches, index receives the place where s would be inserted. In a, c, e a search
// for d looks at mid 1, then at mid 2, and ends with lo at 2, between c and e.
bool TStringList::Find(const AnsiString& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[mid].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With hi already at mid - 1, this ends the loop and returns the match itself. With
        // dupAccept the search goes on to the left instead and ends at the first of the equal
        // items.
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[a].Text, list->items_[b].Text);
  });
}

// The comparison gets positions in items_, so the items must stay where they are until the order
// is complete: c, a, b yields the order 1, 2, 0. Items that compare equal keep their sequence.
void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
  if (items_.size() < 2) return;
  Changing();
  // The comparison takes indexes, so sort an index vector and then rearrange the items.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(items_[i]);
  items_ = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive_ == caseSensitive) return;
  caseSensitive_ = caseSensitive;
  // The other comparison can order the items differently, and Find depends on that order. The flag
  // is set before this because Sort compares through it.
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

}  // namespace xkv

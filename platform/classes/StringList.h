// String lists: TStrings (lines with an object each, name=value lines, comma and line texts) and
// TStringList (the list in memory, optionally sorted, with the original's duplicate and case rules).
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"

namespace xkv {

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  XKV_CLASS(TStrings, TPersistent)
public:
  virtual int Count() const = 0;
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  AnsiString operator[](int index) const { return Get(index); }
  AnsiString Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }

  int Add(const AnsiString& s) { return AddObject(s, nullptr); }
  virtual int AddObject(const AnsiString& s, TObject* object);
  void Append(const AnsiString& s) { Add(s); }
  void AddStrings(const TStrings& other);
  void InsertObject(int index, const AnsiString& s, TObject* object);
  void Move(int from, int to);
  void Exchange(int a, int b);
  // Index of the string (by CompareStrings) or -1.
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfObject(const TObject* object) const;
  // Index of the first "name=value" line whose name matches (by CompareStrings) or -1.
  int IndexOfName(const AnsiString& name) const;

  // Name and value of "name=value" lines; a line without "=" has no name.
  AnsiString Names(int index) const;
  AnsiString ValueFromIndex(int index) const;
  AnsiString Values(const AnsiString& name) const;
  // Sets the value of the line with that name (adding one); an empty value deletes the line.
  void SetValue(const AnsiString& name, const AnsiString& value);

  // Every line followed by carriage return and line feed; setting splits at CR, LF or CR LF.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  // Items separated by Delimiter; items holding blanks, control characters, the quote or the
  // delimiter are quoted. Reading splits at the delimiter and at blanks outside quotes.
  AnsiString DelimitedText() const;
  void SetDelimitedText(const AnsiString& text);
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  bool Equals(const TStrings& other) const;
  void Assign(TPersistent* source) override;
  std::vector<AnsiString> ToVector() const;

protected:
  // Compares two strings by the list's case rule (without case unless overridden).
  virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
  // Told when updating starts (true) and ends (false).
  virtual void SetUpdateState(bool) {}
  [[noreturn]] void IndexError(int index) const;

private:
  AnsiString JoinDelimited(char delimiter, char quote) const;
  void SplitDelimited(const AnsiString& text, char delimiter, char quote);

  int updateCount_ = 0;
};

class TStringList : public TStrings {
  XKV_CLASS(TStringList, TStrings)
public:
  TStringList() = default;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  int AddObject(const AnsiString& s, TObject* object) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const AnsiString& s) const override;

  // Binary search of a sorted list: true when found; index is the match or the insertion point.
  bool Find(const AnsiString& s, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  // What Add does with a string a sorted list already holds.
  TDuplicates Duplicates = dupIgnore;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();

private:
  struct Item {
    AnsiString Text;
    TObject* Object = nullptr;
  };
  void InsertItem(int index, const AnsiString& s, TObject* object);
  void CheckIndex(int index) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
};

}  // namespace xkv

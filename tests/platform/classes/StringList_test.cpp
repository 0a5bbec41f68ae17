// String lists: name=value lines, comma and line texts, sorted lists with the duplicate and case rules.
#include <gtest/gtest.h>

#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

TEST(StringList, NamesAndValuesIgnoreLetterCase) {
  TStringList list;
  list.SetText("Key=One\r\nother=x=y\r\nplain\r\n");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Values("KEY"), "One");
  // Only the first equals sign separates name and value; later ones belong to the value.
  EXPECT_EQ(list.Values("other"), "x=y");
  EXPECT_EQ(list.Names(1), "other");
  EXPECT_EQ(list.ValueFromIndex(1), "x=y");
  EXPECT_EQ(list.Names(2), "");
  // A line without an equals sign has no name, so only IndexOf, which compares whole lines, finds
  // it.
  EXPECT_EQ(list.IndexOfName("plain"), -1);
  EXPECT_EQ(list.IndexOf("PLAIN"), 2);

  // The whole line is replaced, so the name takes the spelling passed here: "Key=One" becomes
  // "key=Two".
  list.SetValue("key", "Two");
  EXPECT_EQ(list.Get(0), "key=Two");
  // An unknown name is appended as a new line.
  list.SetValue("new", "3");
  EXPECT_EQ(list.Get(3), "new=3");
  // An empty value removes the line, which brings the count from four back to three.
  list.SetValue("KEY", "");
  EXPECT_EQ(list.IndexOfName("key"), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, TextSplitsAtEveryLineBreakForm) {
  TStringList list;
  // \r\n counts as one break; taken as two, it would put an empty item between "a" and "b".
  list.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // The blank line in the middle is an item, but the break at the very end starts no further one.
  list.SetText("x\r\n\r\ny\r\n");
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"x", "", "y"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, CommaTextQuotesAndSplitsLikeTheOriginal) {
  TStringList list;
  // Blanks outside quotes separate too, so "f g" gives two items. A doubled quote inside quotes
  // stands for one, and the comma at the end adds an empty item.
  list.SetCommaText("a, \"b c\",\"d\"\"e\",f g,");
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"a", "b c", "d\"e", "f", "g", ""}));
  // Only items that need quotes get them. The empty last item is written as nothing, since the
  // comma before it already shows that it is there.
  EXPECT_EQ(list.CommaText(), "a,\"b c\",\"d\"\"e\",f,g,");

  // One empty item is written as two quotes, so it reads back as one empty item.
  TStringList one;
  one.Add("");
  EXPECT_EQ(one.CommaText(), "\"\"");
  list.SetCommaText(one.CommaText());
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{""}));
  one.Clear();
  EXPECT_EQ(one.CommaText(), "");

  TStringList gbk;
  gbk.Add("亅|");  // the trail byte is the delimiter below
  gbk.Delimiter = '|';
  // Quoted because of the real delimiter that follows the two-byte character.
  EXPECT_EQ(gbk.DelimitedText(), "\"亅|\"");
  // Splitting has to step over whole characters: a search byte by byte would cut the first one in
  // half.
  gbk.SetDelimitedText("亅x|y");
  EXPECT_EQ(gbk.ToVector(), (std::vector<AnsiString>{"亅x", "y"}));
}

TEST(StringList, SortedListsApplyTheDuplicateRule) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b");
  list.Add("C");
  list.Add("a");
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"a", "b", "C"}));
  // Add returns the position of the equal item already held, 1 for "b", and adds nothing.
  EXPECT_EQ(list.Add("B"), 1);  // ignored: the list holds "b" already
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("c"), 2);
  // Placing an item by hand could break the order that searching depends on, so Insert and Put are
  // refused on a sorted list.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  EXPECT_THROW(list.Put(0, "x"), EStringListError);

  // The rule applies to later calls of Add: the same "A" is first refused and then accepted beside
  // "a".
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add("A"), EStringListError);
  list.Duplicates = dupAccept;
  list.Add("A");
  EXPECT_EQ(list.Count(), 4);

  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("c"), -1);
  // "C" is still the last of four. Plain byte order would put both capitals in front: A, C, a, b.
  EXPECT_EQ(list.IndexOf("C"), 3);
}

TEST(StringList, IndexOutOfBoundsRaises) {
  TStringList list;
  list.Add("x");
  // With one item, the index equal to the count is already out of bounds.
  EXPECT_THROW(list.Get(1), EStringListError);
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(2, "y"), EStringListError);
}

namespace {
struct Counter : TObject {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};
}  // namespace

TEST(StringList, ChangeEventsAreHeldDuringAnUpdate) {
  TStringList list;
  Counter counter;
  list.OnChange = Bind(&counter, &Counter::Changed);
  list.Add("a");
  EXPECT_EQ(counter.changes, 1);
  list.BeginUpdate();
  list.Add("b");
  list.Add("c");
  EXPECT_EQ(counter.changes, 1);
  // The two additions made since BeginUpdate are told as a single change.
  list.EndUpdate();
  EXPECT_EQ(counter.changes, 2);
  TStringList copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(list));
}

// The next line number over a detail's lines, the duplicate-key test over a cloned cursor, and the
// cloned cursor that walks the lines while the visible cursor stays where it is.
#include "framework/data/KnlDouble.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;
using vorn::IsDuplicateKey;
using vorn::NextSequenceNo;
using vorn::TryCloneCursor;

namespace {

// Local lines: a line number LNO of four characters, a document key DOC, an item and a counter N.
struct Lines {
  explicit Lines(const std::vector<std::vector<const char*>>& rows) {
    ds->FieldDefs().Add("LNO", ftString, 4);
    ds->FieldDefs().Add("DOC", ftString, 6);
    ds->FieldDefs().Add("ITEM", ftString, 10);
    ds->FieldDefs().Add("N", ftInteger);
    ds->CreateDataSet();
    for (const auto& r : rows) {
      ds->Append();
      ds->FieldByName("LNO")->SetAsString(r[0]);
      ds->FieldByName("DOC")->SetAsString(r.size() > 1 ? r[1] : "D1");
      ds->FieldByName("ITEM")->SetAsString(r.size() > 2 ? r[2] : "");
      ds->Post();
    }
    ds->First();
  }
  ~Lines() {
    clone->Free();
    ds->Free();
  }
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
  TClientDataSet* clone = New<TClientDataSet>(nullptr);
};

TEST(NextSequenceNoTest, TheGreatestNumberPlusOneWithLeadingZerosToTheFieldsSize) {
  struct Case {
    std::vector<std::vector<const char*>> Rows;
    const char* Field;
    const char* Expected;
  };
  for (const Case& c : {Case{{{"0002"}, {"X"}, {"0010"}}, "LNO", "0011"}, Case{{}, "LNO", "0001"},
                        Case{{{"0001"}, {"0003"}}, "LNO", "0004"}, Case{{{"-7"}, {""}}, "LNO", "0001"},
                        Case{{{"9998"}}, "LNO", "9999"}, Case{{{"0001"}}, "NOPE", ""},
                        Case{{{"0001"}}, "N", "0001"}}) {
    Lines l(c.Rows);
    AnsiString text = "stale";
    NextSequenceNo(l.ds, c.Field, text);
    EXPECT_EQ(text, c.Expected) << c.Field << " over " << c.Rows.size() << " lines";
  }
}

TEST(NextSequenceNoTest, ANumberThatNoLongerFitsTheFieldIsAnErrorNotACutNumber) {
  Lines l({{"0001"}, {"9999"}});
  AnsiString text = "stale";
  try {
    NextSequenceNo(l.ds, "LNO", text);
    FAIL() << "10000 does not fit in four characters";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(AnsiString(e.what()).find("10000"), AnsiString::npos) << e.what();
  }
  EXPECT_EQ(text, "");
  EXPECT_THROW(NextSequenceNo(nullptr, "LNO", text), EDatabaseError);
}

TEST(IsDuplicateKeyTest, OnlyAnotherLineWithTheSameKeyIsADuplicate) {
  Lines l({{"0001", "D1", "A"}, {"0002", "D1", "B"}, {"0001", "D2", "C"}});
  ASSERT_TRUE(TryCloneCursor(l.ds, l.clone));
  TField* lno = l.ds->FieldByName("LNO");

  // The current line matches itself and, by its number alone, the third line.
  EXPECT_TRUE(IsDuplicateKey(l.clone, lno, ""));
  EXPECT_FALSE(IsDuplicateKey(l.clone, lno, "DOC+LNO"));

  // Changed to the number of the second line: a duplicate alone, not within its document key.
  l.ds->Edit();
  lno->SetAsString("0002");
  EXPECT_TRUE(IsDuplicateKey(l.clone, lno, ""));
  EXPECT_TRUE(IsDuplicateKey(l.clone, lno, "DOC + LNO"));
  l.ds->FieldByName("DOC")->SetAsString("D2");
  EXPECT_FALSE(IsDuplicateKey(l.clone, lno, "DOC+LNO"));
  l.ds->Cancel();

  // A new line has no record number of its own: any line with its key is a duplicate.
  l.ds->Append();
  lno->SetAsString("0001");
  l.ds->FieldByName("DOC")->SetAsString("D2");
  EXPECT_TRUE(IsDuplicateKey(l.clone, lno, "DOC+LNO"));
  lno->SetAsString("0003");
  EXPECT_FALSE(IsDuplicateKey(l.clone, lno, "DOC+LNO"));
  l.ds->Cancel();
}

TEST(TryCloneCursorTest, TheCloneWalksTheSameLinesInTheSameOrderWithoutMovingTheSource) {
  Lines l({{"0003", "D1", "C"}, {"0001", "D1", "A"}, {"0002", "D1", "B"}});
  l.ds->SetIndexFieldNames("LNO");
  l.ds->Last();
  ASSERT_TRUE(TryCloneCursor(l.ds, l.clone));
  EXPECT_EQ(l.clone->IndexFieldNames(), "LNO");
  AnsiString text;
  NextSequenceNo(l.clone, "LNO", text);
  EXPECT_EQ(text, "0004");
  EXPECT_EQ(l.ds->FieldByName("ITEM")->AsString(), "C") << "the source stays on its line";

  // Lines added through the source are seen by the clone.
  l.ds->Append();
  l.ds->FieldByName("LNO")->SetAsString("0004");
  l.ds->Post();
  NextSequenceNo(l.clone, "LNO", text);
  EXPECT_EQ(text, "0005");

  TClientDataSet* closed = New<TClientDataSet>(nullptr);
  EXPECT_FALSE(TryCloneCursor(closed, l.clone));
  closed->Free();
}

}  // namespace

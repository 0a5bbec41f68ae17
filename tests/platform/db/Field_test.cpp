// Fields: conversions and their errors, texts through the field events, validation that refuses a
// value, sizes of texts, field order, and the field classes streaming registers by name.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/rtl/Exceptions.h"

namespace xkv::dbtest {
namespace {

// A local data set with one field of each kind the tests convert.
struct Local {
  // The initializer of ds has already run when this body starts, so the data set exists. Append
  // leaves a new row open for editing, so the tests can assign fields without calling Edit, and
  // the row is never posted.
  Local() {
    ds->FieldDefs().Add("S", ftString, 5);
    ds->FieldDefs().Add("I", ftInteger);
    ds->FieldDefs().Add("W", ftSmallint);
    ds->FieldDefs().Add("F", ftFloat);
    ds->FieldDefs().Add("B", ftBoolean);
    ds->FieldDefs().Add("D", ftDateTime);
    ds->CreateDataSet();
    ds->Append();
  }
  ~Local() { ds->Free(); }
  TField* operator[](const char* name) const { return ds->FieldByName(name); }
  // Created without an owner, so the destructor above has to free it.
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
};

TEST(FieldConversionTest, ValuesConvertByTheFieldClassAndBadTextsRaiseEConvertError) {
  Local l;
  l["S"]->SetAsString("abcdefgh");
  EXPECT_EQ(l["S"]->AsString(), "abcde") << "a text keeps at most Size bytes";
  // DataSize is one more than the Size of 5.
  EXPECT_EQ(l["S"]->DataSize(), 6);
  l["S"]->SetAsString("ab汉汉");
  // At two bytes for each double-byte character the text needs 2 + 2 + 2 = 6 bytes, one over Size.
  // A cut at byte 5 would split the second character, so it is dropped whole.
  EXPECT_EQ(l["S"]->AsString(), "ab汉") << "and no half of a double-byte character";
  EXPECT_THROW(l["S"]->AsInteger(), EConvertError);
  l["S"]->SetAsString("Yes");
  EXPECT_TRUE(l["S"]->AsBoolean());

  l["I"]->SetAsString(" 42 ");
  EXPECT_EQ(l["I"]->AsInteger(), 42);
  // The type of the Variant follows the field class, although the value came in as a text with
  // blanks around it.
  EXPECT_EQ(l["I"]->Value().VarType(), varInteger);
  try {
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; it quotes
    // the text and names the field.
    l["I"]->SetAsString("4x");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'4x' is not a valid integer value for field 'I'");
  }
  EXPECT_EQ(l["I"]->AsInteger(), 42) << "a refused text leaves the value";
  l["I"]->SetAsString("");
  EXPECT_TRUE(l["I"]->IsNull()) << "an empty text clears a number";
  // 40000 parses as a number but is above 32767, the highest Smallint. The range error is expected
  // as EDatabaseError, while a text that is no number is expected as EConvertError.
  EXPECT_THROW(l["W"]->SetAsInteger(40000), EDatabaseError);

  l["F"]->SetAsString("1.5");
  EXPECT_EQ(l["F"]->AsFloat(), 1.5);
  EXPECT_THROW(l["F"]->SetAsString("one"), EConvertError);
  // FieldByName returns a plain TField, so class-specific properties need a cast. The cast is
  // unchecked and relies on the kind given to this name in Local, here ftFloat.
  static_cast<TFloatField*>(l["F"])->DisplayFormat = "#,##0.00";
  l["F"]->SetAsFloat(1234.5);
  EXPECT_EQ(l["F"]->DisplayText(), "1,234.50");
  EXPECT_EQ(l["F"]->Text(), "1,234.50") << "without EditFormat editing uses DisplayFormat";
  // Text now follows this format: no thousands separator and at most two decimals, so 1234.5 reads
  // "1234.5" where DisplayFormat gave "1,234.50".
  static_cast<TFloatField*>(l["F"])->EditFormat = "0.##";
  EXPECT_EQ(l["F"]->Text(), "1234.5");

  l["B"]->SetAsString("f");
  EXPECT_FALSE(l["B"]->AsBoolean());
  // The first text of the pair stands for True and the second for False. From here on "Y" is read
  // and written as True, and a text such as "maybe" is refused.
  static_cast<TBooleanField*>(l["B"])->SetDisplayValues("Y;N");
  l["B"]->SetAsString("Y");
  EXPECT_EQ(l["B"]->AsString(), "Y");
  EXPECT_THROW(l["B"]->SetAsString("maybe"), EConvertError);

  l["D"]->SetAsDateTime(EncodeDate(2024, 2, 29));
  // As a number a date counts days, with the time as the fraction; the casts compare whole days
  // only.
  EXPECT_EQ(static_cast<int>(l["D"]->AsFloat()), static_cast<int>(EncodeDate(2024, 2, 29)));
  static_cast<TDateTimeField*>(l["D"])->DisplayFormat = "yyyymmdd";
  EXPECT_EQ(l["D"]->DisplayText(), "20240229");
}

struct TextHandlers {
  // DisplayText passes display as true and gives square brackets, Text passes false and gives
  // round ones. AsString returns the stored value without this event, so the handler can read it
  // without calling itself.
  void GetText(TField* f, AnsiString& text, bool display) { text = (display ? "[" : "(") + f->AsString() + (display ? "]" : ")"); }
  // The handler has to store the value itself. It uses SetAsString because SetText is the call
  // that raises this event.
  void SetText(TField* f, const AnsiString& text) { f->SetAsString(UpperCase(text)); }
  // Refuses values above 100, reading the proposed value through the field.
  void Validate(TField* f) {
    // Stored before the check, so the test can still see the proposed value after Abort has raised
    // EAbort. A value of exactly 100 passes.
    seen = f->AsInteger();
    if (seen > 100) Abort();
  }
  void Changed(TField* f) { changes.push_back(f->AsString()); }
  int seen = 0;
  std::vector<AnsiString> changes;
};

TEST(FieldEventTest, TextEventsValidationAndChange) {
  Local l;
  TextHandlers h;
  l["S"]->OnGetText = Bind(&h, &TextHandlers::GetText);
  l["S"]->OnSetText = Bind(&h, &TextHandlers::SetText);
  l["S"]->SetText("ab");
  EXPECT_EQ(l["S"]->AsString(), "AB");
  EXPECT_EQ(l["S"]->DisplayText(), "[AB]");
  EXPECT_EQ(l["S"]->Text(), "(AB)");

  l["I"]->OnValidate = Bind(&h, &TextHandlers::Validate);
  l["I"]->OnChange = Bind(&h, &TextHandlers::Changed);
  l["I"]->SetAsInteger(7);
  // Validation comes before the change takes effect: the handler sees 500 and aborts, the field
  // reads 7 again, and OnChange does not run, which is why changes holds "7" alone.
  EXPECT_THROW(l["I"]->SetAsInteger(500), EAbort);
  EXPECT_EQ(h.seen, 500) << "the handler reads the proposed value";
  EXPECT_EQ(l["I"]->AsInteger(), 7) << "a refused value leaves the old one";
  EXPECT_EQ(h.changes, (std::vector<AnsiString>{"7"}));
}

TEST(FieldSetupTest, IndexReordersAndReadOnlyRefusesWrites) {
  Local l;
  // F was fourth, at index 3. Moving it to 0 shifts the fields before it up by one, so S goes from
  // 0 to 1.
  l["F"]->SetIndex(0);
  EXPECT_EQ(l.ds->Fields(0)->FieldName(), "F");
  EXPECT_EQ(l["S"]->Index(), 1);
  // FindField answers an unknown name with nullptr, FieldByName with an exception; use the first
  // where a field may be absent.
  EXPECT_EQ(l.ds->FindField("none"), nullptr);
  EXPECT_THROW(l.ds->FieldByName("none"), EDatabaseError);
  l["S"]->SetDisplayLabel("Text");
  EXPECT_EQ(l["S"]->DisplayName(), "Text");
  l["S"]->SetReadOnly(true);
  try {
    l["S"]->SetAsString("x");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The message shows the display label set above, not the field name "S".
    EXPECT_STREQ(e.what(), "Field 'Text' cannot be modified");
  }
  EXPECT_FALSE(l["S"]->CanModify());
  EXPECT_THROW(l["S"]->SetFieldName("T"), EDatabaseError) << "not while the data set is open";
}

TEST(FieldSetupTest, PersistentFieldsBindByNameAndInternalCalcFieldsKeepTheirValues) {
  DbFixture f;
  // Fields attached before Open are persistent: the data set binds them to its columns by name and
  // creates no others.
  auto* id = New<TIntegerField>(f.owner);
  id->SetFieldName("ID");
  id->SetDataSet(f.master);
  auto* mark = New<TStringField>(f.owner);
  mark->SetFieldName("MultiSelected");
  // An internally calculated field needs no column of that name in the data, yet its value is
  // stored with the record, so it can be edited and posted like a data field.
  mark->SetFieldKind(fkInternalCalc);
  mark->SetSize(1);
  mark->SetDataSet(f.master);
  f.master->Open();
  EXPECT_EQ(f.master->FieldCount(), 2) << "only the declared fields";
  // FieldNo counts from 1, unlike Index, which counts from 0.
  EXPECT_EQ(id->FieldNo(), 1);
  f.master->Edit();
  mark->SetAsString("Y");
  f.master->Post();
  EXPECT_EQ(f.master->ChangeCount(), 0) << "internal values are no change";
  // Leaving the row and coming back shows that the value was kept with the record and not just in
  // the edit buffer.
  f.master->Next();
  f.master->First();
  EXPECT_EQ(mark->AsString(), "Y");
  f.master->Close();

  // Added while the data set is closed. The field keeps the default kind, so it needs a column of
  // its name, and Open fails because there is none; the message starts with the name of the data
  // set.
  auto* missing = New<TStringField>(f.owner);
  missing->SetFieldName("NOPE");
  missing->SetDataSet(f.master);
  try {
    f.master->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsMain: Field 'NOPE' not found");
  }
}

TEST(FieldClassesTest, TheTwentySixClassesAreCreatableByName) {
  const auto& classes = FieldClasses();
  ASSERT_EQ(classes.size(), 26u);
  for (const TMetaClass* cls : classes) {
    EXPECT_TRUE(cls->InheritsFrom(TField::StaticClass())) << cls->ClassName();
    TObject* o = cls->Create(nullptr);
    ASSERT_NE(o, nullptr) << cls->ClassName();
    // Catches an entry whose Create makes an object of a different class than the one it is listed
    // under.
    EXPECT_EQ(o->ClassName(), cls->ClassName());
    o->Free();
  }
  TField* memo = CreateField(ftMemo, nullptr);
  EXPECT_TRUE(memo->InheritsFrom(TBlobField::StaticClass()));
  EXPECT_TRUE(CreateField(ftDataSet, memo)->InheritsFrom(TObjectField::StaticClass()));
  memo->Free();
}

}  // namespace
}  // namespace xkv::dbtest

namespace xkv::dbtest {
namespace {

struct Calc {
  void CalcFields(TDataSet* ds) {
    ++runs;
    // Runs for the row being calculated and builds LABEL from two of its data fields: NAME "M1"
    // and ID 1 give "M1#1".
    ds->FieldByName("LABEL")->SetAsString(ds->FieldByName("NAME")->AsString() + "#" + ds->FieldByName("ID")->AsString());
  }
  int runs = 0;
};

TEST(FieldKindTest, CalculatedAndLookupFieldsAreComputedForTheRowShown) {
  DbFixture f;
  TClientDataSet* names = New<TClientDataSet>(f.owner);
  names->FieldDefs().Add("KEY", ftInteger);
  names->FieldDefs().Add("TEXT", ftString, 10);
  names->CreateDataSet();
  // Keys 1 to 3 match the IDs the master rows are expected to have, so each lookup below finds a
  // row.
  for (int i = 1; i <= 3; ++i) {
    names->Append();
    names->SetFieldValues("KEY;TEXT", VarArrayOf({i, "Text" + IntToStr(i)}));
    names->Post();
  }

  // Declaring any field stops the data set from creating the rest, so the data columns that the
  // calculation and the lookup read must be declared as well.
  for (const char* name : {"ID", "NAME"}) {
    // Wrapping one side in AnsiString compares the texts instead of two pointers. The cast gives
    // both branches the common type TField*.
    TField* data = name == AnsiString("ID") ? static_cast<TField*>(New<TIntegerField>(f.owner)) : New<TStringField>(f.owner);
    data->SetFieldName(name);
    data->SetDataSet(f.master);
  }
  auto* label = New<TStringField>(f.owner);
  label->SetFieldName("LABEL");
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(f.master);
  auto* text = New<TStringField>(f.owner);
  text->SetFieldName("TEXT");
  text->SetFieldKind(fkLookup);
  text->SetLookupDataSet(names);
  // The lookup takes ID from the current master row, searches KEY in names for it and shows TEXT
  // of the row found: ID 3 gives "Text3".
  text->KeyFields = "ID";
  text->LookupKeyFields = "KEY";
  text->LookupResultField = "TEXT";
  text->SetDataSet(f.master);
  Calc calc;
  // Bound before Open, because the first row is calculated as soon as it is shown.
  f.master->OnCalcFields = Bind(&calc, &Calc::CalcFields);
  f.master->Open();
  EXPECT_EQ(label->AsString(), "M1#1");
  EXPECT_EQ(text->AsString(), "Text1");
  f.master->Last();
  EXPECT_EQ(label->AsString(), "M3#3");
  EXPECT_EQ(text->AsString(), "Text3");
  f.master->Edit();
  // Only ID changes, and nothing is posted: NAME stays "M3", so the label becomes "M3#2" and the
  // lookup moves to "Text2".
  f.master->FieldByName("ID")->SetAsInteger(2);
  EXPECT_EQ(label->AsString(), "M3#2") << "recomputed after a change";
  EXPECT_EQ(text->AsString(), "Text2");
  // A calculated field cannot serve as an index field.
  EXPECT_THROW(f.master->SetIndexFieldNames("LABEL"), EDatabaseError);
}

}  // namespace
}  // namespace xkv::dbtest

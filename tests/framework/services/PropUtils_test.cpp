// Property access by published name: kinds, letter case, absent properties and nil objects.
#include <gtest/gtest.h>

#include "framework/services/PropUtils.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"

using namespace xkv;
using namespace vorn;

namespace {

// Drives the name-based property helpers against a small component whose members are published as
// text, number, enumeration, object, read-only text and event. XKV_DEFINE_CLASS ties each name to
// its member, and the helpers find it there without regard to letter case. The tests write by name
// and look at the member, or set the member and read by name, and check that wrong names, kinds
// and nil objects do nothing.
enum TShape { shRound, shSquare };

class TGadget : public TComponent {
  XKV_CLASS(TGadget, TComponent)
public:
  using TComponent::TComponent;
  AnsiString Caption;
  int Count = 0;
  TShape Shape = shRound;
  // Points at the gadget's own list, which lives and dies with the gadget, so nobody may free it
  // through this property.
  TStringList* Lines = &lines_;
  TNotifyEvent OnClick;
  AnsiString ReadOnlyText() const { return "fixed"; }
  void Clicked(TObject*) {}

private:
  TStringList lines_;
};

}  // namespace

XKV_DEFINE_CLASS(TGadget, TComponent,
                 meta.Field("Caption", &TGadget::Caption)
                     .Field("Count", &TGadget::Count)
                     .Field("Shape", &TGadget::Shape, {"shRound", "shSquare"}, "TShape")
                     .Field("Lines", &TGadget::Lines)
                     .Property("ReadOnlyText", &TGadget::ReadOnlyText)
                     .Event("OnClick", &TGadget::OnClick))

TEST(PropUtils, ReadsAndWritesByNameIgnoringCase) {
  TGadget g(nullptr);
  SetStrPropByName(&g, "caption", "A");
  SetOrdPropByName(&g, "COUNT", 7);
  SetOrdPropByName(&g, "shape", shSquare);
  EXPECT_EQ(g.Caption, "A");
  EXPECT_EQ(GetStrPropByName(&g, "Caption"), "A");
  EXPECT_EQ(GetOrdPropByName(&g, "count"), 7);
  EXPECT_EQ(g.Shape, shSquare);
  // An object property read as an ordinal yields the object's address as an integer.
  EXPECT_EQ(GetOrdPropByName(&g, "Lines"), reinterpret_cast<std::intptr_t>(g.Lines));
  EXPECT_EQ(GetClassProp(&g, "lines"), g.Lines);
  EXPECT_TRUE(HasProperty(&g, "onclick"));
}

TEST(PropUtils, KindsAndTypeNames) {
  TGadget g(nullptr);
  struct Case {
    const char* name;
    TTypeKind kind;
    const char* typeName;
  };
  // Only the enumeration and the object property have a type name here; an absent or empty name
  // gives tkUnknown and no exception.
  const Case cases[] = {{"Caption", tkLString, ""},   {"Count", tkInteger, ""},
                        {"Shape", tkEnumeration, "TShape"}, {"Lines", tkClass, "TStringList"},
                        {"OnClick", tkMethod, ""},    {"Missing", tkUnknown, ""},
                        {"", tkUnknown, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetPropKind(&g, c.name), c.kind) << c.name;
    EXPECT_EQ(GetPropTypeName(&g, c.name), c.typeName) << c.name;
  }
}

TEST(PropUtils, AbsentPropertiesAndNilObjectsAreSkipped) {
  TGadget g(nullptr);
  g.Caption = "keep";
  EXPECT_EQ(GetStrPropByName(&g, "Title"), "");
  EXPECT_EQ(GetOrdPropByName(&g, "Title"), 0);
  // Writes to an unknown name are dropped silently; the checks on Caption and Count below show
  // that no other member was hit.
  SetOrdPropByName(&g, "Title", 5);
  SetStrPropByName(&g, "Title", "x");
  SetStrPropByName(&g, "Count", "x");          // not a text property
  SetStrPropByName(&g, "ReadOnlyText", "x");   // no setter
  EXPECT_EQ(GetStrPropByName(&g, "Count"), "");
  EXPECT_EQ(g.Caption, "keep");
  EXPECT_EQ(g.Count, 0);
  EXPECT_EQ(GetStrPropByName(nullptr, "Caption"), "");
  EXPECT_EQ(GetOrdPropByName(nullptr, "Count"), 0);
  SetStrPropByName(nullptr, "Caption", "x");
  SetOrdPropByName(nullptr, "Count", 1);
  EXPECT_FALSE(HasProperty(nullptr, "Caption"));
  EXPECT_FALSE(HasProperty(&g, ""));
  EXPECT_FALSE(GetMethodPropByName(nullptr, "OnClick").Assigned());
  EXPECT_EQ(GetClassProp(&g, "Caption"), nullptr);
}

TEST(PropUtils, EventsRoundTripExactly) {
  TGadget g(nullptr), other(nullptr);
  // The event is bound to another object, so the final comparison fails if the round trip loses or
  // replaces the target.
  g.OnClick = Bind(&other, &TGadget::Clicked);
  TMethod m = GetMethodPropByName(&g, "onClick");
  // Clearing the event first makes sure that the handler found later was put there by the setter.
  SetMethodPropByName(&g, "OnClick", TMethod());
  EXPECT_FALSE(g.OnClick.Assigned());
  SetMethodPropByName(&g, "OnClick", m);
  EXPECT_TRUE(g.OnClick == Bind(&other, &TGadget::Clicked));
  SetMethodPropByName(&g, "Caption", TMethod());   // not an event
  EXPECT_FALSE(GetMethodPropByName(&g, "Caption").Assigned());
}

// Published properties, events and methods by name.
#include <gtest/gtest.h>

#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

// The values index the name list given at registration, so both must keep the same order: taCenter
// is 2 and the third name.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Each value is a bit position in Styles, in the order of the names registered for it.
enum TStyleBit { fsBold, fsItalic, fsUnderline };

class TWidget : public TComponent {
  XKV_CLASS(TWidget, TComponent)
public:
  using TComponent::TComponent;
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TEvent<TObject*> OnClick;
  int Styles = 0;
  TWidget* Buddy = nullptr;
  int clicks = 0;
  void Clicked(TObject*) { ++clicks; }

private:
  AnsiString caption_;
  TAlignment alignment_ = taLeftJustify;
  bool visible_ = true;
};

}  // namespace

// Property goes through the getter and setter, Field straight to the member. The name lists turn
// ordinals and bits into text by position, so a new enumerator needs its name at the same place
// here.
XKV_DEFINE_CLASS(TWidget, TComponent,
                 meta.Property("Caption", &TWidget::Caption, &TWidget::SetCaption)
                     .Property("Alignment", &TWidget::Alignment, &TWidget::SetAlignment,
                               {"taLeftJustify", "taRightJustify", "taCenter"}, "TAlignment")
                     .Property("Visible", &TWidget::Visible, &TWidget::SetVisible)
                     .Field("Styles", &TWidget::Styles, {"fsBold", "fsItalic", "fsUnderline"}, "TFontStyles")
                     .Field("Buddy", &TWidget::Buddy)
                     .Event("OnClick", &TWidget::OnClick)
                     .Handler("Clicked", &TWidget::Clicked))

TEST(TypInfo, ReadsAndWritesByNameWithoutLetterCase) {
  auto* w = New<TWidget>(nullptr);
  SetPropValue(w, "caption", "Hello");
  EXPECT_EQ(w->Caption(), "Hello");
  EXPECT_EQ(GetPropValue(w, "CAPTION").AsString(), "Hello");
  SetPropValue(w, "Alignment", "taCenter");
  EXPECT_EQ(w->Alignment(), taCenter);
  EXPECT_EQ(GetPropValue(w, "Alignment").AsString(), "taCenter");
  // False asks for the ordinal instead of the name.
  EXPECT_EQ(GetPropValue(w, "Alignment", false).AsInteger(), 2);
  // The text is converted to the property's own type, here bool.
  SetPropValue(w, "Visible", "False");
  EXPECT_FALSE(w->Visible());
  // Bits 0 and 2 are set: 1 + 4 = 5. Brackets are accepted on writing but not given back on
  // reading.
  SetPropValue(w, "Styles", "[fsBold,fsUnderline]");
  EXPECT_EQ(w->Styles, 5);
  EXPECT_EQ(GetPropValue(w, "Styles").AsString(), "fsBold,fsUnderline");
  // TWidget does not register Name itself; the property is found through its parent class.
  SetPropValue(w, "Name", "w1");
  EXPECT_EQ(w->Name(), "w1");
  EXPECT_FALSE(IsPublishedProp(w, "Nope"));
  EXPECT_THROW(GetPropValue(w, "Nope"), EPropertyError);
  // A name that is not in the registered list raises instead of being dropped from the set.
  EXPECT_THROW(SetPropValue(w, "Styles", "[fsWide]"), EPropertyError);
  w->Free();
}

TEST(TypInfo, ObjectPropertiesAndInheritedOnes) {
  auto* a = New<TWidget>(nullptr);
  auto* b = New<TWidget>(nullptr);
  SetObjectProp(a, "Buddy", b);
  EXPECT_EQ(a->Buddy, b);
  EXPECT_EQ(GetObjectProp(a, "buddy"), b);
  // Null is a valid value and clears the reference.
  SetObjectProp(a, "Buddy", nullptr);
  EXPECT_EQ(a->Buddy, nullptr);
  // Tag is not among TWidget's own entries either, so the lookup has to climb the parent chain.
  EXPECT_TRUE(PropIsType(a, "Tag", tkInteger));
  a->Free();
  b->Free();
}

TEST(TypInfo, EventsSavedClearedAndRestoredExactly) {
  auto* w = New<TWidget>(nullptr);
  // The result joins the object w with the handler registered as "Clicked", ready to be put into
  // an event.
  TMethod handler = w->ClassType()->MethodAddress(w, "clicked");
  ASSERT_TRUE(handler.Assigned());
  SetMethodProp(w, "OnClick", handler);
  TMethod saved = GetMethodProp(w, "OnClick");
  // An empty TMethod clears the event; the copy in saved keeps the handler.
  SetMethodProp(w, "OnClick", TMethod{});
  EXPECT_FALSE(w->OnClick.Assigned());
  SetMethodProp(w, "OnClick", saved);
  // Firing the event proves that the restored value still reaches the right object, not just that
  // something is assigned.
  w->OnClick(w);
  EXPECT_EQ(w->clicks, 1);
  // An event filled by name equals one bound directly to the same object and method.
  EXPECT_TRUE(w->OnClick == Bind(w, &TWidget::Clicked));
  // The way back from method to name gives the registered spelling, not the "clicked" it was
  // looked up with.
  EXPECT_EQ(w->ClassType()->MethodName(w, saved), "Clicked");
  EXPECT_FALSE(w->ClassType()->MethodAddress(w, "Missing").Assigned());
  w->Free();
}

// Component helpers: suspending and restoring data-set and data-source events exactly, and
// colouring and enabling controls by the fields they show.
#include <gtest/gtest.h>

#include "framework/services/CompUtils.h"

using namespace xkv;
using namespace vorn;

namespace {

class TEventSet : public TComponent {
  XKV_CLASS(TEventSet, TComponent)
public:
  using TComponent::TComponent;
  // The first eight events stand in the order of the saved array, so BeforePost, the eighth, is at
  // index 7. BeforeClose is the control case: suspending through a data source must leave it
  // assigned.
  TNotifyEvent AfterEdit, AfterInsert, AfterOpen, AfterPost, BeforeEdit, BeforeInsert, BeforeOpen, BeforePost,
      BeforeScroll, AfterScroll, BeforeClose;
  // The two handlers do nothing but are distinct methods, so comparing against Bind shows which
  // one was restored, not merely that some handler is set.
  void Handler(TObject*) {}
  void Other(TObject*) {}
};

class TEventSource : public TComponent {
  XKV_CLASS(TEventSource, TComponent)
public:
  using TComponent::TComponent;
  // Null until a test links a data set, which gives the case of a source with nothing behind it.
  TEventSet* DataSet = nullptr;
  TNotifyEvent OnDataChange, OnStateChange;
};

// A control shown by a field; the second class stands for a data-aware radio group.
class TFieldControl : public TComponent {
  XKV_CLASS(TFieldControl, TComponent)
public:
  using TComponent::TComponent;
  AnsiString DataField;
  TColor Color = clWindow;
  // Starts false so that a control the enabling helper passes over can be told from one it
  // reached.
  bool Enabled = false;
};

// Adds no members of its own: DataField, Color and Enabled come from TFieldControl. The separate
// class is what makes colouring treat it differently from the plain controls.
class TDBRadioGroup : public TFieldControl {
  XKV_CLASS(TDBRadioGroup, TFieldControl)
public:
  using TFieldControl::TFieldControl;
};

}  // namespace

// Registers each event under its text name, the form in which SuspendEventsByName is given events.
// A new event field needs an entry here as well.
XKV_DEFINE_CLASS(TEventSet, TComponent,
                 meta.Event("AfterEdit", &TEventSet::AfterEdit)
                     .Event("AfterInsert", &TEventSet::AfterInsert)
                     .Event("AfterOpen", &TEventSet::AfterOpen)
                     .Event("AfterPost", &TEventSet::AfterPost)
                     .Event("BeforeEdit", &TEventSet::BeforeEdit)
                     .Event("BeforeInsert", &TEventSet::BeforeInsert)
                     .Event("BeforeOpen", &TEventSet::BeforeOpen)
                     .Event("BeforePost", &TEventSet::BeforePost)
                     .Event("BeforeScroll", &TEventSet::BeforeScroll)
                     .Event("AfterScroll", &TEventSet::AfterScroll)
                     .Event("BeforeClose", &TEventSet::BeforeClose))
XKV_DEFINE_CLASS(TEventSource, TComponent,
                 meta.Field("DataSet", &TEventSource::DataSet)
                     .Event("OnDataChange", &TEventSource::OnDataChange)
                     .Event("OnStateChange", &TEventSource::OnStateChange))
XKV_DEFINE_CLASS(TFieldControl, TComponent,
                 meta.Field("DataField", &TFieldControl::DataField)
                     .Field("Color", &TFieldControl::Color)
                     .Field("Enabled", &TFieldControl::Enabled))
XKV_DEFINE_CLASS(TDBRadioGroup, TFieldControl)

TEST(CompUtils, DataSourceEventsComeBackExactlyIncludingNil) {
  TEventSet ds(nullptr);
  TEventSource src(nullptr);
  src.DataSet = &ds;
  ds.AfterScroll = Bind(&ds, &TEventSet::Handler);
  ds.BeforeClose = Bind(&ds, &TEventSet::Other);
  src.OnStateChange = Bind(&ds, &TEventSet::Other);
  // One call on the source clears both its own events and those of the linked data set, and the
  // returned value holds both groups.
  TSavedDataSourceEvents saved = SuspendDataSourceEvents(&src);
  EXPECT_FALSE(ds.AfterScroll.Assigned());
  EXPECT_FALSE(src.OnStateChange.Assigned());
  EXPECT_TRUE(ds.BeforeClose.Assigned());   // not one of the saved events
  // Handlers set while suspended are overwritten by the saved ones, nil included.
  ds.AfterOpen = Bind(&ds, &TEventSet::Other);
  ResumeDataSourceEvents(&src, saved);
  EXPECT_TRUE(ds.AfterScroll == Bind(&ds, &TEventSet::Handler));
  // AfterOpen was unassigned when saved, so resuming clears the handler bound in the meantime.
  EXPECT_FALSE(ds.AfterOpen.Assigned());
  EXPECT_FALSE(ds.AfterEdit.Assigned());
  EXPECT_TRUE(src.OnStateChange == Bind(&ds, &TEventSet::Other));
  EXPECT_FALSE(src.OnDataChange.Assigned());
}

TEST(CompUtils, DataSetEventsAndASourceWithoutDataSet) {
  TEventSet ds(nullptr);
  ds.BeforePost = Bind(&ds, &TEventSet::Handler);
  TSavedDataSetEvents saved = SuspendDataSetEvents(&ds);
  EXPECT_TRUE(saved[7].Assigned());
  EXPECT_FALSE(ds.BeforePost.Assigned());
  ResumeDataSetEvents(&ds, saved);
  EXPECT_TRUE(ds.BeforePost == Bind(&ds, &TEventSet::Handler));

  // With no data set linked, the source's own events must still be suspended and restored.
  TEventSource lonely(nullptr);
  lonely.OnDataChange = Bind(&ds, &TEventSet::Handler);
  TSavedDataSourceEvents s = SuspendDataSourceEvents(&lonely);
  EXPECT_FALSE(lonely.OnDataChange.Assigned());
  ResumeDataSourceEvents(&lonely, s);
  EXPECT_TRUE(lonely.OnDataChange.Assigned());
}

TEST(CompUtils, EventsByName) {
  TEventSet ds(nullptr);
  ds.AfterOpen = Bind(&ds, &TEventSet::Handler);
  ds.AfterPost = Bind(&ds, &TEventSet::Other);
  TSavedEvents saved = SuspendEventsByName(&ds, {"AfterOpen", "NoSuchEvent", ""});
  // The result keeps one entry per requested name, in the same order; an unknown or empty name
  // yields an entry with empty name and no method.
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].Name, "AfterOpen");
  EXPECT_TRUE(saved[1].Name.empty());
  EXPECT_FALSE(saved[1].Method.Assigned());
  EXPECT_TRUE(saved[2].Name.empty());
  EXPECT_FALSE(ds.AfterOpen.Assigned());
  EXPECT_TRUE(ds.AfterPost.Assigned());
  // The list still holds the two blank entries, so resuming has to pass over them and restore
  // AfterOpen alone.
  ResumeEventsByName(&ds, saved);
  EXPECT_TRUE(ds.AfterOpen == Bind(&ds, &TEventSet::Handler));
}

TEST(CompUtils, ColorAndEnableByFields) {
  // The helpers receive only this owner, so the controls must be created with it to be found.
  TComponent owner(nullptr);
  auto* edit1 = new TFieldControl(&owner);
  edit1->DataField = "mb001";
  auto* edit2 = new TFieldControl(&owner);
  edit2->DataField = "MB002";
  auto* edit3 = new TFieldControl(&owner);
  edit3->DataField = "MB003";
  auto* radio = new TDBRadioGroup(&owner);
  radio->DataField = "MB001";

  const TColor light = RGB(255, 255, 175);
  ColorControlsByFields(&owner, "MB001;MB002", ";", light);
  // Field names match regardless of case: "mb001" on the control answers to "MB001" in the list.
  EXPECT_EQ(edit1->Color, light);
  EXPECT_EQ(edit2->Color, light);
  // The radio group also shows MB001 but keeps its colour here; the same field with kKeyFieldColor
  // does paint it below.
  EXPECT_EQ(radio->Color, clWindow);
  ColorControlsByFields(&owner, "MB001", ";", kKeyFieldColor);
  EXPECT_EQ(radio->Color, kKeyFieldColor);
  ColorControlsByFields(&owner, "MB002;;MB003", ";", clRed);   // an empty name ends the list
  EXPECT_EQ(edit2->Color, clRed);
  EXPECT_EQ(edit3->Color, clWindow);

  // Unlike colouring, enabling skips an empty name and carries on, and it ignores what follows the
  // field name, so "MB002 DESC" still reaches edit2.
  EnableControlsByFields(&owner, "MB001,,MB002 DESC", ",", true);
  EXPECT_TRUE(edit1->Enabled);
  EXPECT_TRUE(radio->Enabled);
  EXPECT_TRUE(edit2->Enabled);
  EXPECT_FALSE(edit3->Enabled);
}

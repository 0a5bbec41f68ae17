// Forms: two-phase creation, the order of the form events, close actions and the posted release.
#include <gtest/gtest.h>

#include "TestForms.h"
#include "UiFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Drives probe forms through creation, showing, closing and freeing, and compares the shared Log()
// with the expected sequence of events. The probe's handlers append to that log, so the order of
// its entries is the order of the calls. SetUp empties the log after the base fixture is ready,
// and a test clears it again when it wants only the events that follow construction. Screen(),
// Application() and the window handle then show what a form leaves behind.
class FormsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    Log().clear();
  }
};

using Lines = std::vector<std::string>;

// CreationStep is reached from the OnCreate handler, so this throws once the constructors have
// built the components but before creation is complete.
class TFailingForm : public TProbeForm {
  XKV_CLASS(TFailingForm, TProbeForm)
public:
  explicit TFailingForm(TComponent* owner) : TProbeForm(owner) {}
  void CreationStep() override { throw EOleException("Cannot reach the host"); }
};

}  // namespace

XKV_DEFINE_CLASS(TFailingForm, TProbeForm)

TEST_F(FormsTest, ConstructorsBuildTheResourceThenOnCreateRunsWithVirtualCalls) {
  auto* form = New<TDerivedProbeForm>(nullptr);
  // Five components are edit, second, ok and cancel from the base constructor plus extra from the
  // derived one. The buttons log no loaded line because only TProbe overrides Loaded. The last
  // line needs extra, which the derived constructor assigns, so OnCreate has to run after both
  // constructors.
  EXPECT_EQ(Log(), (Lines{"constructor", "loaded edit", "loaded second", "loaded extra",
                          "OnCreate with 5 components", "derived step sees extra"}));
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->HasState(csLoading));
  EXPECT_FALSE(form->edit->HasState(csLoading));
  form->Free();

  Log().clear();
  // Creation through a class reference must take the same two phases as New.
  TObject* byClass = TDerivedProbeForm::StaticClass()->Create(nullptr);
  ASSERT_NE(byClass, nullptr);
  EXPECT_EQ(Log().back(), "derived step sees extra");
  byClass->Free();
}

TEST_F(FormsTest, AnExceptionInOnCreateFreesTheFormAndReachesTheCaller) {
  EXPECT_THROW(New<TFailingForm>(nullptr), EOleException);
  EXPECT_EQ(Screen()->FormCount(), 0);
  // FormCreate logs the count before it calls CreationStep, and the override throws without
  // logging, so this line is the last one.
  EXPECT_EQ(Log().back(), "OnCreate with 4 components");  // no OnDestroy for a form never created
}

TEST_F(FormsTest, ShowHideCloseAndFreeFireTheirEventsInOrder) {
  auto* form = New<TProbeForm>(nullptr);
  Log().clear();
  form->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(Screen()->ActiveForm(), form);
  EXPECT_TRUE(form->edit->Focused());  // the first control in tab order
  form->Close();                        // caHide
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(Screen()->ActiveForm(), nullptr);
  form->Show();
  form->Free();  // a visible form freed: OnDestroy, no OnHide
  // The second Show is expected to log no second "enter edit".
  EXPECT_EQ(Log(), (Lines{"OnShow", "OnActivate", "enter edit", "OnCloseQuery", "OnClose", "OnHide", "OnShow",
                          "OnActivate", "OnDestroy with 4 components"}));
  EXPECT_EQ(Screen()->FormCount(), 0);
}

TEST_F(FormsTest, CloseActionsDecideWhatClosingDoes) {
  auto* form = New<TProbeForm>(nullptr);
  form->Show();
  // The handler copies canClose into the query's answer; a refusal ends Close before any close
  // action applies.
  form->canClose = false;
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->canClose = true;
  form->closeAction = caNone;
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->closeAction = caMinimize;
  form->Close();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), wsMinimized);
}

TEST_F(FormsTest, CaFreeReleasesTheFormAfterTheRunningHandler) {
  auto* form = New<TProbeForm>(nullptr);
  form->Show();
  HWND handle = form->Handle();
  // With no main form set, Close cannot take the path where closing the main form terminates the
  // application.
  Application()->SetMainForm(nullptr);
  form->closeAction = caFree;
  Log().clear();
  form->Close();
  // Still there for the code that closed it.
  EXPECT_EQ(Screen()->FormCount(), 1);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(form->Caption(), "Probe");
  // Neither OnHide nor OnDestroy has run yet: the release waits in the message queue until
  // ProcessMessages.
  EXPECT_EQ(Log(), (Lines{"OnCloseQuery", "OnClose"}));
  Application()->ProcessMessages();
  EXPECT_EQ(Log().back(), "OnDestroy with 4 components");
  EXPECT_EQ(Screen()->FormCount(), 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 0);
}

TEST_F(FormsTest, FreeingAFormClearsEveryReferenceToIt) {
  auto* first = New<TProbeForm>(nullptr);
  auto* second = New<TProbeForm>(nullptr);
  first->Show();
  second->Show();
  Application()->SetMainForm(second);
  // The click is left pending on a child of the form about to be freed, so freeing must drop it
  // too.
  Application()->Input().QueueClick(second->ok);
  second->Free();
  EXPECT_EQ(Application()->MainForm(), nullptr);
  EXPECT_EQ(Screen()->ActiveForm(), first);  // the form below becomes active
  EXPECT_FALSE(Application()->Input().HasQueued());
  first->edit->Free();
  EXPECT_EQ(first->ActiveControl(), nullptr);
  EXPECT_EQ(Screen()->ActiveControl(), nullptr);
  // Four controls less the freed edit.
  EXPECT_EQ(first->ControlCount(), 3);
}

TEST_F(FormsTest, ClosingTheMainFormTerminatesTheApplication) {
  auto* form = static_cast<TProbeForm*>(Application()->CreateForm(TProbeForm::StaticClass()));
  EXPECT_EQ(Application()->MainForm(), form);
  form->Show();
  form->Close();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_TRUE(form->Visible());
}

TEST_F(FormsTest, EventsArePublishedByName) {
  auto* form = New<TProbeForm>(nullptr);
  TMethod onShow = GetMethodProp(form, "OnShow");
  EXPECT_EQ(form->ClassType()->MethodName(form, onShow), "FormShow");
  // An empty TMethod unbinds the event, so the later Show leaves no OnShow in the log.
  SetMethodProp(form, "OnShow", TMethod{});
  form->Show();
  EXPECT_TRUE(std::find(Log().begin(), Log().end(), "OnShow") == Log().end());
  EXPECT_EQ(GetOrdProp(form, "KeyPreview"), 0);
  SetPropValue(form, "Position", "poScreenCenter");
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(GetPropValue(form->ok, "Caption").AsString(), "OK");
}

// The controller against a recording fake host: tables, event order, start parameters, version test,
// modal runs and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/Brokers.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/host/DLLMTCtrller.h"
#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using namespace vorn;
using xkv::Variant;

namespace {

// A main form that counts what the controller asks of it.
class TfrmProbe : public TfrmRadical {
  XKV_CLASS(TfrmProbe, TfrmRadical)
public:
  // The form's own OnShow is set before the controller gets hold of the form. ownShows then tells
  // whether the controller still calls it after adding its own handling, and calls it only once.
  explicit TfrmProbe(xkv::TComponent* owner) : TfrmRadical(owner) {
    OnShow = xkv::Bind(this, &TfrmProbe::OwnShow);
  }
  // Only counts and does not call the base class, so enableCalls is the number of times the
  // controller asked for a refresh of the commands.
  void EnableCommands() override { ++enableCalls; }
  void OwnShow(xkv::TObject*) { ++ownShows; }
  // The error is thrown before the base class does anything, so a failed start leaves the form
  // without its start parameters.
  bool StartFromHost(const Variant& StartParams) override {
    if (startFailure) throw xkv::Exception(startFailure);
    return TfrmRadical::StartFromHost(StartParams);
  }
  int enableCalls = 0;
  int ownShows = 0;
  // The error the next starts meet; none when nil.
  static inline const char* startFailure = nullptr;
};

class FakeManager : public xkv::TAutoObject {
public:
  // A string as the version makes the call fail with that string as the error text; any other
  // value is returned as it is. The lambda holds its own copy, because it is called long after the
  // constructor has ended.
  explicit FakeManager(Variant version) {
    Method("DependencyVersion", [version](xkv::VariantArgs&) {
      if (version.IsString()) throw xkv::EOleException(version.AsString());
      return version;
    });
  }
};

struct HostRecorder {
  std::vector<std::string> events;
  void OnEvent(xkv::Integer code, xkv::TObject*) {
    static const std::pair<xkv::Integer, const char*> names[] = {
        {hecCreated, "created"}, {hecShown, "shown"}, {hecHidden, "hidden"},
        {hecDestroyed, "destroyed"}, {hecClosed, "closed"}};
    // Codes that are not in the table are dropped without a trace, so a new host event stays
    // invisible to these tests until it gets a name here.
    for (const auto& [c, n] : names)
      if (c == code) events.push_back(n);
  }
};

constexpr int kAcceptedVersion = XKV_EDITION >= 9 ? 8000 : 7000;

// The fifth element is itself an array. The session test reads the first two elements back as "U1"
// and "C1".
Variant Params() { return xkv::VarArrayOf({"U1", "C1", "DB1", 0, xkv::VarArrayOf({1})}); }

class ControllerTest : public testing::Test {
protected:
  void SetUp() override {
    // The controller creates its form from this global class. It is swapped for the probe here and
    // put back in TearDown, so that tests outside this fixture find it unchanged.
    savedFormClass_ = frmRadicalClass;
    frmRadicalClass = TfrmProbe::StaticClass();
    xkv::DialogService().ClearRecords();
    ctrl_ = xkv::New<TDLLMTCtrller>();
    // The host must be set before StartProgram, which asks it for its version.
    ctrl_->HostApp = Manager(Variant(kAcceptedVersion));
    ctrl_->OnHostEvent = xkv::Bind(&host_, &HostRecorder::OnEvent);
  }
  void TearDown() override {
    // Two tests free the controller themselves and set the pointer to nullptr; without that this
    // would free it a second time.
    if (ctrl_) ctrl_->Free();
    frmRadicalClass = savedFormClass_;
  }
  static Variant Manager(Variant version) {
    return Variant(xkv::DispatchPtr(std::make_shared<FakeManager>(version)));
  }
  // Asks the controller each time, so it follows to the new form after a close and another start.
  // Use it only after a start that left a form.
  TfrmProbe* Form() const { return static_cast<TfrmProbe*>(ctrl_->MainForm); }

  TDLLMTCtrller* ctrl_ = nullptr;
  HostRecorder host_;
  const xkv::TMetaClass* savedFormClass_ = nullptr;
};

}  // namespace

// The class is declared in the unnamed namespace above but defined here, outside it. Its name can
// still be reached, because both are in the same translation unit.
XKV_DEFINE_CLASS(TfrmProbe, TfrmRadical)

TEST_F(ControllerTest, RightsClearHostMaskBitsAndNeverGiveThemBack) {
  struct Case {
    xkv::Integer rights;
    THostOperations mask;
  };
  // Only the low eight rights bits count, and two of them change places: 0x02 governs mask bit 8
  // and 0x08 governs mask bit 2. So 0x01 | 0x08 leaves 256 + 1 + 2 = 259, and 0x02 leaves 256 + 8
  // = 264. The 256 is in every result because no right controls it, and 0x7FFFFF00 counts as no
  // rights at all.
  const Case cases[] = {
      {0xFF, 511}, {0x00, 256}, {0x01 | 0x08, 256 | 1 | 2}, {0x02, 256 | 8}, {0x04 | 0x10, 256 | 4 | 16},
      {0xE0, 256 | 32 | 64 | 128}, {0x7FFFFF00, 256},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
    EXPECT_EQ(ctrl_->SetRightsAndMode(0, c.rights, Variant()), 0);
    EXPECT_EQ(Form()->HostMask, c.mask) << c.rights;
    EXPECT_EQ(Form()->enableCalls, 1);
    // Rights are only ever taken away from a form, so each case needs a new one.
    ctrl_->CloseForm(1);
  }
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  // The first call takes bit 1 away and the second allows everything, yet the bit must stay
  // cleared.
  ctrl_->SetRightsAndMode(0, 0xFE, Variant());
  ctrl_->SetRightsAndMode(0, 0xFF, Variant());
  EXPECT_EQ(Form()->HostMask & 1, 0);
  // Sets the bits above 256 by hand and then withdraws all rights. Only the low eight may go,
  // which leaves 0xFE00 | 256 = 0xFF00.
  Form()->HostMask |= 0xFE00;
  ctrl_->SetRightsAndMode(0, 0, Variant());
  EXPECT_EQ(Form()->HostMask, 0xFE00 | 256) << "bits above 7 stay";
}

TEST_F(ControllerTest, HostModesMapOntoOpenModes) {
  struct Case {
    xkv::Integer mode;
    THostOpenMode open;
    bool keepsParam;
  };
  // The numbers of the host are not those of the enumeration: 10 leads to homReserved9. Numbers
  // without a meaning, such as 6, 9, 11, 14 and -1, fall back to homNormal and are still accepted
  // with 0. Only 7, 8 and 10 hand the parameter on.
  const Case cases[] = {
      {1, homAdd, false},     {2, homReserved2, false}, {3, homModify, false},  {4, homReserved4, false},
      {5, homPrint, false},   {7, homAddWithValues, true}, {8, homModifyWithValues, true},
      {10, homReserved9, true}, {12, homView, false},    {13, homImport, false}, {0, homNormal, false},
      {6, homNormal, false},  {9, homNormal, false},      {11, homNormal, false}, {-1, homNormal, false},
      {14, homNormal, false},
  };
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  for (const Case& c : cases) {
    // One form serves all cases, so the value is emptied first; otherwise the "P" kept for mode 10
    // would still be there when mode 12 is checked.
    Form()->OpenModeValue = Variant();
    EXPECT_EQ(ctrl_->SetRightsAndMode(c.mode, 0xFF, Variant("P")), 0);
    EXPECT_EQ(Form()->OpenMode, c.open) << c.mode;
    EXPECT_EQ(Form()->OpenModeValue.IsEmpty(), !c.keepsParam) << c.mode;
  }
}

TEST_F(ControllerTest, StartParamReadsElementOneOnly) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  struct Case {
    Variant param;
    xkv::Integer rc;
    const char* condition;
    bool setsValue;
  };
  // The order of the rows matters, because the form keeps its condition. "B=2" from the second row
  // must survive the three refused ones. Element one is either the condition itself or an array of
  // condition and value. In the last row that array has no second entry, so the call returns -1
  // although "C" has already been taken over.
  const Case cases[] = {
      {xkv::VarArrayOf({Variant(), "A=1"}), 0, "A=1", false},
      {xkv::VarArrayOf({"ignored", xkv::VarArrayOf({"B=2", 42})}), 0, "B=2", true},
      {xkv::VarArrayOf({"only"}), -1, "B=2", false},
      {Variant::Null(), -1, "B=2", false},
      {Variant("text"), -1, "B=2", false},
      {xkv::VarArrayOf({1, xkv::VarArrayOf({"C"})}), -1, "C", false},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that the 42 of the second row cannot be taken for a value set by a
    // later one.
    Form()->StartValue = Variant();
    EXPECT_EQ(ctrl_->SetStartParam(c.param), c.rc);
    EXPECT_EQ(Form()->StartCondition, c.condition);
    EXPECT_EQ(Form()->StartValue.AsInteger() == 42, c.setsValue);
  }
}

TEST_F(ControllerTest, EventsInOrderAndReturnValuesCopiedOnDestroy) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->SetRightsAndMode(0, 0xFF, Variant());
  ctrl_->SetFormVisible(-1);
  EXPECT_EQ(ctrl_->GetFormVisible(), -1);
  EXPECT_EQ(Form()->ownShows, 1);
  // Put on the form before it closes. The form is gone after CloseForm, so the controller's
  // copies, checked below, are the only way for the host to read them.
  Form()->CloseKind = 2;
  Form()->ResultValue = "done";
  ctrl_->SetFormVisible(0);
  // With 0 the host hears "closed" and then "destroyed"; the test with 1 further down shows that
  // only "closed" is left out then.
  ctrl_->CloseForm(0);
  EXPECT_EQ(host_.events, (std::vector<std::string>{"created", "shown", "hidden", "closed", "destroyed"}));
  EXPECT_EQ(ctrl_->ReturnKind, 2);
  EXPECT_EQ(ctrl_->ReturnValue.AsString(), "done");
  EXPECT_TRUE(ctrl_->IsClosed());
}

TEST_F(ControllerTest, SecondStartKeepsOneHandlerPerEvent) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  // The second start comes without a close in between. It reuses the form, so there is no second
  // "created", and a handler attached twice would show up as a doubled "shown" or as ownShows = 2.
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->SetFormVisible(-1);
  EXPECT_EQ(host_.events, (std::vector<std::string>{"created", "shown"}));
  EXPECT_EQ(Form()->ownShows, 1);
}

TEST_F(ControllerTest, CloseWithoutNotifyStillReportsDestroyed) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->CloseForm(1);
  EXPECT_EQ(host_.events, (std::vector<std::string>{"created", "destroyed"}));
}

TEST_F(ControllerTest, RunModalEndsWithCloseAndDestroy) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  // The driver stands in for the user inside the modal loop: it leaves a result and closes the
  // form. It must be registered before RunModal, which returns only when the run is over.
  xkv::Application()->RegisterModalDriver(TfrmProbe::StaticClass(), [](xkv::TCustomForm* form) {
    static_cast<TfrmRadical*>(form)->ResultValue = 7;
    form->Close();
  });
  Variant value;
  ctrl_->RunModal(value);
  xkv::Application()->RegisterModalDriver(TfrmProbe::StaticClass(), nullptr);
  // The form no longer exists at this point, so the result must have been copied both to the
  // caller's variable and to ReturnValue. A modal run reports "closed" twice, once on each side of
  // "hidden".
  EXPECT_EQ(value.AsInteger(), 7);
  EXPECT_EQ(ctrl_->ReturnValue.AsInteger(), 7);
  EXPECT_TRUE(ctrl_->IsClosed());
  EXPECT_EQ(host_.events,
            (std::vector<std::string>{"created", "shown", "closed", "hidden", "closed", "destroyed"}));
}

// The host closes the program while one of its modal windows runs: the window ends as cancelled,
// and the form closes (with or without notice) once the window has returned to its opener.
TEST_F(ControllerTest, CloseDuringAModalWindowEndsItFirst) {
  const struct {
    xkv::Integer noNotify;
    std::vector<std::string> events;
  } cases[] = {{0, {"created", "shown", "closed", "destroyed"}}, {1, {"created", "shown", "destroyed"}}};
  for (const auto& c : cases) {
    // The recorder lives as long as the test, so the events of the first pass are removed before
    // the second is compared.
    host_.events.clear();
    ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
    ctrl_->SetFormVisible(-1);
    // The program's form owns the window, so the window is freed along with it and the test does
    // not free it.
    auto* dialog = xkv::New<xkv::TForm>(Form());
    // CloseForm is called from inside the modal loop. Destroying the form there would also destroy
    // the window whose ShowModal is still on the stack, so the close has to wait.
    xkv::Application()->RegisterModalDriver(xkv::TForm::StaticClass(),
                                            [&](xkv::TCustomForm*) { ctrl_->CloseForm(c.noNotify); });
    EXPECT_EQ(dialog->ShowModal(), xkv::mrCancel);
    xkv::Application()->UnregisterModalDriver(xkv::TForm::StaticClass());
    EXPECT_FALSE(ctrl_->IsClosed()) << "the opener still has its form";
    // The waiting close is carried out here, once ShowModal has returned. IsClosed is therefore
    // checked on both sides of this call.
    xkv::Application()->ProcessMessages();
    EXPECT_TRUE(ctrl_->IsClosed());
    EXPECT_EQ(host_.events, c.events);
  }
}

// The host frees the controller while a modal window runs: the form closes after the window,
// without calling the freed controller.
TEST_F(ControllerTest, FreedDuringAModalWindowLeavesTheFormToGoAfterIt) {
  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->SetFormVisible(-1);
  auto* dialog = xkv::New<xkv::TForm>(Form());
  xkv::Application()->RegisterModalDriver(xkv::TForm::StaticClass(), [&](xkv::TCustomForm*) {
    // The close is pending when the controller is freed. Clearing ctrl_ keeps TearDown from
    // freeing it again.
    ctrl_->CloseForm(0);
    ctrl_->Free();
    ctrl_ = nullptr;
  });
  EXPECT_EQ(dialog->ShowModal(), xkv::mrCancel);
  xkv::Application()->UnregisterModalDriver(xkv::TForm::StaticClass());
  xkv::Application()->ProcessMessages();
  // The form goes although its controller no longer exists. Nobody is left to report it, so the
  // events end with "shown".
  EXPECT_EQ(xkv::Screen()->FormCount(), 0);
  EXPECT_EQ(host_.events, (std::vector<std::string>{"created", "shown"}));
}

// A form whose start failed is never shown: showing or running it raises the error the start met and
// rights are refused, until a later start succeeds.
TEST_F(ControllerTest, AFailedStartIsNeverShown) {
  TfrmProbe::startFailure = "Cannot connect";
  EXPECT_THROW(ctrl_->StartProgram(Params()), xkv::Exception);
  // Cleared before the next calls, so the text caught below can only be the one the controller
  // remembered from the failed start.
  TfrmProbe::startFailure = nullptr;
  try {
    ctrl_->SetFormVisible(-1);
    ADD_FAILURE() << "shown";
  } catch (const xkv::Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot connect");
  }
  Variant value;
  EXPECT_THROW(ctrl_->RunModal(value), xkv::Exception);
  EXPECT_EQ(ctrl_->SetRightsAndMode(0, 0xFF, Variant()), -1);
  EXPECT_EQ(ctrl_->GetFormVisible(), 0);
  // The failed form still belongs to the controller, so it does not count as closed even though it
  // is neither visible nor open to rights.
  EXPECT_FALSE(ctrl_->IsClosed());

  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->SetFormVisible(-1);
  EXPECT_EQ(ctrl_->GetFormVisible(), -1);
  // Two starts but one "created": the failed start told the host nothing.
  EXPECT_EQ(host_.events, (std::vector<std::string>{"created", "shown"}));
}

TEST_F(ControllerTest, SessionInfoTitleAndOperationsWithoutAForm) {
  xkv::WideString title = u"kept";
  ctrl_->GetFormTitle(title);
  // Without a form the title argument is left as it was. After the start the same call replaces it
  // with the form's empty title, so the two cases can be told apart.
  EXPECT_EQ(title, u"kept");
  Variant info;
  EXPECT_EQ(ctrl_->GetSessionInfo(info), -1);
  EXPECT_EQ(ctrl_->SetStartParam(xkv::VarArrayOf({1, 2})), -1);
  EXPECT_EQ(ctrl_->SetRightsAndMode(1, 0, Variant()), -1);
  EXPECT_EQ(ctrl_->GetFormHandle(), 0u);
  EXPECT_EQ(ctrl_->GetFormVisible(), 0);
  EXPECT_TRUE(ctrl_->IsClosed());

  ASSERT_EQ(ctrl_->StartProgram(Params()), 0);
  ctrl_->GetFormTitle(title);
  EXPECT_EQ(title, u"");
  EXPECT_NE(ctrl_->GetFormHandle(), 0u);
  // Set after the start and found in element 3 of the answer, so the session info is read from the
  // form's broker at the time of the call.
  Form()->Brokers->ProgramName = "Settings";
  ASSERT_EQ(ctrl_->GetSessionInfo(info), 0);
  EXPECT_EQ(info.LowBound(1), 0);
  EXPECT_EQ(info.HighBound(1), 3);
  EXPECT_EQ(info[0].AsString(), "U1");
  EXPECT_EQ(info[1].AsString(), "C1");
  EXPECT_EQ(info[3].AsString(), "Settings");
}

namespace {

// box is what the user sees and error is what the caller catches. They differ only when the
// version call itself fails: the error then has the text of that failure added, as in "please
// update!no such call".
struct VersionCase {
  Variant version;
  const char* box;  // nullptr: accepted
  const char* error;
};

}  // namespace

TEST_F(ControllerTest, HostVersionTestShowsOneBoxPerFailure) {
#if XKV_EDITION >= 9
  // Here 8000 must match exactly. A newer host (8001) means that the program is too old, and an
  // older one (7999) that the host is.
  const VersionCase cases[] = {
      {Variant(8000), nullptr, nullptr},
      {Variant(8001), "This program's version is too old, please update.",
       "This program's version is too old, please update."},
      {Variant(7999), "VantorWorkCenter version too old,please update.",
       "VantorWorkCenter version too old,please update."},
      {Variant("no such call"), "VantorWorkCenter version too old,please update!",
       "VantorWorkCenter version too old,please update!no such call"},
  };
#else
  // Here a range is accepted, with 7000 and 7099 both passing. 6999 and 8000 are refused with the
  // same text.
  const VersionCase cases[] = {
      {Variant(7000), nullptr, nullptr},
      {Variant(7099), nullptr, nullptr},
      {Variant(8000), "VantorWorkCenter version too old,please update.",
       "VantorWorkCenter version too old,please update."},
      {Variant(6999), "VantorWorkCenter version too old,please update.",
       "VantorWorkCenter version too old,please update."},
      {Variant("no such call"), "VantorWorkCenter version too old,please update!",
       "VantorWorkCenter version too old,please update!no such call"},
  };
#endif
  for (const VersionCase& c : cases) {
    xkv::DialogService().ClearRecords();
    host_.events.clear();
    ctrl_->HostApp = Manager(c.version);
    if (!c.box) {
      EXPECT_EQ(ctrl_->StartProgram(Params()), 0);
      EXPECT_TRUE(xkv::DialogService().Records().empty());
      EXPECT_EQ(host_.events, std::vector<std::string>{"created"});
    } else {
      try {
        ctrl_->StartProgram(Params());
        ADD_FAILURE() << "accepted " << c.version.AsString();
      } catch (const xkv::Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
      EXPECT_EQ(xkv::DialogService().Records()[0].Text, c.box);
      // A refused start sends no "created", so the host learns of it only through the exception.
      EXPECT_TRUE(host_.events.empty());
      EXPECT_FALSE(ctrl_->IsClosed()) << "the refused form stays until the host closes it";
    }
    // Removes the form of this pass, accepted or refused, so the next version is tested with a
    // form of its own.
    ctrl_->CloseForm(1);
    EXPECT_TRUE(ctrl_->IsClosed());
  }
}

TEST_F(ControllerTest, RefusedFormIsFreedOnceAndRetestedOnTheNextStart) {
  ctrl_->HostApp = Manager(Variant(1));
  EXPECT_THROW(ctrl_->StartProgram(Params()), xkv::Exception);
  // The refused form is still there, yet the version is asked again instead of the first answer
  // being kept. Each attempt shows its own box, which makes two, and the start with an accepted
  // version then succeeds on the same controller.
  EXPECT_THROW(ctrl_->StartProgram(Params()), xkv::Exception);
  EXPECT_EQ(xkv::DialogService().Records().size(), 2u);
  ctrl_->HostApp = Manager(Variant(kAcceptedVersion));
  EXPECT_EQ(ctrl_->StartProgram(Params()), 0);
  EXPECT_EQ(host_.events, std::vector<std::string>{"created"});
  ctrl_->HostApp = Manager(Variant(1));
  EXPECT_THROW(ctrl_->StartProgram(xkv::VarArrayOf({"U"})), xkv::Exception) << "short parameters";
  ctrl_->Free();  // frees the refused form exactly once (checked by the sanitizers)
  ctrl_ = nullptr;
}

TEST(GetController, RaisesWithoutAClassAndGivesIndependentControllers) {
  // The class is global, so it is saved here and restored at the end for the tests that run later.
  const xkv::TMetaClass* saved = DLLControllerClass;
  DLLControllerClass = nullptr;
  try {
    GetController();
    FAIL();
  } catch (const xkv::Exception& e) {
    EXPECT_EQ(e.Message(), "XKV DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
  }
  // Registers the controller class, so the call that has just raised now succeeds. Each call makes
  // a new controller with its own state, and the caller has to free each of them.
  InitializeDLLMTCtrller();
  TDLLBaseController* a = GetController();
  TDLLBaseController* b = GetController();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->ReturnKind, 0);
  EXPECT_TRUE(a->HostApp.IsEmpty());
  a->Free();
  b->Free();
  DLLControllerClass = saved;
}

TEST(StartProgram, RaisesWithoutAFormClass) {
  const xkv::TMetaClass* saved = frmRadicalClass;
  frmRadicalClass = nullptr;
  // This controller has no host set, and still the error is about the form class: that test comes
  // before the host is needed. No form was made, so the controller counts as closed.
  auto* ctrl = xkv::New<TDLLMTCtrller>();
  try {
    ctrl->StartProgram(Params());
    FAIL();
  } catch (const xkv::Exception& e) {
    EXPECT_EQ(e.Message(), "XKV DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible");
  }
  EXPECT_TRUE(ctrl->IsClosed());
  ctrl->Free();
  frmRadicalClass = saved;
}

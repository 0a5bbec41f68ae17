// The application: modal loops and their input, injected keys and clicks, window messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestForms.h"
#include "UiFixture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

using Lines = std::vector<std::string>;

// Runs forms through the application's modal loops, input simulation and window messages without a
// real user. Tests either register a modal driver for a form class, queue keys before ShowModal,
// or send input straight to a shown form, and then compare the event log, the modal result and the
// form count. The log is shared by the forms, so SetUp empties it, and tests clear it again where
// earlier steps would blur the order they check. Forms that close without caFree stay alive, and
// several tests free them by hand.
class ApplicationTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    Log().clear();
  }
  bool Logged(const std::string& line) const { return std::find(Log().begin(), Log().end(), line) != Log().end(); }
};

// Answers WM_USER + 10 with the control named by LParam, and carries a custom window class.
class TMessageForm2 : public TForm {
  XKV_CLASS(TMessageForm2, TForm)
public:
  explicit TMessageForm2(TComponent* owner) : TForm(owner) {}
  // Keeps the pointer as it came and does not follow it, so a message with LParam 0 simply adds a
  // null entry.
  void WMOpenF2(TMessage& msg) {
    lookups.push_back(reinterpret_cast<TControl*>(msg.LParam));
    msg.Result = 42;
  }
  // The inherited handling runs first, so a move is counted only once that has returned without
  // raising.
  void WMMove(TMessage& msg) {
    InheritedMessage(StaticClass(), msg);
    ++moves;
  }
  std::vector<TControl*> lookups;
  int moves = 0;
  AnsiString windowClass;

protected:
  // An empty windowClass leaves the class name filled in by the base. The name is read when the
  // parameters are built, so a test has to set it before it asks for the handle.
  void CreateParams(TCreateParams& params) override {
    inherited::CreateParams(params);
    if (!windowClass.empty()) params.WinClassName = windowClass;
  }
};

}  // namespace

// These entries tie message numbers to the methods; the methods are not overrides, so a new
// handler needs its own line here.
XKV_DEFINE_CLASS(TMessageForm2, TForm,
                 MessageHandler(meta, WM_USER + 10, &TMessageForm2::WMOpenF2);
                 MessageHandler(meta, WM_MOVE, &TMessageForm2::WMMove))

TEST_F(ApplicationTest, ShowModalAsksTheDriverOfTheFormClass) {
  auto* form = New<TDerivedProbeForm>(nullptr);
  bool wasModal = false;
  // The driver is registered for the base class, yet it serves the derived form shown below.
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [&](TCustomForm* f) {
    // Read inside the driver, since the form is hidden and no longer modal by the time ShowModal
    // returns.
    wasModal = f->FormState().Contains(fsModal) && f->Visible() && f->Active();
    Application()->Input().Click(static_cast<TProbeForm*>(f)->ok);
  });
  Log().clear();
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->FormState().Contains(fsModal));
  // Clicking OK moves the focus to it before the form closes.
  EXPECT_EQ(Log(), (Lines{"OnShow", "OnActivate", "enter edit", "exit edit", "OnCloseQuery", "OnClose", "OnHide"}));
  form->Free();
}

TEST_F(ApplicationTest, ShowModalRunsQueuedInputThroughKeyPreviewAndDialogKeys) {
  auto* form = New<TProbeForm>(nullptr);
  form->SetKeyPreview(true);
  form->swallowKey = VK_F2;
  Log().clear();
  // The keys are queued up front because ShowModal does not return until the form closes. F2 and
  // Tab leave it open, and Escape ends it with mrCancel.
  Application()->Input().QueueKeyDown(VK_F2);      // previewed and swallowed
  Application()->Input().QueueKeyDown(VK_TAB);     // dialog key: focus to the next control
  Application()->Input().QueueKeyDown(VK_ESCAPE);  // the cancel button
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // Tab and Escape are dialog keys: the form's key handlers never see them.
  EXPECT_EQ(Log(), (Lines{"OnShow", "OnActivate", "enter edit", "form key F2", "exit edit", "enter second",
                          "OnCloseQuery", "OnClose", "OnHide"}));
  form->Free();
}

TEST_F(ApplicationTest, ShowModalWithoutAnyInputRaisesInsteadOfWaiting) {
  auto* form = New<TProbeForm>(nullptr);
  try {
    form->ShowModal();
    FAIL() << "no exception";
  } catch (const EInputError& e) {
    EXPECT_NE(std::string(e.Message()).find("TProbeForm \"Probe\" has no input"), std::string::npos) << e.Message();
  }
  // The failed run leaves nothing behind: the form is hidden, not modal and off the list, so the
  // same form can be shown again below.
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->FormState().Contains(fsModal));
  EXPECT_TRUE(Application()->ModalForms().empty());

  // A driver that neither closes the form nor queues input is an error too.
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [](TCustomForm*) {});
  EXPECT_THROW(form->ShowModal(), EInputError);

  // The input pump feeds lines until it runs dry.
  Application()->ClearModalDrivers();
  int calls = 0;
  // The first two calls return true without queuing anything, and the loop asks again. The third
  // queues Enter, which closes the form, so the call that would return false is not reached.
  Application()->SetInputPump([&] {
    if (++calls == 3) Application()->Input().QueueKeyDown(VK_RETURN);  // the default button
    return calls <= 3;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(calls, 3);
  form->Free();
}

TEST_F(ApplicationTest, CloseOnAModalFormCancelsAndCaFreeReleasesAfterTheCaller) {
  auto* form = New<TProbeForm>(nullptr);
  form->closeAction = caFree;
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [](TCustomForm* f) { f->Close(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->ModalResult(), mrCancel);  // the caller still reads the form
  EXPECT_EQ(Screen()->FormCount(), 1);
  // The release waits for this call: the form count is 1 before it and 0 after it. The test
  // therefore must not free the form itself.
  Application()->ProcessMessages();
  EXPECT_EQ(Screen()->FormCount(), 0);
}

// A form closed, released or freed from outside while modal windows run above it: they end as
// cancelled without being asked, and the form goes only once they have returned, so the code that
// opened them still finds it; a window opened before then ends at once.
TEST_F(ApplicationTest, AFormGoesOnlyAfterTheModalWindowsAboveItEndedAsCancelled) {
  // Three ways to end the lower form from within the dialog's driver. The last hands over a
  // callback that frees the form once the loops above have returned; a direct Free would pull it
  // away while the dialog still runs.
  const std::function<void(TProbeForm*)> closes[] = {
      [](TProbeForm* main) { main->Close(); },
      [](TProbeForm* main) { main->Release(); },
      [](TProbeForm* main) { Application()->AfterModalLoopsAbove(main, [main] { main->Free(); }); },
  };
  for (const auto& close : closes) {
    auto* main = New<TProbeForm>(nullptr);
    main->closeAction = caFree;
    main->Show();
    // Owned by main, so freeing main takes the dialog along, and the form count drops from 2
    // straight to 0.
    auto* dialog = New<TDerivedProbeForm>(main);
    // The dialog would refuse to close if asked, so the mrCancel below shows that it was not
    // asked.
    dialog->canClose = false;
    int inputs = 0;
    Application()->RegisterModalDriver(TDerivedProbeForm::StaticClass(), [&](TCustomForm*) {
      ++inputs;
      close(main);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The second run ends before its driver is called, which is why inputs stays at 1.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(Screen()->FormCount(), 2);
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->FormCount(), 0);
  }
}

// A dialog freed on close inside another dialog goes at once and leaves that one running.
TEST_F(ApplicationTest, ADialogFreedInsideAnotherDialogLeavesItRunning) {
  auto* outer = New<TProbeForm>(nullptr);
  int outerInputs = 0;
  // The inner form is also a TProbeForm, so the driver of its own class must win. The outer driver
  // would count it as a second input and end it with mrOk instead of mrCancel.
  Application()->RegisterModalDriver(TDerivedProbeForm::StaticClass(), [](TCustomForm* f) { f->Close(); });
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [&](TCustomForm* f) {
    // The first call runs the inner dialog to its end. The loop then asks again, and this second
    // call closes the outer one, which makes outerInputs 2.
    if (++outerInputs > 1) return f->SetModalResult(mrOk);
    auto* inner = New<TDerivedProbeForm>(nullptr);
    inner->closeAction = caFree;
    EXPECT_EQ(inner->ShowModal(), mrCancel);
  });
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(outerInputs, 2);
  EXPECT_EQ(Screen()->FormCount(), 1);
  outer->Free();
}

TEST_F(ApplicationTest, ARefusedCloseKeepsTheModalLoopRunning) {
  auto* form = New<TProbeForm>(nullptr);
  form->canClose = false;
  int calls = 0;
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [&](TCustomForm* f) {
    auto* p = static_cast<TProbeForm*>(f);
    // The first click on OK is refused and the loop calls the driver again. The second call allows
    // closing before it clicks, so calls ends at 2.
    if (++calls == 2) p->canClose = true;
    Application()->Input().Click(p->ok);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(calls, 2);
  form->Free();
}

TEST_F(ApplicationTest, KeysGoToMenuShortCutsThenPreviewThenTheFocusedControl) {
  auto* form = New<TProbeForm>(nullptr);
  auto* menu = new TMainMenu(form);
  auto* top = new TMenuItem(form);
  auto* add = new TMenuItem(form);
  menu->Items()->Add(top);
  top->Add(add);
  add->SetShortCut(TextToShortCut("F5"));
  int added = 0;
  struct Counter {
    int* n;
    void Click(TObject*) { ++*n; }
  } counter{&added};
  add->OnClick = Bind(&counter, &Counter::Click);
  form->SetMenu(menu);
  form->SetKeyPreview(true);
  form->Show();
  Log().clear();

  int controlKeys = 0;
  struct KeyCounter {
    int* n;
    void Key(TObject*, Word&, TShiftState) { ++*n; }
  } keyCounter{&controlKeys};
  form->edit->OnKeyDown = Bind(&keyCounter, &KeyCounter::Key);

  Application()->Input().KeyDown(VK_F5);
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(Log().empty());  // a short cut never reaches the key handlers
  Application()->Input().KeyDown(VK_F3);
  EXPECT_EQ(Log(), (Lines{"form key F3"}));
  EXPECT_EQ(controlKeys, 1);
  // The form sees the key before the edit does and swallows it, so controlKeys stays at 1.
  form->swallowKey = VK_F3;
  Application()->Input().KeyDown(VK_F3);
  EXPECT_EQ(controlKeys, 1);
  Log().clear();
  // The form is not modal here, yet the default button still sets its ModalResult.
  Application()->Input().KeyDown(VK_RETURN);  // the default button
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_TRUE(Log().empty());
  // A disabled item does not run, but its short cut is still kept from the form's key handlers, so
  // the log stays empty.
  add->SetEnabled(false);
  Application()->Input().KeyDown(VK_F5);
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(Log().empty());
}

TEST_F(ApplicationTest, EnterTypesACarriageReturnWhenNoButtonTakesIt) {
  auto* form = New<TProbeForm>(nullptr);
  // With no default button left, Enter is an ordinary key and arrives twice: as a key down and
  // then as a character.
  form->ok->SetDefault(false);
  form->SetKeyPreview(true);
  form->Show();
  Log().clear();
  Application()->Input().KeyDown(VK_RETURN);
  EXPECT_EQ(Log(), (Lines{"form key Enter", "form char Enter"}));
}

TEST_F(ApplicationTest, AFailingExitKeepsTheFocusAndShowsTheError) {
  auto* form = New<TProbeForm>(nullptr);
  form->Show();
  // The exit handler raises while the click tries to move the focus. The error ends up in a
  // message box and not with the caller of Click, and no "enter second" follows in the log.
  form->edit->failExit = true;
  Log().clear();
  Application()->Input().Click(form->second);
  EXPECT_TRUE(form->edit->Focused());
  EXPECT_EQ(Log(), (Lines{"exit edit"}));
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"MessageBox mtError \"\": Field 'edit' must have a value. [OK*] -> OK"}));
  form->edit->failExit = false;
  // The same change of focus works once the exit no longer fails, so the refusal left no lasting
  // state.
  Application()->Input().Focus(form->second);
  EXPECT_TRUE(form->second->Focused());
}

TEST_F(ApplicationTest, InputThatNoUserCouldGiveIsRefused) {
  auto* form = New<TProbeForm>(nullptr);
  EXPECT_THROW(Application()->Input().Click(form->ok), EInputError);  // form hidden
  form->Show();
  form->ok->SetEnabled(false);
  EXPECT_THROW(Application()->Input().Click(form->ok), EInputError);
  auto* dialog = New<TProbeForm>(nullptr);
  std::string error;
  // The exception is caught inside the driver and only its text is kept. That lets the driver end
  // the dialog normally, and the checks run after ShowModal.
  Application()->RegisterModalDriver(TProbeForm::StaticClass(), [&](TCustomForm* f) {
    try {
      Application()->Input().Click(form->cancel);  // behind the modal form
    } catch (const EInputError& e) {
      error = e.Message();
    }
    f->SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_NE(error.find("behind the modal form"), std::string::npos);
  EXPECT_EQ(Screen()->ActiveForm(), form);  // the form below is active again
}

TEST_F(ApplicationTest, SendMessageCallsTheWindowProcedureAndPostMessageWaits) {
  auto* form = New<TMessageForm2>(nullptr);
  auto* edit = new TProbe(form);
  edit->SetParent(form);
  // Kept in a variable because it is used again after the form is freed, when the form can no
  // longer be asked.
  HWND handle = form->Handle();
  EXPECT_TRUE(form->HandleAllocated());
  EXPECT_EQ(SendMessage(handle, WM_USER + 10, 0, reinterpret_cast<intptr_t>(edit)), 42);
  EXPECT_EQ(form->lookups, (std::vector<TControl*>{edit}));

  // The return value says only that the message was queued. The handler runs in ProcessMessages,
  // so the number of lookups goes from 1 to 2 there.
  EXPECT_TRUE(PostMessage(handle, WM_USER + 10, 0, 0));
  EXPECT_EQ(form->lookups.size(), 1u);
  Application()->ProcessMessages();
  EXPECT_EQ(form->lookups.size(), 2u);

  form->SetLeft(50);  // WM_MOVE with the inherited handling first
  EXPECT_EQ(form->moves, 1);

  // Posted while the form is still hidden, but handled only after Show, so it closes a visible
  // form.
  PostMessage(handle, WM_CLOSE, 0, 0);
  form->Show();
  Application()->ProcessMessages();
  EXPECT_FALSE(form->Visible());
  form->Free();
  // The handle is dead now: posting reports false, and sending gives 0 where the live form
  // answered 42.
  EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(handle, WM_USER + 10, 0, 0), 0);
}

TEST_F(ApplicationTest, FindWindowLooksForTopLevelWindowsByClassAndCaption) {
  auto* plain = New<TMessageForm2>(nullptr);
  auto* mainMenu = New<TMessageForm2>(nullptr);
  mainMenu->windowClass = "XKV_Orkestel_MainMenu";
  mainMenu->SetCaption("Main menu");
  EXPECT_EQ(FindWindow("XKV_Orkestel_MainMenu"), 0u);  // no window before its handle exists
  HWND handle = mainMenu->Handle();
  // Class names are compared without regard to case.
  EXPECT_EQ(FindWindow("xkv_orkestel_mainmenu"), handle);
  EXPECT_EQ(FindWindow("XKV_Orkestel_MainMenu", "Main menu"), handle);
  EXPECT_EQ(FindWindow("XKV_Orkestel_MainMenu", "Other"), 0u);
  EXPECT_EQ(FindWindow("TMessageForm2"), plain->Handle());
  // An empty class name matches windows of any class, so the caption alone decides.
  EXPECT_EQ(FindWindow({}, "Main menu"), handle);
  mainMenu->Free();
  EXPECT_EQ(FindWindow("XKV_Orkestel_MainMenu"), 0u);
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST_F(ApplicationTest, PaintingHappensWhenTheQueueIsIdle) {
  auto* form = New<TProbeForm>(nullptr);
  int paints = 0;
  struct Painter {
    int* n;
    void Paint(TObject*) { ++*n; }
  } painter{&paints};
  form->OnPaint = Bind(&painter, &Painter::Paint);
  form->Show();
  // Show only marks the form for painting. The first ProcessMessages paints it, and the second
  // finds nothing left to paint.
  EXPECT_EQ(paints, 0);
  Application()->ProcessMessages();
  EXPECT_EQ(paints, 1);
  Application()->ProcessMessages();
  EXPECT_EQ(paints, 1);
  form->Invalidate();
  // Paints at once without a pass through the queue, which takes the count from 1 to 2.
  EXPECT_TRUE(UpdateWindow(form->Handle()));
  EXPECT_EQ(paints, 2);
}

TEST_F(ApplicationTest, MenuClicksOpenTheirMenusAndRightClicksPopUpMenus) {
  auto* form = New<TProbeForm>(nullptr);
  auto* menu = new TMainMenu(form);
  auto* top = new TMenuItem(form);
  top->SetName("mnFunctions");
  top->SetCaption("&Functions");
  auto* search = new TMenuItem(form);
  search->SetName("mnSearch");
  search->SetCaption("&Search");
  search->SetShortCut(TextToShortCut("Ctrl+F"));
  menu->Items()->Add(top);
  top->Add(search);
  form->SetMenu(menu);
  struct Opened {
    std::vector<std::string> log;
    void Top(TObject*) { log.push_back("open"); }
    void Item(TObject* s) { log.push_back(static_cast<TComponent*>(s)->Name()); }
    void Popup(TObject*) { log.push_back("popup"); }
  } opened;
  top->OnClick = Bind(&opened, &Opened::Top);
  search->OnClick = Bind(&opened, &Opened::Item);
  auto* popup = new TPopupMenu(form);
  auto* copy = new TMenuItem(form);
  copy->SetName("miCopy");
  popup->Items()->Add(copy);
  popup->OnPopup = Bind(&opened, &Opened::Popup);
  copy->OnClick = Bind(&opened, &Opened::Item);
  form->SetPopupMenu(popup);  // the edit has none: its parent's pops up
  form->Show();
  // A click on the item opens its parent menu first, so it logs "open" and then "mnSearch", while
  // the short cut after it logs "mnSearch" alone.
  Application()->Input().Click(search);
  Application()->Input().KeyDown('F', ssCtrl);  // a short cut runs the item alone
  Application()->Input().RightClick(form->edit);
  // The popup reports the control that was clicked, although the menu belongs to the form.
  EXPECT_EQ(popup->PopupComponent(), form->edit);
  // The popup menu has to be opened by the right click before its item is chosen, which gives
  // "popup" and then "miCopy" in the log.
  Application()->Input().Click(copy);
  EXPECT_EQ(opened.log, (Lines{"open", "mnSearch", "mnSearch", "popup", "miCopy"}));
  // Disabling the item makes the click an error and also adds the word "disabled" to its line in
  // the description below.
  search->SetEnabled(false);
  EXPECT_THROW(Application()->Input().Click(search), EInputError);
  // Nesting shows as two spaces a level, and the marks follow the caption, such as the short cut
  // and then the state. The popup menu is not listed, although the form uses it.
  EXPECT_EQ(DescribeForm(form),
            "TProbeForm \"Probe\" visible active\n"
            "  TProbe edit focused\n"
            "  TProbe second\n"
            "  TButton ok \"OK\" default\n"
            "  TButton cancel \"Cancel\" cancel\n"
            "TMainMenu\n"
            "  TMenuItem mnFunctions \"&Functions\"\n"
            "    TMenuItem mnSearch \"&Search\" Ctrl+F disabled\n");
}

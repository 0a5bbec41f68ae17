// The data navigator's buttons, their state and their actions.
#include "platform/dbctrls/DBNavigator.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"

namespace xkv {

// Builds a row of ten buttons that move through a data set and edit it, and keeps them in step
// with it. A private data link reports changes of state and position, and each report recomputes
// which buttons are enabled. A click travels from the button through its Tag to BtnClick, which
// runs the action between the two events. The numeric order of TNavigateBtn ties everything
// together: the button array, the default hints, the enabled table and the Tags are all indexed by
// it, so they must change together.
XKV_DEFINE_CLASS(TDBNavigator, TCustomPanel,
                 PublishControlBasics(meta); PublishColorAndFont(meta);
                 meta.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource)
                     .Property("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons,
                               {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                                "nbPost", "nbCancel", "nbRefresh"},
                               "TButtonSet")
                     .Property("Hints", &TDBNavigator::Hints, &TDBNavigator::SetHints)
                     .Field("ConfirmDelete", &TDBNavigator::ConfirmDelete)
                     .Event("BeforeAction", &TDBNavigator::BeforeAction)
                     .Event("OnClick", &TDBNavigator::OnClick))

namespace {

constexpr const char* kDefaultHints[kNavigateButtonCount] = {
    "First record", "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
constexpr int kButtonWidth = 25;

}  // namespace

// Tells the navigator of every change of the data set's state and position.
class TDBNavigator::Link : public TDataLink {
public:
  explicit Link(TDBNavigator* navigator) : navigator_(navigator) {}

protected:
  void ActiveChanged() override { navigator_->UpdateButtons(); }
  void DataSetChanged() override { navigator_->UpdateButtons(); }
  void EditingChanged() override { navigator_->UpdateButtons(); }

private:
  TDBNavigator* navigator_;
};

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomPanel(owner), link_(std::make_unique<Link>(this)), hints_(std::make_unique<TStringList>()) {
  SetCaption("");
  SetBevelOuter(bvNone);
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    visibleButtons_.Include(static_cast<TNavigateBtn>(i));
    auto* b = new TSpeedButton(this);
    b->SetParent(this);
    // The Tag carries the button's index to ButtonClicked, which turns it back into a
    // TNavigateBtn. The navigator is the button's owner and frees it; buttons_ only refers to it.
    b->Tag = i;
    b->SetHint(kDefaultHints[i]);
    b->OnClick = Bind(this, &TDBNavigator::ButtonClicked);
    buttons_[i] = b;
  }
  // Bound to the list itself, so lines edited through Hints() reach the buttons just as an
  // assigned list does.
  hints_->OnChange = Bind(this, &TDBNavigator::HintsChanged);
  // Ten buttons of 25 give a width of 250. The bounds come before Arrange, which takes the button
  // height from the navigator.
  SetBounds(0, 0, kButtonWidth * kNavigateButtonCount, 25);
  Arrange();
  UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* v) {
  link_->SetDataSource(v);
  if (v) v->FreeNotification(this);
  UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && link_ && component == link_->DataSource()) SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(TButtonSet v) {
  visibleButtons_ = v;
  Arrange();
}

void TDBNavigator::Arrange() {
  // Visible buttons are packed from the left without gaps: with just nbFirst and nbNext shown,
  // they stand at 0 and 25. A hidden button takes no room and keeps its old bounds.
  int x = 0;
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    bool visible = visibleButtons_.Contains(static_cast<TNavigateBtn>(i));
    buttons_[i]->SetVisible(visible);
    if (!visible) continue;
    buttons_[i]->SetBounds(x, 0, kButtonWidth, Height());
    x += kButtonWidth;
  }
}

void TDBNavigator::HintsChanged(TObject*) {
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    // With three lines in the list, buttons 3 to 9 fall back to their defaults, as does a button
    // whose line is empty.
    AnsiString hint = i < hints_->Count() ? hints_->Get(i) : AnsiString();
    buttons_[i]->SetHint(hint.empty() ? AnsiString(kDefaultHints[i]) : hint);
  }
}

void TDBNavigator::UpdateButtons() {
  TDataSet* ds = link_->DataSet();
  // Every later flag starts from this one, so the data set is not touched when there is none or it
  // is closed.
  const bool active = link_->Active() && ds;
  const bool editing = active && link_->Editing();
  const bool canModify = active && ds->CanModify();
  const bool upEnabled = active && !ds->Bof();
  const bool downEnabled = active && !ds->Eof();
  // In TNavigateBtn order. For a modifiable data set with rows, not being edited, where Bof holds
  // and Eof does not, first, prior, post and cancel are off and the other six are on.
  const bool enabled[kNavigateButtonCount] = {
      upEnabled, upEnabled, downEnabled, downEnabled, canModify, canModify && !ds->IsEmpty(),
      canModify && !editing, canModify && editing, canModify && editing, active};
  for (int i = 0; i < kNavigateButtonCount; ++i) buttons_[i]->SetEnabled(enabled[i]);
}

void TDBNavigator::ButtonClicked(TObject* sender) {
  // The cast relies on this handler being bound only to the navigator's own buttons.
  BtnClick(static_cast<TNavigateBtn>(static_cast<TComponent*>(sender)->Tag));
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  TDataSet* ds = link_->DataSet();
  // Without an active data set neither event fires. BeforeAction has no result to refuse with;
  // only an exception from it stops the action.
  if (!ds || !link_->Active()) return;
  if (BeforeAction) BeforeAction(this, button);
  switch (button) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete:
      // With ConfirmDelete off no dialog appears. A cancelled dialog skips just the deletion, and
      // OnClick below still fires.
      if (!ConfirmDelete || MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrCancel) ds->Delete();
      break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->DataEvent(deDataSetChange); break;   // the controls show the rows anew
  }
  // Reached only when the action did not raise.
  if (OnClick) OnClick(this, button);
}

AnsiString TDBNavigator::DescribeValue() const {
  AnsiString s = " [";
  // Each visible button gives a sign for enabled or not and the first letter of its default hint,
  // whatever hint it shows. The state traced in UpdateButtons reads " [-F-P+N+L+I+D+E-P-C+R]".
  for (int i = 0; i < kNavigateButtonCount; ++i)
    if (buttons_[i]->Visible()) s += AnsiString(buttons_[i]->Enabled() ? "+" : "-") + kDefaultHints[i][0];
  return s + "]";
}

}  // namespace xkv

// The data navigator: a row of buttons that move through a data set and edit it (first, prior, next,
// last, insert, delete, edit, post, cancel, refresh), enabled by the data set's state and position,
// each with a hint from the navigator's hint list.
#pragma once

#include <memory>

#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

namespace xkv {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TButtonSet = TSet<TNavigateBtn>;
constexpr int kNavigateButtonCount = 10;

using TNavClick = TEvent<TObject*, TNavigateBtn>;

class TDBNavigator : public TCustomPanel {
  XKV_CLASS(TDBNavigator, TCustomPanel)
public:
  explicit TDBNavigator(TComponent* owner);
  ~TDBNavigator() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* v);
  TButtonSet VisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(TButtonSet v);
  // One hint a button, in button order; missing or empty lines leave the button's default hint.
  TStrings* Hints() const { return hints_.get(); }
  void SetHints(TStrings* v) { hints_->Assign(v); }
  // Ask "Delete record?" before deleting.
  bool ConfirmDelete = true;
  TSpeedButton* Buttons(TNavigateBtn button) const { return buttons_[button]; }

  // Runs the button's action on the data set (BeforeAction first, OnClick after).
  void BtnClick(TNavigateBtn button);

  TNavClick BeforeAction;
  TNavClick OnClick;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  class Link;
  void UpdateButtons();
  void HintsChanged(TObject* sender);
  void ButtonClicked(TObject* sender);
  void Arrange();

  std::unique_ptr<Link> link_;
  std::unique_ptr<TStringList> hints_;
  TButtonSet visibleButtons_;
  TSpeedButton* buttons_[kNavigateButtonCount] = {};
};

}  // namespace xkv

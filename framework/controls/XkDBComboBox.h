// TXkDBComboBox: the component pack's data combo box with a caption label beside it.
#pragma once

#include "framework/controls/XkvEdit.h"
#include "platform/dbctrls/wwDBComboBox.h"

namespace vorn {

class TXkDBComboBox : public xkv::TwwDBComboBox {
  XKV_CLASS(TXkDBComboBox, xkv::TwwDBComboBox)
public:
  explicit TXkDBComboBox(xkv::TComponent* owner);

  xkv::TLabel* EditLabel() const { return label_.Label(); }
  AnsiString Caption() const { return label_.Caption(); }
  void SetCaption(const AnsiString& v) { label_.SetCaption(v); }
  TLabelPosition LabelPosition() const { return label_.Position(); }
  void SetLabelPosition(TLabelPosition v) { label_.SetPosition(v); }
  int LabelSpacing() const { return label_.Spacing(); }
  void SetLabelSpacing(int v) { label_.SetSpacing(v); }
  // While the form is designed, binding a field also takes its display label as the caption.
  void SetDataField(const AnsiString& v);

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(xkv::TWinControl* parent) override;

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  void CMStateChanged(xkv::TMessage& msg);

private:
  TEditLabelPart label_;
};

}  // namespace vorn

// TXkUserIntl: the texts of the find-in-grid dialog that a form may replace: the dialog's font, its
// messages (TXkUserMessages) and the captions of its controls (TXkUserDialogInfo).
#pragma once

#include "platform/classes/Component.h"
#include "platform/ui/Graphics.h"

namespace vorn {

using xkv::AnsiString;

class TXkUserMessages : public xkv::TPersistent {
  XKV_CLASS(TXkUserMessages, xkv::TPersistent)
public:
  TXkUserMessages();
  void Assign(xkv::TPersistent* Source) override;

  AnsiString DataSourceNotActive;   // not published
  AnsiString SearchedTextBlank;
  AnsiString SearchedTextNotFound;  // "%s" stands for the searched text
};

class TXkUserDialogInfo : public xkv::TPersistent {
  XKV_CLASS(TXkUserDialogInfo, xkv::TPersistent)
public:
  TXkUserDialogInfo();
  void Assign(xkv::TPersistent* Source) override;

  AnsiString BtnClose;
  AnsiString BtnNext;
  AnsiString ChkCaseSentitive;
  AnsiString ChkWholeWords;
  AnsiString GrpDirection;
  AnsiString GrpFields;
  AnsiString GrpOptions;
  AnsiString GrpOrigin;
  AnsiString LblSearchText;
  AnsiString RbBackward;
  AnsiString RbForward;
  AnsiString RbFromBeginning;
  AnsiString RbFromCursor;
};

class TXkUserIntl : public xkv::TComponent {
  XKV_CLASS(TXkUserIntl, xkv::TComponent)
public:
  explicit TXkUserIntl(xkv::TComponent* AOwner);
  ~TXkUserIntl() override;

  // Setting one of the three copies the given object's values into the component's own.
  xkv::TFont* DialogFont() const { return dialogFont_; }
  void SetDialogFont(xkv::TFont* Value) { dialogFont_->Assign(Value); }
  TXkUserMessages* UserMessages() const { return userMessages_; }
  void SetUserMessages(TXkUserMessages* Value) { userMessages_->Assign(Value); }
  TXkUserDialogInfo* UserDialogInfo() const { return userDialogInfo_; }
  void SetUserDialogInfo(TXkUserDialogInfo* Value) { userDialogInfo_->Assign(Value); }

private:
  xkv::TFont* dialogFont_;
  TXkUserMessages* userMessages_;
  TXkUserDialogInfo* userDialogInfo_;
};

}  // namespace vorn

// What a dialog asks of the document form that owns it about the user's stored options: one value of
// a section and key of this program's user-defined settings, as a Boolean with a default. The
// document form implements it; dialogs reach it through their owner.
#pragma once

#include "platform/rtl/Types.h"

namespace vorn {

class IUserSettings {
public:
  // Never raises: a missing section or key, or a failed server call, gives Default.
  virtual bool GetUserSettingBool(const xkv::AnsiString& Section, const xkv::AnsiString& Key, bool Default) = 0;

protected:
  ~IUserSettings() = default;
};

}  // namespace vorn

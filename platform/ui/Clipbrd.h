// The process clipboard (text only).
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

// Keeps one text with a separate flag, so that an empty text that was set still differs from a
// clipboard that holds nothing.
class TClipboard {
public:
  const AnsiString& AsText() const { return text_; }
  void SetAsText(const AnsiString& text) {
    text_ = text;
    hasText_ = true;
  }
  bool HasText() const { return hasText_; }
  void Clear() {
    text_.clear();
    hasText_ = false;
  }

private:
  AnsiString text_;
  bool hasText_ = false;
};

TClipboard* Clipboard();

}  // namespace xkv

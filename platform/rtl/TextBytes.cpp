// Cutting texts to a byte count.
#include "platform/rtl/TextBytes.h"

#include "platform/rtl/CodePage.h"

namespace xkv {

// Walks from the start because only the preceding bytes tell whether a byte leads a pair: one
// single and two double-byte characters cut to 4 bytes keep 3.
AnsiString CutToBytes(const AnsiString& Text, size_t Bytes) {
  if (Text.size() <= Bytes) return Text;
  size_t end = 0;
  while (end < Bytes) {
    size_t next = end + (IsDBCSLeadByte(static_cast<Byte>(Text[end])) && end + 1 < Text.size() ? 2 : 1);
    if (next > Bytes) break;
    end = next;
  }
  return Text.substr(0, end);
}

}  // namespace xkv

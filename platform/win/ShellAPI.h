// The shell's execute requests. Headless: a request is recorded and nothing is started, so the
// workbench and the tests can see what would have opened.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace xkv {

constexpr UINT SEE_MASK_INVOKEIDLIST = 0x0000000C;

struct TShellExecuteInfo {
  UINT fMask = 0;
  HWND hwnd = 0;
  AnsiString lpVerb;
  AnsiString lpFile;
  AnsiString lpParameters;
  AnsiString lpDirectory;
  int nShow = 1;
};

// Records the request; true.
bool ShellExecuteEx(TShellExecuteInfo& info);
const std::vector<TShellExecuteInfo>& ShellRequests();
void ClearShellRequests();

}  // namespace xkv

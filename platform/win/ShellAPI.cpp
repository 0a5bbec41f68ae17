// Recorded shell requests.
#include "platform/win/ShellAPI.h"

namespace xkv {

namespace {
// Copies each execute request to the end of one function-local static list, which ShellRequests
// exposes by reference and ClearShellRequests empties in place.
std::vector<TShellExecuteInfo>& Requests() {
  static std::vector<TShellExecuteInfo> requests;
  return requests;
}
}  // namespace

bool ShellExecuteEx(TShellExecuteInfo& info) {
  Requests().push_back(info);
  return true;
}

const std::vector<TShellExecuteInfo>& ShellRequests() { return Requests(); }

void ClearShellRequests() { Requests().clear(); }

}  // namespace xkv

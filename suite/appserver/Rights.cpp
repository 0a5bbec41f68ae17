// Rights from POWER_DATA.
#include "suite/appserver/Rights.h"

#include <vector>

#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

std::vector<AnsiString> Fields(const AnsiString& text) {
  std::vector<AnsiString> out(1);
  for (char c : text) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Character at a 1-based position is "Y".
bool YesAt(const AnsiString& field, size_t position) { return field.size() >= position && field[position - 1] == 'Y'; }

}  // namespace

TServerRights::TServerRights(const AnsiString& powerData, const AnsiString& userId, std::set<AnsiString> groups)
    : user_(userId), groups_(std::move(groups)) {
  if (powerData.empty()) return;
  std::vector<AnsiString> f = Fields(powerData);
  f.resize(6);
  perDocument_ = xkv::SameText(f[2], "Y");
  add_ = YesAt(f[3], 9);
  for (int action : {raModify, raDelete}) {
    own_[action] = YesAt(f[3], 2 + static_cast<size_t>(action));
    group_[action] = YesAt(f[4], 2 + static_cast<size_t>(action));
    other_[action] = YesAt(f[5], 2 + static_cast<size_t>(action));
  }
}

bool TServerRights::Can(TAction action, const AnsiString& creator, const AnsiString& group) const {
  if (!perDocument_ || creator.empty() || creator == user_) return own_[action];
  return groups_.count(group) ? group_[action] : other_[action];
}

}  // namespace suite::appserver

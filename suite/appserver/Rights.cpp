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

// Per action: its 1-based position in field 3 (own or all documents) and in fields 4 and 5 (group
// and other documents), and the words of its refusal.
struct TActionRule {
  size_t OwnPosition;
  size_t GroupPosition;
  const char* Verb;
};
const TActionRule kRules[TServerRights::raActionCount] = {
    {2, 2, "修改"}, {3, 3, "删除"}, {4, 4, "审核"}, {5, 5, "取消审核"}, {12, 7, "作废"},
};

}  // namespace

TServerRights::TServerRights(const AnsiString& powerData, const AnsiString& userId, std::set<AnsiString> groups)
    : user_(userId), groups_(std::move(groups)) {
  if (powerData.empty()) return;
  std::vector<AnsiString> f = Fields(powerData);
  f.resize(6);
  perDocument_ = xkv::SameText(f[2], "Y");
  add_ = YesAt(f[3], 9);
  for (int action = 0; action < raActionCount; ++action) {
    own_[action] = YesAt(f[3], kRules[action].OwnPosition);
    group_[action] = YesAt(f[4], kRules[action].GroupPosition);
    other_[action] = YesAt(f[5], kRules[action].GroupPosition);
  }
}

bool TServerRights::Can(TAction action, const AnsiString& creator, const AnsiString& group) const {
  if (!perDocument_ || creator.empty() || creator == user_) return own_[action];
  return groups_.count(group) ? group_[action] : other_[action];
}

AnsiString TServerRights::Refusal(TAction action) {
  return AnsiString("您没有") + kRules[action].Verb + "此资料的权限";
}

}  // namespace suite::appserver

// The server's reading of a user's POWER_DATA, so that deltas are checked against the same rights
// the client shows: add, and modify or delete of own documents, of the user's groups' documents
// and of other groups' documents (the last two only when field 2 asks for checks per document).
#pragma once

#include <set>

#include "platform/rtl/Types.h"

namespace suite::appserver {

using xkv::AnsiString;

class TServerRights {
public:
  enum TAction { raModify, raDelete };

  TServerRights() = default;
  // POWER_DATA: fields separated by ","; field 2 "Y" decides per document; field 3 positions 2 and 3
  // modify and delete of own documents (of all documents without field 2), position 9 add; fields
  // 4 and 5 positions 2 and 3 the same for documents of the user's groups and of other groups.
  TServerRights(const AnsiString& powerData, const AnsiString& userId, std::set<AnsiString> groups);

  bool CanAdd() const { return add_; }
  // Whether the user may change a stored document with this creator and group.
  bool Can(TAction action, const AnsiString& creator, const AnsiString& group) const;

private:
  bool add_ = false;
  bool perDocument_ = false;
  bool own_[2] = {false, false};
  bool group_[2] = {false, false};
  bool other_[2] = {false, false};
  AnsiString user_;
  std::set<AnsiString> groups_;
};

}  // namespace suite::appserver

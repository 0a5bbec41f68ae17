// The server's reading of a user's POWER_DATA, so that writes are checked against the same rights
// the client shows: add, and modify, delete, confirm, unconfirm and void of own documents, of the
// user's groups' documents and of other groups' documents (the last two only when field 2 asks for
// checks per document).
#pragma once

#include <set>

#include "platform/rtl/Types.h"

namespace suite::appserver {

using xkv::AnsiString;

class TServerRights {
public:
  enum TAction { raModify, raDelete, raConfirm, raUnconfirm, raVoid, raActionCount };

  TServerRights() = default;
  // POWER_DATA: fields separated by ","; field 2 "Y" decides per document; field 3 positions 2 to 5
  // modify, delete, confirm and unconfirm of own documents (of all documents without field 2),
  // position 12 void, position 9 add; fields 4 and 5 positions 2 to 5 and 7 the same for documents
  // of the user's groups and of other groups.
  TServerRights(const AnsiString& powerData, const AnsiString& userId, std::set<AnsiString> groups);

  bool CanAdd() const { return add_; }
  // Whether the user may do the action on a stored document with this creator and group: an empty
  // creator or the user's own ID makes it an own document.
  bool Can(TAction action, const AnsiString& creator, const AnsiString& group) const;
  // The text of a refusal of the action ("您没有修改此资料的权限").
  static AnsiString Refusal(TAction action);

private:
  bool add_ = false;
  bool perDocument_ = false;
  bool own_[raActionCount] = {};
  bool group_[raActionCount] = {};
  bool other_[raActionCount] = {};
  AnsiString user_;
  std::set<AnsiString> groups_;
};

}  // namespace suite::appserver

// "XKVPagerC.Class1", the suite's message pager: ShowSendVantor(var sender, [company, program],
// message, Unassigned) opens the send window, where the user chooses the receiver among the other
// active users of the company (table ADMMF); the message is stored for the receiver in table XKVMS
// with sender, company, program and time. Answers True when sent, False when the window is
// cancelled. A sender who is no active user of the company, or an empty message, raises
// EOleException and nothing is stored. Headless, the window is a choice of the dialog service: the
// items are the user IDs, each shown with the user's name.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/SqlDatabase.h"

namespace suite::pager {

using xkv::AnsiString;
using xkv::Variant;

inline constexpr char kPagerProgId[] = "XKVPagerC.Class1";

class TPager : public xkv::TAutoObject {
public:
  // Without a database file, the registered company database (COPNV01S.Class1) is opened at the
  // first message.
  explicit TPager(AnsiString databaseFile = {});
  ~TPager();

private:
  Variant Send(xkv::VariantArgs& args);
  appserver::TSqlDatabase& Database();

  AnsiString file_;
  std::unique_ptr<appserver::TSqlDatabase> db_;
};

}  // namespace suite::pager

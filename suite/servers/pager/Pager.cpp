// The message pager.
#include "suite/servers/pager/Pager.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/HostDatabase.h"

namespace suite::pager {

namespace {


// Leaves by exception, so the checks in Send need no return of their own and nothing below a
// failed one runs.
[[noreturn]] void Refuse(const AnsiString& reason) { throw xkv::EOleException(reason, 0, kPagerProgId); }

}  // namespace

TPager::TPager(AnsiString databaseFile) : file_(std::move(databaseFile)) {
  Method("ShowSendVantor", [this](xkv::VariantArgs& a) { return Send(a); });
}

TPager::~TPager() = default;

appserver::TSqlDatabase& TPager::Database() {
  // The connection is opened once and kept for later calls. If opening throws, db_ stays null and
  // the next call tries again.
  if (!db_)
    db_ = std::make_unique<appserver::TSqlDatabase>(file_.empty() ? appserver::RegisteredDatabase() : file_,
                                                    appserver::TSqlDatabase::dmReadWrite);
  return *db_;
}

Variant TPager::Send(xkv::VariantArgs& args) {
  AnsiString sender = xkv::Trim(xkv::Arg(args, 0).ToStr());
  Variant where = xkv::Arg(args, 1);
  AnsiString company = ItemOf(where, 0).ToStr(), program = ItemOf(where, 1).ToStr();
  AnsiString message = xkv::Arg(args, 2).ToStr();
  if (xkv::Trim(message).empty()) Refuse("There is no message to send");
  // The third column is 1 in the sender's own row and 0 in the others, so one pass both proves
  // that the sender is an active user of the company and collects the possible receivers.
  appserver::TSqlStatement users = Database().Prepare(
      "SELECT MF001, MF002, MF001 = ?1 FROM ADMMF WHERE MF003 = ?2 AND MF005 = 'Y' ORDER BY MF001");
  users.Bind(1, sender);
  users.Bind(2, company);
  xkv::TDialogRecord record;
  record.Caption = "发送消息";
  record.Text = message;
  bool senderFound = false;
  while (users.Step()) {
    if (users.Integer(2)) {
      senderFound = true;
      continue;
    }
    record.Buttons.push_back(users.Text(0));
    record.ButtonCaptions.push_back(users.Text(0) + " " + users.Text(1));
  }
  // Must come after the loop, because the sender's row can be the last one, and before the window
  // opens.
  if (!senderFound) Refuse(sender + " is no active user of the company " + company);
  AnsiString receiver = xkv::DialogService().Choose(record);
  // An empty choice means the window was cancelled; returning here keeps the table untouched.
  if (receiver.empty()) return Variant(false);
  appserver::TSqlStatement insert = Database().Prepare(
      "INSERT INTO XKVMS (MS002, MS003, MS004, MS005, MS006, MS007) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // The order is that of the columns MS002 to MS007; values[0], the company, is bound to ?1, as
  // parameters count from 1.
  const AnsiString values[] = {company, program, sender, receiver, message,
                               xkv::FormatDateTime("yyyymmddhhnnsszzz", xkv::Now())};
  for (int i = 0; i < 6; ++i) insert.Bind(i + 1, values[i]);
  insert.Step();
  return Variant(true);
}

}  // namespace suite::pager

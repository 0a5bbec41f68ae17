// The account tree.
#include "suite/servers/codewell/CodeWindow.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/LookupDefinitions.h"

namespace suite::codewell {

namespace {

// Lets the user pick an account code and answers the pick. ShowTree accepts only the account
// table, finds a look-up definition, runs its list query and offers each row through the dialog
// service, labelled with the class that ClassOf finds for it. The database is either handed in or
// opened at first use, and is then kept for later calls.
constexpr const char* kCodeTable = "ACTMA";
constexpr const char* kAllAccounts = "09";


// The name of the class whose prefix begins the code (the longest such prefix), '' for none.
AnsiString ClassOf(const AnsiString& code, const Variant& classes) {
  AnsiString name, prefix;
  // An empty result is an empty Variant without bounds, hence the test before HighBound. With the
  // prefixes "1" and "11", the code "1101" takes the class of "11", whatever the row order; an
  // empty prefix never matches, as its size must exceed that of the best so far.
  for (int i = 0; !classes.IsEmpty() && i <= classes.HighBound(1); ++i) {
    AnsiString p = classes[i][0].ToStr();
    if (p.size() > prefix.size() && code.compare(0, p.size(), p) == 0) {
      prefix = p;
      name = classes[i][1].ToStr();
    }
  }
  return name;
}

}  // namespace

TCodeWindow::TCodeWindow(std::shared_ptr<THostDatabase> db) : db_(std::move(db)) {
  Method("ShowTree", [this](xkv::VariantArgs& a) { return ShowTree(xkv::Arg(a, 0)); });
}

THostDatabase& TCodeWindow::Database() {
  if (!db_) db_ = std::make_shared<THostDatabase>(appserver::RegisteredDatabase());
  return *db_;
}

Variant TCodeWindow::ShowTree(const Variant& params) {
  if (!xkv::SameText(ItemOf(params, 0).ToStr(), kCodeTable))
    throw xkv::EOleException("The code window shows the table " + AnsiString(kCodeTable) + " only", 0,
                             kCodeWindowProgId);
  AnsiString current = ItemOf(params, 3).ToStr();
  Variant filter = ItemOf(params, 4);
  // A filter array whose table name is blank counts as no filter, so the full account list is
  // shown.
  bool filtered = filter.IsArray() && !xkv::Trim(ItemOf(filter, 0).ToStr()).empty();
  if (filtered && !xkv::SameText(ItemOf(filter, 0).ToStr(), kCodeTable))
    throw xkv::EOleException("The account tree filters by look-ups of " + AnsiString(kCodeTable) + " only", 0,
                             kCodeWindowProgId);
  TLookupDefinition def = filtered ? FindLookup(Database(), ItemOf(filter, 0).ToStr(), ItemOf(filter, 1).ToStr())
                                   : FindLookup(Database(), kCodeTable, kAllAccounts);
  if (def.ListSql.empty()) throw xkv::EOleException("The filter " + def.Title + " lists no accounts", 0, kCodeWindowProgId);
  // Only a filter brings query parameters, from its third item; the default look-up runs with
  // none.
  Variant accounts = Database().Select(def.ListSql, filtered ? ParamList(ItemOf(filter, 2)) : std::vector<Variant>());
  Variant classes = Database().Select("SELECT MC001, MC002 FROM ACTMC ORDER BY MC001");
  xkv::TDialogRecord record;
  record.Caption = def.Title;
  record.Text = current;
  for (int i = 0; !accounts.IsEmpty() && i <= accounts.HighBound(1); ++i) {
    AnsiString code = accounts[i][0].ToStr();
    // The button carries the bare code, which is what Choose hands back; class and name appear
    // only in the caption, as in "Assets / 1101 Cash".
    record.Buttons.push_back(code);
    record.ButtonCaptions.push_back(ClassOf(code, classes) + " / " + code + " " + ItemOf(accounts[i], 1).ToStr());
  }
  AnsiString chosen = xkv::DialogService().Choose(record);
  // An empty choice keeps the code the caller passed in, so closing the window without choosing
  // does not clear the field.
  return Variant(chosen.empty() ? current : chosen);
}

}  // namespace suite::codewell

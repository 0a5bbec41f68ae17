// The attachment server.
#include "suite/servers/annex/Annex.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/InstallFolders.h"
#include "suite/servers/annex/AnnexForm.h"

namespace suite::annex {

namespace {

// Serves the attachment window of one document over automation. Init checks the six values and the
// user, builds the document's store and clears its folder of unlisted files; ShowModal then opens
// a fresh form over that store, so Init has to succeed first. The store, the user and the edit
// flag are shared between the two calls and stay in place for further ShowModal calls until the
// next successful Init.
constexpr const char* kEditMode = "1";
constexpr int kInitValues = 6;

[[noreturn]] void Refuse(const AnsiString& reason) { throw xkv::EOleException(reason, 0, kAnnexProgId); }

}  // namespace

TAnnex::TAnnex(AnsiString databaseFile, AnsiString serverFolder)
    : databaseFile_(std::move(databaseFile)), serverFolder_(std::move(serverFolder)) {
  Method("Init", [this](xkv::VariantArgs& a) {
    Init(xkv::Arg(a, 0));
    return xkv::Variant();
  });
  Property("ParentHandle", [this] { return parentHandle_; }, [this](const xkv::Variant& v) { parentHandle_ = v; });
  Method("ShowModal", [this](xkv::VariantArgs&) { return ShowModal(); });
}

TAnnex::~TAnnex() = default;

void TAnnex::Init(const xkv::Variant& values) {
  // The count comes from both bounds, so arrays running 0..5 and 1..6 both pass as six values.
  if (!values.IsArray() || values.HighBound(1) - values.LowBound(1) + 1 != kInitValues)
    Refuse("Init takes [company, user, program, document key, key fields, mode]");
  auto value = [&values](int i) { return values[values.LowBound(1) + i].ToStr(); };
  // The key values and key fields are not trimmed: a blank in the key values becomes part of the
  // folder name.
  TDocumentKey key{xkv::Trim(value(0)), xkv::Trim(value(2)), value(3), value(4)};
  AnsiString user = xkv::Trim(value(1));
  if (key.Company.empty() || user.empty() || key.Program.empty() || key.KeyValues.empty())
    Refuse("Init needs the company, the user, the program and the document key");
  AnsiString file = databaseFile_.empty() ? appserver::RegisteredDatabase() : databaseFile_;
  // Built in a local and moved into store_ only after the user check and the sweep, so a refused
  // Init leaves the earlier document in place.
  auto store = std::make_unique<TAttachmentStore>(file, serverFolder_.empty() ? ServerFolder() : serverFolder_, key);
  appserver::TSqlDatabase db(file, appserver::TSqlDatabase::dmReadOnly);
  appserver::TSqlStatement st = db.Prepare("SELECT 1 FROM ADMMF WHERE MF001 = ?1 AND MF003 = ?2 AND MF005 = 'Y'");
  st.Bind(1, user);
  st.Bind(2, key.Company);
  if (!st.Step()) Refuse(user + " is no active user of the company " + key.Company);
  store->Sweep();
  store_ = std::move(store);
  user_ = user;
  // Compared exactly: " 1" or an empty mode gives a list that cannot be changed.
  editable_ = value(5) == kEditMode;
}

xkv::Variant TAnnex::ShowModal() {
  if (!store_) Refuse("ShowModal needs Init first");
  std::unique_ptr<TfrmAnnex> form(xkv::New<TfrmAnnex>(nullptr));
  // The form gets a bare pointer, valid because the form is destroyed on return while store_ lives
  // on.
  form->Open(store_.get(), user_, editable_);
  return xkv::Variant(form->ShowModal());
}

}  // namespace suite::annex

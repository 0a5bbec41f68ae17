// The language-package fixture.
#include "framework/base/LangFixture.h"

namespace langtest {

using namespace xkv;

// Packages find properties by their registered names, so a member left out here could not be set
// from a package. The form registers nothing of its own and relies on what TForm offers.
XKV_DEFINE_CLASS(TTestDataModule, TDataModule, meta.Field("Caption", &TTestDataModule::Caption))
XKV_DEFINE_CLASS(TCaptionItem, TCollectionItem, meta.Field("Caption", &TCaptionItem::Caption))
XKV_DEFINE_CLASS(TColumnHolder, TComponent, meta.Property("Columns", &TColumnHolder::Columns))
XKV_DEFINE_CLASS(TLangTestForm, TForm)

TColumnHolder::TColumnHolder(TComponent* owner)
    : TComponent(owner), columns_(std::make_unique<TCollection>(&TCollection::Factory<TCaptionItem>)) {
  // The cast holds because the collection was built with the factory for TCaptionItem.
  for (int i = 0; i < 3; ++i) static_cast<TCaptionItem*>(columns_->Add())->Caption = "col" + std::to_string(i);
}

namespace {

// Owner and parent are separate: the owner frees the component, the parent shows it. The constexpr
// test drops SetParent for types that are not controls, such as the data module.
template <class T>
T* Make(TComponent* owner, const char* name, TWinControl* parent = nullptr) {
  auto* c = new T(owner);
  c->SetName(name);
  if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(parent);
  return c;
}

}  // namespace

TLangTestForm::TLangTestForm(TComponent* owner) : TForm(owner) {
  SetName("frmLangTest");
  edName = Make<TEdit>(this, "edName", this);
  edCode = Make<TEdit>(this, "edCode", this);
  cbKind = Make<TComboBox>(this, "cbKind", this);
  cbKind->Items()->Add("one");
  cbKind->Items()->Add("two");
  // The second entry is selected so that a test can see the selection survive changes to the list.
  cbKind->SetItemIndex(1);
  mmNote = Make<TMemo>(this, "mmNote", this);
  btnSave = Make<TButton>(this, "btnSave", this);
  // Owned by the edit but shown on the form, so it is reached only by going through the edit's own
  // components.
  lblInner = Make<TLabel>(edName, "lblInner", this);
  lvList = Make<TColumnHolder>(this, "lvList");
  dmMain = Make<TTestDataModule>(this, "dmMain");
  lblField = Make<TLabel>(dmMain, "lblField", this);
  lvReport = Make<TListView>(this, "lvReport", this);
  for (int i = 0; i < 3; ++i) {
    const AnsiString number = std::to_string(i);
    lvReport->Columns()->Add()->SetCaption("c" + number);
    TListItem* item = lvReport->Items()->Add();
    item->SetCaption("i" + number);
    item->SubItems()->Add("s" + number);
  }
  tvTree = Make<TTreeView>(this, "tvTree", this);
  TTreeNode* r = tvTree->Items()->Add(nullptr, "r");
  tvTree->Items()->AddChild(r, "a");
  tvTree->Items()->AddChild(r, "b");
  tvTree->Items()->Add(nullptr, "s");
}

void LangTest::SetUp() {
  Installation::SetUp();
  // Code page 936 selects the CHS folder, the default of WritePackage.
  UseUICodePage("936");
}

// Forms are freed from the last index down, and each one must leave the screen's list for the loop
// to end. Pending messages are handled before the installation is taken down.
void LangTest::TearDown() {
  while (Screen()->FormCount() > 0) Screen()->Forms(Screen()->FormCount() - 1)->Free();
  Application()->ProcessMessages();
  DialogService().Reset();
  Installation::TearDown();
}

std::string LangTest::WritePackage(const std::string& name, const std::string& text, const std::string& code) const {
  return folder_.Write("client/MultiLanguage/" + code + "/" + name + ".Lng", text);
}

void LangTest::UseUICodePage(const std::string& codePage) const {
  WriteClientIni("[CodePage]\r\nUICodePage=" + codePage + "\r\n");
}

// The form has no owner; TearDown finds it through the screen and frees it.
TLangTestForm* LangTest::NewForm() { return New<TLangTestForm>(nullptr); }

}  // namespace langtest

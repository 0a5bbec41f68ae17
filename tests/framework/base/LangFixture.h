// Test fixture: an installation whose client folder holds language packages, and a small form with a
// data module, edits, a combo box, a memo and a component with a collection of captioned columns.
#pragma once

#include "framework/services/Installation.h"
#include "platform/classes/Collection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace langtest {

using xkv::AnsiString;

// A data module with a caption of its own, so root attributes can be seen to reach it.
class TTestDataModule : public xkv::TDataModule {
  XKV_CLASS(TTestDataModule, xkv::TDataModule)
public:
  using TDataModule::TDataModule;
  AnsiString Caption;
};

class TCaptionItem : public xkv::TCollectionItem {
  XKV_CLASS(TCaptionItem, xkv::TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  AnsiString Caption;
};

class TColumnHolder : public xkv::TComponent {
  XKV_CLASS(TColumnHolder, xkv::TComponent)
public:
  explicit TColumnHolder(TComponent* owner);
  xkv::TCollection* Columns() const { return columns_.get(); }

private:
  std::unique_ptr<xkv::TCollection> columns_;
};

class TLangTestForm : public xkv::TForm {
  XKV_CLASS(TLangTestForm, xkv::TForm)
public:
  explicit TLangTestForm(TComponent* owner);
  xkv::TEdit* edName;
  xkv::TEdit* edCode;
  xkv::TComboBox* cbKind;
  xkv::TMemo* mmNote;
  xkv::TButton* btnSave;
  xkv::TLabel* lblInner;   // owned by edName
  TColumnHolder* lvList;
  TTestDataModule* dmMain;
  xkv::TLabel* lblField;   // owned by the data module
  xkv::TListView* lvReport;  // columns c0 to c2, items i0 to i2 with sub-items
  xkv::TTreeView* tvTree;    // root r with the children a and b, then the root s
};

class LangTest : public Installation {
protected:
  void SetUp() override;
  void TearDown() override;
  // Writes client/MultiLanguage/<code>/<name>.Lng.
  std::string WritePackage(const std::string& name, const std::string& text, const std::string& code = "CHS") const;
  void UseUICodePage(const std::string& codePage) const;
  TLangTestForm* NewForm();
};

}  // namespace langtest

// Menus, common controls and the alignment grid free everything they hold, whether they are freed
// with Free or by std::unique_ptr, and a menu kept as a value frees its items too (the sanitizer
// build reports a leak or a use after free).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "UiFixture.h"
#include "platform/classes/StringList.h"
#include "platform/ui/Aligrid.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"

namespace xkv::testing {
namespace {

TMenuItem* ItemOf(TMenuItem* parent, const AnsiString& caption) {
  TMenuItem* item = New<TMenuItem>(nullptr);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

void FillMenu(TMenu* menu) {
  TMenuItem* file = ItemOf(menu->Items(), "&File");
  ItemOf(file, "&Open");
  ItemOf(file, "E&xit");
}

// Makes a control of each family with contents of its own.
const std::function<TComponent*()> kMakers[] = {
    [] {
      auto* menu = New<TMainMenu>(nullptr);
      FillMenu(menu);
      return menu;
    },
    [] {
      auto* pages = New<TPageControl>(nullptr);
      New<TTabSheet>(pages)->SetPageControl(pages);
      return pages;
    },
    [] {
      auto* tabs = New<TTabControl>(nullptr);
      tabs->Tabs()->Add("One");
      return tabs;
    },
    [] {
      auto* bar = New<TStatusBar>(nullptr);
      bar->Panels()->Add()->SetText("Ready");
      return bar;
    },
    [] {
      auto* tree = New<TTreeView>(nullptr);
      tree->Items()->AddChild(tree->Items()->Add(nullptr, "Root"), "Leaf");
      return tree;
    },
    [] {
      auto* list = New<TListView>(nullptr);
      list->Columns()->Add();
      list->Items()->Add()->SubItems()->Add("Sub");
      return list;
    },
    [] {
      auto* grid = New<TStringAlignGrid>(nullptr);
      grid->ProvideCellFont(1, 1);
      TStringList picks;
      picks.Add("A");
      grid->SetCellPickList(1, 1, picks, true);
      return grid;
    },
};

class FreeTest : public UiTest {};

TEST_F(FreeTest, EachControlFreesWhatItHoldsByFree) {
  for (const auto& make : kMakers) {
    TComponent* control = make();
    SCOPED_TRACE(control->ClassName());
    control->Free();
  }
}

TEST_F(FreeTest, EachControlFreesWhatItHoldsByUniquePtr) {
  for (const auto& make : kMakers) {
    std::unique_ptr<TComponent> control(make());
    SCOPED_TRACE(control->ClassName());
  }
}

TEST_F(FreeTest, AMenuKeptAsAValueFreesItsItems) {
  TPopupMenu menu(nullptr);
  FillMenu(&menu);
  EXPECT_EQ(menu.Items()->Count(), 1);
}

}  // namespace
}  // namespace xkv::testing

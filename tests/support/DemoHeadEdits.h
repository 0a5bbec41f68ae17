// The second head page and the data-aware head edits that the demo test forms build alike: each edit
// is named "edt" + its field and bound to the form's master data source.
#pragma once

#include <utility>
#include <vector>

#include "framework/controls/XkvEdit.h"
#include "platform/ui/ComCtrls.h"

namespace demoforms {

inline xkv::TTabSheet* AddHeadPage(xkv::TComponent* owner, xkv::TPageControl* pages) {
  auto* page = xkv::New<xkv::TTabSheet>(owner);
  page->SetName("tbsHead2");
  page->SetPageControl(pages);
  page->SetPageIndex(1);
  return page;
}

inline std::vector<vorn::TXkBtnDBEdit*> AddHeadEdits(
    xkv::TComponent* owner, xkv::TDataSource* source,
    std::initializer_list<std::pair<xkv::TTabSheet*, const char*>> edits) {
  std::vector<vorn::TXkBtnDBEdit*> made;
  for (const auto& [page, field] : edits) {
    auto* edit = xkv::New<vorn::TXkBtnDBEdit>(owner);
    edit->SetName(xkv::AnsiString("edt") + field);
    edit->SetParent(page);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    made.push_back(edit);
  }
  return made;
}

}  // namespace demoforms

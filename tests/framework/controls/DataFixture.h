// A local client data set for the data-aware controls: rows of a code, a "Y"/"N" text, a Boolean
// and a kind, with a data source over it.
#pragma once

#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

namespace vorn::testing {

using namespace xkv;

struct DataFixture {
  explicit DataFixture(TComponent* owner) {
    data = New<TClientDataSet>(owner);
    data->SetName("cdsMain");
    data->FieldDefs().Add("MB001", ftString, 10);
    data->FieldDefs().Add("MB005", ftString, 4);
    data->FieldDefs().Add("MB006", ftBoolean);
    data->FieldDefs().Add("MB007", ftString, 4);
    data->CreateDataSet();
    source = New<TDataSource>(owner);
    source->SetName("dsMain");
    source->SetDataSet(data);
  }
  // Appends a row of texts (an empty text leaves the field null).
  void AddRow(const std::vector<AnsiString>& texts) {
    data->Append();
    for (size_t i = 0; i < texts.size(); ++i)
      if (!texts[i].empty()) data->Fields(static_cast<int>(i))->SetText(texts[i]);
    data->Post();
  }
  TField* Field(const char* name) const { return data->FieldByName(name); }

  TClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
};

}  // namespace vorn::testing

// The commands of the master-detail form with its body: add, modify, delete, query, cancel, save of
// head and lines together, refresh, print through the host, and the required detail keys.
#include "framework/forms/DoubleCF.h"

#include "platform/rtl/SysUtils.h"

namespace vorn {

bool TfrmDouble::DoAdd(bool WithDefaults) {
  const bool result = TfrmSingle::DoAdd(WithDefaults);
  pgHeadChange(this);
  return result;
}

bool TfrmDouble::DoModify() {
  const bool result = TfrmSingle::DoModify();
  pgHeadChange(this);
  return result;
}

bool TfrmDouble::DoDelete(bool Ask) { return TfrmSingle::DoDelete(Ask); }

bool TfrmDouble::DoQuery() {
  const bool result = TfrmSingle::DoQuery();
  pgHeadChange(this);
  return result;
}

bool TfrmDouble::DoCancel(bool Ask) { return TfrmSingle::DoCancel(Ask); }

bool TfrmDouble::DoSave() { return TfrmSingle::DoSave(); }

bool TfrmDouble::DoPrint() { return TfrmSingle::DoPrint(); }

void TfrmDouble::RefreshQuery() { TfrmSingle::RefreshQuery(); }

bool TfrmDouble::CheckRequired(TDataSet* DataSet) { return TfrmSingle::CheckRequired(DataSet); }

void TfrmDouble::LoadRequiredFields() {
  TfrmSingle::LoadRequiredFields();
  HeadPageHeight = pgHead->Height();
}

void TfrmDouble::RunCondition(xkv::TObject* Sender) { TfrmSingle::RunCondition(Sender); }

void TfrmDouble::OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) {
  TfrmSingle::OpenQuery(DataSet, Where, Order);
  TdmDouble* dm = DoubleModule();
  if (dm && DataSet == dm->cdsMain && !dm->cdsBody1->Active()) dm->cdsBody1->Open();
}

bool TfrmDouble::CanChangeByDate() { return true; }
bool TfrmDouble::CheckBodyPresent() { return true; }
void TfrmDouble::PostAllBodyLines() {}
void TfrmDouble::ReopenByKey() {}
bool TfrmDouble::BuildPrintParams(Variant&, Variant&) { return false; }

}  // namespace vorn

// The document form's rights: permission flags from the rights set, per document from its creator
// and group, and the access of the field groups and of the fields the system parameter SYS024 turns
// off. The flags only show and hide commands; the application server checks every write again.
#include "framework/forms/BaseCF.h"

#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

constexpr int kRecordPanel = 3;

// Field lists SYS024 disables, by its value.
struct Sys024Rule {
  const char* Value;
  bool ListA;
  bool ListB;
};
constexpr Sys024Rule kSys024Rules[] = {{"1", true, true}, {"2", false, true}, {"3", true, false}};

// A field group is read-only by its read bit, else disabled unless its edit bit is set.
struct FieldGroupRule {
  AnsiString TfrmBase::*List;
  int ReadBit;
  int EditBit;
};
const FieldGroupRule kFieldGroups[] = {{&TfrmBase::FieldGroupA, prGroupARead, prGroupAEdit},
                                       {&TfrmBase::FieldGroupB, prGroupBRead, prGroupBEdit}};

// The text of a field of the record; '' when the data set has no such field.
AnsiString FieldText(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet ? DataSet->FindField(Name) : nullptr;
  return field ? field->AsString() : AnsiString();
}

// The short hint: the part of a hint before "|".
AnsiString ShortHint(const AnsiString& Hint) {
  size_t bar = Hint.find('|');
  return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

}  // namespace

void TfrmBase::ApplyRights() {
  CanQuery = PowerRights.test(prQuery);
  CanAdd = PowerRights.test(prAdd);
  CanPrint = PowerRights.test(prPrint);
  if (!PowerRights.test(prRecordLevel)) {
    const TDocumentRights own = DocumentRights(PowerRights, doOwn);
    CanModify = own.Modify;
    CanDelete = own.Delete;
    CanConfirm = own.Confirm;
    CanUnconfirm = own.Unconfirm;
    CanVoid = own.Void;
  }
  CanSendForSignOff = PowerRights.test(prSendForSignOff);
  EnableCommands();
}

void TfrmBase::ApplyRecordRights(TDataSet* DataSet) {
  if (PowerRights.test(prRecordLevel)) {
    const TDocumentRights rights =
        DocumentRights(PowerRights, ClassifyDocument(FieldText(DataSet, "CREATOR"), FieldText(DataSet, "USR_GROUP"),
                                                     Brokers->UserID, GroupList));
    CanModify = rights.Modify;
    CanDelete = rights.Delete;
    CanConfirm = rights.Confirm;
    CanUnconfirm = rights.Unconfirm;
    CanVoid = rights.Void;
  }
  ApplyRights();
  ShowRecordPosition(DataSet);
}

void TfrmBase::ShowRecordPosition(TDataSet* DataSet) {
  TdmBase* dm = BaseModule();
  const AnsiString count = xkv::IntToStr(dm ? dm->ServerRecordCount : 0);
  const int recNo = DataSet && DataSet->Active() ? DataSet->RecNo() : 0;
  Status->Panels()->Items(kRecordPanel)->SetText(recNo > 0 ? xkv::IntToStr(recNo) + "/" + count : count);
}

void TfrmBase::ApplySettings() {
  if (TdmBase* dm = BaseModule()) {
    for (const FieldGroupRule& group : kFieldGroups) {
      if (PowerRights.test(group.ReadBit)) SetFieldsAccess(this->*group.List, "ReadOnly");
      else if (!PowerRights.test(group.EditBit)) SetFieldsAccess(this->*group.List, "Disabled");
    }
    AnsiString sys024;
    Brokers->GetSysInfoValue("SYS024", sys024);
    for (const Sys024Rule& rule : kSys024Rules) {
      if (sys024 != rule.Value) continue;
      if (rule.ListA) SetFieldsAccess(Sys024FieldsA, "Disabled");
      if (rule.ListB) SetFieldsAccess(Sys024FieldsB, "Disabled");
    }
    // A hint whose short part is blank would show an empty tip: a blank in front keeps it apart.
    for (int i = 0; i < ControlCount(); ++i) {
      xkv::TControl* control = Controls(i);
      const AnsiString& hint = control->Hint();
      if (!hint.empty() && xkv::Trim(ShortHint(hint)).empty()) control->SetHint(" " + hint);
    }
    dm->LoadNumberDisplaySettings();
  }
  IsFocusPageOne = GetUserSettingBool("InputSettings001", "IsFocusPageOne", true);
  IsKeepOnAdd = GetUserSettingBool("InputSettings002", "IsKeepOnAdd", true);
}

void TfrmBase::SetFieldsAccess(const AnsiString& FieldList, const AnsiString& State) {
  TdmBase* dm = BaseModule();
  if (!dm || FieldList.empty()) return;
  const bool readOnly = State == "ReadOnly";
  if (!readOnly && State != "Disabled") return;
  for (int e = 1; e <= CountFields(FieldList, ";"); ++e) {
    AnsiString fields = GetToken(FieldList, ";", e), name;
    CutHead(fields, ":", name);
    auto* dataSet = dynamic_cast<TDataSet*>(dm->FindComponent(xkv::Trim(name)));
    if (!dataSet) continue;
    for (int f = 1; f <= CountFields(fields, ","); ++f) {
      const AnsiString fieldName = xkv::Trim(GetToken(fields, ",", f));
      TField* field = dataSet->FindField(fieldName);
      if (!field) continue;
      if (readOnly) field->SetReadOnly(true);
      else field->SetVisible(false);
      for (TComponent* c : std::vector<xkv::TComponent*>(ComponentList())) {
        if (!HasProperty(c, "DataField") || !xkv::SameText(GetStrPropByName(c, "DataField"), fieldName)) continue;
        if (readOnly) {
          SetOrdPropByName(c, "ReadOnly", 1);
          SetOrdPropByName(c, "TabStop", 0);
        } else {
          SetStrPropByName(c, "DataField", "");
          SetOrdPropByName(c, "Enabled", 0);
        }
        SetOrdPropByName(c, "Color", Color());
      }
    }
  }
}

}  // namespace vorn

// Recording fakes of the host: a Manager that hands out a validator, a look-up window and a counter,
// each recording every call with its arguments; and a document form that implements the owner-form
// interface with settable answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/data/Brokers.h"
#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace fakes {

using xkv::AnsiString;
using xkv::Variant;
using xkv::VariantArgs;

class FakeObject : public xkv::TAutoObject {
public:
  struct Call {
    AnsiString Name;
    VariantArgs Args;
  };

  // The member answers through fn; each call is recorded with the arguments as they came in.
  void On(const AnsiString& name, std::function<Variant(VariantArgs&)> fn) {
    Method(name, [this, name, fn](VariantArgs& args) {
      calls.push_back({name, args});
      return fn(args);
    });
  }
  void Returns(const AnsiString& name, const Variant& value) {
    On(name, [value](VariantArgs&) { return value; });
  }
  void Raises(const AnsiString& name) {
    On(name, [name](VariantArgs&) -> Variant { throw xkv::EOleException(name + " failed"); });
  }
  // A property whose writes are kept in Props.
  void Prop(const AnsiString& name) {
    Property(name, [this, name] { return Props[name]; }, [this, name](const Variant& v) { Props[name] = v; });
  }

  std::vector<Call> CallsOf(const AnsiString& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (xkv::SameText(c.Name, name)) out.push_back(c);
    return out;
  }
  const Call& LastCall() const { return calls.back(); }
  // Recorded arguments may hold the Manager, which holds the services: the host breaks that cycle.
  void Forget() { calls.clear(); }
  size_t CallCount() const { return calls.size(); }

  std::map<AnsiString, Variant> Props;

private:
  std::vector<Call> calls;
};

inline Variant AsVariant(const std::shared_ptr<FakeObject>& o) { return Variant(xkv::DispatchPtr(o)); }

// The host: Manager with its three services. Messages come from Messages by "type code", else the
// text "<type><code> %s".
struct FakeHost {
  std::shared_ptr<FakeObject> Manager = std::make_shared<FakeObject>();
  std::shared_ptr<FakeObject> Validator = std::make_shared<FakeObject>();
  std::shared_ptr<FakeObject> Pickwin = std::make_shared<FakeObject>();
  std::shared_ptr<FakeObject> Counter = std::make_shared<FakeObject>();
  std::map<AnsiString, AnsiString> Messages;
  xkv::Integer ProductID = 9;

  FakeHost() {
    Manager->Returns("Com_Validator", AsVariant(Validator));
    Manager->Returns("Com_Pickwin", AsVariant(Pickwin));
    Manager->Returns("Com_Counter", AsVariant(Counter));
    Manager->On("ProductID", [this](VariantArgs&) { return Variant(ProductID); });
    Manager->On("GetMessage", [this](VariantArgs& a) {
      AnsiString key = a[0].ToStr() + " " + a[1].ToStr();
      auto it = Messages.find(key);
      return Variant(it != Messages.end() ? it->second : a[0].ToStr() + a[1].ToStr() + " %s");
    });
    Validator->Prop("ProductID");
    Validator->Prop("BaseLimited");
  }
  ~FakeHost() {
    for (auto* o : {&Manager, &Validator, &Pickwin, &Counter}) (*o)->Forget();
  }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;
  Variant ManagerV() const { return AsVariant(Manager); }
};

// A document form as the broker sees it.
class TOwnerForm : public xkv::TForm, public vorn::IOwnerForm {
public:
  explicit TOwnerForm(xkv::TComponent* owner) : xkv::TForm(owner) {}

  void AfterMessage() override { ++AfterMessages; }
  xkv::Byte GetUIMode() const override { return UIMode; }
  void GetUICodePage(AnsiString& Text) const override { Text = UICodePage; }
  void GetSystemCodePage(AnsiString& Text) const override { Text = SystemCodePage; }
  xkv::Integer GetProductCode() override { return ProductCode; }
  bool HasPowerRight(int Bit) override { return Bit >= 0 && Bit < 64 && ((Rights >> Bit) & 1); }
  // Marking conversions: "<text>" for display, "{text}" from input; empty texts stay empty.
  void ConvertForDisplay(const Variant& In, Variant& Out) override { Out = Mark(In, "<", ">"); }
  void ConvertFromInput(const Variant& In, Variant& Out) override { Out = Mark(In, "{", "}"); }
  static Variant Mark(const Variant& In, const char* open, const char* close) {
    return In.ToStr().empty() ? In : Variant(open + In.ToStr() + close);
  }
#if XKV_EDITION >= 9
  vorn::TF2Mode GetF2Mode() override { return F2Mode; }
  void SetF2Params(const Variant& Params) override { F2Params = Params; }
  Variant GetF2Result() override { return F2Result; }
  vorn::TF2Mode F2Mode = vorn::f2mOpen;
  Variant F2Params;
  Variant F2Result;
#endif

  int AfterMessages = 0;
  xkv::Byte UIMode = 0;
  AnsiString UICodePage = "936";
  AnsiString SystemCodePage = "936";
  xkv::Integer ProductCode = 7;
  xkv::Int64 Rights = 0;
};

// A clean dialog service and window layer around each test.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override { xkv::DialogService().Reset(); }
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::DialogService().Reset();
  }
  static std::vector<AnsiString> Boxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(r.Describe());
    return out;
  }
};

// The broker of a document form: user U01 of group G01, company and database DEMO, program VORN74,
// with the fake host's Manager.
inline vorn::TBrokers* DemoBrokers(xkv::TComponent* form, const FakeHost& host) {
  auto* brokers = xkv::New<vorn::TBrokers>(form);
  brokers->Manager = host.ManagerV();
  brokers->UserID = "U01";
  brokers->UserGroup = "G01";
  brokers->CompanyID = "DEMO";
  brokers->DatabaseName = "DEMO";
  brokers->ProgramID = "VORN74";
  return brokers;
}

}  // namespace fakes

// Typed late-bound calls of the host's services.
#include "framework/data/HostServices.h"

#include "platform/rtl/Exceptions.h"

namespace vorn {
// Wraps the late-bound members of the host's objects in typed functions, so that member names and
// argument order stand in one place. Most methods with arguments go through CallByRef, which
// copies the variants into an argument list, makes the call and copies the list back in the same
// order. Callers thus see what the server wrote, and a call that raises leaves their variants
// unchanged. Wrappers that take constant arguments copy them into locals first, which drops any
// changes made to those.
Variant CallByRef(const Variant& object, const AnsiString& name, std::initializer_list<Variant*> refs) {
  VariantArgs args;
  args.reserve(refs.size());
  for (Variant* r : refs) args.push_back(*r);
  Variant result = object.Call(name, args);
  size_t i = 0;
  for (Variant* r : refs) *r = args[i++];
  return result;
}

Variant ComValidator(const Variant& manager) { return manager.Get("Com_Validator"); }
Variant ComPickwin(const Variant& manager) { return manager.Get("Com_Pickwin"); }
Variant ComCounter(const Variant& manager) { return manager.Get("Com_Counter"); }
// Raises when the manager does, which callers such as ProductCodeOrDefault rely on to choose a
// fallback.
Integer ProductID(const Variant& manager) { return manager.Get("ProductID").AsInteger(); }

AnsiString GetHostMessage(const Variant& manager, const AnsiString& msgType, const AnsiString& msgCode) {
  return manager.Call("GetMessage", {msgType, msgCode}).ToStr();
}

Integer DependencyVersion(const Variant& manager) { return manager.Call("DependencyVersion").AsInteger(); }
void ConnectManager(const Variant& manager) { manager.Call("Connect"); }
void CallHelp(const Variant& manager, const Variant& prefixAndTopic) { manager.Call("CallHelp", {prefixAndTopic}); }

// All five arguments can be overwritten by the host, so pass copies of anything that must survive
// the call.
Variant ExecWork(const Variant& manager, Variant& a, Variant& b, Variant& options, Variant& mode, Variant& out) {
  return CallByRef(manager, "ExecWork", {&a, &b, &options, &mode, &out});
}

void PrepareValidator(const Variant& validator, Integer productId, const Variant& baseLimited) {
  const std::pair<const char*, Variant> settings[] = {{"ProductID", productId}, {"BaseLimited", baseLimited}};
  for (const auto& [name, value] : settings) {
    // The try sits inside the loop, so a refused ProductID does not keep BaseLimited from being
    // set. Exceptions other than EOleError still reach the caller.
    try {
      validator.Put(name, value);
    } catch (const xkv::EOleError&) {
      // A validator without the setting (or with it read-only) checks by its own defaults.
    }
  }
}

bool CheckValue(const Variant& validator, const AnsiString& table, const AnsiString& number, Variant& database,
                Variant& params, Variant& result) {
  // Table and number need variants of their own because CallByRef takes addresses; what the
  // validator writes into them is lost, unlike database, params and result.
  Variant t(table), n(number);
  return CallByRef(validator, "CheckValue", {&t, &n, &database, &params, &result}).AsBoolean();
}

bool QueryData(const Variant& validator, const AnsiString& table, const AnsiString& number, Variant& database,
               Variant& params, Variant& result) {
  Variant t(table), n(number);
  return CallByRef(validator, "QueryData", {&t, &n, &database, &params, &result}).AsBoolean();
}

bool QueryMaxSeq(const Variant& validator, Variant& table, Variant& keyFields, Variant& keyValues, Variant& date,
                 Variant& program, Variant& database, Variant& number) {
  // The boolean tells whether a number was found; the number itself comes back in the last
  // argument.
  return CallByRef(validator, "QueryMaxSeq", {&table, &keyFields, &keyValues, &date, &program, &database, &number})
      .AsBoolean();
}

Variant GetSysInfo(const Variant& counter, Variant& company) { return CallByRef(counter, "GetSysInfo", {&company}); }

Variant GetCounter(const Variant& counter, Variant& function, Variant& params, const Variant& company,
                   const Variant& database) {
  // The counter takes company and database as one two-element array, in this order.
  Variant companyAndDatabase = xkv::VarArrayOf({company, database});
  return CallByRef(counter, "GETCOUNTER", {&function, &params, &companyAndDatabase});
}

Variant F2GetData(const Variant& pickwin, Variant& lookupParams) {
  return CallByRef(pickwin, "F2GetData", {&lookupParams});
}

Variant ShowInputDay(const Variant& pickwin, const Variant& rocFlagDateDatabase) {
  // Called directly, without the copy-back of CallByRef, so the chosen day is in the return value.
  return pickwin.Call("ShowInputDay", {rocFlagDateDatabase});
}

Integer GetPhrase2(const Variant& pickwin, const Variant& user, const Variant& company, const Variant& window,
                   Variant& text) {
  // Only the text is handed back to the caller; changes to the other three end in these locals.
  Variant u(user), c(company), w(window);
  return CallByRef(pickwin, "GetPhrase2", {&u, &c, &w, &text}).AsInteger();
}

Variant ShowCharaters(const Variant& pickwin, Variant& user, Variant& company, Variant& kind, const Variant& flag,
                      Variant& windowText) {
  Variant f(flag);
  return CallByRef(pickwin, "ShowCharaters", {&user, &company, &kind, &f, &windowText});
}

Variant GetCalcValue(const Variant& pickwin, Variant& text, const Variant& window) {
  Variant w(window);
  return CallByRef(pickwin, "GetCalcValue", {&text, &w});
}

void ShowSendVantor(const Variant& pager, Variant& user, const Variant& companyAndProgram, const Variant& text) {
  // The fourth argument goes out empty and is ignored afterwards, as is the return value of the
  // call.
  Variant cp(companyAndProgram), t(text), unused;
  CallByRef(pager, "ShowSendVantor", {&user, &cp, &t, &unused});
}

}  // namespace vorn

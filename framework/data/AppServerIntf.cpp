// Typed late-bound calls of the application server.
#include "framework/data/AppServerIntf.h"

namespace vorn {

// Gives the application server's late-bound methods typed C++ signatures: each function passes its
// arguments under a method name and converts the result where a plain type is wanted. Functions
// that take a non-const Variant& use CallByRef with addresses, so the server can write into the
// caller's variables; the others pass values through Call. No state is kept here between calls.
Integer AppConnect(const Variant& appServer, Variant& connectParams) {
  return CallByRef(appServer, "Connect", {&connectParams}).AsInteger();
}

AnsiString SvrData(const Variant& appServer) { return appServer.Call("SvrData").ToStr(); }
Variant WhatIs(const Variant& appServer, const AnsiString& name) { return appServer.Call("Whatis", {name}); }
void SetIsSeq(const Variant& appServer, bool serverNumbers) { appServer.Call("SetIsSeq", {serverNumbers}); }
void SetTopRow(const Variant& appServer, Integer rows) { appServer.Call("SetTopRow", {rows}); }
Integer GetRecCount(const Variant& appServer) { return appServer.Call("GetRecCount").AsInteger(); }

Variant GetBaseLimitedRecs(const Variant& appServer, Variant& permissionGroup, Variant& keyCondition,
                           Integer rowCount) {
  // CallByRef needs an address, so the count gets a local variant. Anything written back to it is
  // lost on return, while changes to the other two arguments reach the caller.
  Variant rows(rowCount);
  return CallByRef(appServer, "GetBaseLimitedRecs", {&permissionGroup, &keyCondition, &rows});
}

Variant GetBaseLimitedValues(const Variant& appServer, const AnsiString& area) {
  return appServer.Call("GetBaseLimitedValues", {area});
}

AnsiString GetFormat(const Variant& appServer, const AnsiString& company, const AnsiString& program) {
  return appServer.Call("GetFormat", {company, program}).ToStr();
}

void LoadTable(const Variant& appServer, const Variant& userAndProgram) { appServer.Call("LoadTable", {userAndProgram}); }

AnsiString InsertConTable(const Variant& appServer, const Variant& scheme) {
  return appServer.Call("InsertConTable", {scheme}).ToStr();
}

AnsiString DeleteConTable(const Variant& appServer, const Variant& scheme) {
  return appServer.Call("DeleteConTable", {scheme}).ToStr();
}

AnsiString ChangeConName(const Variant& appServer, Variant& oldName, Variant& newName) {
  // Both names go by address, so a caller that needs the old values afterwards must keep copies.
  return CallByRef(appServer, "ChangeConName", {&oldName, &newName}).ToStr();
}

}  // namespace vorn

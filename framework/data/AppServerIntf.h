// The application server's providers and its late-bound AppServer methods, named in one place.
// Arguments marked var are passed by reference: the server may write them back.
#pragma once

#include "framework/data/HostServices.h"

namespace vorn {

namespace provider {
constexpr const char* Main = "pvdMain";          // document master; detail rows nested as "qryBody"
constexpr const char* Color = "pvdColor";        // colour data; detail colours nested as "qryBodyColor"
constexpr const char* ConSave = "pvdConSave";    // saved query schemes of user and program
constexpr const char* BodyField = "qryBody";
constexpr const char* BodyColorField = "qryBodyColor";
}  // namespace provider

// Connect(var ConnectParams): 0 when the session is accepted.
Integer AppConnect(const Variant& appServer, Variant& connectParams);
// The server parameters as name=value lines.
AnsiString SvrData(const Variant& appServer);
// "TODAY", "SQLTYPE" or "SEQNO".
Variant WhatIs(const Variant& appServer, const AnsiString& name);
void SetIsSeq(const Variant& appServer, bool serverNumbers);
void SetTopRow(const Variant& appServer, Integer rows);
Integer GetRecCount(const Variant& appServer);
// Answers [count, keys of the rows the user may use].
Variant GetBaseLimitedRecs(const Variant& appServer, Variant& permissionGroup, Variant& keyCondition,
                           Integer rowCount);
// The values of the area's table the user may use: [[column, [values]], ...], Null without limits.
Variant GetBaseLimitedValues(const Variant& appServer, const AnsiString& area);
AnsiString GetFormat(const Variant& appServer, const AnsiString& company, const AnsiString& program);
void LoadTable(const Variant& appServer, const Variant& userAndProgram);
// Answers an error text, empty when the scheme was stored.
AnsiString InsertConTable(const Variant& appServer, const Variant& scheme);
// Answer an error text, empty when the scheme was deleted (renamed).
AnsiString DeleteConTable(const Variant& appServer, const Variant& scheme);
AnsiString ChangeConName(const Variant& appServer, Variant& oldName, Variant& newName);

}  // namespace vorn

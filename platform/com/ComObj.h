// Creating automation objects by program ID: built-in registrations first, then plug-in shared
// objects named in the registry file under HKEY_CLASSES_ROOT\<ProgID> (value "Library").
#pragma once

#include <functional>

#include "platform/rtl/Dispatch.h"

namespace xkv {

using ComFactory = std::function<DispatchPtr()>;

// Registers (or, with an empty factory, removes) a built-in server for a program ID.
void RegisterComServer(const AnsiString& progId, ComFactory factory);
bool IsComServerRegistered(const AnsiString& progId);

// Creates the object; raises EOleSysError "Invalid class string" when nothing serves the program ID.
DispatchPtr CreateOleObject(const AnsiString& progId);
inline Variant CreateOleObjectV(const AnsiString& progId) { return Variant(CreateOleObject(progId)); }

// What a plug-in shared object exports: creates the object for the program ID, or nil.
// extern "C" IDispatch* XkvCreateComObject(const char* progId); the result is owned by the caller.
constexpr const char* kComPluginEntry = "XkvCreateComObject";
using ComPluginEntry = IDispatch* (*)(const char* progId);

}  // namespace xkv

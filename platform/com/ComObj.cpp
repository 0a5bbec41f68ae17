// Program-ID table of automation servers, with plug-ins loaded from the registry file.
#include "platform/com/ComObj.h"

#include <dlfcn.h>

#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"

namespace xkv {
namespace {

// Creates automation objects by program ID from a process-wide table of factories, falling back to
// plug-in libraries named in the registry. Table keys are upper case, so registration and lookup
// ignore letter case. The table is built on first use, so registrations made during static
// initialization find it ready.
std::map<AnsiString, ComFactory>& Servers() {
  static std::map<AnsiString, ComFactory> servers;
  return servers;
}

DispatchPtr CreateFromPlugin(const AnsiString& progId) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  // No entry is not an error here: null lets CreateOleObject report the invalid class string,
  // while a library that is named but unusable throws.
  if (!reg.OpenKeyReadOnly(progId) || !reg.ValueExists("Library")) return nullptr;
  AnsiString library = reg.ReadString("Library");
  // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not in a
  // later call.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw EOleSysError("Cannot load server library " + library + ": " + dlerror());
  auto entry = reinterpret_cast<ComPluginEntry>(dlsym(handle, kComPluginEntry));
  if (!entry) throw EOleSysError("Server library " + library + " has no " + kComPluginEntry);
  // The library stays loaded: its objects may outlive any single call.
  IDispatch* object = entry(progId.c_str());
  return DispatchPtr(object);
}

}  // namespace

void RegisterComServer(const AnsiString& progId, ComFactory factory) {
  if (factory) Servers()[UpperCase(progId)] = std::move(factory);
  else Servers().erase(UpperCase(progId));
}

bool IsComServerRegistered(const AnsiString& progId) { return Servers().count(UpperCase(progId)) != 0; }

DispatchPtr CreateOleObject(const AnsiString& progId) {
  auto it = Servers().find(UpperCase(progId));
  if (it != Servers().end()) return it->second();
  if (DispatchPtr fromPlugin = CreateFromPlugin(progId)) return fromPlugin;
  throw EOleSysError("Invalid class string");
}

}  // namespace xkv

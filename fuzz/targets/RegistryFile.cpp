// The registry file: every key of an arbitrary file opened and its values read; the process's
// registry setting is put back afterwards.
#include <stdlib.h>

#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Registry.h"

namespace fuzz {

int FuzzRegistryFile(const std::uint8_t* data, std::size_t size) {
  std::string file = WriteInput("registry.ini", Text(data, size));
  const char* before = std::getenv("XKV_REGISTRY");
  const std::string saved = before ? before : "";
  setenv("XKV_REGISTRY", file.c_str(), 1);
  for (const char* key : {"\\Software\\XKV\\Orkestel", "\\COPNV01S.Class1", "\\"}) {
    for (xkv::HKEY root : {xkv::HKEY_LOCAL_MACHINE, xkv::HKEY_CLASSES_ROOT}) {
      xkv::TRegistry reg;
      reg.SetRootKey(root);
      if (!reg.OpenKeyReadOnly(key)) continue;
      for (const xkv::AnsiString& name : reg.GetValueNames()) {
        reg.ReadString(name);
        try {
          reg.ReadInteger(name);
        } catch (const xkv::ERegistryException&) {
        }
      }
    }
  }
  if (before) setenv("XKV_REGISTRY", saved.c_str(), 1);
  else unsetenv("XKV_REGISTRY");
  return 0;
}

}  // namespace fuzz

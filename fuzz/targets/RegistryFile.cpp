// The registry file: every key of an arbitrary file opened and its values read.
#include <stdlib.h>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Registry.h"

namespace fuzz {

int FuzzRegistryFile(const std::uint8_t* data, std::size_t size) {
  std::string file = WriteInput("registry.ini", Text(data, size));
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
  return 0;
}

}  // namespace fuzz

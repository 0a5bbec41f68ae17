// The registry, kept in an ini-style file: one section per full key path ("HKEY_LOCAL_MACHINE\Software\X"),
// one Name=Value line per value. The file is named by XKV_REGISTRY, else <executable folder>/registry.ini.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"

namespace xkv {

enum HKEY : int { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };

// Full path of the registry file in use.
AnsiString RegistryFileName();
// What is kept of the registry file as it is now: the same object while the file stays unchanged.
std::shared_ptr<const void> RegistryContent();

class TRegistry {
public:
  TRegistry() = default;
  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root) { root_ = root; CloseKey(); }
  // Opens a key (a leading "\" or no open key: from the root; else below the open key).
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  bool KeyExists(const AnsiString& key) const;
  const AnsiString& CurrentPath() const { return current_; }

  bool ValueExists(const AnsiString& name) const;
  // A missing value reads as an empty text.
  AnsiString ReadString(const AnsiString& name) const;
  // A missing or non-numeric value raises ERegistryException.
  Integer ReadInteger(const AnsiString& name) const;
  bool ReadBool(const AnsiString& name) const { return ReadInteger(name) != 0; }
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, Integer value);
  bool DeleteValue(const AnsiString& name);
  std::vector<AnsiString> GetValueNames() const;

private:
  AnsiString FullKey(const AnsiString& key) const;
  HKEY root_ = HKEY_CURRENT_USER;
  AnsiString current_;
  bool open_ = false;
  bool readOnly_ = false;
};

}  // namespace xkv

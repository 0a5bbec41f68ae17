// The registry file: parsed once and read from memory while the file stays unchanged, written back
// whole on each change.
#include "platform/win/Registry.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileCache.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"

namespace xkv {
namespace {

// Keeps registry keys as sections of a text file, each named by its full path including the root,
// with name=value lines below. Reads search a shared, cached parse of the file; writes copy all
// keys, change the copy and save it whole, which drops the cached parse. TRegistry holds only the
// open key's path relative to the root, so each operation rebuilds the full path with FullKey and
// looks the key up again.
struct Key {
  AnsiString name;
  std::vector<std::pair<AnsiString, AnsiString>> values;
};

// `root` indexes the table directly, so it must be 0 to 3 in this order.
const char* RootName(HKEY root) {
  static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
  return names[root];
}

using Keys = std::vector<Key>;

// Blank lines, lines starting with ';' and values ahead of the first section are not kept, so the
// next Save writes the file without them.
Keys Parse(const std::string& bytes) {
  Keys keys;
  std::istringstream in(bytes);
  AnsiString line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AnsiString t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      keys.push_back({t.substr(1, t.size() - 2), {}});
    } else if (!keys.empty()) {
      // Splits at the first '=', so "Path = a=b" gives the name "Path" and the value "a=b".
      size_t eq = t.find('=');
      if (eq == AnsiString::npos) continue;
      keys.back().values.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
  }
  return keys;
}

TFileCache<Keys>& Cache() {
  static TFileCache<Keys> cache([](const AnsiString&, const std::string& bytes) { return Parse(bytes); });
  return cache;
}

// The caller must hold the returned pointer for as long as it uses a Key found in it.
std::shared_ptr<const Keys> Load() { return Cache().Get(RegistryFileName()); }

// Writes the keys; what is kept of the file is read anew on the next use.
void Save(const Keys& keys) {
  const AnsiString fileName = RegistryFileName();
  {
    // The inner block closes the stream, so the data is written out before the cached parse is
    // forgotten.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw ERegistryException("Failed to write the registry file " + fileName);
    for (const Key& k : keys) {
      out << '[' << k.name << "]\n";
      for (const auto& [name, value] : k.values) out << name << '=' << value << '\n';
      out << '\n';
    }
  }
  Cache().Forget(fileName);
}

// Serves const and mutable lists alike, the pointer's constness following the list. It points into
// the vector, so adding a key can invalidate it.
template <class TKeys>
auto FindKey(TKeys& keys, const AnsiString& name) -> decltype(&keys.front()) {
  for (auto& k : keys)
    if (SameText(k.name, name)) return &k;
  return nullptr;
}

AnsiString Normalize(AnsiString key) {
  while (!key.empty() && key.back() == '\\') key.pop_back();
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  return key;
}

}  // namespace

AnsiString RegistryFileName() {
  // An empty XKV_REGISTRY counts as unset.
  if (const char* env = std::getenv("XKV_REGISTRY"); env && *env) return env;
  return ExecutableDir() + "registry.ini";
}

std::shared_ptr<const void> RegistryContent() { return Load(); }

// With "Software" open under HKEY_CURRENT_USER, "App" gives HKEY_CURRENT_USER\Software\App, "\App"
// gives HKEY_CURRENT_USER\App, and an empty key gives the open key itself.
AnsiString TRegistry::FullKey(const AnsiString& key) const {
  AnsiString rel = Normalize(key);
  bool absolute = !key.empty() && key.front() == '\\';
  AnsiString base = (!absolute && open_) ? current_ : AnsiString();
  AnsiString path = base.empty() ? rel : (rel.empty() ? base : base + "\\" + rel);
  return AnsiString(RootName(root_)) + (path.empty() ? "" : "\\" + path);
}

// A failed open leaves the previously open key as it was. Creating adds one section for the full
// path and none for its parents.
bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  AnsiString full = FullKey(key);
  auto kept = Load();
  if (!FindKey(*kept, full)) {
    if (!canCreate) return false;
    Keys keys = *kept;
    keys.push_back({full, {}});
    Save(keys);
  }
  size_t rootLen = AnsiString(RootName(root_)).size();
  // Drops the root and the backslash after it: for HKEY_CURRENT_USER, 17 characters long, the rest
  // starts at offset 18. The root alone leaves an empty path.
  current_ = full.size() > rootLen ? full.substr(rootLen + 1) : AnsiString();
  open_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  if (!OpenKey(key, false)) return false;
  // Set after OpenKey, which clears the flag.
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  readOnly_ = false;
  current_.clear();
}

bool TRegistry::KeyExists(const AnsiString& key) const {
  return FindKey(*Load(), FullKey(key)) != nullptr;
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  if (!open_) return false;
  auto keys = Load();
  const Key* k = FindKey(*keys, FullKey(AnsiString()));
  if (!k) return false;
  for (const auto& v : k->values)
    if (SameText(v.first, name)) return true;
  return false;
}

// A missing value and an empty one both read as an empty string; ValueExists tells them apart.
AnsiString TRegistry::ReadString(const AnsiString& name) const {
  if (!open_) return {};
  auto keys = Load();
  const Key* k = FindKey(*keys, FullKey(AnsiString()));
  if (!k) return {};
  for (const auto& v : k->values)
    if (SameText(v.first, name)) return v.second;
  return {};
}

Integer TRegistry::ReadInteger(const AnsiString& name) const {
  Integer value;
  // A missing value and one that is not a number raise the same exception.
  if (!ValueExists(name) || !TryStrToInt(ReadString(name), value))
    throw ERegistryException("Invalid data type for '" + name + "'");
  return value;
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  if (!open_ || readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
  Keys keys = *Load();
  AnsiString full = FullKey(AnsiString());
  Key* k = FindKey(keys, full);
  // The open key may have gone from the file since it was opened; writing then adds it again.
  if (!k) {
    keys.push_back({full, {}});
    k = &keys.back();
  }
  for (auto& v : k->values)
    if (SameText(v.first, name)) {
      // Names match without regard to case, and the spelling already stored is kept.
      v.second = value;
      Save(keys);
      return;
    }
  k->values.emplace_back(name, value);
  Save(keys);
}

void TRegistry::WriteInteger(const AnsiString& name, Integer value) { WriteString(name, IntToStr(value)); }

// False means nothing was deleted and the file was not rewritten, whether the key is closed,
// read-only or lacks the value.
bool TRegistry::DeleteValue(const AnsiString& name) {
  if (!open_ || readOnly_) return false;
  Keys keys = *Load();
  Key* k = FindKey(keys, FullKey(AnsiString()));
  if (!k) return false;
  for (auto it = k->values.begin(); it != k->values.end(); ++it)
    if (SameText(it->first, name)) {
      // Erasing invalidates the iterator, so the loop is left at once.
      k->values.erase(it);
      Save(keys);
      return true;
    }
  return false;
}

// Names come in file order; a closed or vanished key gives an empty list.
std::vector<AnsiString> TRegistry::GetValueNames() const {
  std::vector<AnsiString> names;
  if (!open_) return names;
  auto keys = Load();
  if (const Key* k = FindKey(*keys, FullKey(AnsiString())))
    for (const auto& v : k->values) names.push_back(v.first);
  return names;
}

}  // namespace xkv

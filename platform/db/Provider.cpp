// The provider protocol: builders and checked access of its arrays, and the server object that
// dispatches the AS_ methods to named providers.
#include "platform/db/Provider.h"

#include <malloc.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

Variant PacketFieldDef(const AnsiString& name, TFieldType type, int size, bool required, const Variant& nested) {
  return VarArrayOf({name, static_cast<int>(type), size, required, nested});
}

Variant DataPacket(Variant fields, Variant rows, bool more) {
  Variant parts[] = {std::move(fields), std::move(rows), more};
  return VarArrayOfMoved(parts);
}

Variant DeltaChange(TUpdateKind kind, const Variant& oldValues, const Variant& newValues) {
  return VarArrayOf({static_cast<int>(kind), oldValues, newValues});
}

Variant UpdateError(const std::vector<int>& path, const AnsiString& message, int errorCode,
                    const AnsiString& context) {
  std::vector<Variant> steps(path.begin(), path.end());
  return VarArrayOf({VarArrayOf(steps), message, errorCode, context});
}

int ProtocolCount(const Variant& array, const char* what) {
  if (array.IsEmpty()) return 0;
  if (!array.IsArray() || array.DimCount() != 1) throw EDatabaseError(AnsiString("Invalid ") + what);
  return array.HighBound(1) - array.LowBound(1) + 1;
}

const Variant& ProtocolPart(const Variant& array, int index, const char* what) {
  if (index < 0 || index >= ProtocolCount(array, what)) throw EDatabaseError(AnsiString("Invalid ") + what);
  return array[array.LowBound(1) + index];
}

void KeepPacketHeap() {
  // Freed memory at the top of the heap up to this much stays with the process: a data set of
  // 100,000 documents with their lines takes about 80 MB, and taking freed memory back from the
  // system costs a page fault per 4 KB (tens of microseconds each on a virtual machine).
  constexpr int kKeptHeapBytes = 256 * 1024 * 1024;
  // Blocks up to this size (the allocator's own upper bound for its adaptive threshold, which
  // setting the trim threshold switches off) come from the heap, so large lists are reused too.
  constexpr int kHeapBlockBytes = 32 * 1024 * 1024;
  static const bool kept = mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes) == 1 && mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes) == 1;
  (void)kept;
}

Variant TProviderBase::DataRequest(const Variant&) { return {}; }

bool TProviderServer::NoCaseLess::operator()(const AnsiString& a, const AnsiString& b) const {
  return CompareText(a, b) < 0;
}

TProviderServer::TProviderServer() {
  KeepPacketHeap();
  Method("AS_GetRecords", [this](VariantArgs& a) {
    a.resize(7);
    int recsOut = 0;
    Variant packet = ProviderByName(a[0].AsString())
                         .GetRecords(a[1].AsInteger(), recsOut, a[3].IsEmpty() ? 0 : a[3].AsInteger(),
                                     a[4].ToStr(), a[5], a[6]);
    a[2] = recsOut;
    return packet;
  });
  Method("AS_ApplyUpdates", [this](VariantArgs& a) {
    a.resize(6);
    int errorCount = 0;
    Variant errors = ProviderByName(a[0].AsString())
                         .ApplyUpdates(a[1], a[2].IsEmpty() ? -1 : a[2].AsInteger(), errorCount, a[4], a[5].ToStr());
    a[3] = errorCount;
    return errors;
  });
  Method("AS_DataRequest", [this](VariantArgs& a) {
    return ProviderByName(Arg(a, 0).AsString()).DataRequest(Arg(a, 1));
  });
  Method("AS_GetProviderNames", [this](VariantArgs&) {
    std::vector<AnsiString> names = ProviderNames();
    return VarArrayOf(std::vector<Variant>(names.begin(), names.end()));
  });
}

void TProviderServer::AddProvider(const AnsiString& name, std::unique_ptr<TProviderBase> provider) {
  auto [it, added] = providers_.insert_or_assign(name, std::move(provider));
  if (added) order_.push_back(name);
}

TProviderBase* TProviderServer::FindProvider(const AnsiString& name) const {
  auto it = providers_.find(name);
  return it == providers_.end() ? nullptr : it->second.get();
}

TProviderBase& TProviderServer::ProviderByName(const AnsiString& name) const {
  TProviderBase* p = FindProvider(name);
  if (!p) throw EDatabaseError("Provider not found: " + name);
  return *p;
}

std::vector<AnsiString> TProviderServer::ProviderNames() const { return order_; }

}  // namespace xkv

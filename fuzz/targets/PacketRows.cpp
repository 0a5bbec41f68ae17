// Encoded packet rows read into the records of a master-detail layout; rows that are accepted must
// decode to variant rows that read as the same records (compared by their encoding, which also holds
// for NaN values).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/db/PacketRows.h"
#include "platform/db/RecordStore.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {
namespace {

// Masters [ID, VALUE, LINES, NAME] with lines [LNO, ITEM].
std::shared_ptr<xkv::TRecordList> NewList() {
  using xkv::TColumnDef;
  auto lines = std::make_shared<const xkv::TLayout>(
      std::vector<TColumnDef>{{"LNO", xkv::ftInteger, 0, false, nullptr}, {"ITEM", xkv::ftString, 20, false, nullptr}});
  auto list = std::make_shared<xkv::TRecordList>();
  list->Layout = std::make_shared<const xkv::TLayout>(
      std::vector<TColumnDef>{{"ID", xkv::ftInteger, 0, false, nullptr}, {"VALUE", xkv::ftVariant, 0, false, nullptr},
                              {"LINES", xkv::ftDataSet, 0, false, lines}, {"NAME", xkv::ftString, 20, false, nullptr}});
  return list;
}

// The values of a list's records, detail lists as arrays of their records' values.
xkv::Variant ListValues(const xkv::TRecordList& list) {
  std::vector<xkv::Variant> rows;
  for (const xkv::TRecordPtr& r : list.Items) {
    std::vector<xkv::Variant> values;
    for (int c = 0; c < list.Layout->Count(); ++c) {
      int ordinal = list.Layout->NestedOrdinal(c);
      values.push_back(ordinal < 0 ? r->Columns()[c].ToVariant() : ListValues(*r->Nested()[ordinal]));
    }
    rows.push_back(xkv::VarArrayOf(values));
  }
  return xkv::VarArrayOf(rows);
}

// The encoding of a list's values, or "refused" for values the encoder refuses (a typed array may
// hold elements of other types, which it cannot write).
std::string Encoding(const xkv::TRecordList& list) {
  try {
    return xkv::EncodeVariant(ListValues(list));
  } catch (const xkv::Exception&) {
    return "refused";
  }
}

}  // namespace

int FuzzPacketRows(const std::uint8_t* data, std::size_t size) {
  const xkv::Variant rows(Text(data, size));
  auto encoded = NewList(), decoded = NewList();
  try {
    xkv::AppendPacketRows(encoded, rows);
  } catch (const xkv::Exception&) {
    if (!encoded->Items.empty()) std::abort();   // refused rows leave the list as it was
    return 0;
  }
  try {
    xkv::AppendPacketRows(decoded, xkv::DecodePacketRows(rows));
  } catch (const xkv::Exception&) {
    return 0;   // nested deeper than the whole decoder allows for a value inside rows
  }
  if (Encoding(*encoded) != Encoding(*decoded)) std::abort();
  return 0;
}

}  // namespace fuzz

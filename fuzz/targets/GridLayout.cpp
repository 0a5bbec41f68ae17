// Grid layout files (.ugs): an arbitrary file laid over a data set of three fields, for the master
// and for a body data set.
#include "framework/data/KnlBase.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/classes/IniFiles.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {

int FuzzGridLayout(const std::uint8_t* data, std::size_t size) {
  xkv::TIniFile ini(WriteInput("layout.ugs", Text(data, size)));
  auto* ds = xkv::New<xkv::TClientDataSet>(nullptr);
  ds->SetName("cdsMain");
  ds->FieldDefs().Add("A", xkv::ftString, 10);
  ds->FieldDefs().Add("B", xkv::ftFloat);
  ds->FieldDefs().Add("C", xkv::ftString, 4);
  ds->CreateDataSet();
  try {
    vorn::LoadGridLayout(ini, ds, -1);
    vorn::LoadGridLayout(ini, ds, 1);
  } catch (const xkv::Exception&) {
  }
  ds->Free();
  return 0;
}

}  // namespace fuzz

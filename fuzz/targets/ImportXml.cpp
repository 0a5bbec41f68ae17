// The data-import XML of a document form: read into its field lists and documents.
#include "framework/forms/ImportXml.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

namespace fuzz {

int FuzzImportXml(const std::uint8_t* data, std::size_t size) {
  vorn::ParseImportXml(Text(data, size));
  return 0;
}

}  // namespace fuzz

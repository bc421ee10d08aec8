// The strict document reader: whatever it accepts writes JSON that reads back to the same
// document and is written again byte for byte the same.

#include "fuzz_check.hpp"
#include "model/document_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  const auto document = document_from_json(fuzz::text_of(data, size));
  if (!document) {
    FUZZ_CHECK(!document.error().empty());
    return 0;
  }
  const std::string written = document_to_json(*document);
  const auto again = document_from_json(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *document);
  FUZZ_CHECK(document_to_json(*again) == written);
  return 0;
}

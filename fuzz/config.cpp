// The strict configuration reader: whatever it accepts writes a file form that reads back to
// the same settings and is written again byte for byte the same.

#include "config/app_config.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  const auto config = config_from_json(fuzz::text_of(data, size));
  if (!config) {
    FUZZ_CHECK(!config.error().empty());
    return 0;
  }
  const std::string written = config_to_json(*config);
  const auto again = config_from_json(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *config);
  FUZZ_CHECK(config_to_json(*again) == written);
  // The active provider's settings are always there to read.
  (void)config->active_config();
  return 0;
}

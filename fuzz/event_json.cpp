// The event extraction held against nlohmann's own parse of the same payload, with each
// protocol's rule written plainly over the parsed value: the first byte picks the protocol, the
// rest is the payload of one data line. Both must accept exactly the same texts (the extraction
// also refusing a raw NUL and nesting deeper than 512 levels) and find the same answer text,
// error and finish.

#include "fuzz_check.hpp"
#include "provider/event_reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  if (size < 1) return 0;
  constexpr WireProtocol kProtocols[] = {WireProtocol::Anthropic, WireProtocol::OpenAiCompatible,
                                         WireProtocol::Gemini};
  const WireProtocol protocol = kProtocols[data[0] % 3];
  const std::string_view payload = fuzz::text_of(data + 1, size - 1);

  const testing::EventOutcome scanned = testing::scanned_event(protocol, payload);
  testing::EventOutcome expected = testing::reference_event(protocol, payload);
  if (expected.valid) {
    const nlohmann::json value = nlohmann::json::parse(payload, nullptr, false);
    if (testing::container_depth(value) > 512) expected = {};
  }
  FUZZ_CHECK(scanned == expected);
  return 0;
}

// The outgoing payload on the "Safe cloud" route, through its public entry point only (the input
// as masked_context.hpp reads it). The contract: no term that was to be masked is left in the
// context, and the counts say what was sent.

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "masked_context.hpp"
#include "privacy/preview.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  using namespace corvel::fuzz;
  const auto review = fuzzed_review(data, size);
  if (!review) return 0;
  const ReviewAction action = review->action;
  const std::string& text = review->section.content;

  const PrivacyPreview preview =
      build_preview(review->document, review->section, action, PrivacyRoute::SafeCloud);
  FUZZ_CHECK(preview.route_kind == PrivacyRoute::SafeCloud && preview.action == action);
  FUZZ_CHECK(preview.input_chars == utf8::char_count(text));
  FUZZ_CHECK(preview.outgoing_chars == utf8::char_count(preview.payload));
  FUZZ_CHECK(preview.payload.starts_with("Task: " + std::string(label_of(action))));
  const std::size_t header = preview.payload.find(kContextHeader);
  FUZZ_CHECK(header != std::string::npos);
  const std::string_view context =
      std::string_view(preview.payload).substr(header + kContextHeader.size());
  // Whitespace is collapsed: one line, single spaces, nothing at either end.
  FUZZ_CHECK(context.find('\n') == std::string_view::npos);
  FUZZ_CHECK(context.find("  ") == std::string_view::npos ||
             context.find(kCompressionMarker) != std::string_view::npos);

  // Every one-word ASCII term that occurs is masked; what masking writes itself may spell one.
  const std::string checked = checked_safe_cloud_context(*review, preview);
  for (const std::string& term : review->terms) {
    if (term.empty() || !std::all_of(term.begin(), term.end(), is_ascii_alphanumeric)) continue;
    FUZZ_CHECK(!reads_in_clear(checked, term));
  }
  return 0;
}

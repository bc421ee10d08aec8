// Every route of the review preview, and the masking with its restore, on terms of any shape:
// several words, non-ASCII letters, anything a user may type (the input as masked_context.hpp
// reads it). The contracts: the local and full-context routes send the text exactly as written;
// the safe-cloud route lists what its masking replaced, leaves no term in the clear,
// and restoring the masked text gives back the original byte for byte; a masker shared by two
// texts (as the chat masks the draft and the message) restores each of them exactly.

#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "masked_context.hpp"
#include "privacy/preview.hpp"
#include "privacy/sensitive_masking.hpp"
#include "privacy/unmask.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  using namespace corvel::fuzz;
  const auto review = fuzzed_review(data, size);
  if (!review) return 0;
  const ReviewAction action = review->action;
  const CorvelDocument& document = review->document;
  const DocumentSection& section = review->section;
  const std::string& text = section.content;
  const std::string head = payload_head(action);

  for (const PrivacyRoute route : kAllPrivacyRoutes) {
    const PrivacyPreview preview = build_preview(document, section, action, route);
    FUZZ_CHECK(preview.route_kind == route && preview.action == action);
    FUZZ_CHECK(preview.route == label_of(route));
    FUZZ_CHECK(preview.outgoing_chars == utf8::char_count(preview.payload));
    FUZZ_CHECK(preview.payload.starts_with(head));
    switch (route) {
      case PrivacyRoute::LocalOnly:
        FUZZ_CHECK(preview.payload == head + text);
        FUZZ_CHECK(preview.source == section.title && preview.masked_items.empty());
        FUZZ_CHECK(preview.input_chars == utf8::char_count(text));
        break;
      case PrivacyRoute::FullContext:
        FUZZ_CHECK(preview.payload == head + full_text(document));
        FUZZ_CHECK(preview.source == "Full document" && preview.masked_items.empty());
        break;
      case PrivacyRoute::SafeCloud: {
        FUZZ_CHECK(preview.source == section.title);
        FUZZ_CHECK(preview.input_chars == utf8::char_count(text));
        Masker masker(masking_terms(document, &section));
        const std::string masked = masker.mask(text);
        FUZZ_CHECK(masker.masked_items() == preview.masked_items);
        FUZZ_CHECK(restore_masked_text(masked, masker.masked_items()) == text);
        // No term of any shape still reads in what is sent.
        const std::string checked = checked_safe_cloud_context(*review, preview);
        for (const MaskingTerm& term : masking_terms(document, &section)) {
          FUZZ_CHECK(!reads_in_clear(checked, term.text));
        }
        break;
      }
    }
  }

  // The chat's way: one masker over two texts, one numbering, one list to restore both with.
  const std::size_t cut = text.size() / 2;
  const std::string_view first = std::string_view(text).substr(0, cut);
  const std::string_view second = std::string_view(text).substr(cut);
  Masker shared(masking_terms(document));
  const std::string masked_first = shared.mask(first);
  const std::string masked_second = shared.mask(second);
  const std::vector<std::string> items = shared.masked_items();
  FUZZ_CHECK(restore_masked_text(masked_first, items) == first);
  FUZZ_CHECK(restore_masked_text(masked_second, items) == second);
  return 0;
}

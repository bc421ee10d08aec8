// The outgoing payload on the "Safe cloud" route, through its public entry point only. Input:
// the first byte picks the action; up to the first NUL byte come the sensitive terms (separated
// by byte 1, every second one a tag of the section rather than a document term); the rest is the
// section's text. The contract: no term that was to be masked is left in the context, and the
// counts say what was sent.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "privacy/preview.hpp"
#include "text/utf8.hpp"

namespace {

using namespace corvel;

constexpr std::string_view kContextHeader = "\n\nContext:\n";
constexpr std::string_view kCompressionMarker = " [middle removed by Corvel compression] ";

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return out;
}

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

bool is_placeholder_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The context with the placeholders that masking wrote cut out, leaving a break so no term can
// form across the cut.
std::string without_placeholders(std::string_view context) {
  static constexpr std::array<std::string_view, 6> kKinds = {
      "[ORGANIZATION_", "[DATASET_", "[PERSON_", "[SENSITIVE_", "[EMAIL_", "[IDENTIFIER_"};
  std::string out;
  for (std::size_t pos = 0; pos < context.size();) {
    bool cut = false;
    for (std::string_view kind : kKinds) {
      if (!context.substr(pos).starts_with(kind)) continue;
      std::size_t end = pos + kind.size();
      while (end < context.size() && context[end] >= '0' && context[end] <= '9') ++end;
      if (end < context.size() && context[end] == ']') ++end;
      out += '\x01';
      pos = end;
      cut = true;
      break;
    }
    if (!cut) out += context[pos++];
  }
  return out;
}

// What may be checked for terms: the context without placeholders, and when it was compressed,
// without the marker and the halves of placeholders the cut left at either side of it.
std::string checked_context(std::string_view context, ReviewAction action) {
  std::string_view head = utf8::first_chars(context, budget_of(action) / 2);
  if (!context.substr(head.size()).starts_with(kCompressionMarker)) {
    return without_placeholders(context);
  }
  std::string_view tail = context.substr(head.size() + kCompressionMarker.size());
  if (const std::size_t open = head.rfind('[');
      open != std::string_view::npos &&
      std::all_of(head.begin() + open + 1, head.end(), is_placeholder_char)) {
    head = head.substr(0, open);
  }
  if (const std::size_t close = tail.find(']');
      close != std::string_view::npos &&
      std::all_of(tail.begin(), tail.begin() + close, is_placeholder_char)) {
    tail = tail.substr(close + 1);
  }
  return without_placeholders(head) + '\x01' + without_placeholders(tail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size < 1) return 0;
  const ReviewAction action = kAllReviewActions[data[0] % kAllReviewActions.size()];
  std::string_view input = fuzz::text_of(data + 1, size - 1);
  const std::size_t nul = input.find('\0');
  const std::string_view terms_part = nul == std::string_view::npos ? "" : input.substr(0, nul);
  const std::string_view text = nul == std::string_view::npos ? input : input.substr(nul + 1);

  CorvelDocument document;
  DocumentSection section;
  section.title = "Fuzzed";
  section.content = text;
  std::vector<std::string> terms;
  for (std::size_t start = 0, index = 0; start <= terms_part.size(); ++index) {
    const std::size_t end = std::min(terms_part.find('\x01', start), terms_part.size());
    std::string term(terms_part.substr(start, end - start));
    terms.push_back(term);
    (index % 2 == 0 ? document.sensitive_terms : section.sensitivity_tags).push_back(term);
    start = end + 1;
  }
  document.sections.push_back(section);

  const PrivacyPreview preview = build_preview(document, section, action, PrivacyRoute::SafeCloud);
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
  const std::string checked = ascii_lower(checked_context(context, action));
  for (const std::string& term : terms) {
    if (term.empty() || !std::all_of(term.begin(), term.end(), is_ascii_alphanumeric)) continue;
    FUZZ_CHECK(checked.find(ascii_lower(term)) == std::string::npos);
  }
  return 0;
}

/*
 * Restores a masked answer: the masked items become a placeholder-to-original map, and one
 * left-to-right scan copies the answer, replacing each bracketed span the map knows and listing
 * placeholder-shaped spans it does not.
 */
#include "privacy/unmask.hpp"

#include <algorithm>
#include <map>

#include "text/placeholder.hpp"

namespace corvel {

RestoredText restore_masked(std::string_view answer, const std::vector<std::string>& masked_items) {
  // Placeholder -> original. The separator is searched from the right: a placeholder never
  // holds it, while a masked text might.
  std::map<std::string, std::string, std::less<>> originals;
  for (const std::string& item : masked_items) {
    const auto arrow = item.rfind(" -> ");
    if (arrow == std::string::npos) continue;
    // emplace keeps the first entry when two items name the same placeholder; items without the
    // separator are skipped.
    originals.emplace(item.substr(arrow + 4), item.substr(0, arrow));
  }

  RestoredText result;
  std::string& out = result.text;
  out.reserve(answer.size());
  std::size_t at = 0;
  while (at < answer.size()) {
    const auto open = answer.find('[', at);
    if (open == std::string_view::npos) break;
    // With no ']' left, nothing further can be a placeholder, so the loop ends and the rest is
    // copied after it.
    const auto close = answer.find(']', open);
    if (close == std::string_view::npos) break;
    const std::string_view candidate = answer.substr(open, close - open + 1);
    out.append(answer.substr(at, open - at));
    if (const auto found = originals.find(candidate); found != originals.end()) {
      out += found->second;
      at = close + 1;
      continue;
    }
    // Checks the inner text only, without brackets; each unknown placeholder is listed once, in
    // order of first appearance, and kept as written.
    if (looks_like_placeholder(candidate.substr(1, candidate.size() - 2))) {
      auto& unknown = result.unknown_placeholders;
      if (std::find(unknown.begin(), unknown.end(), candidate) == unknown.end()) {
        unknown.emplace_back(candidate);
      }
      out += candidate;
      at = close + 1;
      continue;
    }
    // Keep the '[' and look again from the next character: "[[EMAIL_1]" holds a placeholder.
    out += '[';
    at = open + 1;
  }
  out.append(answer.substr(at));
  return result;
}

std::string restore_masked_text(std::string_view answer,
                                const std::vector<std::string>& masked_items) {
  return restore_masked(answer, masked_items).text;
}

}  // namespace corvel

#include "privacy/unmask.hpp"

#include <map>

namespace corvel {

std::string restore_masked_text(std::string_view answer,
                                const std::vector<std::string>& masked_items) {
  // Placeholder -> original. The separator is searched from the right: a placeholder never
  // holds it, while a masked term might.
  std::map<std::string, std::string, std::less<>> originals;
  for (const std::string& item : masked_items) {
    const auto arrow = item.rfind(" -> ");
    if (arrow == std::string::npos) continue;
    originals.emplace(item.substr(arrow + 4), item.substr(0, arrow));
  }
  if (originals.empty()) return std::string(answer);

  std::string out;
  out.reserve(answer.size());
  std::size_t at = 0;
  while (at < answer.size()) {
    const auto open = answer.find('[', at);
    if (open == std::string_view::npos) break;
    const auto close = answer.find(']', open);
    if (close == std::string_view::npos) break;
    const std::string_view candidate = answer.substr(open, close - open + 1);
    const auto found = originals.find(candidate);
    out.append(answer.substr(at, open - at));
    if (found != originals.end()) {
      out += found->second;
      at = close + 1;
    } else {
      // Keep the '[' and look again from the next character: "[[EMAIL_1]" holds a placeholder.
      out += '[';
      at = open + 1;
    }
  }
  out.append(answer.substr(at));
  return out;
}

}  // namespace corvel

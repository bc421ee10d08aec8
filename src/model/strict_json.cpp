#include "model/strict_json.hpp"

#include <set>
#include <vector>

namespace corvel {

std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text) {
  using json = nlohmann::json;
  // The parser takes a NUL byte for the end of the input and would accept whatever follows it.
  // JSON allows no raw NUL anywhere (inside strings it must be escaped), so it is an error.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return std::unexpected("invalid JSON: NUL byte at byte " + std::to_string(nul + 1));
  }
  // One set of seen keys per open object.
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  bool found_duplicate = false;
  const json::parser_callback_t on_event = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open_objects.empty() &&
            !open_objects.back().insert(parsed.get<std::string>()).second && !found_duplicate) {
          found_duplicate = true;
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };

  json value;
  try {
    value = json::parse(text.begin(), text.end(), on_event);
  } catch (const json::exception& error) {
    return std::unexpected(std::string("invalid JSON: ") + error.what());
  }
  if (found_duplicate) return std::unexpected("duplicate field `" + duplicate + "`");
  return value;
}

}  // namespace corvel

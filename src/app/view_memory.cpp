/*
 * Keeps the PDF layout and inspector tab as named strings in view.json beside the settings file,
 * and reads them back by matching each stored name against every enum value's label. Reading
 * accepts a missing, unparsable or partial file, and writing is skipped when the file already
 * holds the same text.
 */
#include "app/view_memory.hpp"

#include <nlohmann/json.hpp>

#include "platform/files.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

template <class Enum, std::size_t N>
void take_named(const nlohmann::json& json, const char* key, const std::array<Enum, N>& all,
                Enum& value) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return;
  const auto& name = found->get_ref<const std::string&>();
  for (const Enum candidate : all) {
    // A name that matches no label leaves `value` as it was.
    if (label_of(candidate) == name) value = candidate;
  }
}

std::string view_text(const ViewState& view) {
  nlohmann::ordered_json json;
  json["pdf_layout"] = std::string(label_of(view.pdf_layout));
  json["inspector_tab"] = std::string(label_of(view.inspector_tab));
  return json.dump(2) + "\n";
}

}  // namespace

std::filesystem::path view_memory_file(const std::filesystem::path& config_file) {
  return config_file.parent_path() / "view.json";
}

void recall_view(CorvelApp& app) {
  if (app.config_file.empty()) return;
  const auto text = platform::read_file(view_memory_file(app.config_file));
  if (!text) return;
  // Parsed without exceptions: bad JSON yields a discarded value, which fails the object test
  // below.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) return;
  take_named(json, "pdf_layout", kAllPdfLayouts, app.view.pdf_layout);
  take_named(json, "inspector_tab", kAllInspectorTabs, app.view.inspector_tab);
}

std::expected<void, std::string> remember_view(const CorvelApp& app) {
  if (app.read_only || app.config_file.empty()) return {};
  const std::filesystem::path file = view_memory_file(app.config_file);
  const std::string text = view_text(app.view);
  // Comparing first means an unchanged view does not rewrite the file each time this is called.
  if (const auto held = platform::read_file(file); held && *held == text) return {};
  if (auto made = platform::create_folders(file.parent_path()); !made) return made;
  return platform::replace_file_atomically(file, text);
}

std::string window_title(const CorvelApp& app) {
  const std::string_view title = utf8::trim(app.document.title);
  std::string text = title.empty() ? std::string("Corvel") : "Corvel \u2014 " + std::string(title);
  if (app.read_only) text += " (read-only)";
  return text;
}

}  // namespace corvel

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <imgui.h>

// The workspace's own widgets. Like the shared ones they record themselves in the frame's
// widget registry, so the harness can click them by their visible text or their full id.
namespace corvel::ui {

// One 24-point row of the sidebar; true when clicked this frame. `id` keeps rows with the same
// text apart.
bool sidebar_item(std::string_view text, bool selected, std::string_view id);
void sidebar_heading(std::string_view text);
void sidebar_dim_label(std::string_view text);
// A section title of the inspector.
void section_heading(std::string_view text);

// The toolkit's compact button; `id` may carry a "##" suffix to tell equal texts apart.
bool small_button(const std::string& id);
// A button with its text at `size` points; the primary one is white on accent green.
bool sized_button(const std::string& id, float size, bool primary = false);

// Width a sized button takes, for groups laid out from the right edge.
float sized_button_width(std::string_view text, float size);

// A combo box named by `id` showing `shown`, listing `entries`; returns the entry chosen this
// frame. `width` in points, or negative for the width available. `current` is highlighted.
std::optional<std::size_t> combo(const std::string& id, std::string_view shown,
                                 std::span<const std::string> entries,
                                 std::optional<std::size_t> current, float width = -1.0F);

// A combo box over every value of an enum: `all` lists them in order (the module's kAll...
// array) and `name_of` names each. Sized from `all`, so a new value needs no edit here. Sets
// `value` and returns true when another value was chosen this frame.
template <class Enum, std::size_t N, class NameOf>
bool enum_combo(const std::string& id, Enum& value, const std::array<Enum, N>& all, NameOf name_of,
                float width = -1.0F) {
  // Each call site passes its own captureless lambda, so these labels are built once for it,
  // not in every frame.
  static_assert(std::is_empty_v<NameOf>, "name_of must be a captureless lambda");
  static const std::array<std::string, N> labels = [&] {
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = std::string(name_of(all[i]));
    return texts;
  }();
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < N; ++i) {
    if (all[i] == value) current = i;
  }
  const auto chosen = combo(id, name_of(value), labels, current, width);
  if (!chosen || all[*chosen] == value) return false;
  value = all[*chosen];
  return true;
}

// Multi-line text field with an inner margin, `rows` lines of the current font high.
bool text_box(const std::string& id, std::string& text, const char* hint, float rows,
              const ImVec2& margin, bool monospace, float width = -1.0F);

// Labels that also record themselves (as "text##label"), so tests can find what is shown.
void shown_label(std::string_view text, float size, const ImVec4& colour, bool strong = false);
// A label in the monospace face at `size`.
void mono_label(std::string_view text, float size, const ImVec4& colour, bool wrap = false);
// A wrapped label at a size, optionally strong.
void text_label(std::string_view text, float size, const ImVec4& colour, bool strong = false);

}  // namespace corvel::ui

#pragma once

#include <cstddef>
#include <string_view>

#include "app/corvel_app.hpp"
#include "model/sample.hpp"
#include "ui/widgets.hpp"

namespace corvel::testing {

// The sample workspace as a user meets it once the start dialog is closed.
inline CorvelApp workspace_app() {
  CorvelApp app;
  app.document = sample();
  app.status = "Ready.";
  return app;
}

// How many widgets or shown texts of the last frame read exactly `text`.
inline std::size_t shown_count(std::string_view text) {
  std::size_t count = 0;
  for (const ui::WidgetRecord& record : ui::widget_records()) {
    if (record.label == text) ++count;
  }
  return count;
}

inline bool shown(std::string_view text) {
  return shown_count(text) > 0;
}

}  // namespace corvel::testing

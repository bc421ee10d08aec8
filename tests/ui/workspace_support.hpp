#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/corvel_app.hpp"
#include "app/status.hpp"
#include "model/sample.hpp"
#include "ui/headless.hpp"

namespace corvel::testing {

// The sample workspace as a user meets it once the start dialog is closed.
inline CorvelApp workspace_app() {
  CorvelApp app;
  app.document = sample();
  report(app, "Ready.");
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

// A compile log with `count` "Undefined control sequence" errors, the first on line `first_line`.
inline std::string undefined_sequence_log(int count, int first_line = 1) {
  std::string log;
  for (int error = 1; error <= count; ++error) {
    log += "./main.tex:" + std::to_string(first_line + error - 1) +
           ": Undefined control sequence " + std::to_string(error) + ".\n";
  }
  return log;
}

}  // namespace corvel::testing

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvel {

struct CorvelApp;

enum class Severity { Info, Success, Warning, Error };

// The one line the window reports in. Written only through report and report_error; the status
// bar and Undo read its fields, never its words.
class Status {
 public:
  const std::string& text() const { return text_; }
  Severity severity() const { return severity_; }
  bool empty() const { return text_.empty(); }
  bool is_error() const { return severity_ == Severity::Error; }
  // Non-zero while the line offers the Undo with this token.
  std::uint64_t undo_token() const { return undo_token_; }
  // Changes with every report: tells whether the line is still the one a caller wrote.
  std::uint64_t serial() const { return serial_; }

 private:
  friend void report(CorvelApp& app, std::string text, Severity severity);
  friend void dismiss_status(CorvelApp& app);
  friend std::uint64_t attach_undo(CorvelApp& app);
  std::string text_;
  Severity severity_ = Severity::Info;
  std::uint64_t undo_token_ = 0;
  std::uint64_t last_token_ = 0;
  std::uint64_t serial_ = 0;
};

// Replaces the status line. Any Undo the previous line offered is gone with it.
void report(CorvelApp& app, std::string text, Severity severity = Severity::Info);
// report with Severity::Error: the line stays, marked, until dismissed or replaced.
void report_error(CorvelApp& app, std::string text);
void dismiss_status(CorvelApp& app);
// Lets the line now shown offer an Undo; returns the token that offer carries.
std::uint64_t attach_undo(CorvelApp& app);

}  // namespace corvel

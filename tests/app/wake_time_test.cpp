// How long the idle window may sleep before something falls due without input: never a negative
// time, which the window system refuses (GLFW asserts on it), when something is already overdue.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "app/corvel_app.hpp"
#include "app/jobs.hpp"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

TEST(WakeTime, IsTheSoonestDueAndNeverNegative) {
  // Each time is from now; none means not set. The wait expected, to within the test's own run.
  const struct {
    const char* what;
    std::optional<seconds> highlight;
    std::optional<seconds> recovery;
    std::optional<double> wait;
  } cases[] = {
      {"nothing due", std::nullopt, std::nullopt, std::nullopt},
      {"a recovery copy overdue", std::nullopt, seconds(-3), 0.0},
      {"a recovery copy due later", std::nullopt, seconds(30), 30.0},
      {"a flashed box past its time", seconds(-2), std::nullopt, 0.0},
      {"an overdue box before a later copy", seconds(-2), seconds(30), 0.0},
      {"a box due before a copy", seconds(10), seconds(30), 10.0},
      {"a copy due before a box", seconds(30), seconds(10), 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CorvelApp app;
    const auto now = Clock::now();
    if (c.highlight) {
      app.pdf.highlight = pdf::PdfPlace{};
      app.pdf.highlight_until = now + *c.highlight;
    }
    if (c.recovery) app.recovery_due = now + *c.recovery;
    const std::optional<double> wait = seconds_until_wake(app);
    ASSERT_EQ(wait.has_value(), c.wait.has_value());
    if (!wait) continue;
    EXPECT_GE(*wait, 0.0);
    EXPECT_LE(*wait, *c.wait);
    EXPECT_GT(*wait, *c.wait - 1.0);
  }
}

}  // namespace
}  // namespace corvel

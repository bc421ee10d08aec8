/*
 * Holds the table of recorded provider streams that the stream tests replay over HTTP.
 * fixture_cases gives each recording with its protocol kind, the exact text deltas it must produce
 * and the end event it must finish with. That end event is stored without a model; a test passes
 * it through named with fixture_model(file) to get the event a full request yields. case_name
 * turns a recording's file name into the parameter name of its test instance. Both tables are
 * function-local statics, built once on first call.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "provider/provider_config.hpp"
#include "provider/stream_event.hpp"

namespace corvel::testing {

// Every recorded stream with the deltas and the end event it must give.
struct FixtureCase {
  // Fixture file name, which the tests resolve to a path with sse_fixture; it is also the key into
  // fixture_model and the source of the test case name.
  std::string file;
  ProviderKind kind;
  // Expected text of every delta event in order, empty ones included: openai_basic starts with an
  // empty delta, and an empty list means the recording must yield no text at all.
  std::vector<std::string> deltas;
  // Expected end event before a model is attached: done() for a complete answer, error(text) where
  // the recording ends in an API error or is cut off.
  StreamEvent end;
};

// The model version each recording names (the last its events name), empty where none does.
inline std::string fixture_model(const std::string& file) {
  // Recordings missing from this map get an empty model. For example, gemini_basic.sse is absent,
  // so its expected end event carries an empty model.
  static const std::map<std::string, std::string> models = {
      {"anthropic_basic.sse", "claude-3-5-sonnet-20241022"},
      {"anthropic_error_midstream.sse", "claude-3-5-sonnet-20241022"},
      {"anthropic_thinking_refusal.sse", "claude-fable-5"},
      {"gemini_error_midstream.sse", "gemini-2.0-flash"},
      {"ollama_html_escape.sse", "llama3.3"},
      {"ollama_openai_compat.sse", "llama3.3"},
      {"openai_basic.sse", "gpt-4o-2024-08-06"},
      {"openai_refusal.sse", "gpt-4o-2024-08-06"},
      {"openai_usage_chunk.sse", "gpt-4o-2024-08-06"},
  };
  const auto found = models.find(file);
  return found == models.end() ? std::string() : found->second;
}

// An end event as a whole request gives it: with the model version the answer named.
inline StreamEvent named(StreamEvent end, std::string model) {
  // The end event is taken by value, so the table entry stays as it is and only the copy gets the
  // model.
  end.model = std::move(model);
  return end;
}

// Each entry becomes one test instance in the stream tests, run with trailing slashes on the base
// URL and, for the Ollama kind, an empty key.
inline const std::vector<FixtureCase>& fixture_cases() {
  static const std::vector<FixtureCase> cases = {
      {"anthropic_basic.sse", ProviderKind::Anthropic, {"Hello", "!"}, StreamEvent::done()},
      {"anthropic_error_midstream.sse",
       ProviderKind::Anthropic,
       {"Hello"},
       StreamEvent::error("Anthropic API error: Overloaded")},
      {"anthropic_thinking_refusal.sse", ProviderKind::Anthropic, {"Hi"}, StreamEvent::done()},
      {"openai_basic.sse", ProviderKind::OpenAi, {"", "Foo", "!"}, StreamEvent::done()},
      {"openai_usage_chunk.sse", ProviderKind::OpenAi, {"", "{\""}, StreamEvent::done()},
      {"openai_refusal.sse", ProviderKind::OpenAi, {}, StreamEvent::done()},
      {"gemini_basic.sse", ProviderKind::Gemini, {"Cheyenne"}, StreamEvent::done()},
      {"gemini_utf8.sse",
       ProviderKind::Gemini,
       {"秋风瑟瑟，叶落纷纷，\n西风残照，寒",
        "霜渐浓。\n枫叶红了，菊花黄了，\n秋雨绵绵，秋意浓浓。\n\n秋夜漫漫，思",
        "绪万千，\n明月当空，星星眨眼。\n思念远方的亲人，\n祝愿他们幸福安康。\n\n秋天是收获的季节，"
        "\n人们忙着收割庄稼，\n为一年的辛劳画上圆满的句号。\n秋天也是团圆的季节",
        "，\n一家人围坐在一起，\n分享丰收的喜悦，共度美好时光。\n\n秋天是一个美丽的季节，\n它有着"
        "独特的韵味，\n让人沉醉其中，流连忘返。\n让我们一起欣赏秋天的美景，\n感受秋天的气息，领悟"
        "秋天的哲理。"},
       StreamEvent::done()},
      {"gemini_grounding_lf.sse",
       ProviderKind::Gemini,
       {"The", " current stock price for Alphabet Inc. (Google) Class C (GOOG)",
        " is \\$166.79 USD. This price reflects a decrease of",
        " -0.97% over the last 24 hours. \n\nPlease note that stock prices can change rapidly.  "
        "This information is current as of",
        " October 2, 2024, at 5:58 PM UTC.  You can find the most up-to-date information on",
        " financial websites like Google Finance or TradingView.\n"},
       StreamEvent::done()},
      {"gemini_finish_safety.sse", ProviderKind::Gemini, {"No"}, StreamEvent::done()},
      {"gemini_prompt_blocked.sse", ProviderKind::Gemini, {}, StreamEvent::done()},
      // Its one event gives no finish reason: the answer was cut before its last event.
      {"gemini_two_parts.sse",
       ProviderKind::Gemini,
       {"Some text", " and some more text"},
       StreamEvent::error(
           "The answer was cut off: the connection closed before the answer was complete.")},
      {"gemini_error_midstream.sse",
       ProviderKind::Gemini,
       {"Okay", ""},
       StreamEvent::error("Gemini API error: The model is overloaded. Please try again later.")},
      {"ollama_openai_compat.sse",
       ProviderKind::Ollama,
       {"Hello", " world", "!"},
       StreamEvent::done()},
      {"ollama_html_escape.sse", ProviderKind::Ollama, {"a & b", " <c>"}, StreamEvent::done()},
  };
  return cases;
}

inline std::string case_name(const FixtureCase& c) {
  // Keeps everything before the first dot, so anthropic_basic.sse becomes anthropic_basic.
  // GoogleTest parameter names may hold only letters, digits and underscores, so the extension has
  // to go. A name without a dot is kept whole, since find then returns npos.
  std::string name = c.file.substr(0, c.file.find('.'));
  return name;
}

}  // namespace corvel::testing

/*
 * Turns a document's privacy history into a Markdown statement on AI use: a table with one row per
 * send, a total, the authors' responsibility sentence and a fenced LaTeX paragraph. Every text
 * table cell goes through cell so history text cannot break the table, while the LaTeX paragraph
 * escapes TeX's special characters instead. The last column comes from a callback, so the document
 * overload can fall back on answer_use while the history-only overload falls back on "not
 * recorded".
 */
#include "model/ai_use_statement.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "model/answer_use.hpp"

namespace corvel {
namespace {

// Shown for any field left empty, such as entries written before time, provider or model were
// kept.
constexpr std::string_view kNotRecorded = "not recorded";
constexpr std::string_view kResponsibility =
    "The authors reviewed and edited all output of these tools that they used, and take full "
    "responsibility for the content of this manuscript.";

// A table cell: a "|" would end it and a line break would end the row.
std::string cell(std::string_view text) {
  // Pipes are escaped and line breaks become spaces, so "a|b" followed by a line break and "c"
  // becomes "a\|b c".
  if (text.empty()) return std::string(kNotRecorded);
  std::string out;
  for (char c : text) {
    if (c == '|') {
      out += "\\|";
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// "2026-12-15T10:31:02+01:00" reads as "2026-12-15 10:31:02 +01:00".
std::string date_of(std::string_view time) {
  // Text shorter than a date and time, or without a T at index 10, is shown as it stands; anything
  // after the seconds (a fraction, an offset) is kept whole after a space, so ".120+01:00" stays
  // together.
  if (time.size() < 19 || time[10] != 'T') return cell(time);
  std::string out(time.substr(0, 10));
  out += ' ';
  out += time.substr(11, 8);
  if (time.size() > 19) {
    out += ' ';
    out += time.substr(19);
  }
  return cell(out);
}

std::string provider_and_model(const PrivacyEvent& event) {
  // Only when both are missing is the whole cell "not recorded"; with one missing, only that half
  // reads so, as in "Ollama / not recorded".
  if (event.provider.empty() && event.model.empty()) return std::string(kNotRecorded);
  return cell(event.provider) + " / " + cell(event.model);
}

// What a reader of the paper should see as the tool: the version the service reported, else
// the model that was asked for.
std::string model_named(const PrivacyEvent& event) {
  // Four cases: provider and model give "{provider} {model}", a provider alone gives "{provider}'s
  // model", a model alone stands by itself, and neither gives "an AI model".
  const std::string& model = event.reported_model ? *event.reported_model : event.model;
  if (event.provider.empty()) return model.empty() ? "an AI model" : model;
  return model.empty() ? event.provider + "'s model" : event.provider + " " + model;
}

// Backslash, caret and tilde need their "{}" forms because a plain backslash before them would
// make a line break or an accent.
std::string latex_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '{':
      case '}':
      case '$':
      case '&':
      case '#':
      case '_':
      case '%':
        out += '\\';
        out += c;
        break;
      case '^':
        out += "\\^{}";
        break;
      case '~':
        out += "\\~{}";
        break;
      case '\n':
      case '\r':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Three parts read "a, b, and c", two read "a and b", and one stands alone.
    if (i > 0) out += i + 1 == parts.size() ? (parts.size() > 2 ? ", and " : " and ") : ", ";
    out += parts[i];
  }
  return out;
}

std::string table(const std::vector<PrivacyEvent>& history,
                  const std::function<std::string(std::size_t)>& use) {
  std::string out =
      "| Date | Provider and model | Model version reported | Purpose | Action | Route | Masked "
      "items | Outcome | Use of the answer |\n"
      "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (std::size_t i = 0; i < history.size(); ++i) {
    const PrivacyEvent& event = history[i];
    // The nine values follow the header's nine columns in order; the masked count is only digits,
    // so it skips cell.
    for (const std::string& column :
         {date_of(event.time), provider_and_model(event), cell(event.reported_model.value_or("")),
          cell(purpose_of(event)), cell(event.action), cell(event.route),
          std::to_string(event.masked_items.size()), cell(event.outcome), cell(use(i))}) {
      out += "| ";
      out += column;
      out += ' ';
    }
    out += "|\n";
  }
  return out;
}

std::string statement(const std::vector<PrivacyEvent>& history,
                      const std::function<std::string(std::size_t)>& use) {
  std::string out = "# Statement on the use of AI assistance\n\n";
  // An empty history gets one sentence and neither a table nor a LaTeX paragraph.
  if (history.empty()) {
    out += "No text of this manuscript was sent to an AI model from Corvel.\n";
    return out;
  }
  out +=
      "Parts of this manuscript were sent from Corvel to the AI models listed below, for the "
      "purposes named. On the \"Safe cloud\" route, sensitive terms, e-mail addresses and "
      "identifiers were replaced by placeholders before sending; the masked texts are not listed "
      "here, only their number.\n\n";
  out += table(history, use);
  out += '\n';
  out += std::to_string(history.size());
  out += history.size() == 1 ? " request in total.\n\n" : " requests in total.\n\n";
  out += kResponsibility;
  out += "\n\n## Ready to paste (LaTeX)\n\n```latex\n";
  out += ai_use_statement_latex(history);
  out += "```\n";
  return out;
}

}  // namespace

std::string purpose_of(const PrivacyEvent& event) {
  static const std::map<std::string, std::string, std::less<>> kPurposes = {
      {"Rewrite formal", "improve the clarity and formal tone of"},
      {"Simplify", "simplify the wording of"},
      {"Expand", "expand"},
      {"Summarize", "summarize"},
      {"Argument check", "check the argument of"},
      {"Suggest structure", "suggest a structure for"},
      {"Chat", "discuss"},
  };
  const auto found = kPurposes.find(event.action);
  const std::string verb =
      found != kPurposes.end() ? found->second : "apply \"" + event.action + "\" to";
  // Chat ignores both the source and the looked-up verb; an action missing from the table is
  // quoted, as in: apply "Translate" to the Results section.
  if (event.action == "Chat") return "discuss the manuscript in a chat";
  // An empty source and "Full document" both read as the whole draft.
  if (event.source.empty() || event.source == "Full document") return verb + " the whole draft";
  return verb + " the " + event.source + " section";
}

std::string ai_use_statement_latex(const std::vector<PrivacyEvent>& history) {
  std::string out = "\\section*{Declaration of AI use}\n";
  if (history.empty()) {
    out += "No generative AI tools were used in preparing this manuscript.\n";
    return out;
  }
  // One clause per tool, its purposes in the order first met.
  std::vector<std::string> tools;
  // Keyed by model_named's phrase, so sends naming the same provider and model merge into one
  // clause; tools keeps the first-met order the map would lose.
  std::map<std::string, std::vector<std::string>> purposes;
  std::size_t masked = 0;
  for (const PrivacyEvent& event : history) {
    const std::string tool = model_named(event);
    if (!purposes.contains(tool)) tools.push_back(tool);
    std::vector<std::string>& list = purposes[tool];
    const std::string purpose = purpose_of(event);
    // A repeated purpose appears once per tool: two formal rewrites of Methodology and one
    // simplification of Results give "improve the clarity and formal tone of the Methodology
    // section and simplify the wording of the Results section".
    if (std::find(list.begin(), list.end(), purpose) == list.end()) list.push_back(purpose);
    // Summed across all sends, not per tool.
    masked += event.masked_items.size();
  }
  std::vector<std::string> clauses;
  for (const std::string& tool : tools) {
    // Joining comes before escaping, so the escaping covers only characters taken from the
    // history.
    clauses.push_back(latex_escaped(tool) + " to " + latex_escaped(joined(purposes[tool])));
  }
  out += "During the preparation of this work the authors used " + joined(clauses) + ".";
  if (masked > 0) {
    out +=
        " Sensitive terms, e-mail addresses and identifiers were masked before any text was "
        "sent (" +
        std::to_string(masked) + (masked == 1 ? " item" : " items") + " in all).";
  }
  out += " ";
  out += latex_escaped(kResponsibility);
  out += "\n";
  return out;
}

std::string applied_phrase(const PrivacyEvent& event) {
  // Both counts must be recorded; otherwise the empty result tells callers to fall back.
  if (!event.hunks_total || !event.hunks_accepted) return {};
  const std::uint64_t total = *event.hunks_total;
  const std::uint64_t accepted = *event.hunks_accepted;
  if (total == 0 || accepted == 0) return "not applied";
  // An accepted count at or above the total counts as full; 4 accepted of 7 gives "applied in
  // part: 4 of 7 changes".
  if (accepted >= total) return "applied in full";
  return "applied in part: " + std::to_string(accepted) + " of " + std::to_string(total) +
         (total == 1 ? " change" : " changes");
}

// Entries that record how much of the answer was applied say so; older ones are judged by the
// snapshots an apply leaves.
std::string ai_use_statement(const CorvelDocument& document) {
  // The callback gets the row index, so it reads the same entry the table row shows.
  return statement(document.privacy_history, [&](std::size_t index) {
    std::string recorded = applied_phrase(document.privacy_history[index]);
    return recorded.empty() ? answer_use(document, index) : recorded;
  });
}

std::string ai_use_statement(const std::vector<PrivacyEvent>& history) {
  return statement(history, [&](std::size_t index) {
    std::string recorded = applied_phrase(history[index]);
    return recorded.empty() ? std::string(kNotRecorded) : recorded;
  });
}

}  // namespace corvel

#include "model/ai_use_statement.hpp"

namespace corvel {
namespace {

constexpr std::string_view kNotRecorded = "not recorded";

// A table cell: a "|" would end it and a line break would end the row.
std::string cell(std::string_view text) {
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
  if (event.provider.empty() && event.model.empty()) return std::string(kNotRecorded);
  return cell(event.provider) + " / " + cell(event.model);
}

// The send's outcome and, for an answer that was reviewed, how much of it was used.
std::string outcome_of(const PrivacyEvent& event) {
  const std::string applied = applied_phrase(event);
  if (applied.empty()) return cell(event.outcome);
  return event.outcome.empty() ? applied : cell(event.outcome) + ", " + applied;
}

}  // namespace

std::string applied_phrase(const PrivacyEvent& event) {
  if (!event.hunks_total || !event.hunks_accepted) return {};
  const std::uint64_t total = *event.hunks_total;
  const std::uint64_t accepted = *event.hunks_accepted;
  if (total == 0 || accepted == 0) return "not applied";
  if (accepted >= total) return "applied in full";
  return "applied in part: " + std::to_string(accepted) + " of " + std::to_string(total) +
         (total == 1 ? " change" : " changes");
}

std::string ai_use_statement(const std::vector<PrivacyEvent>& history) {
  std::string out = "# Statement on the use of AI assistance\n\n";
  if (history.empty()) {
    out += "No text of this manuscript was sent to an AI model from Corvel.\n";
    return out;
  }
  out +=
      "Parts of this manuscript were sent from Corvel to the AI models listed below, for the "
      "actions named. On the \"Safe cloud\" route, sensitive terms, e-mail addresses and "
      "identifiers were replaced by placeholders before sending; the masked texts are not listed "
      "here.\n\n";
  out += "| Date | Provider and model | Action | Route | Masked items | Outcome |\n";
  out += "| --- | --- | --- | --- | --- | --- |\n";
  for (const PrivacyEvent& event : history) {
    for (const std::string& column :
         {date_of(event.time), provider_and_model(event), cell(event.action), cell(event.route),
          std::to_string(event.masked_items.size()), outcome_of(event)}) {
      out += "| ";
      out += column;
      out += ' ';
    }
    out += "|\n";
  }
  out += '\n';
  out += std::to_string(history.size());
  out += history.size() == 1 ? " request in total.\n" : " requests in total.\n";
  return out;
}

}  // namespace corvel

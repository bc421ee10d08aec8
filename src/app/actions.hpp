#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"
#include "latex/diagnostics.hpp"

// What the buttons, rows and palette commands do. Each runs at once on the user-interface
// thread and reports in the status line; none returns an error. Slow work is in app/jobs.hpp.
namespace corvel {

void apply_template(CorvelApp& app, TemplateChoice choice);
void build_preview(CorvelApp& app);
void insert_citation(CorvelApp& app, std::string_view key);
void add_sensitive_term(CorvelApp& app);
// "Mask it too" beside a name's word the preview found in the clear: the word becomes a
// sensitive term of its own and the preview is built again.
void mask_word_too(CorvelApp& app, const std::string& word);
void insert_bib_template(CorvelApp& app);
void generate_source_notes(CorvelApp& app);
// Replaces main.tex with the text the draft generates (a snapshot and Undo first).
void sync_latex_from_sections(CorvelApp& app);
// "Sync from draft" as the buttons ask it: when main.tex holds text this window did not generate,
// asks first (sync_prompt), saying how much would be replaced.
void request_sync_from_draft(CorvelApp& app);
// "Sync from draft replaces 7 of its 120 lines, from line 12, with 9 generated lines."
std::string sync_prompt_text(const SyncPrompt& prompt);
// The answer to that question.
void confirm_sync_from_draft(CorvelApp& app, bool replace);

// Abandons the running request (it delivers nothing more) and starts from the default session.
void reset_ai_session(CorvelApp& app);

}  // namespace corvel

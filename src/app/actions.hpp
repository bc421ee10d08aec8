#pragma once

#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"
#include "latex/diagnostics.hpp"

// What the buttons, rows and palette commands do. Each runs at once on the user-interface
// thread and reports by replacing app.status; none returns an error.
namespace corvel {

void save_vault(CorvelApp& app);
void compile_latex(CorvelApp& app);
void open_latex_pdf(CorvelApp& app);
void apply_template(CorvelApp& app, TemplateChoice choice);
void build_preview(CorvelApp& app);
void insert_citation(CorvelApp& app, std::string_view key);
void add_sensitive_term(CorvelApp& app);
void insert_bib_template(CorvelApp& app);
void refresh_latex_tools(CorvelApp& app);
void generate_source_notes(CorvelApp& app);
void sync_latex_from_sections(CorvelApp& app);

// Abandons the running request (it delivers nothing more) and starts from the default session.
void reset_ai_session(CorvelApp& app);

}  // namespace corvel

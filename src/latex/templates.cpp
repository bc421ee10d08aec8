/*
 * Builds a new document from a list of section specs. Each spec becomes a numbered draft section
 * and also a (title, content) pair, and those pairs are passed to the LaTeX generator to fill the
 * project's main.tex. The three named templates differ only in their title and section list, and
 * all of them go through from_template, so the draft sections and main.tex always start in the
 * same order.
 */
#include "latex/templates.hpp"

#include "latex/tex_generation.hpp"

namespace corvel {

CorvelDocument from_template(std::string_view title, const std::vector<SectionSpec>& sections) {
  CorvelDocument document;
  document.title = std::string(title);
  std::vector<TexSection> tex_sections;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionSpec& spec = sections[i];
    // Ids count from 1, so the third spec becomes "section-3". The trailing {} value-initialises
    // the section's last member.
    document.sections.push_back(
        {"section-" + std::to_string(i + 1), spec.title, spec.kind, spec.content, {}});
    tex_sections.emplace_back(spec.title, spec.content);
  }
  // The sample project supplies the remaining settings. The generated text then replaces its
  // main.tex, and its log, status and PDF are reset, so a new document starts uncompiled.
  document.latex_project = LatexProject::sample();
  document.latex_project.main_tex = generate_tex_from_sections(title, tex_sections);
  document.latex_project.compile_log = "Compile log will appear here.";
  document.latex_project.last_status = "Not compiled yet.";
  document.latex_project.output_pdf = std::nullopt;
  return document;
}

CorvelDocument blank_article() {
  return from_template(
      "Untitled article",
      {{"Abstract", SectionKind::Abstract,
        "State the research question, method, and contribution."},
       {"Introduction", SectionKind::Introduction, "Frame the problem and explain why it matters."},
       {"Method", SectionKind::Methodology, "Describe the data, procedure, and analysis plan."},
       {"Results", SectionKind::Results, "Report findings without overclaiming."},
       {"Discussion", SectionKind::Discussion, "Explain limitations and next steps."}});
}

// The second and third specs both use SectionKind::Introduction, so a kind need not be unique
// within a template.
CorvelDocument thesis_template() {
  return from_template(
      "Untitled thesis",
      {{"Abstract", SectionKind::Abstract,
        "Summarize the thesis question, method, and contribution."},
       {"Introduction", SectionKind::Introduction,
        "Introduce the problem, scope, and research questions."},
       {"Literature Review", SectionKind::Introduction,
        "Group prior work by argument, not by author."},
       {"Methodology", SectionKind::Methodology,
        "Describe methods, materials, and validity limits."},
       {"Discussion", SectionKind::Discussion, "Connect findings to the research questions."}});
}

CorvelDocument grant_proposal_template() {
  return from_template(
      "Untitled proposal",
      {{"Summary", SectionKind::Abstract, "Summarize the project, need, and expected outcome."},
       {"Problem", SectionKind::Introduction, "Define the gap and the people or systems affected."},
       {"Approach", SectionKind::Methodology, "Describe work packages, timeline, and evaluation."},
       {"Impact", SectionKind::Results, "State measurable outputs and success criteria."},
       {"Risks", SectionKind::Discussion, "List assumptions, risks, and mitigation plans."}});
}

}  // namespace corvel

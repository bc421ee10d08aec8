/*
 * Builds the sample document shown to a new user. One part is a LaTeX project: main.tex with a
 * one-entry bibliography, in its state before any compile. The other is a CorvelDocument with four
 * typed sections, one research source and a document-wide list of sensitive terms. The citation
 * key SleepReg2024 ties the three together: main.tex cites it, the bibliography entry defines it,
 * and the source note carries it.
 */
#include "model/sample.hpp"

namespace corvel {

LatexProject LatexProject::sample() {
  LatexProject project;
  // None of the five sensitive terms listed below appears in this text. Only the section texts of
  // the CorvelDocument hold them.
  project.main_tex =
      "\\documentclass[11pt]{article}\n"
      "\\usepackage[margin=1in]{geometry}\n"
      "\\usepackage{amsmath, amssymb}\n"
      "\\usepackage[hidelinks]{hyperref}\n"
      "\n"
      "\\title{Sleep, attention, and adaptive study planning}\n"
      "\\author{Corvel draft}\n"
      "\\date{\\today}\n"
      "\n"
      "\\begin{document}\n"
      "\\maketitle\n"
      "\n"
      "\\begin{abstract}\n"
      "Adaptive planning may reduce late-night study clustering while preserving student "
      "autonomy. This draft treats the claim as preliminary and cites related sleep-regularity "
      "work \\cite{SleepReg2024}.\n"
      "\\end{abstract}\n"
      "\n"
      "\\section{Introduction}\n"
      "\\label{sec:introduction}\n"
      "Research on student retention often treats time management as a static skill. Corvel "
      "keeps the source draft local while allowing section-level AI review.\n"
      "\n"
      "\\section{Method}\n"
      "\\label{sec:method}\n"
      "Participants used a local planning diary and exported weekly summaries. The method "
      "section should distinguish observation, intervention, and interpretation.\n"
      "\n"
      "\\section{Discussion}\n"
      "\\label{sec:discussion}\n"
      "The discussion should avoid overstating the result and should describe the limitation "
      "created by a small sample.\n"
      "\n"
      "\\bibliographystyle{apalike}\n"
      "\\bibliography{references}\n"
      "\\end{document}\n";
  // The entry's key must match the \cite in the abstract above, or the compiled paper shows an
  // undefined citation. \bibliography{references} reads this text as the project's references.bib.
  project.bibliography =
      "@article{SleepReg2024,\n"
      "  title = {Sleep Regularity and Academic Attention in Longitudinal Student Surveys},\n"
      "  author = {Ashdown, Maren and Okoro, Teodor},\n"
      "  year = {2024},\n"
      "  journal = {Journal of Learning Analytics},\n"
      "  volume = {11},\n"
      "  number = {2},\n"
      "  pages = {44--61}\n"
      "}\n";
  // The log, PDF and status describe a project that has never been compiled, so the preview starts
  // empty.
  project.compile_log = "Compile log will appear here.";
  project.output_pdf = std::nullopt;
  project.last_status = "Not compiled yet.";
  // AutoLatexmk leaves the choice of engine to the automatic path, not a fixed one.
  project.engine = LatexEngine::AutoLatexmk;
  return project;
}

// The free function builds the whole document, while LatexProject::sample only builds its LaTeX
// part.
CorvelDocument sample() {
  CorvelDocument document;
  document.title = "Sleep, attention, and adaptive study planning";
  // Each section is brace-initialized in field order: id, heading, SectionKind, text, and a list
  // of terms attached to that section.
  document.sections = {
      {"abstract",
       "Abstract",
       SectionKind::Abstract,
       "This paper examines whether adaptive study planning improves retention among first-year "
       "students at Northbridge University. The pilot uses SleepSense-42 traces and weekly "
       "reflection notes collected by Aster Lab. Early results suggest that scheduling "
       "interventions may reduce late-night study clustering, but the causal mechanism is still "
       "underspecified.",
       {"Northbridge University", "SleepSense-42"}},
      {"intro",
       "Introduction",
       SectionKind::Introduction,
       "Research on student retention often treats time management as a static skill. This draft "
       "argues that study planning should instead be modeled as a feedback system shaped by "
       "sleep, workload, and course deadlines. Prior work shows correlations between sleep "
       "regularity and academic performance, but fewer papers test how planning tools change "
       "behavior across a semester.",
       {"Aster Lab"}},
      {"method",
       "Methodology",
       SectionKind::Methodology,
       "The study follows 42 participants recruited through Dr. Ilse Brandt under IRB-7712. "
       "Participants used a local planning diary and exported anonymized weekly summaries. The "
       "analysis compares intervention weeks against a baseline period, then codes reflections "
       "for planning friction, perceived workload, and schedule adherence.",
       {"IRB-7712", "Dr. Ilse Brandt"}},
      {"discussion",
       "Discussion",
       SectionKind::Discussion,
       "The central limitation is that the sample is small and institution-specific. The "
       "discussion should avoid overstating the result. It should frame the finding as evidence "
       "that adaptive planning may support student self-regulation when paired with reflection, "
       "not as proof that any scheduling tool will improve outcomes.",
       {"Northbridge University"}},
  };
  // The fields follow the order ResearchSource::from_text fills: title, citation key, summary,
  // notes. The key is the same one the bibliography entry defines.
  document.sources = {{"Source note: sleep regularity survey",
                       "SleepReg2024",
                       "Sleep regularity is linked to attention and academic performance in "
                       "longitudinal student surveys.",
                       {"Use as background, not causal support.",
                        "Cite near the motivation paragraph in the introduction."}}};
  // Each of these five terms occurs in at least one section's text (the abstract or the
  // methodology), so masking has something to replace in the sample.
  document.sensitive_terms = {"Northbridge University", "Aster Lab", "SleepSense-42", "IRB-7712",
                              "Dr. Ilse Brandt"};
  // The LaTeX project shares the document's title, though its section bodies are a separate
  // shorter text.
  document.latex_project = LatexProject::sample();
  return document;
}

}  // namespace corvel

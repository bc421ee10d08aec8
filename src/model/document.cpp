/*
 * Converts section kinds and LaTeX engines to and from the names the document JSON uses, and joins
 * a draft's sections into one text; each from-name lookup compares against the names name_of
 * gives.
 */
#include "model/document.hpp"

namespace corvel {

std::string_view name_of(SectionKind kind) {
  switch (kind) {
    case SectionKind::Abstract:
      return "Abstract";
    case SectionKind::Introduction:
      return "Introduction";
    case SectionKind::Methodology:
      return "Methodology";
    case SectionKind::Results:
      return "Results";
    case SectionKind::Discussion:
      return "Discussion";
  }
  // Reached only for a value outside the enumerators, which then reads as the first one.
  return "Abstract";
}

std::string_view name_of(LatexEngine engine) {
  switch (engine) {
    case LatexEngine::AutoLatexmk:
      return "AutoLatexmk";
    case LatexEngine::PdfLatex:
      return "PdfLatex";
    case LatexEngine::XeLatex:
      return "XeLatex";
    case LatexEngine::LuaLatex:
      return "LuaLatex";
  }
  return "AutoLatexmk";
}

std::optional<SectionKind> section_kind_from_name(std::string_view name) {
  for (SectionKind kind : kAllSectionKinds) {
    // The match is exact and case-sensitive: "methodology" yields none.
    if (name_of(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<LatexEngine> latex_engine_from_name(std::string_view name) {
  for (LatexEngine engine : kAllLatexEngines) {
    if (name_of(engine) == name) return engine;
  }
  return std::nullopt;
}

std::string full_text(const CorvelDocument& document) {
  std::string text;
  bool first = true;
  for (const DocumentSection& section : document.sections) {
    // The separator goes before every section but the first, so two sections give "# A\nx\n\n#
    // B\ny" with no trailing blank line.
    if (!first) text += "\n\n";
    first = false;
    text += "# ";
    text += section.title;
    text += '\n';
    text += section.content;
  }
  return text;
}

}  // namespace corvel

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project_file.hpp"

namespace corvel {

enum class SectionKind { Abstract, Introduction, Methodology, Results, Discussion };
inline constexpr std::array<SectionKind, 5> kAllSectionKinds = {
    SectionKind::Abstract, SectionKind::Introduction, SectionKind::Methodology,
    SectionKind::Results, SectionKind::Discussion};

enum class LatexEngine { AutoLatexmk, PdfLatex, XeLatex, LuaLatex };
inline constexpr std::array<LatexEngine, 4> kAllLatexEngines = {
    LatexEngine::AutoLatexmk, LatexEngine::PdfLatex, LatexEngine::XeLatex, LatexEngine::LuaLatex};

// The variant name as written in the document JSON ("Methodology", "AutoLatexmk").
std::string_view name_of(SectionKind kind);
std::string_view name_of(LatexEngine engine);
std::optional<SectionKind> section_kind_from_name(std::string_view name);
std::optional<LatexEngine> latex_engine_from_name(std::string_view name);

struct DocumentSection {
  std::string id;
  std::string title;
  SectionKind kind = SectionKind::Abstract;
  std::string content;
  std::vector<std::string> sensitivity_tags;

  bool operator==(const DocumentSection&) const = default;
};

struct ResearchSource {
  std::string title;
  std::string citation_key;
  std::string summary;
  std::vector<std::string> notes;

  // Turns pasted text into a structured source note, entirely locally.
  static ResearchSource from_text(std::string_view title, std::string_view text);

  bool operator==(const ResearchSource&) const = default;
};

struct LatexProject {
  std::string main_tex;
  std::string bibliography;
  std::string compile_log;
  std::optional<std::string> output_pdf;
  std::string last_status;
  LatexEngine engine = LatexEngine::AutoLatexmk;
  // A fingerprint of the main.tex and bibliography texts the compile log came from; none in
  // documents written before it was kept, whose log is taken as it stands.
  std::optional<std::string> compile_log_inputs;
  // Every other file of the project (chapters, figures, class and style files), in the order
  // the researcher sees them.
  std::vector<ProjectFile> files;

  // The sample project; also what a document without a LaTeX project reads as.
  static LatexProject sample();

  bool operator==(const LatexProject&) const = default;
};

struct DocumentSnapshot {
  std::string created_at;
  std::string reason;
  std::vector<DocumentSection> sections;
  LatexProject latex_project;

  bool operator==(const DocumentSnapshot&) const = default;
};

struct PrivacyEvent {
  std::string action;
  std::string route;
  std::string source;
  std::uint64_t outgoing_chars = 0;
  std::vector<std::string> masked_items;
  // Where and when it went; empty in entries written before these were recorded.
  std::string time{};      // local time, RFC 3339 with the local offset
  std::string provider{};  // "Anthropic", "OpenAI", "Gemini", "Ollama"
  std::string model{};
  std::string host{};
  std::string outcome{};  // "sent", "failed: {reason}" or "cancelled"
  // The exact model version the service named in its answer ("claude-sonnet-4-5-20250929");
  // none in entries written before it was kept, or when the answer named none.
  std::optional<std::string> reported_model{};
  // How much of a review answer went into the draft: changes accepted of those offered, and the
  // words they changed. Zero when sent and not applied; unset in entries that predate them (and
  // for chat), so such documents are written back as they were read.
  std::optional<std::uint64_t> hunks_accepted{};
  std::optional<std::uint64_t> hunks_total{};
  std::optional<std::uint64_t> words_changed{};

  bool operator==(const PrivacyEvent&) const = default;
};

struct CorvelDocument {
  std::string title;
  std::vector<DocumentSection> sections;
  std::vector<ResearchSource> sources;
  std::vector<std::string> sensitive_terms;
  LatexProject latex_project = LatexProject::sample();
  std::vector<PrivacyEvent> privacy_history;
  std::vector<DocumentSnapshot> snapshots;

  bool operator==(const CorvelDocument&) const = default;
};

// The whole draft as one text: "# {title}\n{content}" per section, joined by a blank line.
std::string full_text(const CorvelDocument& document);

}  // namespace corvel

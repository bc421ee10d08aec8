#include "app/derived_views.hpp"

#include <array>
#include <string>

#include "latex/compile_inputs.hpp"
#include "latex/project_sources.hpp"
#include "model/file_hash.hpp"

namespace corvel {
namespace {

// One remembered result and the exact inputs it came from; `version` changes whenever the
// result is recomputed, so results built from it can tell when to follow.
template <typename Result, std::size_t Inputs = 1>
struct Memo {
  std::array<std::string, Inputs> inputs;
  Result result{};
  bool filled = false;
  std::uint64_t version = 0;

  template <typename Compute>
  const Result& get(const std::array<std::string_view, Inputs>& texts, Compute compute) {
    bool same = filled;
    for (std::size_t i = 0; same && i < Inputs; ++i) same = inputs[i] == texts[i];
    if (!same) {
      result = compute();
      for (std::size_t i = 0; i < Inputs; ++i) inputs[i].assign(texts[i]);
      filled = true;
      ++version;
    }
    return result;
  }
};

// The files' paths and hashes: which files a project holds and with what bytes, in a few bytes
// each (a hash is remembered with its bytes, never computed again per frame).
std::string files_key(const LatexProject& project) {
  std::string key;
  for (const ProjectFile& file : project.files) {
    key += file.path;
    key += '\0';
    key += file_hash(file);
    key += '\n';
  }
  return key;
}

}  // namespace

std::string_view tex_as_read_of(const LatexProject& project) {
  if (project.files.empty()) return project.main_tex;
  static Memo<std::string, 2> memo;
  return memo.get({project.main_tex, files_key(project)}, [&] { return tex_as_read(project); });
}

std::string_view bibliography_as_read_of(const LatexProject& project) {
  if (project.files.empty()) return project.bibliography;
  static Memo<std::string, 3> memo;
  const std::string_view tex = tex_as_read_of(project);
  return memo.get({project.bibliography, tex, files_key(project)},
                  [&] { return bibliography_as_read(project, tex); });
}

const std::vector<LatexOutlineItem>& outline_of(std::string_view main_tex) {
  static Memo<std::vector<LatexOutlineItem>> memo;
  return memo.get({main_tex}, [&] { return extract_outline(main_tex); });
}

const std::vector<std::string>& labels_of(std::string_view main_tex) {
  static Memo<std::vector<std::string>> memo;
  return memo.get({main_tex}, [&] { return extract_labels(main_tex); });
}

std::uint64_t word_count_of(std::string_view main_tex) {
  // Typing changes a line or two: only they are counted again.
  static Memo<std::uint64_t> memo;
  return memo.get({main_tex}, [&] {
    return memo.filled ? tex_word_count_after_edit(memo.inputs[0], memo.result, main_tex)
                       : tex_word_count(main_tex);
  });
}

const std::vector<BibEntry>& bib_entries_of(std::string_view bibliography) {
  static Memo<std::vector<BibEntry>> memo;
  return memo.get({bibliography}, [&] { return extract_bib_entries(bibliography); });
}

const std::vector<LatexDiagnostic>& diagnostics_of(const LatexProject& project) {
  // The preflight reads main.tex, the bibliography and the engine, nothing else of the project.
  // (and the project's other files, which it reads through \input and \bibliography).
  static Memo<std::vector<LatexDiagnostic>, 4> preflight;
  // The log's diagnostics depend on the texts too: they are dropped once those change.
  static Memo<std::vector<LatexDiagnostic>, 5> from_log;
  const std::string files = files_key(project);
  const auto& checks =
      preflight.get({project.main_tex, project.bibliography, name_of(project.engine), files}, [&] {
        return preflight_diagnostics(project, bib_entries_of(bibliography_as_read_of(project)));
      });
  const auto& logged = from_log.get({project.compile_log, project.main_tex, project.bibliography,
                                     project.compile_log_inputs.value_or(""), files},
                                    [&] { return compile_diagnostics(project); });

  static std::vector<LatexDiagnostic> joined;
  static std::uint64_t joined_preflight = 0;
  static std::uint64_t joined_log = 0;
  if (joined_preflight != preflight.version || joined_log != from_log.version) {
    joined = checks;
    joined.insert(joined.end(), logged.begin(), logged.end());
    joined_preflight = preflight.version;
    joined_log = from_log.version;
  }
  return joined;
}

const GeneratedTex& draft_tex_of(const CorvelDocument& document) {
  // Kept with a copy of the title and sections it came from: comparing them costs far less than
  // generating again.
  static std::string title;
  static std::vector<DocumentSection> sections;
  static GeneratedTex generated;
  static bool filled = false;
  if (!filled || title != document.title || sections != document.sections) {
    generated = generate_tex_with_line_map(document.title, tex_sections_of(document));
    title = document.title;
    sections = document.sections;
    filled = true;
  }
  return generated;
}

}  // namespace corvel

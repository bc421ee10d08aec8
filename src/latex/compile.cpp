/*
 * Compiles a LatexProject to main.pdf in a build folder. compile_in first writes main.tex,
 * references.bib and each project file there and logs a preflight report. It then runs either
 * latexmk or an engine sequence chosen from the detected tools. Every program runs through
 * run_step, and append_step merges their logs and first failure into one StepResult. The result is
 * judged by exit codes, the presence of main.pdf and the log text. Both public entry points attach
 * the inputs fingerprint, even when the build folder cannot be made.
 */
#include "latex/compile.hpp"

#include <expected>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "latex/compile_inputs.hpp"
#include "latex/log_runs.hpp"
#include "latex/project_sources.hpp"
#include "latex/toolchain.hpp"
#include "model/project_path.hpp"
#include "platform/build_file.hpp"
#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/temp_folder.hpp"
#include "platform/utf8_path.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

// -synctex=1 writes main.synctex.gz beside main.pdf: the PDF view jumps between a source line
// and its place on the page through it.
const std::vector<std::string>& engine_arguments() {
  // -interaction=nonstopmode with -halt-on-error makes the engine stop at the first error instead
  // of waiting for input. -file-line-error prints errors as file:line: message.
  static const std::vector<std::string> arguments = {
      "-synctex=1", "-file-line-error", "-interaction=nonstopmode", "-halt-on-error", "main.tex"};
  return arguments;
}

const std::vector<std::string>& latexmk_arguments() {
  // -pdf asks latexmk for a PDF. latexmk then decides itself how many runs are needed and which
  // bibliography tool to run.
  static const std::vector<std::string> arguments = {
      "-pdf",           "-synctex=1", "-file-line-error", "-interaction=nonstopmode",
      "-halt-on-error", "main.tex"};
  return arguments;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string read_whole(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string, so a missing aux file records no
  // citation.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Whether the aux file, or an aux file it pulls in (\include writes those), records a citation.
// BibTeX exits with an error when there is none, so a document that cites nothing must skip it.
bool aux_cites_anything(const std::filesystem::path& dir, const std::string& name,
                        std::set<std::string>& seen) {
  // A name seen before ends that branch, so aux files that pull each other in cannot loop. After
  // 64 distinct names nothing more is read.
  if (!seen.insert(name).second || seen.size() > 64) return false;
  const std::string aux = read_whole(dir / name);
  if (contains(aux, "\\citation{")) return true;
  constexpr std::string_view kInput = "\\@input{";
  for (std::size_t at = aux.find(kInput); at != std::string::npos; at = aux.find(kInput, at + 1)) {
    const std::size_t start = at + kInput.size();
    const std::size_t end = aux.find('}', start);
    if (end == std::string::npos) break;
    const std::string child = aux.substr(start, end - start);
    // Empty names, absolute paths and names containing ".." are skipped and never opened.
    if (child.empty() || child.front() == '/' || contains(child, "..")) continue;
    if (aux_cites_anything(dir, child, seen)) return true;
  }
  return false;
}

// Logs are concatenated, and success holds only if every step succeeded. The first failure
// recorded is the one kept.
void append_step(StepResult& sequence, const StepResult& step) {
  sequence.log += step.log;
  sequence.success = sequence.success && step.success;
  if (!sequence.failed) sequence.failed = step.failed;
}

// Records a required tool as missing without running anything, failing the sequence as a failed
// step would.
void missing_program(StepResult& sequence, std::string_view line, std::string_view program) {
  sequence.log += line;
  sequence.success = false;
  if (!sequence.failed) sequence.failed = FailedStep{std::string(program), "not on PATH"};
}

std::string no_compiler_message(LatexEngine engine, const LatexToolStatus& tools) {
  std::string message = "No compatible LaTeX compiler was found on PATH for ";
  message += engine_display_name(engine);
  message += ".\n\nDetected tools:";
  const std::pair<const char*, bool> found[] = {
      {"latexmk", tools.latexmk},   {"pdflatex", tools.pdflatex}, {"xelatex", tools.xelatex},
      {"lualatex", tools.lualatex}, {"bibtex", tools.bibtex},     {"biber", tools.biber},
  };
  for (const auto& [name, present] : found) {
    message += std::string("\n") + name + ": " + (present ? "yes" : "no");
  }
  message += "\n\nInstall MiKTeX or TeX Live, then restart Corvel or click refresh tools.";
  return message;
}

// Builds a result carrying only a log and an optional failed step. The other fields keep their
// defaults.
LatexCompileResult failed(std::string log, std::optional<FailedStep> step) {
  LatexCompileResult result;
  result.log = std::move(log);
  result.failed_step = std::move(step);
  return result;
}

LatexCompileResult folder_failed(std::string log, const std::string& reason) {
  // An empty program name marks a failure of the build folder rather than of a tool.
  return failed(std::move(log), FailedStep{"", reason});
}

}  // namespace

// Logs the command as "> program args", then standard output followed by standard error, both
// repaired to UTF-8, then the exit status. A zero exit is success. A program that cannot start
// fails with "could not start: " and the reason.
StepResult run_step(const std::filesystem::path& working_dir, std::string_view program,
                    const std::vector<std::string>& args, platform::ProcessControl* control) {
  StepResult step;
  // After a stop nothing more runs, and nothing more is logged.
  if (control != nullptr && control->stopped()) return step;
  step.log = "\n> ";
  step.log += program;
  step.log += ' ';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) step.log += ' ';
    step.log += args[i];
  }
  step.log += '\n';
  auto ran = platform::run_process(working_dir, program, args, control);
  if (!ran) {
    step.log += "Could not run ";
    step.log += program;
    step.log += ": " + ran.error() + "\n";
    step.success = false;
    step.failed = FailedStep{std::string(program), "could not start: " + ran.error()};
    return step;
  }
  step.log += utf8::repaired(ran->standard_output);
  step.log += utf8::repaired(ran->standard_error);
  step.log += "\nexit: " + ran->status_text + "\n";
  step.success = ran->exited_zero;
  if (!step.success) step.failed = FailedStep{std::string(program), ran->status_text};
  return step;
}

StepResult run_engine_sequence(const LatexProject& project, const std::filesystem::path& build_dir,
                               bool bibtex_available, bool biber_available,
                               platform::ProcessControl* control) {
  // latexmk is not an engine of its own: its sequence is the pdfLaTeX one.
  const LatexEngine engine =
      project.engine == LatexEngine::AutoLatexmk ? LatexEngine::PdfLatex : project.engine;
  const std::string_view program = engine_program(engine);

  // The first engine run writes main.aux, which bibtex needs and the citation check below reads.
  StepResult sequence = run_step(build_dir, program, engine_arguments(), control);
  const std::string read = tex_as_read(project);
  const std::string_view source = read;
  // Any mention of \addbibresource or biblatex in the read source selects Biber, which takes
  // precedence over \bibliography even when biber is missing.
  if (contains(source, "\\addbibresource") || contains(source, "biblatex")) {
    if (biber_available) {
      append_step(sequence, run_step(build_dir, "biber", {"main"}, control));
    } else {
      missing_program(sequence, "\nBibLaTeX project detected, but `biber` is not on PATH.\n",
                      "biber");
    }
  } else if (contains(source, "\\bibliography")) {
    std::set<std::string> seen;
    // When no aux file records a \citation, bibtex is skipped and the sequence does not fail
    // because of it.
    if (!aux_cites_anything(build_dir, "main.aux", seen)) {
      sequence.log += "\nNo \\citation in main.aux, so `bibtex` was not run.\n";
    } else if (bibtex_available) {
      append_step(sequence, run_step(build_dir, "bibtex", {"main"}, control));
    } else {
      missing_program(sequence, "\nBibTeX references detected, but `bibtex` is not on PATH.\n",
                      "bibtex");
    }
  }
  // Two more runs after the bibliography tool bring its output and the cross-references into the
  // PDF. These steps run even when an earlier step failed, and only a stop makes run_step skip
  // them.
  append_step(sequence, run_step(build_dir, program, engine_arguments(), control));
  append_step(sequence, run_step(build_dir, program, engine_arguments(), control));
  return sequence;
}

std::string preflight_report(const std::vector<LatexDiagnostic>& diagnostics) {
  if (diagnostics.empty()) return "Corvel preflight: no local project issues detected.\n";
  std::string report = "Corvel preflight:\n";
  for (const LatexDiagnostic& diagnostic : diagnostics) {
    report += "- ";
    report += label_of(diagnostic.severity);
    report += ": " + diagnostic.message + "\n";
  }
  return report;
}

LatexCompileResult compile_project(const LatexProject& project, platform::ProcessControl* control) {
  // When prepare_build_root fails, the result still carries the inputs fingerprint, as
  // compile_project_in's results do.
  auto root = prepare_build_root();
  if (!root) {
    LatexCompileResult result =
        folder_failed("Could not create LaTeX build directory: " + root.error(), root.error());
    result.inputs = compile_inputs_fingerprint(project);
    return result;
  }
  return compile_project_in(project, *root, control);
}

namespace {

// Which step a failed run failed at: the first that exited badly (for latexmk, the program it
// names), else the engine that left no PDF or reported a LaTeX error with a zero exit.
FailedStep failure_of(const LatexProject& project, const StepResult& run, bool pdf_exists) {
  // A latexmk failure is narrowed to the program latexmk names in its log, when latexmk_failure
  // finds one. Otherwise the recorded step stands.
  if (run.failed) {
    if (run.failed->program == "latexmk") {
      if (auto inner = latexmk_failure(run.log)) return *inner;
    }
    return *run.failed;
  }
  // With no failed step the engine is blamed, with AutoLatexmk mapped to pdfLaTeX as in
  // run_engine_sequence.
  const LatexEngine engine =
      project.engine == LatexEngine::AutoLatexmk ? LatexEngine::PdfLatex : project.engine;
  return {std::string(engine_program(engine)),
          pdf_exists ? "reported a LaTeX error" : "wrote no PDF"};
}

// A folder on the way to a project file must be a real folder of the build folder: whatever
// else stands there (a link a TeX run left, a file) is replaced, so no write lands outside.
std::expected<void, std::string> make_real_folder(const std::filesystem::path& build_dir,
                                                  const std::string& relative) {
  std::filesystem::path at = build_dir;
  for (const auto& part : platform::path_from_utf8(relative)) {
    at /= part;
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is not taken as a folder. It is
    // removed, and a real folder is made in its place.
    const auto status = std::filesystem::symlink_status(at, error);
    if (status.type() == std::filesystem::file_type::directory) continue;
    if (status.type() != std::filesystem::file_type::not_found)
      std::filesystem::remove_all(at, error);
    // create_directory returns false without an error when the folder already exists, so only a
    // real error stops the walk.
    if (!std::filesystem::create_directory(at, error) && error) {
      return std::unexpected(error.message());
    }
  }
  return {};
}

// Every project file into the build folder, checked against the path rule again: a file whose
// bytes are already there is left as it is.
std::expected<void, std::string> write_project_files(const LatexProject& project,
                                                     const std::filesystem::path& build_dir) {
  for (const ProjectFile& file : project.files) {
    auto checked = check_project_path(file.path);
    // A path must come back from check_project_path unchanged and must not be the build folder's
    // name. The first file that fails stops all writing, with its reason.
    if (!checked || *checked != file.path || is_build_folder_name(file.path)) {
      const std::string why = !checked                ? checked.error()
                              : *checked != file.path ? std::string("not in its stored form")
                                                      : std::string("the build folder's own name");
      return std::unexpected("Refused to write the project file " + file.path + ": " + why);
    }
    // Folders are made only when the path has a "/": "fig/a.png" makes build_dir/fig first.
    const auto slash = file.path.rfind('/');
    if (slash != std::string::npos) {
      if (auto made = make_real_folder(build_dir, file.path.substr(0, slash)); !made) {
        return std::unexpected("Could not write " + file.path + ": " + made.error());
      }
    }
    const auto target = build_dir / platform::path_from_utf8(file.path);
    if (auto wrote = platform::write_build_file(target, file.content()); !wrote) {
      return std::unexpected("Could not write " + file.path + ": " + wrote.error());
    }
  }
  return {};
}

LatexCompileResult compile_in(const LatexProject& project, const std::filesystem::path& build_dir,
                              platform::ProcessControl* control) {
  // Tools are detected once per compile, before anything is written.
  const LatexToolStatus tools = tool_status();
  if (auto made = platform::create_folders(build_dir); !made) {
    return folder_failed("Could not create LaTeX build directory: " + made.error(), made.error());
  }
  // main.tex and references.bib come from the project's own fields and are written before the
  // other project files.
  if (auto wrote = platform::write_build_file(build_dir / "main.tex", project.main_tex); !wrote) {
    return folder_failed("Could not write main.tex: " + wrote.error(), wrote.error());
  }
  if (auto wrote = platform::write_build_file(build_dir / "references.bib", project.bibliography);
      !wrote) {
    return folder_failed("Could not write references.bib: " + wrote.error(), wrote.error());
  }
  if (auto wrote = write_project_files(project, build_dir); !wrote) {
    return folder_failed(wrote.error(), wrote.error());
  }

  // The log starts with the preflight report, so the report precedes every command's output.
  std::string log = preflight_report(preflight_diagnostics(project));
  StepResult run;
  // AutoLatexmk prefers latexmk and falls back to the pdfLaTeX sequence, while an explicit engine
  // needs its own program. Any other case fails with the list of detected tools and sets
  // no_toolchain.
  if (project.engine == LatexEngine::AutoLatexmk && tools.latexmk) {
    run = run_step(build_dir, "latexmk", latexmk_arguments(), control);
  } else if (project.engine == LatexEngine::AutoLatexmk && tools.pdflatex) {
    LatexProject as_pdflatex = project;
    as_pdflatex.engine = LatexEngine::PdfLatex;
    run = run_engine_sequence(as_pdflatex, build_dir, tools.bibtex, tools.biber, control);
  } else if ((project.engine == LatexEngine::PdfLatex && tools.pdflatex) ||
             (project.engine == LatexEngine::XeLatex && tools.xelatex) ||
             (project.engine == LatexEngine::LuaLatex && tools.lualatex)) {
    run = run_engine_sequence(project, build_dir, tools.bibtex, tools.biber, control);
  } else {
    LatexCompileResult none =
        failed(no_compiler_message(project.engine, tools),
               FailedStep{std::string(engine_program(project.engine)), "not on PATH"});
    none.no_toolchain = true;
    return none;
  }
  log += run.log;
  // A stop yields a failure with no failed step, and nothing is judged from partial output.
  if (control != nullptr && control->stopped()) {
    log += kCompileStoppedLine;
    return failed(std::move(log), std::nullopt);
  }

  const std::filesystem::path pdf = build_dir / "main.pdf";
  std::error_code error;
  const bool pdf_exists = std::filesystem::is_regular_file(pdf, error);
  LatexCompileResult result;
  // A PDF and zero exits are not enough. "! LaTeX Error" anywhere in the log also fails the
  // compile, which covers an engine that exits zero after an error.
  result.success = run.success && pdf_exists && !contains(log, "! LaTeX Error");
  if (!result.success) result.failed_step = failure_of(project, run, pdf_exists);
  result.log = std::move(log);
  // The PDF path is set only on success.
  if (result.success) result.pdf = platform::path_to_utf8(pdf);
  return result;
}

}  // namespace

LatexCompileResult compile_project_in(const LatexProject& project,
                                      const std::filesystem::path& build_dir,
                                      platform::ProcessControl* control) {
  LatexCompileResult result = compile_in(project, build_dir, control);
  // The fingerprint is added to every result from compile_in, whether it failed or not.
  result.inputs = compile_inputs_fingerprint(project);
  return result;
}

}  // namespace corvel

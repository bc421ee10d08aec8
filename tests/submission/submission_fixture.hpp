/*
 * Test fixtures for submission checks, built on a real LaTeX compile. `CompiledPaper` writes the
 * given TeX and bibliography into a private temporary folder, optionally copies in one figure, and
 * compiles there with pdflatex. It then stores the compile log and PDF path back on its project.
 * `input()` turns that project into the `SubmissionInput` that submission checks take.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "latex/compile.hpp"
#include "latex/toolchain_test_support.hpp"
#include "submission/fixture_text.hpp"
#include "submission/submission_check.hpp"

namespace corvel::testing {

// Replaces every occurrence of `from`, left to right. The search resumes after the inserted text,
// so a replacement that contains `from` is not matched again: replaced("aXa", "a", "aa") gives
// "aaXaa".
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// A project compiled for real with pdflatex (and BibTeX when it cites) in its own folder.
struct CompiledPaper {
  TempDir dir;
  LatexProject project;
  LatexCompileResult result;

  CompiledPaper(std::string main_tex, std::string bibliography,
                const std::filesystem::path& figure = {}, const std::string& figure_name = {}) {
    project.main_tex = std::move(main_tex);
    project.bibliography = std::move(bibliography);
    project.engine = LatexEngine::PdfLatex;
    // The figure is copied in before compiling so pdflatex finds it beside the main file;
    // `figure_name` must then be non-empty, and the copy throws if that name already exists.
    if (!figure.empty()) {
      std::filesystem::copy_file(figure, dir.path() / figure_name);
    }
    result = compile_project_in(project, dir.path());
    // The log and PDF path are mirrored onto `project` because `input()` reads only from there.
    project.compile_log = result.log;
    project.output_pdf = result.pdf;
  }

  SubmissionInput input(bool double_blind) const {
    SubmissionInput in;
    in.main_tex = project.main_tex;
    in.bibliography = project.bibliography;
    in.compile_log = project.compile_log;
    in.pdf_path = project.output_pdf;
    in.double_blind = double_blind;
    return in;
  }
};

}  // namespace corvel::testing

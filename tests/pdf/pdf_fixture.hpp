#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "latex/compile.hpp"
#include "latex/toolchain_test_support.hpp"

namespace corvel::testing {

inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::filesystem::path(CORVEL_TEST_FIXTURES) / "pdf" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The two-page fixture compiled for real with pdflatex (SyncTeX on), once per test program.
struct CompiledFixture {
  TempDir build;
  LatexCompileResult result;
  std::filesystem::path pdf() const { return build.path() / "main.pdf"; }
};

inline const CompiledFixture& two_page_fixture() {
  static CompiledFixture* compiled = [] {
    auto* fixture = new CompiledFixture;
    LatexProject project;
    project.main_tex = fixture_text("two_pages.tex");
    project.engine = LatexEngine::PdfLatex;
    fixture->result = compile_project_in(project, fixture->build.path());
    return fixture;
  }();
  return *compiled;
}

}  // namespace corvel::testing

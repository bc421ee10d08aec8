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

// A fixture compiled for real, once per test program.
struct CompiledFixture {
  TempDir build;
  LatexCompileResult result;
  std::filesystem::path pdf() const { return build.path() / "main.pdf"; }
};

// A fixture of tests/fixtures/pdf compiled for real (SyncTeX on) into a folder of its own.
inline CompiledFixture* compile_fixture(const std::string& name, LatexEngine engine) {
  auto* fixture = new CompiledFixture;
  LatexProject project;
  project.main_tex = fixture_text(name);
  project.engine = engine;
  fixture->result = compile_project_in(project, fixture->build.path());
  return fixture;
}

inline const CompiledFixture& two_page_fixture() {
  static CompiledFixture* compiled = compile_fixture("two_pages.tex", LatexEngine::PdfLatex);
  return *compiled;
}

// links.tex (contents, \ref, \cite, \url, \href), compiled by latexmk so the references
// settle: the contents and the reference on page 1, "Near" on page 2, "Far" 10 cm down page 3,
// the bibliography on page 4.
inline const CompiledFixture& links_fixture() {
  static CompiledFixture* compiled = compile_fixture("links.tex", LatexEngine::AutoLatexmk);
  return *compiled;
}

}  // namespace corvel::testing

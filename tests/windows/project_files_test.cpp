// Project files on Windows: stored beside the vault as data-protection blobs under an APPDATA
// that is not ASCII, read back byte for byte, left alone by a text edit's save, and written
// into the build folder by a compile (with a stand-in TeX engine).
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "latex/compile.hpp"
#include "latex/toolchain.hpp"
#include "model/file_hash.hpp"
#include "model/sample.hpp"
#include "non_ascii_appdata.hpp"
#include "platform/utf8_path.hpp"
#include "vault/file_store.hpp"
#include "vault/vault.hpp"
#include "windows_test_support.hpp"

namespace corvel {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

std::string fixture(const char* name) {
  return testing::read_bytes(platform::path_from_utf8(CORVEL_TEST_FIXTURES) / "project_files" /
                             name);
}

using testing::unprotect_directly;

class ProjectFilesOnWindows : public testing::NonAsciiAppData {
 protected:
  static LatexProject project() {
    LatexProject project = LatexProject::sample();
    project.engine = LatexEngine::PdfLatex;
    project.files = {
        {"figures/model.png", file_bytes(fixture("model.png"))},
        {"figures/plot.pdf", file_bytes(fixture("plot.pdf"))},
        {"sections/m\xc3\xa9thodes.tex", file_bytes("\\section{M\xc3\xa9thodes}\n")},
        {"paperclass.cls", file_bytes(fixture("paperclass.cls"))},
    };
    return project;
  }
};

TEST_F(ProjectFilesOnWindows, FilesRoundTripAsDataProtectionBlobsAndATextEditLeavesThem) {
  CorvelDocument document = sample();
  document.latex_project = project();
  const std::filesystem::path vault = vault_path();
  ASSERT_TRUE(save_document(document, vault));
  const std::filesystem::path folder = files_folder(vault);
  std::map<std::string, std::filesystem::file_time_type> times;
  for (const ProjectFile& file : document.latex_project.files) {
    const auto stored = folder / platform::path_from_utf8(file_hash(file));
    EXPECT_EQ(unprotect_directly(testing::read_bytes(stored)), file.content()) << file.path;
    times[file.path] = std::filesystem::last_write_time(stored);
  }
  std::vector<std::string> originals;
  for (const ProjectFile& file : document.latex_project.files) originals.push_back(file.content());

  // A text edit: the vault and the recovery copy are written, no stored file is.
  Sleep(50);
  document.latex_project.main_tex += "%";
  ASSERT_TRUE(save_recovery_copy(document, vault));
  ASSERT_TRUE(save_document(document, vault));
  for (const ProjectFile& file : document.latex_project.files) {
    EXPECT_EQ(std::filesystem::last_write_time(folder / platform::path_from_utf8(file_hash(file))),
              times[file.path])
        << file.path;
  }
  remove_recovery_copy(vault);

  document = CorvelDocument{};  // nothing left to share: the load decrypts every file
  auto loaded = load_document(vault);
  ASSERT_TRUE(loaded && *loaded) << (loaded ? "none" : loaded.error());
  ASSERT_EQ((*loaded)->latex_project.files.size(), originals.size());
  for (std::size_t i = 0; i < originals.size(); ++i) {
    EXPECT_TRUE((*loaded)->latex_project.files[i].content() == originals[i]) << i;
  }
}

TEST_F(ProjectFilesOnWindows, ACompileWritesEveryFileIntoTheBuildFolder) {
  TempFolder bin;
  std::filesystem::copy_file(testing::child_program(), bin.path() / L"pdflatex.exe");
  ScopedEnv path(L"PATH", bin.path().wstring());
  auto root = prepare_build_root();
  ASSERT_TRUE(root) << root.error();
  const LatexProject paper = project();
  const LatexCompileResult result = compile_project_in(paper, *root);
  EXPECT_TRUE(result.success) << result.log;
  for (const ProjectFile& file : paper.files) {
    EXPECT_EQ(testing::read_bytes(*root / platform::path_from_utf8(file.path)), file.content())
        << file.path;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(*root / L"sections" / L"m\u00e9thodes.tex"));
}

}  // namespace
}  // namespace corvel

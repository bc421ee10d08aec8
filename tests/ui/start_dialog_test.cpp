/*
 * Checks what each start-dialog button does to a freshly started app in a scratch home. Saving the
 * vault writes a file that loads back equal to the document, and a failing save still closes the
 * dialog and reports the error. Keeping the sample changes nothing and writes nothing. Each
 * template button leaves an unsaved document shown as source beside the PDF.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/headless.hpp"
#include "ui_test_support.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

// home_ is declared before app_, so it is built first and fresh_app() finds the vault and settings
// paths inside the scratch folder.
class StartDialog : public ::testing::Test {
 protected:
  testing::TempHome home_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(StartDialog, SaveVaultCreatesTheVaultAndCloses) {
  ASSERT_FALSE(std::filesystem::exists(app_.vault_file));
  ASSERT_TRUE(harness_.click("Save vault"));
  EXPECT_FALSE(app_.view.show_start_dialog);
  EXPECT_EQ(app_.status.text(), "Saved encrypted vault to " + app_.vault_file.string());
  EXPECT_FALSE(app_.save.unsaved());
  // Two layers are checked: the outer result carries an error message to print, and the inner one
  // must hold a document.
  const auto loaded = load_document(app_.vault_file);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, app_.document);
}

TEST_F(StartDialog, SaveVaultClosesAlsoWhenSavingFails) {
  // A file where the vault's folder should be.
  std::filesystem::create_directories(app_.vault_file.parent_path().parent_path());
  { std::ofstream blocker(app_.vault_file.parent_path()); }
  // The dialog closes anyway, and the status starts with a fixed prefix followed by the error.
  ASSERT_TRUE(harness_.click("Save vault"));
  EXPECT_FALSE(app_.view.show_start_dialog);
  EXPECT_TRUE(app_.status.text().starts_with("Vault save failed: ")) << app_.status.text();
}

TEST_F(StartDialog, KeepCurrentSampleOnlyCloses) {
  const CorvelDocument before = app_.document;
  ASSERT_TRUE(harness_.click("Keep current sample"));
  EXPECT_FALSE(app_.view.show_start_dialog);
  EXPECT_FALSE(app_.save.unsaved());
  EXPECT_EQ(app_.document, before);
  EXPECT_FALSE(std::filesystem::exists(app_.vault_file));
}

TEST_F(StartDialog, TemplateButtonsStartADirtyDocumentInTheSourceView) {
  const struct {
    const char* button;
    const char* status;
  } cases[] = {
      {"Academic article", "Started a new article from template."},
      {"Thesis outline", "Started a new thesis from template."},
      {"Grant proposal", "Started a new proposal from template."},
      {"Sample project", "Loaded the sample research project."},
  };
  for (const auto& each : cases) {
    // Each round resets the dialog, the save state and both views that a button must change. That
    // way every case starts alike and a value left from the previous case cannot pass.
    app_.view.show_start_dialog = true;
    app_.save = SaveFlow{};
    app_.view.editor_view = EditorView::Draft;
    app_.view.pdf_layout = PdfLayout::PdfOnly;
    ASSERT_TRUE(harness_.click(each.button)) << each.button;
    EXPECT_FALSE(app_.view.show_start_dialog);
    EXPECT_TRUE(app_.save.unsaved());
    EXPECT_EQ(app_.status.text(), each.status);
    EXPECT_EQ(app_.view.editor_view, EditorView::Source);
    EXPECT_EQ(app_.view.pdf_layout, PdfLayout::SourceAndPdf);
  }
}

}  // namespace
}  // namespace corvel

/*
 * Checks what `load_app` builds from the vault and settings paths under a temporary home in each
 * starting case: no vault, a readable vault, an unreadable vault and an unreadable settings file.
 * For the unreadable files, the tests also show that loading leaves them in place and that the
 * first save moves them aside under a name with a fixed prefix and reports that path, while later
 * saves report normally.
 */
#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/settings_actions.hpp"
#include "app/startup.hpp"
#include "model/sample.hpp"
#include "support/temp_home.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::TempHome;

// With no vault, loading alone creates no file; the sample is shown and the start dialog opens.
TEST(Startup, WithoutAVaultStartsOnTheSample) {
  TempHome home;
  const CorvelApp app = load_app(home.vault(), home.config());
  EXPECT_EQ(app.document, sample());
  EXPECT_EQ(app.status.text(),
            "Started with a local sample document. Save to create an encrypted vault.");
  EXPECT_TRUE(app.view.show_start_dialog);
  EXPECT_EQ(app.vault_file, home.vault());
  EXPECT_EQ(app.config, AppConfig::default_config());
  EXPECT_FALSE(std::filesystem::exists(home.vault()));

  // The other initial values.
  EXPECT_EQ(app.source_text, "Paste extracted PDF text or research notes here.");
  EXPECT_TRUE(app.source_filter.empty() && app.new_term.empty() && app.view.palette_query.empty() &&
              app.chat_input.empty() && app.chat_messages.empty());
  EXPECT_EQ(app.active_section, 0u);
  EXPECT_FALSE(app.save.unsaved() || app.compile_after_save || app.view.show_settings ||
               app.view.show_palette || app.view.show_chat);
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Review);
  EXPECT_EQ(app.view.pdf_layout, PdfLayout::SourceAndPdf);
  EXPECT_FALSE(app.preview.has_value());
  EXPECT_EQ(app.route, PrivacyRoute::SafeCloud);
  EXPECT_EQ(app.review_action, ReviewAction::RewriteFormal);
  EXPECT_FALSE(app.ai_session.streaming);
  EXPECT_TRUE(app.ai_session.output.empty());
  EXPECT_FALSE(app.ai_session.error.has_value());
}

TEST(Startup, WithAGoodVaultOpensItsDocument) {
  TempHome home;
  CorvelDocument document = sample();
  document.title = "My study";
  ASSERT_TRUE(save_document(document, home.vault()));
  const CorvelApp app = load_app(home.vault(), home.config());
  EXPECT_EQ(app.document, document);
  EXPECT_EQ(app.status.text(), "Loaded encrypted vault from " + home.vault().string());
  EXPECT_FALSE(app.view.show_start_dialog);
}

TEST(Startup, WithADamagedVaultKeepsTheFileUntilASave) {
  TempHome home;
  const std::string garbage = "this is not an encrypted vault";
  testing::write_file(home.vault(), garbage);
  // The error comes from `load_document` itself, so the status check does not need to repeat its
  // wording.
  const auto expected_error = load_document(home.vault());
  ASSERT_FALSE(expected_error.has_value());

  CorvelApp app = load_app(home.vault(), home.config());
  EXPECT_EQ(app.document, sample());
  EXPECT_EQ(app.status.text(),
            "Vault load failed: " + expected_error.error() + ". Started with a sample document.");
  EXPECT_TRUE(app.view.show_start_dialog);
  // Loading leaves the unreadable file exactly as it was.
  EXPECT_EQ(testing::read_file(home.vault()), garbage);

  // The first save keeps the unreadable file aside and says where.
  start_save(app);
  EXPECT_FALSE(app.save.unsaved());
  const auto reloaded = load_document(home.vault());
  ASSERT_TRUE(reloaded && *reloaded);
  EXPECT_EQ(**reloaded, sample());
  std::filesystem::path kept;
  // The kept file is found by its name prefix in the vault's folder; if several match, the last
  // one listed wins.
  for (const auto& entry : std::filesystem::directory_iterator(home.vault().parent_path())) {
    if (entry.path().filename().string().starts_with("vault.corveldpapi.unreadable")) {
      kept = entry.path();
    }
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(testing::read_file(kept), garbage);
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string() +
                                   ". The unreadable vault was kept as " + kept.string() + ".");

  // Later saves are ordinary saves.
  start_save(app);
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string());
}

// A damaged settings file may still hold the stored keys: the start says so, and the next
// settings save keeps it aside rather than overwriting it.
TEST(Startup, WithADamagedConfigSaysSoAndKeepsTheFileAtTheNextSave) {
  TempHome home;
  // The settings save writes to `config_path()`, so it must be the temporary file.
  ASSERT_EQ(config_path(), home.config());
  // Truncated JSON, so parsing fails.
  const std::string damaged = "{\"active_provider\": \"Anthropic\", \"providers\": {\"Anthro";
  testing::write_file(home.config(), damaged);

  CorvelApp app = load_app(home.vault(), home.config());
  EXPECT_EQ(app.config, AppConfig::default_config());
  EXPECT_TRUE(app.status.text().starts_with(
      "Started with a local sample document. Save to create an encrypted vault. Settings could "
      "not be read (invalid JSON: "))
      << app.status.text();
  EXPECT_TRUE(app.status.text().ends_with(
      "); factory settings are in use and the file is kept aside when you save them."))
      << app.status.text();
  // Loading leaves the damaged file unchanged.
  EXPECT_EQ(testing::read_file(home.config()), damaged);

  start_settings_save(app);
  std::filesystem::path kept;
  for (const auto& entry : std::filesystem::directory_iterator(home.config().parent_path())) {
    if (entry.path().filename().string().starts_with("config.json.unreadable-"))
      kept = entry.path();
  }
  ASSERT_FALSE(kept.empty()) << app.status.text();
  EXPECT_EQ(testing::read_file(kept), damaged);
  EXPECT_EQ(app.status.text(),
            "Settings saved. The unreadable settings file was kept as " + kept.string() + ".");
  // What was saved is factory settings, and it loads back as such.
  EXPECT_EQ(AppConfig::load(home.config()), AppConfig::default_config());

  // The damaged file was already kept, so this save gives the plain message.
  start_settings_save(app);
  EXPECT_EQ(app.status.text(), "Settings saved.");
}

}  // namespace
}  // namespace corvel

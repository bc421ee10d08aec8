/*
 * Checks that `remember_view` stores the PDF layout and inspector tab in a file tied to the
 * settings path and that `load_app` restores them. A read-only window's call still returns true
 * but writes nothing, and an unparsable file gives the defaults.
 */
#include "app/view_memory.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.hpp"
#include "platform/files.hpp"
#include "support/temp_home.hpp"

namespace corvel {
namespace {

TEST(ViewMemory, TheLayoutAndTabComeBackNextRun) {
  testing::TempHome home;
  const std::filesystem::path vault = home.vault();
  const std::filesystem::path config = home.config();
  {
    CorvelApp app = load_app(vault, config);
    EXPECT_EQ(app.view.pdf_layout, PdfLayout::SourceAndPdf);
    app.view.pdf_layout = PdfLayout::PdfOnly;
    app.view.inspector_tab = InspectorTab::Build;
    ASSERT_TRUE(remember_view(app));
  }
  CorvelApp again = load_app(vault, config);
  EXPECT_EQ(again.view.pdf_layout, PdfLayout::PdfOnly);
  EXPECT_EQ(again.view.inspector_tab, InspectorTab::Build);

  // A read-only window writes nothing; a damaged file is ignored.
  again.read_only = true;
  again.view.pdf_layout = PdfLayout::SourceOnly;
  // The call succeeds, but the next load still shows the layout stored before.
  ASSERT_TRUE(remember_view(again));
  EXPECT_EQ(load_app(vault, config).view.pdf_layout, PdfLayout::PdfOnly);
  // An unfinished JSON object replaces the file, so loading ignores it and shows the default
  // layout.
  ASSERT_TRUE(platform::replace_file_atomically(view_memory_file(config), "{\"pdf_layout\": 7"));
  EXPECT_EQ(load_app(vault, config).view.pdf_layout, PdfLayout::SourceAndPdf);
}

}  // namespace
}  // namespace corvel

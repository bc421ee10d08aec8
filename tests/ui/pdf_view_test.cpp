/*
 * Tests the PDF column end to end. Each test compiles a small LaTeX fixture, waits in settle()
 * until the compile job, the PDF load and page renders have finished, then drives the page view
 * with clicks, drags, keys and wheel events from the headless harness. Screen positions of words
 * and links come from the page's widget rectangle plus the PDF's own coordinates, scaled by the
 * drawn width over the page width in points. PdfLinks reuses the fixture with a document full of
 * links and a shell script set as app_.address_opener, so external-link tests can read back what
 * was launched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "pdf/pdf_document.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/style.hpp"
#include "ui_test_support.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;

// Reads a fixture file whole, in binary mode. A file that cannot be opened yields an empty string,
// since the iterators then read nothing.
std::string pdf_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(CORVEL_TEST_FIXTURES) / "pdf" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The midpoint of a widget's rectangle, used to aim clicks and wheel events at a page.
ImVec2 centre(const ui::WidgetRecord& record) {
  return ImVec2((record.min.x + record.max.x) * 0.5F, (record.min.y + record.max.y) * 0.5F);
}

// Every test starts from the sample document with the two-page fixture as main.tex and pdfLaTeX as
// engine, so all compile the same pages unless they replace main.tex.
class PdfView : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.document = sample();
    app_.document.latex_project.main_tex = pdf_fixture("two_pages.tex");
    app_.document.latex_project.engine = LatexEngine::PdfLatex;
    app_.view.show_start_dialog = false;
  }

  // Frames until the compile, the load and the renders have all ended, as a window would draw
  // them while it waits.
  void settle() {
    // The 120 s bound stops a compile that never ends from hanging the run; the caller's own
    // checks then fail.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The loop body runs before the condition is first tested, so state is checked only after at
    // least one frame has been drawn.
    do {
      harness_.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while ((!app_.jobs.empty() || app_.pdf.loading || app_.pdf.syncing ||
              !app_.pdf.rendering.empty()) &&
             std::chrono::steady_clock::now() < give_up);
    // One frame more after all work has ended, so the widget records show the finished state.
    harness_.frame();
  }

  void compile() {
    // The ##toolbar suffix picks the toolbar's Recompile; the PDF column has its own,
    // Recompile##pdf.
    ASSERT_TRUE(harness_.click("Recompile##toolbar"));
    settle();
    // On failure the compile log is printed with the verdict.
    ASSERT_EQ(app_.last_compile, CompileVerdict::Succeeded)
        << app_.document.latex_project.compile_log;
  }

  // Scrolls the view to the page, as the page box does, and draws it there.
  void show_page(std::size_t page) {
    // Two frames are drawn so the scroll the request causes has been applied before any widget
    // rectangle is read.
    app_.pdf.go_to_page = page;
    harness_.frame();
    harness_.frame();
  }

  // Where a word of a page shows on screen now.
  std::optional<ImVec2> word_on_screen(std::size_t page, const std::string& word) {
    // Page widgets are numbered from 1 while page indexes start at 0.
    const ui::WidgetRecord* frame = harness_.find("##pdf_page_" + std::to_string(page + 1));
    if (frame == nullptr) return std::nullopt;
    auto document = app_.pdf.pool->lease();
    // Word boxes are read through a document leased from app_.pdf.pool.
    const auto boxes = (*document)->text_boxes(page);
    const auto found = std::find_if(boxes->begin(), boxes->end(),
                                    [&](const pdf::TextBox& box) { return box.text == word; });
    if (found == boxes->end()) return std::nullopt;
    // Screen pixels per PDF point. For example, a 612 pt page drawn 918 px wide gives 1.5, and a
    // box centred at x = 100 pt lands 150 px right of the frame's left edge. box.y is added to the
    // top edge, so boxes are measured down from the page's top.
    const float scale =
        (frame->max.x - frame->min.x) / static_cast<float>(app_.pdf.sizes[page].width);
    return ImVec2(frame->min.x + static_cast<float>(found->box.x + found->box.width / 2) * scale,
                  frame->min.y + static_cast<float>(found->box.y + found->box.height / 2) * scale);
  }

  // The middle of the first link of a page that `wanted` picks, on screen now.
  template <class Wanted>
  std::optional<ImVec2> link_on_screen(std::size_t page, Wanted wanted) {
    const ui::WidgetRecord* frame = harness_.find("##pdf_page_" + std::to_string(page + 1));
    // app_.pdf.links is keyed by page index; a page with no entry, or no drawn frame, gives
    // nullopt.
    const auto links = app_.pdf.links.find(page);
    if (frame == nullptr || links == app_.pdf.links.end()) return std::nullopt;
    const auto found = std::find_if(links->second.begin(), links->second.end(), wanted);
    if (found == links->second.end()) return std::nullopt;
    // Same points-to-pixels scale as word_on_screen, applied to the centre of the link's area.
    const float scale =
        (frame->max.x - frame->min.x) / static_cast<float>(app_.pdf.sizes[page].width);
    const pdf::PageRect& area = found->area;
    return ImVec2(frame->min.x + static_cast<float>(area.x + area.width / 2) * scale,
                  frame->min.y + static_cast<float>(area.y + area.height / 2) * scale);
  }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  CorvelApp app_;
  ui::HeadlessUi harness_{app_};
};

// With no PDF the column shows its placeholder; after compiling, both pages are drawn one under
// the other.
TEST_F(PdfView, RecompileDrawsThePagesInTheColumn) {
  harness_.frame();
  EXPECT_TRUE(shown("No PDF compiled yet"));
  compile();
  EXPECT_FALSE(shown("No PDF compiled yet"));
  const ui::WidgetRecord* first = harness_.find("##pdf_page_1");
  const ui::WidgetRecord* second = harness_.find("##pdf_page_2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(second->min.y, first->max.y);  // one under the other
  // Fit width: the page fills the column but for its gaps, in US letter's proportions.
  const ui::WidgetRecord* column = harness_.find("##pdf_page");
  ASSERT_NE(column, nullptr);
  const float width = first->max.x - first->min.x;
  // Height over width must be 792 / 612, about 1.294, to within 0.01, whatever column width
  // fit-width chose.
  EXPECT_NEAR((first->max.y - first->min.y) / width, 792.0F / 612.0F, 0.01F);
  // Both pages are near the view, so both were drawn and are held as textures.
  EXPECT_NE(app_.pdf.cache.find(0), nullptr);
  EXPECT_NE(app_.pdf.cache.find(1), nullptr);
  EXPECT_TRUE(app_.pdf.page_errors.empty());
  EXPECT_LE(app_.pdf.cache.bytes(), kPageTextureBudget);
}

TEST_F(PdfView, CtrlClickInMainTexScrollsThePdfToTheLine) {
  compile();
  // Starts on page 2 so the jump to page 1 shows as a change of anchor.
  show_page(1);
  EXPECT_EQ(app_.pdf.anchor.page, 1u);
  // Line 4 (\section{Opening}) is short enough never to wrap in the half-width editor.
  const ui::WidgetRecord* editor = harness_.find("##source_editor");
  ASSERT_NE(editor, nullptr);
  const float line = ui::mono_font(ui::kDefaultTextSize)->FontSize;
  const ImVec2 at(editor->min.x + ui::pt(80.0F), editor->min.y + ui::pt(8.0F) + line * 3.5F);
  harness_.click_at(at, ui::kCtrl);
  harness_.frame();
  // The status counts pages from 1, while highlight and anchor hold index 0.
  EXPECT_EQ(app_.status.text(), "Line 4 of main.tex is on page 1.");
  ASSERT_TRUE(app_.pdf.highlight.has_value());
  EXPECT_EQ(app_.pdf.highlight->page, 0u);
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  // "Show in PDF" (Ctrl+J) from the cursor does the same.
  app_.pdf.go_to_page = 1;
  harness_.frame();
  harness_.press_key('J', ui::kCtrl);
  harness_.frame();
  EXPECT_EQ(app_.status.text(), "Line 4 of main.tex is on page 1.");
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
}

TEST_F(PdfView, CtrlClickOnAPageMovesTheEditorToItsLine) {
  compile();
  show_page(1);
  const auto narwhal = word_on_screen(1, "Narwhal");
  ASSERT_TRUE(narwhal.has_value());
  harness_.click_at(*narwhal, ui::kCtrl);
  EXPECT_EQ(app_.status.text(), "Line 9 of main.tex.");
  EXPECT_EQ(app_.view.editor_view, EditorView::Source);
  harness_.frame();
  // The editor took the jump: its cursor is on line 9.
  ASSERT_TRUE(app_.view.source_editor.cursor.has_value());
  const std::string& text = app_.document.latex_project.main_tex;
  EXPECT_EQ(std::count(text.begin(),
                       text.begin() + static_cast<long>(*app_.view.source_editor.cursor), '\n'),
            8);
  // A double-click does the same.
  app_.view.source_editor.go_to_line = 1;
  harness_.frame();
  // Scrolls to page 1 and reads the word's position after that scroll, in one expression so the
  // result can be const.
  const auto quokka = [&] {
    show_page(0);
    return word_on_screen(0, "Quokka");
  }();
  ASSERT_TRUE(quokka.has_value());
  harness_.double_click_at(*quokka);
  EXPECT_EQ(app_.status.text(), "Line 5 of main.tex.");
}

TEST_F(PdfView, DraggingOverWordsSelectsThemAndCtrlCCopiesThem) {
  compile();
  show_page(0);
  const auto first = word_on_screen(0, "Quokka");
  const auto last = word_on_screen(0, "one.");
  ASSERT_TRUE(first && last);
  // The drag starts 12 px left of and 2 px above the first word's centre and ends past the last,
  // so both end words are covered.
  harness_.drag(ImVec2(first->x - 12.0F, first->y - 2.0F), ImVec2(last->x + 4.0F, last->y + 2.0F));
  ASSERT_TRUE(app_.pdf.selection.has_value());
  EXPECT_EQ(app_.pdf.selection->first, 0u);
  harness_.press_key('C', ui::kCtrl);
  // Copying finishes over later frames. Up to 2000 frames of 1 ms run until both copying and
  // copied are false, and only then is the clipboard read.
  for (int frame = 0; frame < 2000 && (app_.pdf.copying || app_.pdf.copied); ++frame) {
    harness_.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_STREQ(ImGui::GetClipboardText(), "Quokka sentences open page one.");
  // A plain click elsewhere drops the selection.
  harness_.click_at(ImVec2(first->x, first->y + 200.0F));
  EXPECT_FALSE(app_.pdf.selection.has_value());
}

// With latexmk and main.tex rebuilt from the draft sections, a Ctrl+click on a page word sets
// draft_offer instead of only jumping. Its button opens the Draft view on the Introduction
// section.
TEST_F(PdfView, APageLineFromTheDraftOffersItsParagraph) {
  app_.document.latex_project.engine = LatexEngine::AutoLatexmk;
  // Replaces the two-page fixture with LaTeX generated from the sample's sections.
  sync_latex_from_sections(app_);
  compile();
  show_page(0);
  const auto word = word_on_screen(0, "Research");
  ASSERT_TRUE(word.has_value());
  harness_.click_at(*word, ui::kCtrl);
  ASSERT_TRUE(app_.pdf.draft_offer.has_value());
  harness_.frame();
  ASSERT_TRUE(harness_.click("Go to draft paragraph##pdf"));
  EXPECT_EQ(app_.view.editor_view, EditorView::Draft);
  EXPECT_EQ(app_.document.sections[app_.active_section].title, "Introduction");
}

TEST_F(PdfView, JumpsWaitForAFreshCompile) {
  compile();
  // Prepending a line after compiling means main.tex no longer matches the last compile, so Ctrl+J
  // must refuse with a status message and set no highlight.
  app_.document.latex_project.main_tex.insert(0, "% a new first line\n");
  app_.view.source_editor.place_cursor = 0;
  harness_.frame();
  harness_.press_key('J', ui::kCtrl);
  EXPECT_EQ(app_.status.text(),
            "main.tex changed since the last compile: recompile to jump between source and page.");
  EXPECT_FALSE(app_.pdf.highlight.has_value());
}

TEST_F(PdfView, ZoomKeysAndBoxChangeThePageSize) {
  compile();
  // Draws a frame before measuring so the width reflects the last key; 0 means the page was not
  // drawn.
  const auto page_width = [&] {
    harness_.frame();
    const ui::WidgetRecord* page = harness_.find("##pdf_page_1");
    return page == nullptr ? 0.0F : page->max.x - page->min.x;
  };
  const float fit = page_width();
  // The view takes the keyboard when clicked.
  const ui::WidgetRecord* page = harness_.find("##pdf_page_1");
  ASSERT_NE(page, nullptr);
  harness_.click_at(centre(*page));
  // Ctrl+= leaves fit width for a fixed zoom. Two Ctrl+- steps bring the page below that larger
  // width, and Ctrl+0 returns to fit width with exactly the first width.
  harness_.press_key('=', ui::kCtrl);
  EXPECT_EQ(app_.pdf.zoom.mode, pdf::ZoomMode::Fixed);
  const float bigger = page_width();
  EXPECT_GT(bigger, fit);
  harness_.press_key('-', ui::kCtrl);
  harness_.press_key('-', ui::kCtrl);
  EXPECT_LT(page_width(), bigger);
  harness_.press_key('0', ui::kCtrl);
  EXPECT_EQ(app_.pdf.zoom.mode, pdf::ZoomMode::FitWidth);
  EXPECT_FLOAT_EQ(page_width(), fit);
  // The zoom box: 200 % shows a point as two of the window's points.
  ASSERT_TRUE(harness_.click("##pdf_zoom"));
  ASSERT_TRUE(harness_.click("200 %"));
  // A 612 pt page at 200 % is 1224 window points, converted to pixels by ui::pt, to within one
  // pixel.
  EXPECT_NEAR(page_width(), 612.0F * 2.0F * ui::pt(1.0F), 1.0F);
  // Renders follow the zoom: the page is drawn again at its new size.
  settle();
  ASSERT_NE(app_.pdf.cache.find(0), nullptr);
  // The cached texture's scale is pixels per PDF point, so 200 % gives 2 * pt(1) once the new
  // render is in.
  EXPECT_NEAR(app_.pdf.cache.find(0)->scale, 2.0 * ui::pt(1.0F), 0.01);
}

TEST_F(PdfView, CtrlWheelZoomsAndAPlainWheelScrolls) {
  compile();
  // Returns a copy, or a default record when the page is not drawn, so each call reads the latest
  // frame.
  const auto page = [&] {
    const ui::WidgetRecord* record = harness_.find("##pdf_page_1");
    return record == nullptr ? ui::WidgetRecord{} : *record;
  };
  const ui::WidgetRecord fit = page();
  const float fit_width = fit.max.x - fit.min.x;
  ASSERT_GT(fit_width, 0.0F);
  // Ctrl and the wheel away: a step bigger, the page under the pointer kept.
  harness_.wheel_at(centre(fit), 1.0F, ui::kCtrl);
  harness_.frame();
  EXPECT_EQ(app_.pdf.zoom.mode, pdf::ZoomMode::Fixed);
  const float bigger = page().max.x - page().min.x;
  EXPECT_GT(bigger, fit_width + 1.0F);
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  // And towards: a step smaller again.
  harness_.wheel_at(centre(page()), -1.0F, ui::kCtrl);
  harness_.frame();
  const float smaller = page().max.x - page().min.x;
  EXPECT_LT(smaller, bigger);
  // Without Ctrl the wheel scrolls the pages and leaves the zoom alone.
  const pdf::ZoomSetting zoom = app_.pdf.zoom;
  const float top = page().min.y;
  // Without Ctrl, a wheel of -3 moves the page's top up by more than 10 px while mode, zoom factor
  // and width stay unchanged.
  harness_.wheel_at(centre(page()), -3.0F);
  harness_.frame();
  EXPECT_EQ(app_.pdf.zoom.mode, zoom.mode);
  EXPECT_DOUBLE_EQ(app_.pdf.zoom.zoom, zoom.zoom);
  EXPECT_FLOAT_EQ(page().max.x - page().min.x, smaller);
  EXPECT_LT(page().min.y, top - 10.0F);
}

TEST_F(PdfView, PageBoxAndKeysMoveThroughThePages) {
  compile();
  // Typing 2 and pressing Enter moves the anchor to index 1. After a click gives the view the
  // keyboard, Home and End go to the first and last page.
  ASSERT_TRUE(harness_.type_into("##pdf_page", "2"));
  harness_.press_key(ui::keys::kEnter);
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 1u);
  const ui::WidgetRecord* page = harness_.find("##pdf_page_2");
  ASSERT_NE(page, nullptr);
  harness_.click_at(centre(*page));
  harness_.press_key(ui::keys::kHome);
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  harness_.press_key(ui::keys::kEnd);
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 1u);
}

TEST_F(PdfView, ARecompileKeepsThePageAndAFailedOneKeepsThePages) {
  compile();
  show_page(1);
  ASSERT_EQ(app_.pdf.anchor.page, 1u);
  // generation rises with each loaded PDF, so the increase shows the recompile loaded a new file
  // while the anchor stayed on page 2.
  const std::uint64_t before = app_.pdf.generation;
  compile();
  EXPECT_GT(app_.pdf.generation, before);
  EXPECT_EQ(app_.pdf.anchor.page, 1u);
  EXPECT_TRUE(app_.pdf.stale.empty());  // every page on screen drawn anew

  std::string& tex = app_.document.latex_project.main_tex;
  // Replaces the 14 characters of \end{document} with an undefined command followed by it. The
  // compile then fails, but the older pages stay shown, marked Not current.
  tex.replace(tex.find("\\end{document}"), 14, "\\undefinedcommand\n\\end{document}");
  // This round uses the button in the PDF column instead of the toolbar's.
  ASSERT_TRUE(harness_.click("Recompile##pdf"));
  settle();
  EXPECT_EQ(app_.last_compile, CompileVerdict::Failed);
  EXPECT_TRUE(shown("Not current"));
  EXPECT_NE(harness_.find("##pdf_page_2"), nullptr);
  // With the last compile failed, Ctrl+J names the shown PDF as an older one instead of jumping.
  app_.view.source_editor.place_cursor = 0;
  harness_.frame();
  harness_.press_key('J', ui::kCtrl);
  EXPECT_EQ(app_.status.text(), "The last compile failed: the PDF shown is an older one.");
}

// A file with a PDF header but no body is loaded directly by start_pdf_load, without a compile.
// The load error, with its fixed prefix, must appear in the column.
TEST_F(PdfView, AFileThatCannotBeShownSaysWhyInTheColumn) {
  const auto file = home_.root() / "main.pdf";
  testing::write_file(file, "%PDF-1.5\nthis is not a whole document\n");
  app_.document.latex_project.output_pdf = file.string();
  start_pdf_load(app_);
  settle();
  EXPECT_TRUE(app_.pdf.error.starts_with("Could not open PDF: ")) << app_.pdf.error;
  EXPECT_TRUE(shown(app_.pdf.error));
  EXPECT_TRUE(shown("PDF compiled locally"));
}

// links.tex: the contents, \ref and \cite on page 1 lead to pages 2 to 4; \url and \href lead
// out of the document.
class PdfLinks : public PdfView {
 protected:
  void SetUp() override {
    // Base setup first, then the links fixture replaces main.tex. latexmk runs the extra passes
    // that a table of contents and \ref need.
    PdfView::SetUp();
    app_.document.latex_project.main_tex = pdf_fixture("links.tex");
    app_.document.latex_project.engine = LatexEngine::AutoLatexmk;
    // A stand-in browser that writes down what it was given.
    opener_ = home_.root() / "browser.sh";
    testing::write_file(opener_, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out\"\n");
    // owner_all makes the script executable by the user running the test.
    std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
    app_.address_opener = opener_.string();
    compile();
    // The PDF-only layout is set before page 1 is shown and rendered.
    app_.view.pdf_layout = PdfLayout::PdfOnly;
    show_page(0);
    settle();
  }

  std::optional<std::string> browser_got() const {
    std::ifstream in(opener_.string() + ".out");
    // nullopt when the script never ran, which is how the tests tell that no browser was launched.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path opener_;
};

TEST_F(PdfLinks, AnInternalLinkMovesTheViewAndBackReturns) {
  ASSERT_EQ(app_.pdf.anchor.page, 0u);
  const auto near = word_on_screen(0, "Near");  // the contents' entry for page 2
  ASSERT_TRUE(near.has_value());
  harness_.click_at(*near);
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 1u);
  EXPECT_FALSE(app_.pdf.address_prompt.has_value());
  // \ref's number, on page 1 again after Back, leads to "Far" 10 cm down page 3: that height is
  // at the top of the view.
  ASSERT_TRUE(harness_.click("Back##pdf"));
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  // Among internal links to page index 2, the \ref number is picked by its narrow area, under 20
  // PDF units wide, which tells it apart from wider links to the same page.
  const auto reference = link_on_screen(0, [](const pdf::PageLink& link) {
    return link.kind == pdf::LinkKind::Internal && link.page == 2 && link.area.width < 20.0;
  });
  ASSERT_TRUE(reference.has_value());
  harness_.click_at(*reference);
  harness_.frame();
  const auto far = word_on_screen(2, "Far");
  const ui::WidgetRecord* pages = harness_.find("##pdf_pages");
  ASSERT_TRUE(far.has_value());
  ASSERT_NE(pages, nullptr);
  // "Far" must sit within 60 window points of the top of the pages area, so the link scrolled to
  // its target height, not just its page.
  EXPECT_GT(far->y, pages->min.y);
  EXPECT_LT(far->y, pages->min.y + ui::pt(60.0F));
  // Alt+Left, with the view holding the keyboard, goes back too.
  harness_.press_key(ui::keys::kLeft, ui::kAlt);
  harness_.frame();
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  // Each of the two followed links was undone once, so the back stack is empty and the Back button
  // is gone.
  EXPECT_TRUE(app_.pdf.back.empty());
  EXPECT_EQ(harness_.find("Back##pdf"), nullptr);
}

TEST_F(PdfLinks, AnExternalLinkAsksFirstAndOpensOnlyOnYes) {
  const auto url = link_on_screen(
      0, [](const pdf::PageLink& link) { return link.kind == pdf::LinkKind::External; });
  ASSERT_TRUE(url.has_value());
  // A click only records the address in address_prompt: no OpenAddress job starts and the view
  // stays on page 1 until the user answers.
  harness_.click_at(*url);
  harness_.frame();
  // The confirmation, with the address in full, and no browser yet.
  ASSERT_EQ(app_.pdf.address_prompt, "https://example.org");
  EXPECT_TRUE(shown("https://example.org"));
  EXPECT_FALSE(job_running(app_, JobKind::OpenAddress));
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  ASSERT_TRUE(harness_.click("Cancel##link"));
  settle();
  EXPECT_FALSE(app_.pdf.address_prompt.has_value());
  EXPECT_FALSE(browser_got().has_value());
  // Yes: the browser gets the address as its one argument.
  harness_.click_at(*url);
  harness_.frame();
  ASSERT_TRUE(harness_.click("Open in browser"));
  settle();
  // The .out file holds "1" and then the address, so exactly one argument was passed.
  EXPECT_EQ(browser_got(), "1\nhttps://example.org\n");
  EXPECT_EQ(app_.status.text(), "Opened https://example.org in the browser.");
}

TEST_F(PdfLinks, AFileLinkIsRefusedWithANote) {
  const auto file = link_on_screen(0, [](const pdf::PageLink& link) {
    return link.address.find("/etc/passwd") != std::string::npos;
  });
  ASSERT_TRUE(file.has_value());
  // A link naming a local file gets a status note, with no prompt and no launch; settle lets any
  // job end before checking that the script never ran.
  harness_.click_at(*file);
  harness_.frame();
  EXPECT_FALSE(app_.pdf.address_prompt.has_value());
  EXPECT_NE(app_.status.text().find("Corvel does not"), std::string::npos) << app_.status.text();
  settle();
  EXPECT_FALSE(browser_got().has_value());
  // Ctrl+click on a link is still the jump to the source, not the link.
  const auto near = word_on_screen(0, "Near");
  ASSERT_TRUE(near.has_value());
  // Ctrl+click on a link word is the source jump. The anchor stays on index 0 and nothing is
  // pushed on back.
  harness_.click_at(*near, ui::kCtrl);
  EXPECT_EQ(app_.pdf.anchor.page, 0u);
  EXPECT_TRUE(app_.pdf.back.empty());
}

TEST_F(PdfView, FramesKeepComingWhileAHundredPagesRender) {
  // Builds a 100-page document, one \newpage per section, then waits only for the compile and
  // load, not for renders.
  std::string tex = "\\documentclass{article}\n\\begin{document}\n";
  for (int page = 1; page <= 100; ++page) {
    tex += "\\section{Part " + std::to_string(page) + "}\nSome words on this page.\n\\newpage\n";
  }
  tex += "\\end{document}\n";
  app_.document.latex_project.main_tex = tex;
  ASSERT_TRUE(harness_.click("Recompile##toolbar"));
  while (!app_.jobs.empty() || app_.pdf.loading) {
    harness_.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(app_.pdf.sizes.size(), 100u);
  app_.view.pdf_layout = PdfLayout::PdfOnly;
  app_.pdf.zoom = {pdf::ZoomMode::Fixed, 0.5};
  // Scroll through every page; frames go on while pages render behind them.
  int frames_while_rendering = 0;
  // Jumps to every third page, 34 frames in all. A frame that sees pending renders shows drawing
  // did not wait for them, and in-flight renders must never exceed kRendersInFlight.
  for (std::size_t page = 0; page < 100; page += 3) {
    app_.pdf.go_to_page = page;
    harness_.frame();
    if (!app_.pdf.rendering.empty()) ++frames_while_rendering;
    EXPECT_LE(app_.pdf.rendering.size(), kRendersInFlight);
  }
  EXPECT_GT(frames_while_rendering, 0);
  settle();
  // After settle, texture memory is within budget, and the last page, index 99, is cached because
  // the loop ended near it.
  EXPECT_LE(app_.pdf.cache.bytes(), kPageTextureBudget);
  EXPECT_TRUE(app_.pdf.page_errors.empty());
  EXPECT_NE(app_.pdf.cache.find(99), nullptr);
}

}  // namespace
}  // namespace corvel

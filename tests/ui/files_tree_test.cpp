/*
 * Drives the project files tree through the headless UI harness and checks what each click leaves
 * in the app's view, document and status line. Every test starts from `app_with_files`, whose
 * three files sit at fixed indexes that later checks read back. A click changes app state at once,
 * but widgets it brings up, such as an editor or a thumbnail, are looked up only after another
 * `frame()`. The tests cover opening a chapter, renaming and moving, decoded previews, PDF pages,
 * delete with Undo, adding from disk or from a system dialog, and jumping from a build diagnostic
 * to its line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/project_files.hpp"
#include "platform/file_dialog.hpp"
#include "ui/headless.hpp"
#include "window/picture_decoder.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::workspace_app;

// Row labels are the file's base name indented by four spaces; the part after "##" is the ImGui
// ID, which carries the full project path and keeps rows with equal names apart.
const char* const kChapterRow = "    methods.tex##file:sections/methods.tex";
const char* const kFigureRow = "    model.png##file:figures/model.png";

// Later checks expect a 24 by 16 picture of 718 bytes whose first pixel is (0, 0, 120), so the
// fixture must keep those properties.
std::string png_24_by_16() {
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/project_files/model.png",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order is load-bearing: files[0] is the chapter and files[1] the picture, and tests index
// them directly.
CorvelApp app_with_files() {
  CorvelApp app = workspace_app();
  app.document.latex_project.files = {
      {"sections/methods.tex", file_bytes("\\section{Methods}\nWe measured.\n")},
      {"figures/model.png", file_bytes(png_24_by_16())},
      {"acmart.cls", file_bytes("\\LoadClass{article}\n")},
  };
  return app;
}

TEST(FilesTree, OpensAChapterInTheSourceEditorAndTypingMakesNewBytes) {
  CorvelApp app = app_with_files();
  // Keeps the handle to the chapter's shared bytes so the test can show that editing swaps in a
  // new buffer and never writes through the old one.
  const auto old_bytes = app.document.latex_project.files[0].bytes;
  const std::string main_tex = app.document.latex_project.main_tex;
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("sections/"));
  EXPECT_TRUE(shown("figures/"));
  // Clicking a .tex row switches the editor to Source view and names the file in open_file before
  // any frame is drawn.
  ASSERT_TRUE(harness.click(kChapterRow));
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  EXPECT_EQ(app.view.open_file, "sections/methods.tex");
  harness.frame();
  ASSERT_NE(harness.find("##file_editor:sections/methods.tex"), nullptr);
  // The per-file editor takes the place of main.tex's source editor; the two are not drawn in the
  // same frame.
  EXPECT_EQ(harness.find("##source_editor"), nullptr);

  ASSERT_TRUE(harness.type_into("##file_editor:sections/methods.tex", "Also "));
  const ProjectFile& chapter = app.document.latex_project.files[0];
  EXPECT_NE(chapter.content().find("Also "), std::string::npos) << chapter.content();
  // Compares the handles rather than the text: typing must produce a new buffer, not edit the
  // shared one.
  EXPECT_NE(chapter.bytes, old_bytes);
  EXPECT_EQ(*old_bytes, "\\section{Methods}\nWe measured.\n");  // shared bytes never change
  // Edits to a chapter must leave main.tex untouched.
  EXPECT_EQ(app.document.latex_project.main_tex, main_tex);
  EXPECT_TRUE(app.save.unsaved());

  // Back to main.tex from the tree.
  ASSERT_TRUE(harness.click("main.tex##file"));
  // An empty open_file is how the view means main.tex.
  EXPECT_TRUE(app.view.open_file.empty());
  harness.frame();
  EXPECT_NE(harness.find("##source_editor"), nullptr);
}

TEST(FilesTree, APictureShowsItsSizeAndCanBeRenamedOrMoved) {
  CorvelApp app = app_with_files();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click(kFigureRow));
  // Only text files open in the editor; a picture just becomes the selection and shows its
  // details.
  EXPECT_TRUE(app.view.open_file.empty());  // a picture does not open in the editor
  harness.frame();
  // A decoded picture reports its size in pixels and in bytes.
  EXPECT_TRUE(shown("figures/model.png: 24 x 16 px, 718 bytes"));

  struct Case {
    std::string typed;
    std::string path_after;
    std::string status;
  };
  // The cases run in order against the same file: the first four are refused and leave files[1] at
  // figures/model.png, and only the last one moves it.
  const Case cases[] = {
      {"../model.png", "figures/model.png",
       "Not renamed: \"../model.png\" leaves the project folder."},
      {"Sections/Methods.TEX", "figures/model.png",
       "Not renamed: the project already has sections/methods.tex."},
      {"model.exe", "figures/model.png", "Not renamed: model.exe is not a kind of file"},
      {"Main.PDF", "figures/model.png", "Not renamed: Main.PDF is a name the build folder keeps"},
      {"plots/model.png", "plots/model.png", "Renamed figures/model.png to plots/model.png."},
  };
  for (const Case& c : cases) {
    // Empties the path field so each case types its name into a blank field.
    app.view.file_path_field.clear();
    ASSERT_TRUE(harness.type_into("##file_path", c.typed));
    ASSERT_TRUE(harness.click("Rename or move##file_actions"));
    // A rename or move keeps the file at the same index in the list.
    EXPECT_EQ(app.document.latex_project.files[1].path, c.path_after) << c.typed;
    EXPECT_TRUE(app.status.text().starts_with(c.status)) << app.status.text();
  }
  // The selection follows the file to its new path.
  EXPECT_EQ(app.view.selected_file, "plots/model.png");
}

TEST(FilesTree, PicturesShowAPreviewDecodedAsTheWindowDecodesThem) {
  CorvelApp app = app_with_files();
  // Uses the window's own decoder so the preview matches what the running program would show.
  app.picture_decoder = window::decode_thumbnail;
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/project_files/photo.jpg",
                   std::ios::binary);
  app.document.latex_project.files.push_back(
      {"figures/photo.jpg", file_bytes(std::string(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()))});
  // Starts with the PNG signature but cannot decode, to exercise the failure path.
  app.document.latex_project.files.push_back({"figures/broken.png", file_bytes("\x89PNG broken")});
  ui::HeadlessUi harness(app);
  // Both fixtures are 24 by 16, and each must come through at that size.
  for (const char* name : {"model.png", "photo.jpg"}) {
    ASSERT_TRUE(harness.click(std::string("    ") + name + "##file:figures/" + name));
    harness.frame();
    EXPECT_NE(harness.find(std::string("##thumbnail:figures/") + name), nullptr) << name;
    ASSERT_TRUE(app.thumbnail && app.thumbnail->thumbnail) << name;
    EXPECT_EQ(app.thumbnail->thumbnail->width, 24);
    EXPECT_EQ(app.thumbnail->thumbnail->height, 16);
  }
  // The PNG's first pixel is (0, 0, 120), opaque.
  ASSERT_TRUE(harness.click(kFigureRow));
  harness.frame();
  // Pixels are packed with red in the low byte and alpha in the top byte, so (0, 0, 120) opaque
  // reads 0xFF780000: alpha 0xFF, blue 0x78 = 120, green 0, red 0.
  EXPECT_EQ(app.thumbnail->thumbnail->pixels.front(), 0xFF780000U);
  // Bytes that do not decode show no preview, and the tree goes on.
  ASSERT_TRUE(harness.click("    broken.png##file:figures/broken.png"));
  harness.frame();
  EXPECT_EQ(harness.find("##thumbnail:figures/broken.png"), nullptr);
  // With no picture, only the byte count is shown: "\x89PNG broken" is 1 + 3 + 1 + 6 = 11 bytes.
  EXPECT_TRUE(shown("figures/broken.png: 11 bytes"));

  // Scaled down to the longest side asked for, keeping the shape.
  const auto small = window::decode_thumbnail(app.document.latex_project.files[1].content(), 8);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 8);
  EXPECT_EQ(small->height, 5);
}

TEST(FilesTree, APdfFigureShowsItsFirstPage) {
  CorvelApp app = app_with_files();
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/project_files/plot.pdf", std::ios::binary);
  app.document.latex_project.files.push_back(
      {"figures/plot.pdf", file_bytes(std::string(std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()))});
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("    plot.pdf##file:figures/plot.pdf"));
  harness.frame();
  EXPECT_NE(harness.find("##thumbnail:figures/plot.pdf"), nullptr);
  ASSERT_TRUE(app.thumbnail && app.thumbnail->thumbnail);
  const Thumbnail& page = *app.thumbnail->thumbnail;
  // The page is scaled so its longer side is exactly kThumbnailSide.
  EXPECT_EQ(std::max(page.width, page.height), kThumbnailSide);
  // Something is drawn on the page: not every pixel is the page's white.
  EXPECT_TRUE(std::any_of(page.pixels.begin(), page.pixels.end(),
                          [](std::uint32_t pixel) { return (pixel & 0xFFFFFFU) != 0xFFFFFFU; }));
}

TEST(FilesTree, DeleteThenUndoBringsTheFileBack) {
  CorvelApp app = app_with_files();
  // A copy of the file entry, kept to compare its bytes handle after Undo.
  const auto figure = app.document.latex_project.files[1];
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click(kFigureRow));
  ASSERT_TRUE(harness.click("Delete##file_actions"));
  // Three files go down to two.
  EXPECT_EQ(app.document.latex_project.files.size(), 2U);
  EXPECT_EQ(find_project_file(app.document.latex_project, "figures/model.png"), nullptr);
  EXPECT_EQ(app.status.text(), "Deleted figures/model.png from the project.");
  // Deleting records exactly one snapshot first, and its reason names the file.
  ASSERT_EQ(app.document.snapshots.size(), 1U);
  EXPECT_EQ(app.document.snapshots[0].reason, "Before deleting figures/model.png");

  ASSERT_TRUE(harness.click("Undo##status"));
  const ProjectFile* back = find_project_file(app.document.latex_project, "figures/model.png");
  ASSERT_NE(back, nullptr);
  // Compares the shared handles: Undo restores the same buffer that was deleted.
  EXPECT_EQ(back->bytes, figure.bytes);  // the very bytes, not a copy
  EXPECT_EQ(app.document.latex_project.files.size(), 3U);
}

TEST(FilesTree, AddingFromAPathOnDiskTakesSupportedFilesOnly) {
  CorvelApp app = app_with_files();
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/corvel-add-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "extra.bib") << "@book{k, title={T}}\n";
  std::ofstream(dir / "tool.exe") << "MZ";
  ui::HeadlessUi harness(app);
  // Into the folder of the picked file.
  ASSERT_TRUE(harness.click(kChapterRow));
  ASSERT_TRUE(harness.type_into("##add_file", (dir / "extra.bib").string()));
  ASSERT_TRUE(harness.click("Add file##add_file"));
  EXPECT_EQ(app.status.text(), "Added sections/extra.bib to the project.");
  ASSERT_NE(find_project_file(app.document.latex_project, "sections/extra.bib"), nullptr);

  // One refusal for an unsupported kind and one for a path that does not exist, where the status
  // carries the system's error text.
  for (const auto& [name, why] : {std::pair{"tool.exe", "is not a kind of file a project keeps"},
                                  std::pair{"missing.tex", "No such file or directory"}}) {
    ASSERT_TRUE(harness.type_into("##add_file", (dir / name).string()));
    ASSERT_TRUE(harness.click("Add file##add_file"));
    EXPECT_NE(app.status.text().find(std::string("Not added: ") + name), std::string::npos)
        << app.status.text();
    EXPECT_NE(app.status.text().find(why), std::string::npos) << app.status.text();
  }
  // The three starting files plus extra.bib make four; the refused paths add nothing.
  EXPECT_EQ(app.document.latex_project.files.size(), 4U);
  std::filesystem::remove_all(dir);
}

TEST(FilesTree, ChooseFilesAddsWhatTheSystemDialogHandsBack) {
  CorvelApp app = app_with_files();
  char pattern[] = "/tmp/corvel-choose-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "plot.csv") << "x,y\n1,2\n";
  std::vector<platform::FileDialogRequest> asked;
  platform::set_file_dialog_stand_in([&](const platform::FileDialogRequest& request) {
    asked.push_back(request);
    return platform::FileDialogAnswer{platform::FileDialogOutcome::Chosen,
                                      {(dir / "plot.csv").string()}};
  });
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click(kFigureRow));
  ASSERT_TRUE(harness.click("Choose files\u2026##add_files"));
  // The dialog's answer is checked only after the harness has settled.
  harness.settle();
  platform::set_file_dialog_stand_in(nullptr);
  ASSERT_EQ(asked.size(), 1U);
  // The button must ask for several files at once.
  EXPECT_TRUE(asked[0].multiple);
  // Into the folder of the picked file, as a typed path goes.
  EXPECT_NE(find_project_file(app.document.latex_project, "figures/plot.csv"), nullptr)
      << app.status.text();
  std::filesystem::remove_all(dir);
}

TEST(BuildTab, ADiagnosticInAChapterOpensTheChapterAtItsLine) {
  CorvelApp app = app_with_files();
  app.view.inspector_tab = InspectorTab::Build;
  // The log names the file as ./sections/methods.tex; the diagnostic's button label shows it
  // without the "./".
  app.document.latex_project.compile_log =
      "./sections/methods.tex:2: Undefined control sequence.\nl.2 We \\measurd\n";
  ui::HeadlessUi harness(app);
  harness.frame();
  ASSERT_TRUE(harness.click("sections/methods.tex:2##diagnostic0"));
  EXPECT_EQ(app.view.open_file, "sections/methods.tex");
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  EXPECT_EQ(app.status.text(), "Open sections/methods.tex and inspect line 2.");
  harness.frame();
  EXPECT_NE(harness.find("##file_editor:sections/methods.tex"), nullptr);
  // The editor took the jump: its cursor sits on line 2.
  ASSERT_TRUE(app.view.file_editor.cursor);
  const std::string& text = app.document.latex_project.files[0].content();
  EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(*app.view.file_editor.cursor),
                       '\n'),
            1);
}

}  // namespace
}  // namespace corvel

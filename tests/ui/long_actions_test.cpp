// The window stays alive through slow work, and no key press or keyboard command is lost.
#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "app/jobs.hpp"
#include "model/history.hpp"
#include "support/processes.hpp"
#include "ui/headless.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/input_queue.hpp"
#include "ui_test_support.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::process_with_argument;

// A latexmk on PATH that never ends, with a helper of its own that never ends either.
std::string install_hanging_latexmk(const std::filesystem::path& bin) {
  const std::string marker = "4343." + std::to_string(::getpid());
  testing::write_file(bin / "latexmk",
                      "#!/bin/sh\n/bin/sleep " + marker + " &\nexec /bin/sleep " + marker + "\n");
  ::chmod((bin / "latexmk").c_str(), 0755);
  return marker;
}

TEST(LongActions, AHangingCompileKeepsTheWindowAliveAndStopEndsIt) {
  testing::TempHome home;
  testing::EnteredRuntime runtime;
  const std::string marker = install_hanging_latexmk(home.root() / "bin");
  const testing::KillsLeftovers leftovers(marker);
  testing::ScopedPath path((home.root() / "bin").string());
  CorvelApp app = testing::fresh_app();
  app.view.show_start_dialog = false;
  app.document.latex_project.engine = LatexEngine::AutoLatexmk;
  ui::HeadlessUi harness(app);

  ASSERT_TRUE(harness.click("Recompile"));
  ASSERT_TRUE(testing::frames_until(harness, [&] { return process_with_argument(marker); }));
  EXPECT_EQ(app.view.inspector_tab, InspectorTab::Build);
  // Frames go on, the Build tab names the running program, and the editor takes edits.
  for (int i = 0; i < 20; ++i) harness.frame();
  ASSERT_TRUE(job_running(app, JobKind::Compile));
  EXPECT_EQ(compile_progress(app)->program, "latexmk");
  EXPECT_TRUE(compile_progress_text(app).starts_with("Compiling main.tex: latexmk running for"));
  EXPECT_NE(harness.find("One compile at a time: stop this one or let it end before compiling "
                         "again."),
            nullptr);
  ASSERT_TRUE(harness.type_into("##source_editor", "%typed"));
  const std::string edited = app.document.latex_project.main_tex;
  EXPECT_NE(edited.find("%typed"), std::string::npos);
  EXPECT_TRUE(app.save.unsaved());

  // One compile at a time: a second request is refused with a message.
  ASSERT_TRUE(harness.click("Recompile"));
  EXPECT_EQ(app.status.text(), "A compile is already running: stop it or wait for it to end.");

  const auto stop_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(harness.click("Stop"));
  ASSERT_TRUE(testing::frames_until(harness, [&] { return !job_running(app, JobKind::Compile); }));
  const auto took = std::chrono::steady_clock::now() - stop_at;
  EXPECT_LT(took, std::chrono::seconds(5));  // a hang guard; the Stop itself is immediate
  EXPECT_FALSE(process_with_argument(marker));
  EXPECT_EQ(app.status.text(), "Compile stopped.");
  EXPECT_FALSE(app.document.latex_project.output_pdf);
  EXPECT_TRUE(app.document.latex_project.compile_log.ends_with("Compile stopped by the user.\n"));
  // The texts typed meanwhile stay; the compile took its own copy.
  EXPECT_EQ(app.document.latex_project.main_tex, edited);
  EXPECT_TRUE(app.save.unsaved());
}

TEST(LongActions, ClosingTheWindowStopsARunningCompile) {
  testing::TempHome home;
  testing::EnteredRuntime runtime;
  const std::string marker = install_hanging_latexmk(home.root() / "bin");
  const testing::KillsLeftovers leftovers(marker);
  testing::ScopedPath path((home.root() / "bin").string());
  CorvelApp app = testing::fresh_app();
  app.document.latex_project.engine = LatexEngine::AutoLatexmk;
  start_compile(app);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!process_with_argument(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(process_with_argument(marker));
  finish_jobs_for_exit(app);
  EXPECT_TRUE(app.jobs.empty());
  EXPECT_FALSE(process_with_argument(marker));
}

TEST(LongActions, EditsDuringASaveKeepTheDocumentUnsaved) {
  testing::TempHome home;
  testing::EnteredRuntime runtime;
  CorvelApp app = testing::fresh_app();
  app.view.show_start_dialog = false;
  app.view.editor_view = EditorView::Bibliography;
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_NE(harness.find("Not saved yet"), nullptr);
  ASSERT_TRUE(harness.click("Not saved yet"));
  ASSERT_TRUE(harness.type_into("##bib_editor", "%during"));
  ASSERT_TRUE(testing::frames_until(harness, [&] { return app.jobs.empty(); }));
  EXPECT_TRUE(app.status.text().starts_with("Saved encrypted vault to ")) << app.status.text();
  EXPECT_TRUE(app.save.unsaved());
  harness.frame();
  EXPECT_NE(harness.find("Save changes"), nullptr);
  const auto saved = load_document(app.vault_file);
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->latex_project.bibliography.find("%during"), std::string::npos);
}

// A paper about as large as a real one with its sources and history (some 850 KB of JSON): its
// save takes long enough for the window to draw many frames while it runs.
TEST(LongActions, SaveAndCloseClosesOnceALongSaveEnds) {
  testing::TempHome home;
  testing::EnteredRuntime runtime;
  CorvelApp app = testing::fresh_app();
  app.view.show_start_dialog = false;
  std::string paragraph;
  for (int i = 0; i < 40; ++i) paragraph += "The participants slept in the lab for two nights. ";
  for (DocumentSection& section : app.document.sections) {
    for (int i = 0; i < 80; ++i) section.content += paragraph + "\n\n";
  }
  for (int i = 0; i < 20; ++i) record_snapshot(app.document, "Before LaTeX compile");
  app.save.edited();
  // The long section is on screen, as when the researcher writes in it.
  app.view.editor_view = EditorView::Draft;
  ui::HeadlessUi harness(app);
  harness.frame();
  // The window's close button, as the frame loop passes it on.
  ask_to_close(app);
  harness.frame();
  ASSERT_TRUE(harness.click("Save and close"));
  ASSERT_TRUE(
      testing::frames_until(harness, [&] { return app.save.closed() || app.jobs.empty(); }));
  ASSERT_TRUE(testing::frames_until(harness, [&] { return app.save.closed(); }))
      << app.status.text();
  EXPECT_FALSE(app.save.unsaved());
  const auto saved = load_document(app.vault_file);
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ(**saved, app.document);
}

ui::InputEvent key(int code, int action, int mods = 0) {
  return {ui::InputEvent::Kind::Key, code, 0, action, mods, 0};
}
ui::InputEvent text(char c) {
  return {ui::InputEvent::Kind::Char, 0, 0, 0, 0, static_cast<unsigned>(c)};
}

// Plays queued events into the harness the way the window's loop hands them to the backend.
void play(ui::HeadlessUi& harness, ui::InputQueue& queue) {
  ImGuiIO& io = ImGui::GetIO();
  for (int frames = 0; frames < 50 && !queue.empty(); ++frames) {
    for (const ui::InputEvent& event : queue.take_frame()) {
      if (event.kind == ui::InputEvent::Kind::Char) {
        io.AddInputCharacter(event.codepoint);
      } else {
        ui::apply_key_event(io, event.key, event.action != 0);
      }
    }
    harness.frame();
  }
  harness.frame();
}

TEST(LongActions, APressAndReleaseWithinOneFrameReachesTheField) {
  testing::TempHome home;
  CorvelApp app = testing::fresh_app();
  app.view.show_start_dialog = false;
  ui::HeadlessUi harness(app);
  harness.press_ctrl_k();
  ASSERT_TRUE(harness.type_into("palette_query", "abc"));

  // Both events inside one frame, as the toolkit would sample them: the press is never seen.
  ImGuiIO& io = ImGui::GetIO();
  ui::set_key_down(io, ui::keys::kBackspace, true);
  ui::set_key_down(io, ui::keys::kBackspace, false);
  harness.frame();
  EXPECT_EQ(app.view.palette_query, "abc");

  // Through the queue every press lasts a frame, and keys and text keep their order.
  ui::InputQueue queue;
  for (const ui::InputEvent& event :
       {key(ui::keys::kBackspace, 1), key(ui::keys::kBackspace, 0), text('y'), text('z')}) {
    queue.push(event);
  }
  play(harness, queue);
  EXPECT_EQ(app.view.palette_query, "abyz");
}

// Fast typing: Backspace, a letter, Backspace, all pressed and released between two frames.
TEST(LongActions, APressAndReleaseBurstWithinOneFrameReachesEveryField) {
  const int bs = ui::keys::kBackspace;
  const struct {
    const char* field;
    EditorView view;
    bool palette;
    std::string (*text)(const CorvelApp&);
  } cases[] = {
      {"palette_query", EditorView::Source, true,
       [](const CorvelApp& a) { return a.view.palette_query; }},
      {"##source_editor", EditorView::Source, false,
       [](const CorvelApp& a) { return a.document.latex_project.main_tex; }},
      {"##bib_editor", EditorView::Bibliography, false,
       [](const CorvelApp& a) { return a.document.latex_project.bibliography; }},
  };
  for (const auto& c : cases) {
    testing::TempHome home;
    CorvelApp app = testing::fresh_app();
    app.view.show_start_dialog = false;
    app.view.editor_view = c.view;
    ui::HeadlessUi harness(app);
    if (c.palette) harness.press_ctrl_k();
    ASSERT_TRUE(harness.type_into(c.field, "%abc")) << c.field;
    std::string expected = c.text(app);
    const std::size_t typed = expected.find("%abc");
    ASSERT_NE(typed, std::string::npos) << c.field;
    expected.replace(typed, 4, "%ab");

    ui::InputQueue queue;
    for (const ui::InputEvent& event :
         {key(bs, 1), key(bs, 0), key('X', 1), text('x'), key('X', 0), key(bs, 1), key(bs, 0)}) {
      queue.push(event);
    }
    play(harness, queue);
    EXPECT_EQ(c.text(app), expected) << c.field;
  }
}

TEST(LongActions, InputQueueSplitsFramesOnlyWhereOrderOrAPressWouldBeLost) {
  using ui::InputEvent;
  const int ctrl = 341, k = 'K', bs = ui::keys::kBackspace;
  const struct {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<std::size_t> frames;  // events per frame
  } cases[] = {
      {"typed letters share a frame",
       {key('A', 1), text('a'), key('A', 0), key('B', 1), text('b')},
       {5}},
      {"a press and its release", {key(bs, 1), key(bs, 0)}, {1, 1}},
      {"Ctrl+K within one frame", {key(ctrl, 1), key(k, 1, 2), key(k, 0, 2), key(ctrl, 0)}, {2, 2}},
      {"text after a command key waits", {key(bs, 1), text('a')}, {1, 1}},
      {"text before a command key stays", {text('a'), key(bs, 1)}, {2}},
      {"two command keys take two frames", {key(bs, 1), key(ui::keys::kLeft, 1)}, {1, 1}},
  };
  for (const auto& c : cases) {
    ui::InputQueue queue;
    for (const InputEvent& event : c.events) queue.push(event);
    std::vector<std::size_t> frames;
    while (!queue.empty() && frames.size() < 20) frames.push_back(queue.take_frame().size());
    EXPECT_EQ(frames, c.frames) << c.name;
  }
}

TEST(LongActions, ThePaletteTakesTheKeyboard) {
  testing::TempHome home;
  CorvelApp app = testing::fresh_app();
  app.view.show_start_dialog = false;
  app.view.editor_view = EditorView::Source;
  ui::HeadlessUi harness(app);
  harness.frame();  // the window is up before anyone reaches for the keys

  // Ctrl+K and the first letters arrive together, as from a fast typist: no click first, and
  // no letter lost while the filter takes the keyboard.
  const int ctrl = 341;
  ui::InputQueue queue;
  for (const ui::InputEvent& event :
       {key(ctrl, 1), key('K', 1, 2), key('K', 0, 2), key(ctrl, 0), text('g'), text('o')}) {
    queue.push(event);
  }
  play(harness, queue);
  ASSERT_TRUE(app.view.show_palette);
  EXPECT_EQ(app.view.palette_query, "go");
  harness.type(" to");
  EXPECT_EQ(app.view.palette_query, "go to");
  harness.press_key(ui::keys::kDown);  // "Go to draft"
  harness.press_key(ui::keys::kDown);  // "Go to bibliography"
  harness.press_key(ui::keys::kUp);    // "Go to draft"
  harness.press_key(ui::keys::kEnter);
  EXPECT_FALSE(app.view.show_palette);
  EXPECT_EQ(app.view.editor_view, EditorView::Draft);

  // Escape closes and keeps what was typed.
  harness.press_ctrl_k();
  ASSERT_TRUE(app.view.show_palette);
  harness.type("bib");
  harness.press_key(ui::keys::kEscape);
  EXPECT_FALSE(app.view.show_palette);
  EXPECT_EQ(app.view.palette_query, "bib");
  // Opened again, the kept filter applies and Enter runs its command.
  harness.press_ctrl_k();
  harness.press_key(ui::keys::kEnter);
  EXPECT_FALSE(app.view.show_palette);
  EXPECT_EQ(app.view.editor_view, EditorView::Bibliography);
}

}  // namespace
}  // namespace corvel

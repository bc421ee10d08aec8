// Usage: corvel_screens OUTPUT_DIR
// Draws the sample workspace in a real GLFW window, one state after another (each editor view,
// each inspector tab), and writes each frame as OUTPUT_DIR/<name>.ppm.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/change_review.hpp"
#include "app/corvel_app.hpp"
#include "app/section_actions.hpp"
#include "app/snapshot_compare.hpp"
#include "model/history.hpp"
#include "model/sample.hpp"
#include "privacy/privacy_history.hpp"
#include "ui/fonts.hpp"
#include "ui/frame.hpp"
#include "ui/glyph_fallback.hpp"
#include "ui/imgui_compat.hpp"
#include "window/font_texture.hpp"
#include "window/toolkit.hpp"

namespace {

// One named state to draw. The name becomes the file name. set_up changes a fresh app, input runs
// before each frame, and only the last of the frames frames is saved.
struct Screen {
  std::string name;
  std::function<void(corvel::CorvelApp&)> set_up;
  // Keys and characters fed before a frame (for states only typing reaches), and how many
  // frames to draw before the picture.
  std::function<void(int frame, ImGuiIO& io)> input = nullptr;
  // The default is 4 frames. Screens driven by typing set a larger count.
  int frames = 4;
};

// A main.tex with every kind of colour on screen: math inline and displayed over lines,
// comments, environments, citations and labels.
std::string coloured_source() {
  return "\\documentclass[11pt]{article}\n"
         "\\usepackage{amsmath, amssymb}\n"
         "% Preamble ends here; the title block follows.\n"
         "\\title{Sleep, attention, and adaptive study planning}\n"
         "\\begin{document}\n"
         "\\maketitle\n"
         "\n"
         "\\section{Method}\n"
         "\\label{sec:method}\n"
         "Participants ($n = 42$) kept a planning diary \\cite{SleepReg2024, Okoro2023}. "
         "The effect of the intervention on sleep onset was estimated as a standardised "
         "difference, reported with its interval (see Section~\\ref{sec:results}).\n"
         "\\[\n"
         "  d = \\frac{\\bar{x}_{1} - \\bar{x}_{2}}{s_p}, \\qquad s_p^2 = "
         "\\frac{(n_1 - 1)s_1^2 + (n_2 - 1)s_2^2}{n_1 + n_2 - 2}\n"
         "\\]\n"
         "\\begin{itemize}\n"
         "  \\item \\textbf{Baseline}: two weeks without prompts. % no reminders\n"
         "  \\item \\emph{Intervention}: adaptive prompts, see Eq.~\\eqref{eq:effect}.\n"
         "\\end{itemize}\n"
         "\\begin{equation}\n"
         "  \\label{eq:effect}\n"
         "  y_{it} = \\beta_0 + \\beta_1 \\mathrm{week}_t + u_i + \\varepsilon_{it}\n"
         "\\end{equation}\n"
         "\n"
         "\\section{Results}\n"
         "\\label{sec:results}\n"
         "Sleep onset moved earlier by 23 minutes on average.\n"
         "\\bibliographystyle{apalike}\n"
         "\\bibliography{references}\n"
         "\\end{document}\n";
}

// Feeds `typed` as characters, one frame after another starting at `first`.
void type_at(ImGuiIO& io, int frame, int first, const char* typed) {
  // All of typed is queued in the single frame equal to first. Each byte is passed as its own
  // character.
  if (frame == first) {
    for (const char* c = typed; *c != 0; ++c) io.AddInputCharacter(static_cast<unsigned>(*c));
  }
}

// Holds Ctrl and a letter down during one frame, released the next.
void ctrl_key_at(ImGuiIO& io, int frame, int at, int key) {
  // At frame at, Ctrl and the key go down. At at + 1, both go up. Other frames leave the IO state
  // as it is.
  if (frame == at || frame == at + 1) {
    io.KeyCtrl = frame == at;
    corvel::ui::set_key_down(io, key, frame == at);
  }
}

// Reads the current framebuffer as RGB and writes a binary P6 PPM. Returns false if the file
// cannot be opened or closed.
bool save_ppm(const std::string& path, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  // With alignment 1, rows are packed at exactly width * 3 bytes to match the buffer size. The
  // default of 4 would pad rows whenever width * 3 is not a multiple of 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  // OpenGL returns the bottom row first, so rows are written from height - 1 down to 0 to give the
  // top-first order that PPM expects.
  for (int y = height - 1; y >= 0; --y) {
    std::fwrite(pixels.data() + static_cast<std::size_t>(y) * width * 3, 1,
                static_cast<std::size_t>(width) * 3, file);
  }
  // A failed close counts as a failed save.
  return std::fclose(file) == 0;
}

// Every screen starts from its own fresh app, so no change made for one state carries into the
// next.
corvel::CorvelApp sample_app() {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Started with a local sample document. Save to create an encrypted vault.");
  return app;
}

std::vector<Screen> screens() {
  using namespace corvel;
  return {
      {"source", [](CorvelApp&) {}},
      {"source_only", [](CorvelApp& app) { app.view.pdf_layout = PdfLayout::SourceOnly; }},
      {"pdf_only", [](CorvelApp& app) { app.view.pdf_layout = PdfLayout::PdfOnly; }},
      {"detached", [](CorvelApp& app) { app.view.pdf_layout = PdfLayout::DetachedPdf; }},
      {"draft",
       [](CorvelApp& app) {
         app.view.editor_view = EditorView::Draft;
         app.active_section = 2;
         app.save.edited();
       }},
      {"draft_wrapped",
       [](CorvelApp& app) {
         app.view.editor_view = EditorView::Draft;
         app.active_section = 2;
         // Section 2 is replaced by 24 long paragraphs, then a URL with no spaces is put at its
         // start.
         std::string& text = app.document.sections[2].content;
         text.clear();
         for (int i = 0; i < 24; ++i) {
           text +=
               "Sleep onset was measured with wrist actigraphy over fourteen nights per "
               "participant, and every exclusion is reported with its reason. The protocol was "
               "preregistered before recruitment; deviations from it are listed in the "
               "appendix, with the \u03b1 level fixed at 0.05 and effect sizes as Cohen's d.\n\n";
         }
         text.insert(
             0,
             "https://example.org/a/very/long/address/that/has/no/blanks/at/all/and/"
             "must/break/between/characters/to/fit/the/field/width/of/the/editor/"
             "so/that/it/takes/two/rows/in/any/window/the/researcher/may/choose/to/open\n\n");
       }},
      {"bibliography", [](CorvelApp& app) { app.view.editor_view = EditorView::Bibliography; }},
      {"review_preview",
       [](CorvelApp& app) {
         app.active_section = 2;
         // The preview is built for section 2, then recorded three times against the document.
         app.preview =
             build_preview(app.document, app.document.sections[2], app.review_action, app.route);
         app.ai_session.output =
             "The study follows a preregistered protocol (IRB-7712) and reports every "
             "exclusion. Sleep onset was measured with wrist actigraphy over fourteen nights.";
         for (int i = 0; i < 3; ++i) {
           record_privacy_event(app.document, *app.preview);
         }
       }},
      {"build",
       [](CorvelApp& app) {
         app.view.inspector_tab = InspectorTab::Build;
         app.document.latex_project.compile_log =
             "./main.tex:12: Undefined control sequence.\n"
             "LaTeX Warning: Citation `smith2024' on page 1 undefined on input line 20.\n";
         // Two snapshots are recorded so the Build tab has entries to list.
         record_snapshot(app.document, "Before LaTeX compile");
         record_snapshot(app.document, "Before applying AI output");
       }},
      {"refs", [](CorvelApp& app) { app.view.inspector_tab = InspectorTab::Refs; }},
      // An answer's changes to accept or reject, the second rejected.
      {"change_review",
       [](CorvelApp& app) {
         app.active_section = 2;
         // The answer is section 2 with three edits: the first space becomes " carefully ", a
         // phrase goes in at the midpoint, and the last space becomes ", in the end, ". The
         // content must contain a space.
         std::string answer = app.document.sections[2].content;
         answer.replace(answer.find(' '), 1, " carefully ");
         answer.insert(answer.size() / 2, " (see the appendix)");
         answer.replace(answer.rfind(' '), 1, ", in the end, ");
         app.ai_session.output = answer;
         app.review_action = ReviewAction::Simplify;
         open_change_review(app);
         // Index 1 is the second hunk, and false rejects it.
         decide_hunk(app, 1, false);
       }},
      // A snapshot compared with now: an edited section and main.tex.
      {"snapshot_compare",
       [](CorvelApp& app) {
         app.view.inspector_tab = InspectorTab::Build;
         record_snapshot(app.document, "Submitted version");
         std::string& text = app.document.sections[1].content;
         text.replace(text.find(' '), 1, " rarely ");
         app.document.latex_project.main_tex.insert(0, "% revised after review\n");
         // size() - 1 is the snapshot just recorded, so the compare shows the two edits made after
         // it.
         open_snapshot_compare(app, app.document.snapshots.size() - 1);
       }},
      // The status bar at the window's foot: an Undo offer, then an error with Dismiss.
      {"status_undo", [](CorvelApp& app) { delete_section(app, 1); }},
      {"status_error",
       [](CorvelApp& app) {
         report(app, "Could not open PDF: no application is set to open PDF files");
       }},
      {"draft_cjk",
       [](CorvelApp& app) {
         app.view.editor_view = EditorView::Draft;
         app.active_section = 1;
         app.document.sections[1].title = "Introduction 序論";
         app.document.sections[1].content =
             "睡眠と注意力に関する研究は、学生の学習計画に新しい視点を与える。本稿では、"
             "適応的な学習計画が記憶の定着を改善するかを検討する。\n\n"
             "本研究探讨睡眠规律与注意力之间的关系，并评估自适应学习计划对一年级学生的影响。\n\n"
             "تدرس هذه الورقة العلاقة بين النوم والانتباه لدى طلاب السنة الأولى.\n\n"
             "A character no installed font has: \u0378 (shown as a box).";
       }},
      {"import_summary",
       [](CorvelApp& app) {
         // A scan built by hand: six files, one main candidate, and three skipped entries with
         // their reasons.
         archive::ImportScan scan;
         scan.label = "arxiv-2412.01234.zip";
         scan.main_candidates = {"paper/main.tex"};
         for (const char* path :
              {"paper/main.tex", "paper/refs.bib", "paper/acmart.cls", "paper/sections/methods.tex",
               "paper/figures/model.pdf", "paper/figures/results.png"}) {
           // Only paper/main.tex gets LaTeX text. Every other file holds placeholder bytes.
           scan.files.push_back({path, file_bytes(std::string(path) == "paper/main.tex"
                                                      ? "\\documentclass{acmart}\n\\begin{document}"
                                                        "\n\\bibliography{refs}\n"
                                                      : "bytes")});
         }
         scan.skipped = {{"paper/main.bbl", "unsupported type"},
                         {"../evil.tex", "unsafe path: \"../evil.tex\" leaves the project folder"},
                         {"__MACOSX/", "hidden or system file"}};
         ImportFlow flow;
         // The flow holds a shared, const copy of the scan.
         flow.scan = std::make_shared<const archive::ImportScan>(scan);
         flow.imported = archive::build_import(scan, "paper/main.tex");
         flow.stage = ImportFlow::Stage::Summary;
         app.import_flow = std::move(flow);
       }},
      {"export_options", [](CorvelApp& app) { app.export_flow = ExportFlow{}; }},
      {"section_dialog",
       [](CorvelApp& app) {
         app.section_dialog =
             SectionDialog{SectionDialog::Purpose::Add, 2, "Limitations", SectionKind::Discussion};
       }},
      {"source_coloured",
       [](CorvelApp& app) {
         app.view.pdf_layout = PdfLayout::SourceOnly;
         app.document.latex_project.main_tex = coloured_source();
         app.view.source_editor.go_to_line = 10;
       },
       nullptr, 120},
      {"bibliography_coloured",
       [](CorvelApp& app) {
         app.view.editor_view = EditorView::Bibliography;
         app.document.latex_project.bibliography +=
             "\n% Kept for the discussion.\n@inproceedings{Okoro2023,\n"
             "  title = {Planning Prompts {and} Sleep},\n  author = \"Okoro, Teodor\",\n"
             "  year = 2023,\n  booktitle = {Proceedings of the Learning Analytics "
             "Conference}\n}\n";
       }},
      {"find_bar",
       [](CorvelApp& app) {
         app.view.pdf_layout = PdfLayout::SourceOnly;
         app.document.latex_project.main_tex = coloured_source();
         app.view.source_editor.go_to_line = 1;
       },
       [](int frame, ImGuiIO& io) {
         // Ctrl+H goes down at frame 100 and up at 101. "sleep" is typed at 104, and the picture
         // is frame 109.
         ctrl_key_at(io, frame, 100, 'H');
         type_at(io, frame, 104, "sleep");
       },
       110},
      {"completion",
       [](CorvelApp& app) {
         app.view.pdf_layout = PdfLayout::SourceOnly;
         app.document.latex_project.main_tex = coloured_source();
         app.document.latex_project.main_tex.insert(
             app.document.latex_project.main_tex.find("Sleep onset moved"), "\n\n");
         app.view.source_editor.go_to_line = 26;
         ResearchSource okoro;
         okoro.citation_key = "Okoro2023";
         okoro.title = "Planning prompts and sleep in first-year students";
         // The added source gives the typed citation a key to offer.
         app.document.sources.push_back(okoro);
       },
       [](int frame, ImGuiIO& io) { type_at(io, frame, 100, "As shown in \\cite{S"); }, 104},
  };
}

}  // namespace

// Exits with 2 on a usage error, and 1 when there is no display, no window, or any failed save.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: corvel_screens OUTPUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  if (glfwInit() == GLFW_FALSE) {
    std::fprintf(stderr, "Error: no display\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);  // the font texture's swizzle
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // CORVEL_SCREENS_SIZE=WIDTHxHEIGHT draws a smaller or larger window than the default.
  int width = 1440, height = 920;
  if (const char* size = std::getenv("CORVEL_SCREENS_SIZE")) {
    // If only the width parses, the height keeps its default.
    std::sscanf(size, "%dx%d", &width, &height);
  }
  GLFWwindow* window = glfwCreateWindow(width, height, "Corvel", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "Error: no window\n");
    return 1;
  }
  glfwMakeContextCurrent(window);
  // The program's toolkit set-up and font texture, on the full glyph set at once.
  ImFontAtlas atlas;
  // The atlas is built and uploaded at scale 1.0 before any screen is drawn.
  corvel::ui::build_font_atlas(atlas, 1.0F);
  corvel::window::start_toolkit(window, atlas, 1.0F);
  corvel::window::FontTexture texture;
  texture.upload(atlas);

  int failures = 0;
  std::unique_ptr<ImFontAtlas> with_fallbacks;
  for (const Screen& screen : screens()) {
    corvel::CorvelApp app = sample_app();
    screen.set_up(app);
    // Characters the embedded faces lack come from installed fonts, as in the program.
    corvel::ui::GlyphFallback glyphs(1.0F);
    // Collects the characters in this app that the embedded faces lack. wait blocks until any
    // replacement atlas is ready.
    glyphs.note(app, *ImGui::GetIO().Fonts);
    glyphs.wait();
    if (auto built = glyphs.take_built()) {
      // ImGui holds only a raw pointer to the atlas. with_fallbacks keeps the new atlas alive, and
      // the atlas it replaces is freed only after IO points away from it.
      ImGui::GetIO().Fonts = built.get();
      texture.upload(*built);
      corvel::ui::use_default_font();
      with_fallbacks = std::move(built);
    }
    for (int frame = 0; frame < screen.frames; ++frame) {
      if (screen.input) screen.input(frame, ImGui::GetIO());
      corvel::window::begin_frame(window);
      corvel::ui::ui(app);
      corvel::window::render_frame(window);
      // The framebuffer can be larger than the window on high-DPI displays, so its size is used
      // for the read.
      int width = 0, height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      // Only the last frame is saved, and it is read before glfwSwapBuffers, while the frame is
      // still in the back buffer.
      if (frame == screen.frames - 1 && !save_ppm(out + "/" + screen.name + ".ppm", width, height))
        ++failures;
      glfwSwapBuffers(window);
      glfwPollEvents();
    }
  }
  // The texture is released while the GL context still exists, then the toolkit is stopped, then
  // GLFW.
  texture.reset();
  corvel::window::stop_toolkit(window);
  glfwTerminate();
  return failures == 0 ? 0 : 1;
}

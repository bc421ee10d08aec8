#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_session.hpp"
#include "ai/chat.hpp"
#include "app/editor_link.hpp"
#include "app/views.hpp"
#include "config/app_config.hpp"
#include "latex/toolchain.hpp"
#include "model/document.hpp"
#include "privacy/preview.hpp"

namespace corvel {

// A slow action the window announces with a busy note for one frame before it blocks.
enum class BlockingAction {
  CompileLatex,
  SaveVault,
  SaveVaultAndClose,
  RefreshLatexTools,
  DetectLocalModels
};

struct PendingAction {
  BlockingAction action = BlockingAction::CompileLatex;
  // Shown beside a spinner while the action waits for its turn ("Compiling main.tex...").
  std::string note;
  // The frame that showed the note has been drawn; the next frame runs the action.
  bool announced = false;
};

// What the answer in the session was asked for: Apply follows this, not the action the combo
// box shows by then, and puts back what the preview masked.
struct ReviewRequest {
  ReviewAction action = ReviewAction::RewriteFormal;
  std::vector<std::string> masked_items;
};

// The small window the SECTIONS list opens to add, rename or delete a section, or to retitle
// the document; it edits copies and changes the document only when confirmed.
struct SectionDialog {
  enum class Purpose { Add, Rename, Delete, DocumentTitle };
  Purpose purpose = Purpose::Add;
  // The section renamed or deleted, or where a new one goes.
  std::size_t index = 0;
  std::string title;
  SectionKind kind = SectionKind::Introduction;
};

// What a running chat request masked, so its answer is shown with the user's own words.
struct ChatRequest {
  std::vector<std::string> masked_items;
};

inline constexpr const char* kInitialSourceText =
    "Paste extracted PDF text or research notes here.";

// The whole state of the window; touched only by the user-interface thread.
struct CorvelApp {
  CorvelDocument document;
  std::string source_text = kInitialSourceText;
  std::string source_filter;
  std::string new_term;
  std::string status;
  std::string palette_query;
  std::string chat_input;
  std::size_t active_section = 0;
  bool dirty = false;
  bool compile_after_save = false;
  bool show_settings = false;
  bool show_palette = false;
  bool show_start_dialog = false;
  bool show_chat = false;
  EditorView editor_view = EditorView::Source;
  InspectorTab inspector_tab = InspectorTab::Review;
  PdfLayout pdf_layout = PdfLayout::SourceAndPdf;
  // The main.tex editor's cursor, and the jumps and insertions asked of it.
  EditorLink source_editor;
  // The same for the draft editor on the active section (a jump to a paragraph's line).
  EditorLink draft_editor;

  std::optional<PrivacyPreview> preview;
  std::filesystem::path vault_file;
  AppConfig config;
  AiSession ai_session;
  std::vector<ChatMessage> chat_messages;
  LatexToolStatus latex_tools;
  // Set when a review request starts; cleared whenever the session is reset.
  std::optional<ReviewRequest> review_request;
  // Set when a chat request starts; cleared whenever the session is reset.
  std::optional<ChatRequest> chat_request;
  // The privacy-history entry of the request the session runs, until its outcome is known.
  std::optional<std::size_t> sent_event;
  // Where "Export AI-use statement" writes; empty until the first export picks the default.
  std::string statement_path;
  PrivacyRoute route = PrivacyRoute::SafeCloud;
  ReviewAction review_action = ReviewAction::RewriteFormal;
  // Where saved API keys are protected, looked up once when the settings window first shows
  // (asking the keyring every frame would cost a D-Bus round trip a frame).
  std::optional<std::string> api_key_storage;

  // The vault could not be read at start-up; the first save keeps that file aside first.
  bool vault_unreadable = false;
  std::optional<PendingAction> pending;
  // The user asked to close the window while edits were unsaved.
  bool close_prompt = false;
  // The window may close now.
  bool quit = false;
  std::optional<SectionDialog> section_dialog;
};

}  // namespace corvel

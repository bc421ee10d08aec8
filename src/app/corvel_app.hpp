#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_session.hpp"
#include "ai/chat.hpp"
#include "app/change_views.hpp"
#include "app/editor_link.hpp"
#include "app/pdf_view.hpp"
#include "app/save_flow.hpp"
#include "app/spelling_state.hpp"
#include "app/status_line.hpp"
#include "app/thumbnails.hpp"
#include "app/transfer_flows.hpp"
#include "app/view_state.hpp"
#include "app/views.hpp"
#include "config/app_config.hpp"
#include "latex/failed_step.hpp"
#include "latex/toolchain.hpp"
#include "model/document.hpp"
#include "platform/file_lock.hpp"
#include "platform/process.hpp"
#include "privacy/preview.hpp"
#include "submission/submission_check.hpp"

namespace corvel {

struct CorvelApp;

// Work that runs off the window's thread (app/jobs.hpp).
enum class JobKind {
  Compile,
  Save,
  Tools,
  Models,
  OpenPdf,
  Recovery,
  Settings,
  Export,
  Clean,
  AddFiles,
  Thumbnail,
  FileDialog,
  Import,
  ProjectExport,
  SubmissionCheck,
  SubmissionExport,
  SpellingLoad,
  SpellingCheck,
  SpellingSuggestions,
  WordListSave,
  ReviewDiff,
  CompareDiff,
  ChangesPdf,
  OpenAddress
};

// A job's result, applied to the app on the window's thread.
struct JobResult {
  virtual ~JobResult() = default;
  virtual void apply(CorvelApp& app) = 0;
};
using JobFinish = std::unique_ptr<JobResult>;

struct Job {
  // Shown beside a spinner while the job runs ("Saving encrypted vault...").
  std::string note;
  std::chrono::steady_clock::time_point started;
  // Compiles only: the running program, and the way to end it.
  std::shared_ptr<platform::ProcessControl> control;
  std::future<JobFinish> finish;
};

// What the answer in the session was asked for: Apply follows this, not the action the combo
// box shows by then, and puts back what the preview masked.
struct ReviewRequest {
  ReviewAction action = ReviewAction::RewriteFormal;
  std::vector<std::string> masked_items;
  // Its privacy-history entry, which records how much of the answer was applied.
  std::optional<std::size_t> event{};
};

// The review answer as the Review tab shows it (placeholders restored), and the answer and
// masked items it was made from.
struct AnswerOnScreen {
  std::string text;
  std::string from;
  std::vector<std::string> masked_items;
};

// The small window the SECTIONS list opens to add, rename or delete a section, or to retitle
// the document; it edits copies and changes the document only when confirmed.
struct SectionDialog {
  enum class Purpose { Add, Rename, DocumentTitle };
  Purpose purpose = Purpose::Add;
  // The section renamed, or where a new one goes.
  std::size_t index = 0;
  std::string title;
  SectionKind kind = SectionKind::Introduction;
};

// What a running chat request masked, so its answer is shown with the user's own words.
struct ChatRequest {
  std::vector<std::string> masked_items;
};

// The chat's line about what the next message takes along, and what it was worked out from.
struct ChatContextNote {
  std::size_t key = 0;
  std::string text;
};

// What "Undo" in the status line puts back after a replacing action. It is offered only while
// the status the action reported is shown.
struct UndoOffer {
  // The status that offers it (Status::undo_token).
  std::uint64_t token = 0;
  std::string reason;  // the label of the snapshot taken first ("Before sync from draft")
  CorvelDocument before;
  // A removed sensitive term: Undo puts back only it, where it was, and leaves every other
  // change made since (`before` is unused then).
  struct RemovedTerm {
    std::size_t index = 0;
    std::string term;
  };
  std::optional<RemovedTerm> removed_term;
};

// A recovery copy found at start-up that differs from the vault, until the researcher chooses.
struct RecoveryOffer {
  CorvelDocument document;
  std::string saved_at;                  // "14:32", local time ("Yesterday 14:32" on another day)
  std::vector<std::string> differences;  // "Introduction", "main.tex", "references.bib"
};

// "Check before submitting": the last report and where "Export report" writes. Its settings
// (double-blind, the venue's limits) live in the configuration.
struct SubmissionState {
  std::optional<SubmissionReport> report;
  std::string report_path;  // the default when empty
  // The settings as last written to the configuration file; a check with others saves them.
  SubmissionCheckSettings saved_settings;
};

// "Sync from draft" over a main.tex edited by hand, waiting for the researcher's answer: how much
// of it the generated text would replace.
struct SyncPrompt {
  std::size_t first_line = 0;       // 1-based, the first line that differs
  std::size_t replaced_lines = 0;   // lines of main.tex that would go
  std::size_t generated_lines = 0;  // lines the draft would put in their place
  std::size_t total_lines = 0;      // lines of main.tex now
};

// How a compile ended.
enum class CompileVerdict { Succeeded, Failed, Stopped, NoToolchain };

inline constexpr const char* kInitialSourceText =
    "Paste extracted PDF text or research notes here.";

// The whole state of the window; touched only by the user-interface thread.
struct CorvelApp {
  CorvelDocument document;
  std::string source_text = kInitialSourceText;
  std::string source_filter;
  std::string new_term;
  Status status;
  // The name typed for the next hand-made snapshot.
  std::string snapshot_name;
  std::string chat_input;
  std::size_t active_section = 0;
  // "Compile after saving" in the Build tab.
  bool compile_after_save = false;
  ViewState view;
  SaveFlow save;

  std::optional<PrivacyPreview> preview;
  std::filesystem::path vault_file;
  AppConfig config;
  // Where the settings are saved; the usual place when empty.
  std::filesystem::path config_file;
  AiSession ai_session;
  std::vector<ChatMessage> chat_messages;
  LatexToolStatus latex_tools;
  // The last compile of this run, if any, and the step it failed at.
  std::optional<CompileVerdict> last_compile;
  std::optional<FailedStep> last_failed_step;
  // Set when a review request starts; cleared whenever the session is reset.
  std::optional<ReviewRequest> review_request;
  AnswerOnScreen review_on_screen;
  // Set when a chat request starts; cleared whenever the session is reset.
  std::optional<ChatRequest> chat_request;
  // The status line that says a review answer is streaming, until the next report replaces it.
  std::uint64_t streaming_status = 0;
  ChatContextNote chat_note;
  // "Show exact payload" in the chat: the next message's request, until closed.
  std::optional<PrivacyPreview> chat_preview;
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
  // A save failed because the desktop keyring holding the vault's key cannot be used: the
  // status line offers to save under the private key file instead.
  bool key_file_offer = false;
  // Chosen from that offer: saves of this run seal the vault under the key file.
  bool save_under_key_file = false;
  // Makes this window the vault's one writer for the session.
  std::shared_ptr<platform::FileLock> vault_lock;
  // Another Corvel holds the vault, or its lock could not be taken or was lost: nothing is
  // saved from this window.
  bool read_only = false;
  // Why, in the words the status line used ("This vault is open in another Corvel window...").
  std::string read_only_reason;
  // The vault file as loaded or last saved here; anything else on disk was written by another
  // program, and saving over it asks first.
  std::optional<platform::FileStamp> vault_stamp;

  std::optional<RecoveryOffer> recovery_offer;
  // When the next recovery copy is written; moved ahead by every input while dirty.
  std::optional<std::chrono::steady_clock::time_point> recovery_due;
  std::chrono::steady_clock::duration recovery_delay = std::chrono::seconds(3);
  std::optional<UndoOffer> undo;
  // A template asked for over unsaved edits, waiting for the researcher's answer.
  std::optional<TemplateChoice> template_prompt;
  std::optional<SyncPrompt> sync_prompt;
  // A fingerprint of main.tex as this window last generated it from the draft: anything else
  // in main.tex may be the researcher's own, so syncing over it asks first.
  std::optional<std::size_t> generated_main_tex;
  std::map<JobKind, Job> jobs;
  // Called by a job on its worker when it ends, to wake a window that waits for input.
  void (*wake)() = nullptr;
  // The program a confirmed link's address is handed to; the desktop's own when empty (tests
  // set a stand-in).
  std::string address_opener;
  std::optional<SectionDialog> section_dialog;
  // Decodes figures for the FILES tree's preview; set by the window (none in tests without it).
  PictureDecoder picture_decoder;
  // The preview of the file picked in the FILES tree.
  std::optional<FileThumbnail> thumbnail;
  // "Import LaTeX project…" and "Export project…" while their windows are open.
  std::optional<ImportFlow> import_flow;
  std::optional<ExportFlow> export_flow;
  // The system offered no file dialog: the windows that need a path show a field for it.
  bool file_dialog_unavailable = false;
  SubmissionState submission;
  SpellingState spelling;
  // "Apply" on an AI answer: its changes, waiting for the researcher's choices.
  std::optional<ChangeReview> change_review;
  // "Compare" on a snapshot: what differs between it and now.
  std::optional<SnapshotCompare> snapshot_compare;
  // The last changes PDF built ("Changes PDF since..."), for the PDF view to show.
  std::optional<std::filesystem::path> changes_pdf;
  // The compiled PDF drawn in the PDF column.
  PdfView pdf;
};

}  // namespace corvel

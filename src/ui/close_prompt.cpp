/*
 * Draws the app's six confirmation prompts: unsaved changes at close, replacing the document with
 * a template, replacing hand edits in main.tex, opening a PDF link's address, overwriting a vault
 * changed on disk, and recovering unsaved edits. Each opens through begin_prompt and passes the
 * user's answer to an app function that does the work. They are drawn every frame while their
 * prompt is up. draw_template_prompt and draw_recovery_offer check their own optional and return
 * early, while draw_sync_prompt and draw_link_prompt dereference optionals the caller must already
 * have set. ImGui::End follows each begin_prompt whether or not it returned true, as ImGui
 * requires.
 */
#include <string>

#include <imgui.h>

#include "app/actions.hpp"
#include "app/document_diff.hpp"
#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "app/recovery.hpp"
#include "app/undo.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// A plain window kept in front rather than an ImGui modal: windows that appear for the first
// time while a modal is open (a panel, the palette) trip the modal's ordering checks.
bool begin_prompt(const char* title) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The pivot of (0.5, 0.5) puts the window's centre at half the width and 40% of the height.
  // ImGuiCond_Appearing applies this only on the frame the window appears, so the user can move it
  // afterwards.
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5F, display.y * 0.4F), ImGuiCond_Appearing,
                          ImVec2(0.5F, 0.5F));
  // Taking focus every frame keeps the prompt in front of other windows, doing the job a modal
  // would do.
  ImGui::SetNextWindowFocus();
  // NoSavedSettings keeps its place out of the settings file, so each new appearance starts from
  // the position set above.
  return ImGui::Begin(title, nullptr,
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                          ImGuiWindowFlags_NoSavedSettings);
}

const char* template_name(TemplateChoice choice) {
  switch (choice) {
    case TemplateChoice::Article:
      return "a new article";
    case TemplateChoice::Thesis:
      return "a new thesis";
    case TemplateChoice::GrantProposal:
      return "a new proposal";
    case TemplateChoice::Sample:
      // Sample falls through to the return after the switch, which also covers any value outside
      // the listed cases.
      break;
  }
  return "the sample project";
}

}  // namespace

void draw_close_prompt(CorvelApp& app) {
  if (begin_prompt("Unsaved changes")) {
    label("The document has edits that are not in the vault yet.", 12.0F, kText);
    space(8.0F);
    // A read-only document offers no save. The SameLine below is skipped as well, so "Close
    // without saving" starts the row.
    if (!app.read_only && primary_button("Save and close")) start_save_and_close(app);
    if (!app.read_only) ImGui::SameLine();
    if (button("Close without saving")) close_without_saving(app);
    ImGui::SameLine();
    if (button("Cancel")) app.save.close_cancelled();
  }
  ImGui::End();
}

void draw_template_prompt(CorvelApp& app) {
  // Returning before begin_prompt creates no window, so no ImGui::End is owed.
  if (!app.template_prompt) return;
  if (begin_prompt("Replace the document?")) {
    label(std::string("Starting ") + template_name(*app.template_prompt) +
              " replaces the current document, which has unsaved edits.",
          12.0F, kText);
    label("A snapshot is taken first, and Undo in the status line brings it back.", 11.0F, kGrey);
    space(8.0F);
    // Both buttons are drawn before either is acted on, so one call of confirm_template handles
    // both answers, with `replace` telling which.
    const bool replace = primary_button("Replace");
    ImGui::SameLine();
    const bool keep = button("Keep the current document");
    if (replace || keep) confirm_template(app, replace);
  }
  ImGui::End();
}

void draw_sync_prompt(CorvelApp& app) {
  // Dereferenced without a check: this may only be called while app.sync_prompt holds a value.
  const SyncPrompt& prompt = *app.sync_prompt;
  if (begin_prompt("Replace edits in main.tex?")) {
    label("main.tex has changes that were not generated from the draft.", 12.0F, kText);
    shown_label(sync_prompt_text(prompt), 11.0F, kGrey);
    label("A snapshot is taken first, and Undo in the status line brings it back.", 11.0F, kGrey);
    space(8.0F);
    const bool replace = primary_button("Replace main.tex");
    ImGui::SameLine();
    const bool keep = button("Keep main.tex");
    if (replace || keep) confirm_sync_from_draft(app, replace);
  }
  ImGui::End();
}

void draw_link_prompt(CorvelApp& app) {
  if (begin_prompt("Open this address in your browser?")) {
    label("A link in the PDF leads to this address:", 12.0F, kText);
    space(4.0F);
    // Wrapping 460 pt from the cursor keeps a long address from widening the auto-resized window.
    // app.pdf.address_prompt must hold a value here.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + pt(460.0F));
    mono_label(*app.pdf.address_prompt, 11.5F, kText);
    ImGui::PopTextWrapPos();
    label("Your browser opens it; nothing is sent until you say so.", 11.0F, kGrey);
    space(8.0F);
    const bool open = primary_button("Open in browser");
    ImGui::SameLine();
    // Escape counts as Cancel, so answer_address_prompt gets open == false.
    const bool cancel = button("Cancel##link") || ImGui::IsKeyPressed(ImGuiKey_Escape);
    if (open || cancel) answer_address_prompt(app, open);
  }
  ImGui::End();
}

void draw_overwrite_prompt(CorvelApp& app) {
  if (begin_prompt("The vault changed on disk")) {
    label("The vault file changed since Corvel loaded it: another program or a sync tool wrote it.",
          12.0F, kText);
    label("Saving replaces that version with the document in this window.", 11.0F, kGrey);
    space(8.0F);
    const bool overwrite = primary_button("Overwrite the vault");
    ImGui::SameLine();
    const bool cancel = button("Don't save");
    if (overwrite || cancel) answer_overwrite(app, overwrite);
  }
  ImGui::End();
}

void draw_recovery_offer(CorvelApp& app) {
  if (!app.recovery_offer) return;
  if (begin_prompt("Unsaved changes found")) {
    const RecoveryOffer& offer = *app.recovery_offer;
    shown_label("Recover unsaved changes from " + offer.saved_at, 14.0F, kText, true);
    // Before the first save there is no vault to compare with, only the document that was new.
    const std::string against = app.vault_stamp ? "the vault" : "a new document";
    shown_label("Corvel closed before these edits were saved. They differ from " + against +
                    " in " + join_parts(offer.differences) + ".",
                12.0F, kText);
    label("The copy is kept until you choose.", 11.0F, kGrey);
    space(8.0F);
    const bool recover = primary_button("Recover");
    ImGui::SameLine();
    const bool discard = button("Discard them");
    // If both buttons register in one frame, Recover wins; the else keeps the two actions from
    // both running.
    if (recover) {
      accept_recovery(app);
    } else if (discard) {
      discard_recovery(app);
    }
  }
  ImGui::End();
}

}  // namespace corvel::ui

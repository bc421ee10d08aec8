/*
 * Manages the encrypted recovery copy beside the vault: finds it at start-up, schedules its writes
 * after input, and takes it or drops it on the researcher's answer. find_recovery turns the copy
 * into app.recovery_offer only when differing_parts finds changes, and removes it otherwise.
 * note_input moves app.recovery_due ahead on each input while the document is unsaved, and
 * tick_recovery starts the write job once that time has passed. While an offer stands, neither
 * tick_recovery nor remove_recovery touches the file.
 */
#include "app/recovery.hpp"

#include <system_error>
#include <utility>

#include "app/document_diff.hpp"
#include "app/jobs.hpp"
#include "app/readable_time.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::system_clock::time_point modified_at(const platform::FileStamp& stamp) {
  // modified_ns is read as nanoseconds since the system clock's epoch and converted to that
  // clock's own tick.
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(stamp.modified_ns)));
}

}  // namespace

void find_recovery(CorvelApp& app) {
  // A read-only window neither offers a copy nor removes one.
  if (app.read_only) return;
  const std::filesystem::path file = recovery_path(app.vault_file);
  const auto stamp = platform::file_stamp(file);
  // Without a file stamp there is no copy to look at.
  if (!stamp) return;
  auto loaded = load_recovery_copy(app.vault_file);
  if (!loaded) {
    // Kept: a keyring that is locked now may open it next time.
    report(app,
           app.status.text() +
               " A recovery copy beside the vault could not be read: " + loaded.error(),
           Severity::Warning);
    return;
  }
  // A successful load that holds no document means there is nothing to offer.
  if (!*loaded) return;
  std::vector<std::string> parts = differing_parts(app.document, **loaded);
  if (parts.empty()) {
    remove_recovery_copy(app.vault_file);
    return;
  }
  const auto when = modified_at(*stamp);
  const auto now = std::chrono::system_clock::now();
  std::string shown = readable_time(when, now);
  // A copy from today shows only its time, so the message reads "from 14:32" instead of "from
  // Today 14:32".
  if (shown.starts_with("Today ")) shown = shown.substr(6);
  app.recovery_offer = RecoveryOffer{std::move(**loaded), std::move(shown), std::move(parts)};
}

void note_input(CorvelApp& app, bool had_input) {
  // Every input while unsaved pushes the deadline back by recovery_delay, so the copy is written
  // only after input pauses.
  if (had_input && app.save.unsaved()) app.recovery_due = Clock::now() + app.recovery_delay;
}

void tick_recovery(CorvelApp& app) {
  if (!app.recovery_due || Clock::now() < *app.recovery_due) return;
  // The offered copy is kept until the researcher chooses; this window never writes over it.
  if (app.read_only || app.recovery_offer || !app.save.unsaved()) {
    // Nothing to write while read-only, while an offer waits, or once everything is saved; the
    // deadline is dropped instead of being checked every frame.
    app.recovery_due.reset();
    return;
  }
  if (job_running(app, JobKind::Recovery)) return;  // due again next frame
  // The deadline is cleared before the write starts, so new input schedules the next copy.
  app.recovery_due.reset();
  start_recovery_write(app);
}

void remove_recovery(CorvelApp& app) {
  if (app.read_only || app.recovery_offer) return;
  app.recovery_due.reset();
  remove_recovery_copy(app.vault_file);
}

void accept_recovery(CorvelApp& app) {
  if (!app.recovery_offer) return;
  RecoveryOffer offer = std::move(*app.recovery_offer);
  app.recovery_offer.reset();
  app.document = std::move(offer.document);
  // The recovered document may have fewer sections, so an active index past its end returns to the
  // first.
  if (app.active_section >= app.document.sections.size()) app.active_section = 0;
  app.preview.reset();
  app.view.show_start_dialog = false;
  app.save.edited();
  report(app, "Recovered unsaved changes from " + offer.saved_at + ". Save to keep them.");
}

void discard_recovery(CorvelApp& app) {
  if (!app.recovery_offer) return;
  // The offer is cleared first because remove_recovery does nothing while an offer stands.
  app.recovery_offer.reset();
  remove_recovery(app);
  report(app, "Discarded the unsaved changes of the recovery copy.");
}

}  // namespace corvel

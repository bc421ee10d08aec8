// What keeps the researcher's work: saves that run beside editing, one writer per vault, the
// recovery copy after a crash, and Undo after every action that replaces text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/actions.hpp"
#include "app/jobs.hpp"
#include "app/recovery.hpp"
#include "app/startup.hpp"
#include "app/status.hpp"
#include "app/undo.hpp"
#include "app/workspace_actions.hpp"
#include "concurrency/runtime.hpp"
#include "latex/toolchain.hpp"
#include "model/history.hpp"
#include "model/sample.hpp"
#include "support/processes.hpp"
#include "support/temp_home.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::TempHome;

// Polls the app's jobs as the frame loop does until none runs, or about ten seconds.
bool jobs_finish(CorvelApp& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (poll_jobs(app)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A child process that opens the vault like a second window would, runs `work` after loading,
// and then waits to be killed.
template <class Work>
pid_t start_child(const TempHome& home, Work work) {
  const pid_t pid = testing::start_waiting_child([&](auto ready) {
    CorvelApp app = load_app(home.vault(), home.config());
    work(app);
    ready(true);
  });
  EXPECT_GT(pid, 0);
  return pid;
}

using testing::kill_child;

TEST(SessionSafety, EditsDuringASaveKeepTheDocumentUnsaved) {
  TempHome home;
  auto runtime = concurrency::Runtime::create().value();
  const auto entered = runtime->enter();
  CorvelApp app = load_app(home.vault(), home.config());
  app.save.edited();
  const CorvelDocument as_saved = app.document;
  start_save(app);
  // Typing goes on while the worker encrypts and writes.
  app.document.sections[0].content += " typed during the save";
  ASSERT_TRUE(jobs_finish(app));
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string());
  EXPECT_TRUE(app.save.unsaved());
  const auto loaded = load_document(home.vault());
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, as_saved);

  // Saved again without edits in between: clean.
  start_save(app);
  ASSERT_TRUE(jobs_finish(app));
  EXPECT_FALSE(app.save.unsaved());
}

TEST(SessionSafety, ASecondInstanceOpensReadOnlyAndCannotOverwrite) {
  TempHome home;
  {
    CorvelApp first = load_app(home.vault(), home.config());
    start_save(first);
  }
  const std::string before = testing::read_file(home.vault());
  const pid_t holder = start_child(home, [](CorvelApp& app) { ASSERT_FALSE(app.read_only); });

  CorvelApp second = load_app(home.vault(), home.config());
  EXPECT_TRUE(second.read_only);
  // Said once, by the status bar's standing note; the status line tells what loaded.
  EXPECT_EQ(read_only_text(second), "Read-only: this vault is open in another Corvel window.");
  EXPECT_EQ(second.status.text().find("read-only"), std::string::npos) << second.status.text();
  second.document.title = "Written by the second window";
  second.save.edited();
  start_save(second);
  EXPECT_TRUE(second.save.unsaved());
  EXPECT_EQ(second.status.text(),
            "Not saved: this vault is open in another Corvel window, so this one is read-only.");
  EXPECT_EQ(testing::read_file(home.vault()), before);

  // The lock dies with its holder, however it ends.
  kill_child(holder);
  CorvelApp third = load_app(home.vault(), home.config());
  EXPECT_FALSE(third.read_only);
}

TEST(SessionSafety, ALockThatCannotBeTakenOpensReadOnlyWithTheReason) {
  TempHome home;
  // Something other than a lock file sits at its path: no window can know it is the writer.
  std::filesystem::create_directories(vault_lock_path(home.vault()));
  CorvelApp app = load_app(home.vault(), home.config());
  EXPECT_TRUE(app.read_only);
  EXPECT_TRUE(read_only_text(app).starts_with("Opened read-only: the vault's lock file " +
                                              vault_lock_path(home.vault()).string()))
      << read_only_text(app);
  EXPECT_EQ(vault_state_text(app), app.read_only_reason);
  EXPECT_TRUE(app.read_only_reason.starts_with("Opened read-only: the vault's lock file "));

  app.save.edited();
  start_save(app);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_FALSE(std::filesystem::exists(home.vault()));
  EXPECT_EQ(app.status.text(), "Not saved. " + app.read_only_reason);
}

TEST(SessionSafety, ALockLostWhileOpenStopsTheNextSave) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  ASSERT_FALSE(app.read_only);
  start_save(app);
  ASSERT_TRUE(std::filesystem::exists(home.vault()));
  const std::string before = testing::read_file(home.vault());

  // A clean-up tool deletes the lock file: another window could now take a lock of its own.
  std::filesystem::remove(vault_lock_path(home.vault()));
  app.document.title = "After the lock went";
  app.save.edited();
  start_save(app);
  EXPECT_TRUE(app.read_only);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_TRUE(app.read_only_reason.starts_with("Saving is disabled: ")) << app.read_only_reason;
  EXPECT_EQ(app.status.text(), "Not saved. " + app.read_only_reason);
  EXPECT_TRUE(app.status.is_error());
  EXPECT_EQ(testing::read_file(home.vault()), before);
}

// The build folder holds the paper unencrypted: emptied at exit, and at the next start after a
// crash; never by a read-only window, whose writing window may be compiling there; kept when
// the researcher turns the setting off.
TEST(SessionSafety, BuildFilesGoAtExitAndAfterACrash) {
  TempHome home;
  const auto build = build_root();
  const auto leave_plain_copies = [&] {
    testing::write_file(build / "main.tex", "\\section{Ilse Brandt}");
    testing::write_file(build / "main.pdf", "%PDF");
  };
  const auto empty = [&] {
    return std::filesystem::is_directory(build) && std::filesystem::is_empty(build);
  };
  {
    // A crash left them: the next start removes them.
    leave_plain_copies();
    CorvelApp app = load_app(home.vault(), home.config());
    ASSERT_FALSE(app.read_only);
    EXPECT_TRUE(empty());
    EXPECT_EQ(std::filesystem::status(build).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // A second window on the same vault leaves the writing window's files alone, at start and
    // at exit.
    leave_plain_copies();
    const pid_t second = testing::start_waiting_child([&](auto ready) {
      CorvelApp other = load_app(home.vault(), home.config());
      finish_jobs_for_exit(other);
      ready(other.read_only);
    });
    ASSERT_GT(second, 0);
    EXPECT_TRUE(std::filesystem::exists(build / "main.pdf"));
    kill_child(second);

    finish_jobs_for_exit(app);
    EXPECT_TRUE(empty());
  }
  {
    CorvelApp app = load_app(home.vault(), home.config());
    app.config.remove_build_files_on_exit = false;
    leave_plain_copies();
    finish_jobs_for_exit(app);
    EXPECT_TRUE(std::filesystem::exists(build / "main.pdf"));
  }
}

TEST(SessionSafety, SavingOverAVaultChangedOnDiskAsksFirst) {
  TempHome home;
  CorvelApp app = load_app(home.vault(), home.config());
  start_save(app);
  ASSERT_FALSE(app.save.unsaved());

  // Another program (a sync tool) puts a different vault in place.
  CorvelDocument theirs = app.document;
  theirs.title = "Their version";
  ASSERT_TRUE(save_document(theirs, home.vault()));
  const std::string on_disk = testing::read_file(home.vault());

  app.document.title = "Mine";
  app.save.edited();
  start_save(app);
  EXPECT_EQ(app.save.prompt(), SavePrompt::Overwrite);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_EQ(testing::read_file(home.vault()), on_disk);

  answer_overwrite(app, true);
  EXPECT_FALSE(app.save.unsaved());
  const auto loaded = load_document(home.vault());
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->title, "Mine");
  // Later saves of this window's own vault do not ask again.
  app.save.edited();
  start_save(app);
  EXPECT_EQ(app.save.prompt(), SavePrompt::None);
  EXPECT_FALSE(app.save.unsaved());
}

TEST(SessionSafety, AKilledWindowsEditsAreOfferedAtTheNextStart) {
  TempHome home;
  {
    CorvelApp first = load_app(home.vault(), home.config());
    start_save(first);
  }
  const CorvelDocument saved = *load_document(home.vault()).value();
  CorvelDocument edited = saved;
  edited.sections[1].content += " Edited just before the crash.";
  edited.latex_project.main_tex += "\n% also edited";

  const pid_t crashed = start_child(home, [&edited](CorvelApp& app) {
    app.document = edited;
    app.save.edited();
    app.recovery_delay = std::chrono::seconds(0);
    note_input(app, true);
    tick_recovery(app);  // no runtime here: written at once
  });
  kill_child(crashed);
  ASSERT_TRUE(std::filesystem::exists(recovery_path(home.vault())));

  CorvelApp next = load_app(home.vault(), home.config());
  EXPECT_EQ(next.document, saved);
  ASSERT_TRUE(next.recovery_offer);
  EXPECT_EQ(next.recovery_offer->differences,
            (std::vector<std::string>{edited.sections[1].title, "main.tex"}));
  EXPECT_EQ(next.recovery_offer->saved_at.size(), 5u);  // "14:32"

  // Kept while the researcher has not chosen, even across another start.
  next.save.edited();
  next.recovery_delay = std::chrono::seconds(0);
  note_input(next, true);
  tick_recovery(next);
  remove_recovery(next);
  EXPECT_TRUE(std::filesystem::exists(recovery_path(home.vault())));

  accept_recovery(next);
  EXPECT_EQ(next.document, edited);
  EXPECT_TRUE(next.save.unsaved());
  start_save(next);
  EXPECT_FALSE(std::filesystem::exists(recovery_path(home.vault())));
  EXPECT_FALSE(load_app(home.vault(), home.config()).recovery_offer);
}

TEST(SessionSafety, DiscardingTheOfferRemovesTheCopy) {
  TempHome home;
  CorvelApp first = load_app(home.vault(), home.config());
  start_save(first);
  first.document.title = "Unsaved title";
  first.save.edited();
  first.recovery_delay = std::chrono::seconds(0);
  note_input(first, true);
  tick_recovery(first);
  first.vault_lock.reset();  // as if that window were gone

  CorvelApp next = load_app(home.vault(), home.config());
  ASSERT_TRUE(next.recovery_offer);
  EXPECT_EQ(next.recovery_offer->differences, std::vector<std::string>{"title"});
  discard_recovery(next);
  EXPECT_FALSE(std::filesystem::exists(recovery_path(home.vault())));
  EXPECT_NE(next.document.title, "Unsaved title");
}

struct Texts {
  std::vector<DocumentSection> sections;
  LatexProject project;
  std::string title;
  bool operator==(const Texts&) const = default;
};

Texts texts_of(const CorvelDocument& document) {
  return {document.sections, document.latex_project, document.title};
}

TEST(SessionSafety, EveryReplacingActionTakesASnapshotAndUndoesExactly) {
  struct Case {
    const char* name;
    const char* snapshot;
    void (*act)(CorvelApp&);
  } cases[] = {
      {"sync from draft", "Before sync from draft",
       [](CorvelApp& app) { sync_latex_from_sections(app); }},
      {"new thesis over unsaved work", "Before new thesis",
       [](CorvelApp& app) {
         request_template(app, TemplateChoice::Thesis);
         ASSERT_EQ(app.template_prompt, TemplateChoice::Thesis);  // asks first
         confirm_template(app, true);
       }},
      {"snapshot restore", "Before restoring a snapshot",
       [](CorvelApp& app) { restore_snapshot_at(app, app.document.snapshots.size() - 1); }},
      {"applying an AI answer", "Before applying AI output",
       [](CorvelApp& app) {
         app.ai_session.output = "A rewritten paragraph.";
         apply_review_output(app);
       }},
  };
  for (const Case& c : cases) {
    CorvelApp app;
    app.document = sample();
    app.document.latex_project.main_tex += "\n% a hand edit";
    app.document.sections[0].content += " typed by hand";
    record_snapshot(app.document, "Older");
    app.document.sections[0].content += " and more";
    app.save.edited();
    const Texts before = texts_of(app.document);

    c.act(app);
    EXPECT_NE(texts_of(app.document), before) << c.name;
    EXPECT_EQ(app.document.snapshots.back().reason, c.snapshot) << c.name;
    ASSERT_TRUE(app.undo) << c.name;
    EXPECT_EQ(current_undo(app), &*app.undo) << c.name;

    undo_last_replacement(app);
    EXPECT_EQ(texts_of(app.document), before) << c.name;
    EXPECT_TRUE(app.save.unsaved()) << c.name;
    // What the action made stays restorable.
    EXPECT_EQ(app.document.snapshots.back().reason, "Before undo") << c.name;
  }
}

TEST(SessionSafety, UndoGoesWithTheStatusItBelongsTo) {
  CorvelApp app;
  app.document = sample();
  app.document.latex_project.main_tex = "hand written";
  const std::string hand = app.document.latex_project.main_tex;
  sync_latex_from_sections(app);
  insert_bib_template(app);  // another action replaces the status
  undo_last_replacement(app);
  EXPECT_NE(app.document.latex_project.main_tex, hand);

  // A main.tex the draft gives back unchanged needs no way back.
  app.undo.reset();
  const std::size_t count = app.document.snapshots.size();
  sync_latex_from_sections(app);
  EXPECT_EQ(app.document.snapshots.size(), count);
  EXPECT_FALSE(app.undo);
}

}  // namespace
}  // namespace corvel

/*
 * Keeps spelling findings for every section, main.tex and references.bib in step with the
 * document. update_spelling copies each changed text into app.spelling.texts, moves the old
 * findings along the edit and raises that text's edit count. start_check then sends every text
 * whose edit count differs from its checked count to one SpellingCheck job. Results are taken only
 * while that count still matches. The dictionary loads once on a job. main.tex can be rechecked
 * only around an edit by reusing an earlier scan. Accepting or ignoring a word from the menu makes
 * every text be checked again.
 */
#include "app/spelling.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "app/job_runner.hpp"
#include "app/jobs.hpp"
#include "app/status_line.hpp"
#include "latex/source_analysis.hpp"
#include "platform/program_folder.hpp"
#include "spelling/dictionaries.hpp"
#include "spelling/findings.hpp"
#include "text/splice.hpp"
#include "text/unicode.hpp"

namespace corvel {
namespace {

// The trailing return covers a place value outside the enum.
spelling::TextKind kind_of(const SpellingTarget& target) {
  switch (target.place) {
    case SpellingPlace::Draft:
      return spelling::TextKind::Draft;
    case SpellingPlace::Source:
      return spelling::TextKind::Latex;
    case SpellingPlace::Bibliography:
      return spelling::TextKind::Bibliography;
  }
  return spelling::TextKind::Draft;
}

// update_spelling binary-searches this list, so this order must be sorted under SpellingTarget's
// comparison: sections by index, then main.tex, then references.bib.
std::vector<SpellingTarget> targets_of(const CorvelApp& app) {
  std::vector<SpellingTarget> targets;
  for (std::size_t i = 0; i < app.document.sections.size(); ++i) {
    targets.push_back({SpellingPlace::Draft, i});
  }
  targets.push_back({SpellingPlace::Source, 0});
  targets.push_back({SpellingPlace::Bibliography, 0});
  return targets;
}

// These words are never reported: sensitive terms, source citation keys, keys of the entries in
// references.bib, the personal list and the words ignored in this document.
spelling::AcceptedWords accepted_words(const CorvelApp& app) {
  spelling::AcceptedWords accepted;
  for (const std::string& term : app.document.sensitive_terms) accepted.add(term);
  for (const ResearchSource& source : app.document.sources) accepted.add(source.citation_key);
  for (const BibEntry& entry : extract_bib_entries(app.document.latex_project.bibliography)) {
    accepted.add(entry.key);
  }
  for (const std::string& word : app.spelling.personal.words) accepted.add(word);
  for (const std::string& word : app.spelling.ignored) accepted.add(word);
  return accepted;
}

// Drops the findings of a word accepted just now and checks every text again (other forms of it).
void word_accepted(CorvelApp& app, const std::string& word) {
  // Raising the generation stops start_check from reusing earlier main.tex scans, whose kept
  // findings could still include this word.
  ++app.spelling.accepted_generation;
  const std::string folded = unicode::fold_case(word);
  for (auto& [target, text] : app.spelling.texts) {
    // The comparison is case-folded, so accepting one form drops findings of its other
    // capitalisations.
    std::erase_if(text.findings, [&](const spelling::WordSpan& found) {
      return unicode::fold_case(found.word) == folded;
    });
    // An edit count above the checked count makes start_check send this text again.
    ++text.edits;
  }
}

// One text as handed to the worker. The shared pointers keep the text alive even when the
// interface thread replaces its copy.
struct CheckRequest {
  SpellingTarget target;
  std::shared_ptr<const std::string> text;
  std::uint64_t edits = 0;
  // main.tex: the last scan to start from, with the text it was of and what it found there.
  std::shared_ptr<const std::vector<std::size_t>> scan;
  std::shared_ptr<const std::string> scanned;
  std::vector<spelling::WordSpan> scanned_findings;
};

struct CheckResult {
  SpellingTarget target;
  // Carried back so the finish step can drop a result for a text edited since the request.
  std::uint64_t edits = 0;
  std::vector<spelling::WordSpan> findings;
  std::shared_ptr<const std::vector<std::size_t>> scan;
  std::shared_ptr<const std::string> text;
};

// main.tex checked again after an edit: only the paragraphs the rescan read are looked at, the
// findings elsewhere are the old ones (moved along after the edit).
CheckResult recheck_source(const CheckRequest& request, spelling::Checker& checker,
                           const spelling::AcceptedWords& accepted) {
  const std::string& text = *request.text;
  // splice_between gives the single changed span between the scanned text and the new one: its
  // position, bytes removed and bytes inserted.
  const text::Splice splice = text::splice_between(*request.scanned, text);
  spelling::LatexRescan rescan =
      spelling::rescan_latex(*request.scan, text, splice.pos, splice.removed, splice.inserted);
  CheckResult result{request.target, request.edits, {}, nullptr, request.text};
  for (const spelling::WordSpan& word : request.scanned_findings) {
    // Old findings before the rescanned range are kept unchanged. The break relies on
    // scanned_findings being in position order.
    if (word.begin >= rescan.from) break;
    result.findings.push_back(word);
  }
  // Only the words the rescan read are looked up in the dictionary.
  for (spelling::WordSpan& word : spelling::misspelt_among(rescan.words, checker, accepted)) {
    result.findings.push_back(std::move(word));
  }
  // When the rescan stopped early, old findings from old_to on are kept and shifted by the edit's
  // size change. After removing 3 bytes and inserting 7, a finding at 100..105 moves to 104..109.
  if (rescan.old_to) {
    for (const spelling::WordSpan& word : request.scanned_findings) {
      if (word.begin < *rescan.old_to) continue;
      result.findings.push_back({word.begin - splice.removed + splice.inserted,
                                 word.end - splice.removed + splice.inserted, word.word});
    }
  }
  // The new resume points are the scan a later recheck of this text can start from.
  result.scan = std::make_shared<const std::vector<std::size_t>>(std::move(rescan.resume_points));
  return result;
}

CheckResult check(const CheckRequest& request, spelling::Checker& checker,
                  const spelling::AcceptedWords& accepted) {
  // Sections and references.bib are checked whole every time. Only main.tex has a partial path.
  if (request.target.place != SpellingPlace::Source) {
    return {request.target, request.edits,
            spelling::misspellings(*request.text, kind_of(request.target), checker, accepted),
            nullptr, request.text};
  }
  // With an earlier scan, main.tex is rechecked around the edit. Without one, it is scanned in
  // full.
  if (request.scan) return recheck_source(request, checker, accepted);
  spelling::LatexScan scan = spelling::scan_latex(*request.text);
  return {request.target, request.edits, spelling::misspelt_among(scan.words, checker, accepted),
          std::make_shared<const std::vector<std::size_t>>(std::move(scan.resume_points)),
          request.text};
}

void start_check(CorvelApp& app) {
  std::vector<CheckRequest> requests;
  for (auto& [target, text] : app.spelling.texts) {
    // A text is skipped when it is already checked at this edit count or is already part of a
    // running job.
    if (text.edits == text.checked || text.asked) continue;
    text.asked = true;
    CheckRequest request{target, text.text, text.edits, nullptr, nullptr, {}};
    // An earlier scan is reused only when no word has been accepted since it was made.
    if (text.scan && text.generation == app.spelling.accepted_generation) {
      request.scan = text.scan;
      request.scanned = text.scanned;
      request.scanned_findings = text.scanned_findings;
    }
    requests.push_back(std::move(request));
  }
  if (requests.empty()) return;
  // The job holds the shared checker pointer and its own copy of the accepted words. A dictionary
  // switch or a newly accepted word during the check does not change what it uses.
  run_job(app, JobKind::SpellingCheck, "Checking spelling...",
          [requests = std::move(requests), checker = app.spelling.checker,
           accepted = accepted_words(app),
           generation = app.spelling.accepted_generation]() -> JobFinish {
            std::vector<CheckResult> results;
            for (const CheckRequest& request : requests) {
              results.push_back(check(request, *checker, accepted));
            }
            return finish_with(
                [results = std::move(results), checker, generation](CorvelApp& app) mutable {
                  // asked is cleared for every text, even when the results are dropped, so the
                  // next update_spelling can send them again.
                  for (auto& [target, text] : app.spelling.texts) text.asked = false;
                  // Checked with a dictionary since replaced: the next frame checks again.
                  if (app.spelling.checker != checker) return;
                  for (CheckResult& result : results) {
                    const auto text = app.spelling.texts.find(result.target);
                    // A text removed or edited since its request is skipped. Its raised edit count
                    // gets it checked again.
                    if (text == app.spelling.texts.end() || text->second.edits != result.edits)
                      continue;
                    text->second.findings = std::move(result.findings);
                    text->second.checked = result.edits;
                  }
                });
          });
}

struct Loaded {
  std::vector<spelling::Dictionary> available;
  std::shared_ptr<spelling::Checker> checker;
  std::optional<std::string> note;
  std::optional<spelling::WordList> personal;
};

// Runs on the worker. It lists the installed dictionaries, optionally reads the personal word
// list, then picks a dictionary by the chosen name, passing the user's language along. Each
// failure leaves checker empty and explains why in note.
Loaded load_dictionary(const std::string& chosen, bool with_word_list) {
  Loaded loaded;
  loaded.available = spelling::find_dictionaries(spelling::dictionary_folders());
  if (with_word_list) loaded.personal = spelling::WordList::load();
  // The dictionary list is filled before every early return, so state.available is set whether
  // spelling is on, off or failing.
  if (chosen == kSpellingOff) {
    loaded.note = "Spelling is off (Settings).";
    return loaded;
  }
  const auto dictionary =
      spelling::dictionary_named(loaded.available, chosen, platform::user_language());
  if (!dictionary) {
    // A blank choice that matched nothing gets the general message. A named one is quoted.
    loaded.note = chosen.empty() ? std::string("Spelling is off: no dictionary was found.")
                                 : "Spelling is off: the dictionary " + chosen + " was not found.";
    return loaded;
  }
  auto checker = spelling::shared_checker(*dictionary);
  if (!checker) {
    loaded.note = "Spelling is off: " + checker.error();
    return loaded;
  }
  loaded.checker = std::move(*checker);
  return loaded;
}

}  // namespace

void start_spelling_load(CorvelApp& app) {
  // Set before the job starts, so update_spelling starts only one load.
  app.spelling.load_started = true;
  run_job(
      app, JobKind::SpellingLoad, "Loading the spelling dictionary...",
      [chosen = app.config.spelling_dictionary,
       with_list = !app.spelling.personal_loaded]() -> JobFinish {
        return finish_with([loaded = load_dictionary(chosen, with_list)](CorvelApp& app) mutable {
          SpellingState& state = app.spelling;
          // available, checker and note are replaced even when loading failed, so a failed load
          // turns spelling off.
          state.available = loaded.available;
          state.checker = loaded.checker;
          state.note = loaded.note;
          if (loaded.personal && !state.personal_loaded) {
            // Words added while the list loaded stay.
            loaded.personal->words.merge(state.personal.words);
            state.personal = std::move(*loaded.personal);
            state.personal_loaded = true;
          }
          // Everything is checked afresh with the new dictionary.
          state.texts.clear();
          state.menu.reset();
        });
      });
}

// With no checker yet, this only starts the load. Otherwise it drops texts whose target no longer
// exists, brings every text's copy up to date and starts a check when none is running.
void update_spelling(CorvelApp& app) {
  SpellingState& state = app.spelling;
  if (!state.load_started) start_spelling_load(app);
  if (!state.checker) return;
  const std::vector<SpellingTarget> targets = targets_of(app);
  std::erase_if(state.texts, [&](const auto& entry) {
    return !std::ranges::binary_search(targets, entry.first);
  });
  for (const SpellingTarget& target : targets) {
    const std::string& now = *spelling_text(app, target);
    SpellingText& text = state.texts[target];
    // An unchanged text keeps its findings and its edit count.
    if (text.text && *text.text == now) continue;
    if (text.text) {
      // Findings move along the edit at once, so they stay on their words until the check returns.
      const text::Splice splice = text::splice_between(*text.text, now);
      spelling::follow_change(text.findings, splice.pos, splice.removed, splice.inserted);
    }
    text.text = std::make_shared<const std::string>(now);
    ++text.edits;
  }
  // At most one check job runs at a time. Texts edited meanwhile are picked up by a later call.
  if (!job_running(app, JobKind::SpellingCheck)) start_check(app);
}

const std::vector<spelling::WordSpan>& spelling_findings(const CorvelApp& app,
                                                         const SpellingTarget& target) {
  // Empty while there is no checker, or before the target has been seen.
  static const std::vector<spelling::WordSpan> none;
  const auto text = app.spelling.texts.find(target);
  if (!app.spelling.checker || text == app.spelling.texts.end()) return none;
  return text->second.findings;
}

const std::string* spelling_text(const CorvelApp& app, const SpellingTarget& target) {
  switch (target.place) {
    case SpellingPlace::Draft:
      // A section index past the end gives nullptr. main.tex and references.bib always have a
      // text.
      if (target.section >= app.document.sections.size()) return nullptr;
      return &app.document.sections[target.section].content;
    case SpellingPlace::Source:
      return &app.document.latex_project.main_tex;
    case SpellingPlace::Bibliography:
      return &app.document.latex_project.bibliography;
  }
  return nullptr;
}

// Source, and any value outside the enum, fall through to the main.tex editor.
EditorLink& spelling_link(CorvelApp& app, const SpellingTarget& target) {
  switch (target.place) {
    case SpellingPlace::Draft:
      return app.view.draft_editor;
    case SpellingPlace::Source:
      break;
    case SpellingPlace::Bibliography:
      return app.view.bibliography_editor;
  }
  return app.view.source_editor;
}

// A draft view shows the active section. Source and any other value map to main.tex.
SpellingTarget shown_target(const CorvelApp& app) {
  switch (app.view.editor_view) {
    case EditorView::Draft:
      return {SpellingPlace::Draft, app.active_section};
    case EditorView::Source:
      break;
    case EditorView::Bibliography:
      return {SpellingPlace::Bibliography, 0};
  }
  return {SpellingPlace::Source, 0};
}

void open_spelling_menu(CorvelApp& app, const SpellingTarget& target, std::size_t begin,
                        std::size_t end) {
  const auto& findings = spelling_findings(app, target);
  // The menu opens only on a span that matches a current finding exactly at both ends.
  const auto found = std::ranges::find_if(findings, [&](const spelling::WordSpan& word) {
    return word.begin == begin && word.end == end;
  });
  if (found == findings.end()) return;
  // The menu shows at once without suggestions. ready turns true when the job delivers them.
  app.spelling.menu = SpellingMenu{target, *found, {}, false};
  run_job(app, JobKind::SpellingSuggestions, "Looking for suggestions...",
          [checker = app.spelling.checker, word = *found]() -> JobFinish {
            return finish_with(
                [word, suggestions = checker->suggestions(word.word)](CorvelApp& app) mutable {
                  auto& menu = app.spelling.menu;
                  // Suggestions are dropped when the menu was closed or now belongs to another
                  // word.
                  if (!menu || menu->word != word) return;
                  menu->suggestions = std::move(suggestions);
                  menu->ready = true;
                });
          });
}

void close_spelling_menu(CorvelApp& app) {
  app.spelling.menu.reset();
}

void replace_with_suggestion(CorvelApp& app, const std::string& suggestion) {
  if (!app.spelling.menu) return;
  const SpellingMenu menu = std::move(*app.spelling.menu);
  app.spelling.menu.reset();
  const std::string* text = spelling_text(app, menu.target);
  if (text == nullptr) return;
  // For a finding at 10..15, five bytes are replaced. The span's current text is passed along with
  // the suggestion.
  const std::size_t length = menu.word.end - menu.word.begin;
  spelling_link(app, menu.target).replace = EditorLink::Replacement{
      menu.word.begin, length, text->substr(menu.word.begin, length), suggestion};
}

void add_to_dictionary(CorvelApp& app) {
  if (!app.spelling.menu) return;
  const std::string word = app.spelling.menu->word.word;
  app.spelling.menu.reset();
  SpellingState& state = app.spelling;
  // The word counts at once in this session, whether or not the list can be saved.
  state.personal.words.insert(word);
  word_accepted(app, word);
  // An unreadable list is never saved over, so the word lasts for this session only.
  if (state.personal.unreadable) {
    report(app,
           "Added \"" + word + "\" for this session only: the word list could not be opened (" +
               *state.personal.unreadable + ").",
           Severity::Warning);
    return;
  }
  report(app, "Added \"" + word + "\" to your dictionary.", Severity::Success);
  run_job(app, JobKind::WordListSave, "Saving your word list...",
          [list = state.personal]() -> JobFinish {
            return finish_with([saved = list.save()](CorvelApp& app) {
              if (!saved) report_error(app, "Could not save your word list: " + saved.error());
            });
          });
}

void ignore_in_document(CorvelApp& app) {
  if (!app.spelling.menu) return;
  const std::string word = app.spelling.menu->word.word;
  app.spelling.menu.reset();
  // Ignored words are kept apart from the personal list and are not written to it.
  app.spelling.ignored.insert(word);
  word_accepted(app, word);
  report(app, "Ignoring \"" + word + "\" in this document.");
}

void next_misspelling(CorvelApp& app) {
  const SpellingTarget target = shown_target(app);
  const auto& findings = spelling_findings(app, target);
  const char* where = target.place == SpellingPlace::Draft    ? "this section"
                      : target.place == SpellingPlace::Source ? "main.tex"
                                                              : "references.bib";
  // Checked before the findings, which are always empty without a checker. The load's note tells
  // why.
  if (!app.spelling.checker) {
    report(app, app.spelling.note.value_or("Spelling is not ready yet."));
    return;
  }
  if (findings.empty()) {
    report(app, std::string("No misspellings in ") + where + ".");
    return;
  }
  EditorLink& link = spelling_link(app, target);
  // From the cursor on, or from the top while the editor has none; past the last, the first.
  auto next = findings.begin();
  // Findings at 5, 40 and 90 with the cursor at 40 give 90. With the cursor at 95, the search
  // wraps to 5.
  if (link.cursor) {
    next = std::ranges::find_if(
        findings, [&](const spelling::WordSpan& word) { return word.begin > *link.cursor; });
    if (next == findings.end()) next = findings.begin();
  }
  link.place_cursor = next->begin;
  report(app, "Misspelt: \"" + next->word + "\"");
}

std::vector<SpellingRow> spelling_rows(const CorvelApp& app) {
  std::vector<SpellingRow> rows;
  for (const SpellingTarget& target : targets_of(app)) {
    const std::string* text = spelling_text(app, target);
    const auto& findings = spelling_findings(app, target);
    if (text == nullptr || findings.empty()) continue;
    std::string place = target.place == SpellingPlace::Draft
                            ? app.document.sections[target.section].title
                        : target.place == SpellingPlace::Source ? "main.tex"
                                                                : "references.bib";
    std::uint64_t line = 1;
    std::size_t counted = 0;
    for (const spelling::WordSpan& word : findings) {
      // A finding past the end of the text stops this target's rows, so the count never reads
      // beyond the text.
      if (word.begin > text->size()) break;
      line += static_cast<std::uint64_t>(
          std::count(text->begin() + static_cast<std::ptrdiff_t>(counted),
                     text->begin() + static_cast<std::ptrdiff_t>(word.begin), '\n'));
      counted = word.begin;
      rows.push_back({target, word.begin, line, word.word, place});
    }
  }
  return rows;
}

// A row for a section that no longer exists is ignored. Otherwise the matching view is shown and
// its editor's cursor is placed on the finding.
void jump_to_spelling(CorvelApp& app, const SpellingRow& row) {
  switch (row.target.place) {
    case SpellingPlace::Draft:
      if (row.target.section >= app.document.sections.size()) return;
      app.active_section = row.target.section;
      app.view.editor_view = EditorView::Draft;
      break;
    case SpellingPlace::Source:
      app.view.editor_view = EditorView::Source;
      break;
    case SpellingPlace::Bibliography:
      app.view.editor_view = EditorView::Bibliography;
      break;
  }
  spelling_link(app, row.target).place_cursor = row.begin;
}

}  // namespace corvel

/*
 * Drives spelling through the app as frames would: `settle` polls jobs and calls `update_spelling`
 * until no job is left, and findings are then read back for a target, either the main.tex source
 * or a draft section. The tests cover which words are flagged, checks on a worker that follow
 * edits, agreement between checks after edits and a check of the whole text, the suggestion menu
 * ending in a pending editor replacement, added words that outlast a restart without being stored
 * in the clear, and the note shown when the dictionary cannot be loaded.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/jobs.hpp"
#include "app/spelling.hpp"
#include "concurrency/runtime.hpp"
#include "model/sample.hpp"
#include "spelling/findings.hpp"
#include "support/temp_home.hpp"

namespace corvel {
namespace {

using testing::TempHome;

// The main.tex source, which every test sets through `app_with`; draft sections are reached with
// `SpellingPlace::Draft` and a section index instead.
constexpr SpellingTarget kSource{SpellingPlace::Source, 0};

// Keeps only the word of each span, in finding order, so expectations can be plain lists of
// strings.
std::vector<std::string> words(const std::vector<spelling::WordSpan>& spans) {
  std::vector<std::string> out;
  for (const auto& span : spans) out.push_back(span.word);
  return out;
}

// The sample document with only main.tex replaced, so its sections and sources stay as in the
// sample.
CorvelApp app_with(const std::string& main_tex) {
  CorvelApp app;
  app.document = sample();
  app.document.latex_project.main_tex = main_tex;
  return app;
}

// Frames until the checks the app runs have ended.
void settle(CorvelApp& app) {
  // Up to 2000 rounds with a 2 ms sleep between them. Polling first collects finished checks;
  // `update_spelling` may then start new ones for edits, so testing `jobs.empty()` after both
  // keeps the loop going while a check it just started is still running.
  for (int i = 0; i < 2000; ++i) {
    poll_jobs(app);
    update_spelling(app);
    if (app.jobs.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // `FAIL()` inside a helper returns only from `settle`; the calling test records the failure and
  // goes on.
  FAIL() << "spelling jobs did not end";
}

// Every byte under the folder, for looking for a word in the clear.
std::string all_bytes_under(const std::filesystem::path& folder) {
  std::string bytes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Directories and other non-regular entries are skipped, and each file is read in binary so
    // its bytes are compared unchanged.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  return bytes;
}

// Only "recieve" is flagged in the source: the word from the sensitive term, the citation key, the
// key inside `\cite` and the word in math are all passed over. In the draft, the bracketed key is
// not flagged, but "Teh" is.
TEST(Spelling, FlagsProseButNotTermsKeysMathOrCitations) {
  TempHome home;
  CorvelApp app = app_with(
      "\\section{Intro}\nWe recieve the Zorblax data as shown by qwertyfield \\cite{xkcdnonword} "
      "where $flarbitz$ holds.\n");
  app.document.sensitive_terms = {"Zorblax Initiative"};
  app.document.sources.front().citation_key = "qwertyfield";
  app.document.sections.front().content = "Teh results [smith2020] hold.";
  settle(app);
  // If the checker did not load, the note says why.
  ASSERT_TRUE(app.spelling.checker) << app.spelling.note.value_or("");
  EXPECT_EQ(words(spelling_findings(app, kSource)), (std::vector<std::string>{"recieve"}));
  EXPECT_EQ(words(spelling_findings(app, {SpellingPlace::Draft, 0})),
            (std::vector<std::string>{"Teh"}));
}

// The entered runtime gives the checks a worker, so results come in only through `settle`.
TEST(Spelling, ChecksOnAWorkerAndFollowsEdits) {
  TempHome home;
  auto runtime = concurrency::Runtime::create().value();
  const auto entered = runtime->enter();
  CorvelApp app = app_with("First recieve line.\nSecond teh line.\n");
  settle(app);
  ASSERT_EQ(words(spelling_findings(app, kSource)), (std::vector<std::string>{"recieve", "teh"}));

  // Typing in the first line: the finding after it moves along at once, before any check.
  std::string& tex = app.document.latex_project.main_tex;
  // Four bytes go in at offset 0. Before any check, the "teh" finding moves from offset 27 to 31,
  // so the substring at its new start still reads "teh".
  tex.insert(0, "The ");
  update_spelling(app);
  const auto& moved = spelling_findings(app, kSource);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(tex.substr(moved.back().begin, 3), "teh");
  settle(app);
  // After "recieve" is fixed and the text checked again, only "teh" is left, and its offset still
  // matches the edited text.
  tex.replace(tex.find("recieve"), 7, "receive");
  settle(app);
  EXPECT_EQ(words(spelling_findings(app, kSource)), (std::vector<std::string>{"teh"}));
  EXPECT_EQ(tex.substr(spelling_findings(app, kSource).front().begin, 3), "teh");
}

TEST(Spelling, ChecksAfterEditsFindWhatAWholeCheckFinds) {
  TempHome home;
  CorvelApp app = app_with(
      "\\section{Intro}\nWe recieve data.\n\nA paragraf with $x$ here.\n\n"
      "\\begin{itemize}\n\\item Teh list\n\\end{itemize}\n\nLast wrod.\n");
  settle(app);
  std::string& tex = app.document.latex_project.main_tex;
  const struct {
    const char* anchor;
    std::size_t removed;
    const char* insertion;
  } edits[] = {
      {"A paragraf", 0, "$"},           // math now runs over "A paragraf"
      {"$A paragraf", 1, ""},           // and no more
      {"Teh", 0, "\\begin{verbatim}"},  // hides the list up to the end of the text
      {"\\begin{verbatim}", 16, "mispeld "},
      {"\n\nLast", 2, " "},  // two paragraphs become one
      {"We", 0, "Anothr line.\n\n"},
  };
  for (const auto& edit : edits) {
    // The edits build on each other: each anchor must be in the text left by the edits before it,
    // since `find` returning npos would make `replace` throw.
    tex.replace(tex.find(edit.anchor), edit.removed, edit.insertion);
    settle(app);
    // The reference check uses the same checker with no accepted words, which matches this
    // document because it accepts none.
    const auto whole = spelling::misspellings(tex, spelling::TextKind::Latex, *app.spelling.checker,
                                              spelling::AcceptedWords{});
    EXPECT_EQ(spelling_findings(app, kSource), whole) << tex;
  }
}

TEST(Spelling, SuggestionsComeForTheClickedWord) {
  TempHome home;
  CorvelApp app = app_with("We recieve it.");
  settle(app);
  const auto found = spelling_findings(app, kSource).front();
  // Suggestions are made in a job, so the menu is only `ready` after `settle`.
  open_spelling_menu(app, kSource, found.begin, found.end);
  settle(app);
  ASSERT_TRUE(app.spelling.menu && app.spelling.menu->ready);
  const auto& suggested = app.spelling.menu->suggestions;
  // At most six suggestions are offered.
  EXPECT_LE(suggested.size(), 6U);
  EXPECT_NE(std::ranges::find(suggested, "receive"), suggested.end());
  // The text is not changed here: the editor gets a pending replacement with the start offset and
  // the word it expects to find there, and the menu closes.
  replace_with_suggestion(app, "receive");
  ASSERT_TRUE(app.view.source_editor.replace);
  EXPECT_EQ(app.view.source_editor.replace->pos, found.begin);
  EXPECT_EQ(app.view.source_editor.replace->expected, "recieve");
  EXPECT_FALSE(app.spelling.menu);
}

TEST(Spelling, AddedWordsOutliveARestartAndNeverSitInTheClear) {
  TempHome home;
  {
    CorvelApp app = app_with("Measured by Kvarnstrom and Zelinskyite.");
    settle(app);
    ASSERT_EQ(words(spelling_findings(app, kSource)),
              (std::vector<std::string>{"Kvarnstrom", "Zelinskyite"}));
    const auto found = spelling_findings(app, kSource).front();
    open_spelling_menu(app, kSource, found.begin, found.end);
    // Adding the word updates the findings at once, with no check in between.
    add_to_dictionary(app);
    EXPECT_EQ(words(spelling_findings(app, kSource)), (std::vector<std::string>{"Zelinskyite"}));
    const auto other = spelling_findings(app, kSource).front();
    open_spelling_menu(app, kSource, other.begin, other.end);
    // Ignoring holds for this document only, and the findings are checked again after `settle`.
    ignore_in_document(app);
    settle(app);
    EXPECT_TRUE(spelling_findings(app, kSource).empty());
  }
  ASSERT_TRUE(std::filesystem::exists(spelling::word_list_path()));
  // Every file under the temporary home, the word list included, is searched for the two words in
  // plain text.
  const std::string on_disk = all_bytes_under(home.root());
  EXPECT_EQ(on_disk.find("Kvarnstrom"), std::string::npos);
  EXPECT_EQ(on_disk.find("Zelinskyite"), std::string::npos);

  // The next run: the added word is still accepted; the ignored one was for that run only.
  CorvelApp again = app_with("Measured by Kvarnstrom and Zelinskyite.");
  settle(again);
  EXPECT_EQ(words(spelling_findings(again, kSource)), (std::vector<std::string>{"Zelinskyite"}));
}

TEST(Spelling, AMissingOrDamagedDictionaryTurnsSpellingOffWithANote) {
  TempHome home;
  CorvelApp app = app_with("We recieve it.");
  // No dictionary with this name exists, so loading fails with a "not found" note and nothing is
  // flagged.
  app.config.spelling_dictionary = "xx_YY";
  settle(app);
  EXPECT_FALSE(app.spelling.checker);
  EXPECT_EQ(app.spelling.note, "Spelling is off: the dictionary xx_YY was not found.");
  EXPECT_TRUE(spelling_findings(app, kSource).empty());

  const auto folder = home.root() / "data" / "Corvel" / "dictionaries";
  // Files are put where dictionaries are looked for, but the word list cannot be read, so the
  // reload reports it as damaged and names the file and its folder.
  testing::write_file(folder / "xx_YY.aff", "SET UTF-8\n");
  testing::write_file(folder / "xx_YY.dic", "not a word list\n");
  start_spelling_load(app);
  settle(app);
  EXPECT_FALSE(app.spelling.checker);
  ASSERT_TRUE(app.spelling.note);
  EXPECT_NE(app.spelling.note->find("xx_YY.dic in "), std::string::npos) << *app.spelling.note;
  EXPECT_NE(app.spelling.note->find("is damaged"), std::string::npos);

  // With the name cleared, loading succeeds again and the misspelling is flagged.
  app.config.spelling_dictionary = "";
  start_spelling_load(app);
  settle(app);
  ASSERT_TRUE(app.spelling.checker);
  EXPECT_EQ(words(spelling_findings(app, kSource)), (std::vector<std::string>{"recieve"}));
}

}  // namespace
}  // namespace corvel

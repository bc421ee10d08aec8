/*
 * Tests the spelling checker against dictionaries installed on the system and against small
 * dictionaries written to a per-test temporary folder. One en_US checker is opened once and
 * shared, and each test that needs it stops at its ASSERT if that open failed. misspellings() must
 * drop accepted terms, citation keys, citations and math while still flagging ordinary typos. The
 * BrokenDictionary fixture writes .aff/.dic pairs to probe error messages and non-UTF-8 encodings.
 * default_dictionary is checked for the order in which it falls back.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "spelling/checker.hpp"
#include "spelling/dictionaries.hpp"
#include "spelling/findings.hpp"

namespace corvel::spelling {
namespace {

// Searches every dictionary found in the system's dictionary folders by name. An unknown name
// gives a value-initialised Dictionary, so a missing dictionary shows up as an empty name or as a
// failed open, not as a crash.
Dictionary system_dictionary(const std::string& name) {
  const auto found = find_dictionaries(dictionary_folders());
  const auto it = std::ranges::find(found, name, &Dictionary::name);
  if (it == found.end()) return {};
  return *it;
}

// The function-local static runs the lambda once per test binary. On failure the EXPECT records
// the error at that first call and a null pointer is cached, so each later test stops at its
// ASSERT_TRUE(checker).
std::shared_ptr<Checker> en_us() {
  static const std::shared_ptr<Checker> checker = [] {
    auto opened = Checker::open(system_dictionary("en_US"));
    EXPECT_TRUE(opened.has_value()) << opened.error();
    return opened ? *opened : nullptr;
  }();
  return checker;
}

// Keeps only each span's text, in scan order, so expectations compare plain string lists and
// ignore offsets.
std::vector<std::string> words(const std::vector<WordSpan>& spans) {
  std::vector<std::string> out;
  for (const WordSpan& span : spans) out.push_back(span.word);
  return out;
}

TEST(Checker, FlagsAMisspellingAndSuggestsTheWord) {
  const auto checker = en_us();
  ASSERT_TRUE(checker);
  EXPECT_FALSE(checker->correct("recieve"));
  EXPECT_FALSE(checker->correct("teh"));
  EXPECT_TRUE(checker->correct("receive"));
  EXPECT_TRUE(checker->correct("don't"));
  const auto suggested = checker->suggestions("recieve");
  EXPECT_LE(suggested.size(), 6U);
  EXPECT_NE(std::ranges::find(suggested, "receive"), suggested.end());
}

TEST(Checker, SensitiveTermsCitationKeysMathAndCitationsAreNotFlagged) {
  const auto checker = en_us();
  ASSERT_TRUE(checker);
  AcceptedWords accepted;
  accepted.add("Zorblax Initiative");  // a sensitive term
  accepted.add("qwertyfield");         // a citation key
  const std::string tex =
      "We recieve the Zorblax data, as qwertyfield found \\cite{xkcdnonword}, "
      "where $flarbitz = 2$ holds.";
  // Only the typo survives. The single word taken from the accepted two-word term, the accepted
  // key used as prose, the \cite argument and the word inside $...$ are all left out.
  EXPECT_EQ(words(misspellings(tex, TextKind::Latex, *checker, accepted)),
            (std::vector<std::string>{"recieve"}));
  const std::string draft = "Teh ZORBLAX results [smith2020] hold.";
  // In a draft the bracketed key is skipped and the accepted word still passes in capitals, while
  // the typo is reported as written, with its capital.
  EXPECT_EQ(words(misspellings(draft, TextKind::Draft, *checker, accepted)),
            (std::vector<std::string>{"Teh"}));
}

TEST(Checker, ComposedAndDecomposedAccentsReadAlike) {
  // Opens en_GB on its own, apart from the cached en_US checker. The first three words are one
  // word written composed, decomposed and through a LaTeX accent command, and the fourth misspells
  // it, so only the fourth may be flagged; {} passes no accepted words.
  auto en_gb = Checker::open(system_dictionary("en_GB"));
  ASSERT_TRUE(en_gb) << en_gb.error();
  const std::string text = "abb\xC3\xA9 abbe\xCC\x81 abb\\'e abbb\xC3\xA9";
  EXPECT_EQ(words(misspellings(text, TextKind::Latex, **en_gb, {})),
            (std::vector<std::string>{"abbb\xC3\xA9"}));
}

class BrokenDictionary : public ::testing::Test {
 protected:
  // Each test gets its own folder, named from the run's random seed and the test's name, so
  // repeated or parallel runs share no files. TearDown removes the folder with everything written
  // inside it.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("corvel-dict-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Both files take the fixed name xx_XX, so a second call overwrites the first pair. The
  // ofstreams are temporaries, so each file is flushed and closed at the end of its statement,
  // before the Dictionary is returned.
  Dictionary write(const std::string& aff, const std::string& dic) {
    std::ofstream(folder_ / "xx_XX.aff", std::ios::binary) << aff;
    std::ofstream(folder_ / "xx_XX.dic", std::ios::binary) << dic;
    return {"xx_XX", folder_ / "xx_XX.aff", folder_ / "xx_XX.dic"};
  }
  std::filesystem::path folder_;
};

TEST_F(BrokenDictionary, MissingDamagedOrUnreadableGivesAMessage) {
  // The paths name files that are never written. The expected message still names xx_XX.aff, so it
  // must be built from the dictionary's name rather than from the path it was given.
  auto missing = Checker::open({"xx_XX", folder_ / "none.aff", folder_ / "none.dic"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("xx_XX.aff could not be read"), std::string::npos);

  // The literal is split because a hex escape takes every hex digit after it, and E is one. A word
  // list that begins with such bytes instead of a count must be called damaged.
  auto damaged = Checker::open(write("SET UTF-8\n",
                                     "\x7F"
                                     "ELF garbage\n"));
  ASSERT_FALSE(damaged);
  EXPECT_NE(damaged.error().find("damaged"), std::string::npos);

  // An encoding the checker does not take must be refused with a message that names it.
  auto foreign = Checker::open(write("SET KOI8-R\n", "1\nslovo\n"));
  ASSERT_FALSE(foreign);
  EXPECT_NE(foreign.error().find("KOI8-R"), std::string::npos);
}

TEST_F(BrokenDictionary, ALatin1DictionaryIsAskedInItsOwnEncoding) {
  // "größe" and "café" written in ISO-8859-1.
  auto opened = Checker::open(write("SET ISO8859-1\nTRY e\n",
                                    "2\ngr\xF6\xDF"
                                    "e\ncaf\xE9\n"));
  ASSERT_TRUE(opened) << opened.error();
  Checker& checker = **opened;
  // Words are given as UTF-8 and the dictionary is stored in Latin-1, so each word must be
  // converted before the lookup or neither word would match.
  EXPECT_TRUE(
      checker.correct("gr\xC3\xB6\xC3\x9F"
                      "e"));
  EXPECT_TRUE(checker.correct("caf\xC3\xA9"));
  EXPECT_FALSE(checker.correct("caf\xE2\x82\xAC"));  // a character Latin-1 lacks
  // Suggestions must come back in UTF-8 for the accented word to be found among them.
  const auto suggested = checker.suggestions("cafe");
  EXPECT_NE(std::ranges::find(suggested, "caf\xC3\xA9"), suggested.end());
}

TEST_F(BrokenDictionary, ADictionaryInAFolderWithANonAsciiNameLoads) {
  const Dictionary shipped = system_dictionary("en_US");
  ASSERT_FALSE(shipped.name.empty());
  // The folder name mixes non-ASCII letters from two scripts and is built from a u8 literal, so
  // the path is taken as UTF-8 whatever the system's narrow encoding is.
  const std::filesystem::path folder = folder_ / std::filesystem::path(u8"J\u00fcrgen \u03a9mega");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(shipped.aff, folder / "en_US.aff");
  std::filesystem::copy_file(shipped.dic, folder / "en_US.dic");
  const auto found = find_dictionaries({folder});
  ASSERT_EQ(found.size(), 1U);
  auto opened = Checker::open(found.front());
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_FALSE((*opened)->correct("recieve"));
  EXPECT_TRUE((*opened)->correct("receive"));
}

TEST(Dictionaries, DefaultFollowsTheLanguageThenEnglish) {
  // Only names are filled in, because choosing a dictionary here never opens one.
  const std::vector<Dictionary> found = {{"de_AT", {}, {}}, {"en_GB", {}, {}}, {"en_US", {}, {}}};
  const auto name = [&](const std::optional<std::string>& language) {
    const auto chosen = default_dictionary(found, language);
    return chosen ? chosen->name : std::string();
  };
  // An exact name wins; otherwise the same language in another region, as de_DE gives de_AT;
  // otherwise en_US, which is also the answer when no language is known.
  EXPECT_EQ(name("en_GB"), "en_GB");
  EXPECT_EQ(name("de_DE"), "de_AT");
  EXPECT_EQ(name("fr_FR"), "en_US");
  EXPECT_EQ(name(std::nullopt), "en_US");
  // An empty list gives nothing even for a name it would match, and an unknown name gives nothing
  // rather than a fallback.
  EXPECT_FALSE(default_dictionary({}, "en_US"));
  EXPECT_FALSE(dictionary_named(found, "pt_BR", std::nullopt));
}

}  // namespace
}  // namespace corvel::spelling

/*
 * Tests the JSON reader and writer for CorvelDocument. The writer must produce a fixed layout,
 * checked against a golden file and exact indentation. Every document it writes must read back
 * equal, checked on hand-picked texts and on seeded random texts. The reader accepts keys in any
 * order and skips unknown ones. It fills defaults for fields absent from older files, and it
 * rejects missing, mistyped, duplicate or malformed input with a message naming the key or value.
 * Project files are written only as path, hash and size. Reading them back needs a FileBytesSource
 * that returns the bytes for each hash, which FakeStore provides here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "latex/templates.hpp"
#include "model/document_json.hpp"
#include "model/file_hash.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

std::string read_fixture(const std::string& name) {
  // CORVEL_TEST_FIXTURES comes from the build. A file that cannot be opened reads as empty text,
  // which the first test asserts against.
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(DocumentJson, SampleMatchesGoldenFileByteForByte) {
  const std::string golden = read_fixture("sample_document.json");
  ASSERT_FALSE(golden.empty());
  // The writer's key order, indentation and escapes must match the fixture byte for byte, and
  // reading the fixture must give the sample again.
  EXPECT_EQ(document_to_json(sample()), golden);
  auto read = document_from_json(golden);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, sample());
}

CorvelDocument hard_document() {
  CorvelDocument doc = sample();
  // Every JSON escape class appears here: short escapes, quote and backslash, control bytes and
  // DEL. The leading and trailing spaces must also survive.
  doc.title = "  Tabs\tCR\r quotes \" backslash \\ slash / \x01\x1f\x7f bell\a  \n";
  // An all-empty section, and the all-empty source below, check that empty strings and lists round
  // trip.
  doc.sections.push_back({"", "", SectionKind::Results, "", {}});
  doc.sections.push_back({"id\n",
                          "Ünïcödé 𝔘 😀 ασδ кир",
                          SectionKind::Discussion,
                          "\n\nleading and trailing\n\n",
                          {"\b\f", " "}});
  doc.sources.push_back({"", "", "", {}});
  doc.sensitive_terms.clear();
  doc.latex_project.output_pdf = "/tmp/build/main.pdf";
  doc.latex_project.engine = LatexEngine::LuaLatex;
  doc.privacy_history.push_back({"Simplify",
                                 "Safe cloud adapter",
                                 "Méthode",
                                 18446744073709551615u,
                                 {"IRB-7712 -> [DATASET_4]"}});
  doc.snapshots.push_back(
      {"2025-03-04T09:15:02.123+00:00", "Before LaTeX compile", {}, LatexProject::sample()});
  return doc;
}

TEST(DocumentJson, HardCasesRoundTrip) {
  const CorvelDocument doc = hard_document();
  const std::string text = document_to_json(doc);
  EXPECT_NE(text.find("\\u0001\\u001f"), std::string::npos);
  EXPECT_NE(text.find("\\t"), std::string::npos);
  EXPECT_NE(text.find("\\b\\f"), std::string::npos);
  EXPECT_NE(text.find("😀"), std::string::npos) << "non-ASCII is written as UTF-8";
  // An empty array is written inline as [] with its comma on the same line.
  EXPECT_NE(text.find("\"sensitive_terms\": [],"), std::string::npos);
  EXPECT_NE(text.find("\"output_pdf\": null,"), std::string::npos) << "snapshot has no PDF";
  // The writer ends the text at the closing brace, with no newline.
  EXPECT_NE(text.back(), '\n');
  auto read = document_from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, doc);
}

TEST(DocumentJson, InvalidUtf8IsWrittenAsReplacementCharacter) {
  CorvelDocument doc;
  // Each broken UTF-8 sequence is written as U+FFFD so the output stays valid, so the round trip
  // yields replacement characters, not the original bytes.
  doc.title = "a\xff b\xc3 c\xed\xa0\x80 d\xf0\x9f\x98";
  const std::string text = document_to_json(doc);
  auto read = document_from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->title, "a\uFFFD b\uFFFD c\uFFFD\uFFFD\uFFFD d\uFFFD");
}

TEST(DocumentJson, SeededRandomRoundTrip) {
  // A fresh seed each run widens coverage. SCOPED_TRACE prints it with any failure, so the same
  // documents can be rebuilt by fixing the seed.
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  // The pieces mix JSON punctuation, escapes, control bytes, DEL and multi-byte UTF-8 of two,
  // three and four bytes.
  const std::vector<std::string> pieces = {"a",  " ", "\t", "\n", "\r", "\"", "\\", "\x02", "é",
                                           "漢", "😀", "[",  "]",  "{",  "}",  "/",  "\x7f"};
  auto random_text = [&] {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, 12)(rng); n > 0; --n) {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    CorvelDocument doc;
    doc.title = random_text();
    for (int n = std::uniform_int_distribution<int>(0, 3)(rng); n > 0; --n) {
      doc.sections.push_back(
          {random_text(),
           random_text(),
           kAllSectionKinds[std::uniform_int_distribution<std::size_t>(0, 4)(rng)],
           random_text(),
           {random_text()}});
      doc.sensitive_terms.push_back(random_text());
    }
    // About half the rounds set an output PDF, so both the null form and the string form are
    // covered.
    if (rng() % 2) doc.latex_project.output_pdf = random_text();
    doc.latex_project.compile_log = random_text();
    // rng() gives values up to 2^32 - 1 for the count.
    doc.privacy_history.push_back({random_text(), random_text(), random_text(), rng(), {}});
    auto read = document_from_json(document_to_json(doc));
    ASSERT_TRUE(read) << read.error();
    // ASSERT ends the test at the first failing round rather than reporting up to 200.
    ASSERT_EQ(*read, doc);
  }
}

// A minimal valid document, with `{extra}` spliced into the top-level object.
std::string minimal(const std::string& extra = "") {
  // The extra text goes before the closing brace, so it must start with a comma to add keys.
  return R"({"title":"T","sections":[],"sources":[],"sensitive_terms":[])" + extra + "}";
}

// The minimal document with one of its empty arrays given content.
std::string minimal_with(const std::string& key, const std::string& items) {
  std::string text = minimal();
  const std::string empty = "\"" + key + "\":[]";
  // key must name one of minimal's empty arrays; otherwise find gives npos and replace throws
  // std::out_of_range.
  return text.replace(text.find(empty), empty.size(), "\"" + key + "\":[" + items + "]");
}

const std::string kProject =
    R"({"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s"})";

// Entries written before the send details were kept still load; new entries keep them.
TEST(DocumentJson, PrivacyEventSendDetailsAreOptional) {
  auto old = document_from_json(minimal(
      R"(,"privacy_history":[{"action":"Simplify","route":"r","source":"s","outgoing_chars":3,)"
      R"("masked_items":["a -> [SENSITIVE_1]"]}])"));
  ASSERT_TRUE(old) << old.error();
  ASSERT_EQ(old->privacy_history.size(), 1U);
  // Keys missing from an old entry read as empty strings, so old files still load.
  EXPECT_EQ(old->privacy_history[0].masked_items, std::vector<std::string>{"a -> [SENSITIVE_1]"});
  EXPECT_TRUE(old->privacy_history[0].time.empty());
  EXPECT_TRUE(old->privacy_history[0].outcome.empty());

  CorvelDocument doc = *old;
  PrivacyEvent& event = doc.privacy_history[0];
  event.time = "2026-12-15T10:31:02+01:00";
  event.provider = "Ollama";
  event.model = "llama3.1:8b";
  event.host = "127.0.0.1";
  event.outcome = "failed: connection refused";
  // Once set, the send details are written and read back without loss.
  auto read = document_from_json(document_to_json(doc));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, doc);

  auto wrong = document_from_json(
      minimal(R"(,"privacy_history":[{"action":"a","route":"r","source":"s","outgoing_chars":3,)"
              R"("masked_items":[],"host":7}])"));
  ASSERT_FALSE(wrong);
  // A wrong type for an optional key is refused rather than ignored, and the message names the
  // key.
  EXPECT_NE(wrong.error().find("host"), std::string::npos) << wrong.error();
}

// How much of an answer was used is kept only where it was recorded: an entry without it writes
// no such keys, one with it reads back the same.
TEST(DocumentJson, PrivacyEventAnswerUseIsOptional) {
  const std::string event =
      R"({"action":"Simplify","route":"r","source":"s","outgoing_chars":3,"masked_items":[])";
  auto without = document_from_json(minimal(",\"privacy_history\":[" + event + "}]"));
  ASSERT_TRUE(without) << without.error();
  EXPECT_FALSE(without->privacy_history[0].hunks_total);
  // An event without hunk counts writes no hunks_ key at all, so such files keep their layout.
  EXPECT_EQ(document_to_json(*without).find("hunks_"), std::string::npos);

  auto with =
      document_from_json(minimal(",\"privacy_history\":[" + event +
                                 R"(,"hunks_accepted":3,"hunks_total":4,"words_changed":11}])"));
  ASSERT_TRUE(with) << with.error();
  const PrivacyEvent& read = with->privacy_history[0];
  EXPECT_EQ(read.hunks_accepted, 3U);
  EXPECT_EQ(read.hunks_total, 4U);
  EXPECT_EQ(read.words_changed, 11U);
  auto again = document_from_json(document_to_json(*with));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, *with);

  auto wrong =
      document_from_json(minimal(",\"privacy_history\":[" + event + R"(,"hunks_total":"4"}])"));
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().find("hunks_total"), std::string::npos) << wrong.error();
}

TEST(DocumentJson, ReadingDefaults) {
  auto bare = document_from_json(minimal());
  ASSERT_TRUE(bare) << bare.error();
  // A document without latex_project reads as LatexProject::sample(). A project without engine
  // reads as AutoLatexmk, and one without output_pdf reads as having none.
  EXPECT_EQ(bare->latex_project, LatexProject::sample());
  EXPECT_TRUE(bare->privacy_history.empty());
  EXPECT_TRUE(bare->snapshots.empty());

  auto project = document_from_json(minimal(R"(,"latex_project":)" + kProject));
  ASSERT_TRUE(project) << project.error();
  EXPECT_EQ(project->latex_project.engine, LatexEngine::AutoLatexmk);
  EXPECT_FALSE(project->latex_project.output_pdf);

  auto null_pdf = document_from_json(minimal(
      R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s","output_pdf":null,"engine":"XeLatex"})"));
  ASSERT_TRUE(null_pdf) << null_pdf.error();
  EXPECT_FALSE(null_pdf->latex_project.output_pdf);
  EXPECT_EQ(null_pdf->latex_project.engine, LatexEngine::XeLatex);
}

// The fingerprint of the texts a compile log came from is kept when known; a document written
// before it was kept reads as it always did and is written back unchanged.
TEST(DocumentJson, CompileLogInputsAreOptional) {
  const std::string old_project =
      R"({"main_tex":"m","bibliography":"b","compile_log":"l","output_pdf":null,)"
      R"("last_status":"s","engine":"PdfLatex"})";
  auto old = document_from_json(minimal(R"(,"latex_project":)" + old_project));
  ASSERT_TRUE(old) << old.error();
  EXPECT_FALSE(old->latex_project.compile_log_inputs);
  const std::string written = document_to_json(*old);
  EXPECT_EQ(written.find("compile_log_inputs"), std::string::npos) << written;
  // Writing, reading and writing again gives the same text, so an old file round trips unchanged.
  EXPECT_EQ(document_to_json(*document_from_json(written)), written);

  CorvelDocument doc = *old;
  doc.latex_project.compile_log_inputs = "0123456789abcdef";
  doc.snapshots.push_back(
      {"2026-01-02T03:04:05+00:00", "Before LaTeX compile", {}, doc.latex_project});
  const std::string text = document_to_json(doc);
  // The key is written last in latex_project, after engine, at four spaces, with the closing brace
  // at two.
  EXPECT_NE(text.find("\"engine\": \"PdfLatex\",\n    \"compile_log_inputs\": "
                      "\"0123456789abcdef\"\n  }"),
            std::string::npos)
      << text;
  auto read = document_from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, doc);
  // Snapshots carry their own copy of the project, and its fingerprint round trips too.
  EXPECT_EQ(read->snapshots[0].latex_project.compile_log_inputs, "0123456789abcdef");
}

// The model version a service reported is kept when it named one; an entry written before it
// was kept reads as it always did and is written back unchanged.
TEST(DocumentJson, ReportedModelIsOptional) {
  const std::string old_event =
      R"(,"privacy_history":[{"action":"Simplify","route":"r","source":"s","outgoing_chars":3,)"
      R"("masked_items":[],"time":"t","provider":"OpenAI","model":"gpt-4o","host":"h",)"
      R"("outcome":"sent"}])";
  auto old = document_from_json(minimal(old_event));
  ASSERT_TRUE(old) << old.error();
  EXPECT_FALSE(old->privacy_history[0].reported_model);
  const std::string written = document_to_json(*old);
  EXPECT_EQ(written.find("reported_model"), std::string::npos) << written;
  EXPECT_EQ(document_to_json(*document_from_json(written)), written);

  CorvelDocument doc = *old;
  doc.privacy_history[0].reported_model = "gpt-4o-2024-08-06";
  const std::string text = document_to_json(doc);
  // reported_model follows outcome, at the six-space indent of event fields.
  EXPECT_NE(text.find("\"outcome\": \"sent\",\n      \"reported_model\": \"gpt-4o-2024-08-06\"\n"),
            std::string::npos)
      << text;
  auto read = document_from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, doc);
  // A number where a string belongs is refused even for this optional key.
  EXPECT_FALSE(document_from_json(minimal(
      R"(,"privacy_history":[{"action":"a","route":"r","source":"s","outgoing_chars":1,"masked_items":[],"reported_model":5}])")));
}

TEST(DocumentJson, AnyKeyOrderWhitespaceAndUnknownKeys) {
  // Whitespace around and between tokens, keys in any order, and unknown keys with nested values
  // of any depth must all be accepted.
  const std::string text =
      " \n\t{ \"version\" : 3 ,\"sources\" : [ ] , \"sensitive_terms\":[\"x\"],"
      "\"sections\":[{\"extra\":{\"deep\":[1,{\"a\":null}]},"
      "\"sensitivity_tags\":[],\"content\":\"c\",\"kind\":\"Methodology\","
      "\"title\":\"S\",\"id\":\"s\"}], \"title\" : \"T\" } \r\n ";
  auto doc = document_from_json(text);
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ(doc->sections.size(), 1u);
  EXPECT_EQ(doc->sections[0].kind, SectionKind::Methodology);
  // Unknown keys are skipped when read, so writing drops them.
  EXPECT_EQ(document_to_json(*doc).find("version"), std::string::npos)
      << "unknown keys are dropped";
}

struct BadCase {
  std::string name;
  std::string json;
  // Each of these must appear in the error message; an empty list only requires the text to be
  // refused.
  std::vector<std::string> message_names;
};

TEST(DocumentJson, ReadingRulesRejectBadDocuments) {
  const std::string section_without_tags =
      R"({"id":"s","title":"S","kind":"Methodology","content":"c"})";
  // Kind and engine names are matched case-sensitively, and an unknown one gives a message listing
  // every accepted name. Null is refused for compile_log_inputs though output_pdf allows it. A NUL
  // byte is refused inside or after the text, and counts must be non-negative whole numbers.
  const std::vector<BadCase> cases = {
      {"missing title", R"({"sections":[],"sources":[],"sensitive_terms":[]})", {"title"}},
      {"missing sections", R"({"title":"T","sources":[],"sensitive_terms":[]})", {"sections"}},
      {"missing sources", R"({"title":"T","sections":[],"sensitive_terms":[]})", {"sources"}},
      {"missing sensitive_terms",
       R"({"title":"T","sections":[],"sources":[]})",
       {"sensitive_terms"}},
      {"section without tags",
       minimal_with("sections", section_without_tags),
       {"sensitivity_tags"}},
      {"source without notes",
       minimal_with("sources", R"({"title":"a","citation_key":"k","summary":"s"})"),
       {"notes"}},
      {"event without outgoing_chars",
       minimal(R"(,"privacy_history":[{"action":"a","route":"r","source":"s","masked_items":[]}])"),
       {"outgoing_chars"}},
      {"snapshot without latex_project",
       minimal(R"(,"snapshots":[{"created_at":"c","reason":"r","sections":[]}])"),
       {"latex_project"}},
      {"project without main_tex",
       minimal(R"(,"latex_project":{"bibliography":"b","compile_log":"l","last_status":"s"})"),
       {"main_tex"}},
      {"unknown section kind",
       minimal_with(
           "sections",
           R"({"id":"s","title":"S","kind":"Conclusion","content":"c","sensitivity_tags":[]})"),
       {"Conclusion", "Abstract", "Introduction", "Methodology", "Results", "Discussion"}},
      {"lower-case section kind",
       minimal_with(
           "sections",
           R"({"id":"s","title":"S","kind":"methodology","content":"c","sensitivity_tags":[]})"),
       {"methodology", "Methodology"}},
      {"unknown engine",
       minimal(
           R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s","engine":"Auto"})"),
       {"Auto", "AutoLatexmk", "PdfLatex", "XeLatex", "LuaLatex"}},
      {"duplicate top-level key", minimal(R"(,"title":"again")"), {"duplicate", "title"}},
      {"duplicate nested key",
       minimal(
           R"(,"latex_project":{"main_tex":"m","main_tex":"n","bibliography":"b","compile_log":"l","last_status":"s"})"),
       {"duplicate", "main_tex"}},
      {"number for a string",
       R"({"title":1,"sections":[],"sources":[],"sensitive_terms":[]})",
       {"title"}},
      {"object for an array",
       R"({"title":"T","sections":{},"sources":[],"sensitive_terms":[]})",
       {"sections"}},
      {"number in a string array",
       R"({"title":"T","sections":[],"sources":[],"sensitive_terms":[1]})",
       {"sensitive_terms"}},
      {"negative count",
       minimal(
           R"(,"privacy_history":[{"action":"a","route":"r","source":"s","outgoing_chars":-1,"masked_items":[]}])"),
       {"outgoing_chars"}},
      {"fractional count",
       minimal(
           R"(,"privacy_history":[{"action":"a","route":"r","source":"s","outgoing_chars":1.5,"masked_items":[]}])"),
       {"outgoing_chars"}},
      {"number for output_pdf",
       minimal(
           R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s","output_pdf":3})"),
       {"output_pdf"}},
      {"number for compile_log_inputs",
       minimal(
           R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s","compile_log_inputs":7})"),
       {"compile_log_inputs"}},
      {"null for compile_log_inputs",
       minimal(
           R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l","last_status":"s","compile_log_inputs":null})"),
       {"compile_log_inputs"}},
      {"array at the top", "[]", {"object"}},
      {"trailing content", minimal() + " x", {}},
      {"content after a NUL byte", minimal() + std::string(1, '\0') + R"({"title":"x"})", {"NUL"}},
      {"NUL inside a string", R"({"title":")" + std::string(1, '\0') + R"("})", {"NUL"}},
      {"second object", minimal() + minimal(), {}},
      {"truncated", minimal().substr(0, 20), {}},
      {"empty text", "", {}},
  };
  // Each case runs under its name in the trace, so a failure says which case it was.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = document_from_json(c.json);
    // ASSERT stops here when a bad text is accepted, since the message check below would otherwise
    // call error() on a value.
    ASSERT_FALSE(result) << "accepted: " << c.json;
    for (const std::string& name : c.message_names) {
      EXPECT_NE(result.error().find(name), std::string::npos) << result.error();
    }
  }
}

TEST(DocumentJson, FullTextJoinsSectionsWithABlankLine) {
  CorvelDocument doc;
  EXPECT_EQ(full_text(doc), "");
  doc.sections = {{"a", "Intro", SectionKind::Introduction, "A", {}},
                  {"b", "Method", SectionKind::Methodology, "B", {}}};
  // Each section becomes "# title" with its content on the next line. Sections are joined by one
  // blank line with no trailing newline, and no sections give an empty text.
  EXPECT_EQ(full_text(doc), "# Intro\nA\n\n# Method\nB");
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// Bytes found by hash, as the vault's store gives them; counts the asks.
struct FakeStore {
  // A hash absent from this map makes the source fail with "not stored".
  std::map<std::string, std::shared_ptr<const std::string>> bytes;
  int asked = 0;
  FileBytesSource source() {
    // The lambda captures this, so the FakeStore must outlive every use of the source; the second
    // argument is ignored.
    return [this](const std::string& hash,
                  std::uint64_t) -> std::expected<std::shared_ptr<const std::string>, std::string> {
      ++asked;
      auto it = bytes.find(hash);
      if (it == bytes.end()) return std::unexpected(std::string("not stored"));
      return it->second;
    };
  }
};

TEST(DocumentJson, ProjectFilesAreNamedByHashAndOnlyWhenThereAreAny) {
  CorvelDocument doc = sample();
  const std::string without = document_to_json(doc);
  // A project without files writes no "files" key, so documents without files keep their layout.
  EXPECT_EQ(without.find("\"files\""), std::string::npos);

  // The six bytes include a NUL, so the length is given explicitly; the size written below is 6.
  auto figure = file_bytes(std::string("\x89PNG\0\x01", 6));
  doc.latex_project.files = {{"figures/a.png", figure},
                             {"sections/methods.tex", file_bytes("We measured.")}};
  // The snapshot holds a copy of the same project, so its files carry the same hashes.
  doc.snapshots.push_back({"2026-01-02T03:04:05+00:00", "r", {}, doc.latex_project});
  const std::string text = document_to_json(doc);
  EXPECT_NE(text.find("\"path\": \"figures/a.png\",\n        \"hash\": \"" +
                      file_hash(doc.latex_project.files[0]) + "\",\n        \"size\": 6"),
            std::string::npos)
      << text;
  // File contents never appear in the JSON; only path, hash and size are written.
  EXPECT_EQ(text.find("We measured."), std::string::npos);

  FakeStore store;
  // Filling the store by hash lets the reader find the bytes for both the project and the
  // snapshot.
  for (const ProjectFile& file : doc.latex_project.files) store.bytes[file_hash(file)] = file.bytes;
  auto read = document_from_json(text, store.source());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, doc);
  EXPECT_EQ(read->latex_project.files[0].bytes, figure);
  // Reading and then writing again gives the same text.
  EXPECT_EQ(document_to_json(*read), text);
  // Without a store the files cannot be read: refused, never read as empty.
  EXPECT_FALSE(document_from_json(text));
}

TEST(DocumentJson, ProjectFileEntriesAreChecked) {
  // Sixty-four lower-case hex digits form an accepted hash, while the same length in upper case is
  // refused.
  const std::string hash(64, 'a');
  const auto project_with = [](const std::string& files) {
    return minimal(R"(,"latex_project":{"main_tex":"m","bibliography":"b","compile_log":"l",)"
                   R"("last_status":"s","files":)" +
                   files + "}");
  };
  const auto entry = [](const std::string& path, const std::string& hash) {
    return R"({"path":")" + path + R"(","hash":")" + hash + R"(","size":1})";
  };
  struct Case {
    std::string files;
    const char* error;  // empty: reads
  };
  // Paths must be relative, with no parent step, leading slash, drive letter or backslash.
  // Duplicates are found ignoring case, and the error names the later entry.
  const Case cases[] = {
      {"[" + entry("a.tex", hash) + "]", ""},
      {"[" + entry("../a.tex", hash) + "]", "invalid project file path `../a.tex`"},
      {"[" + entry("/etc/a.tex", hash) + "]", "invalid project file path"},
      {"[" + entry("C:/a.tex", hash) + "]", "invalid project file path"},
      {"[" + entry("sub\\\\a.tex", hash) + "]", "not in its stored form"},
      {"[" + entry("a.tex", "../../etc/passwd") + "]", "invalid hash"},
      {"[" + entry("a.tex", std::string(64, 'A')) + "]", "invalid hash"},
      {"[" + entry("A.tex", hash) + "," + entry("a.TEX", hash) + "]",
       "duplicate project file `a.TEX`"},
      {R"([{"path":"a.tex","hash":")" + hash + R"(","size":-1}])", "expected an unsigned integer"},
      {R"([{"path":"a.tex","size":1}])", "missing field `hash`"},
  };
  for (const Case& c : cases) {
    FakeStore store;
    // Every case gets a store holding one file under the accepted hash, so only the entry's own
    // fault can fail it.
    store.bytes[hash] = file_bytes("x");
    auto read = document_from_json(project_with(c.files), store.source());
    if (*c.error == '\0') {
      EXPECT_TRUE(read) << c.files << ": " << read.error();
    } else {
      ASSERT_FALSE(read) << c.files;
      EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
  }
  // A hash that is not stored fails with the file's name.
  FakeStore empty;
  auto missing =
      document_from_json(project_with("[" + entry("fig/b.png", hash) + "]"), empty.source());
  ASSERT_FALSE(missing);
  // The store's message is prefixed with the file's path in backquotes.
  EXPECT_EQ(missing.error(), "project file `fig/b.png`: not stored");
}

}  // namespace
}  // namespace corvel

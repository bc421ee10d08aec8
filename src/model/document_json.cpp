/*
 * Converts a CorvelDocument to pretty JSON and back. Writing walks the document in a fixed key
 * order through PrettyJsonWriter, and stores each project file only as its path, hash and size.
 * Reading parses strictly, then descends through one reader function per record. Each reader
 * builds the dotted path of its position, such as `latex_project.files[2].hash`, so a failure
 * message names where it happened, and the first failure stops the whole read. Project file bytes
 * come from a caller-supplied FileBytesSource, which is asked only after the entry's path and hash
 * pass their checks.
 */
#include "model/document_json.hpp"

#include <nlohmann/json.hpp>

#include "model/file_hash.hpp"
#include "model/pretty_json_writer.hpp"
#include "model/project_path.hpp"
#include "model/strict_json.hpp"

#include <set>
#include <vector>

namespace corvel {
namespace {

using json = nlohmann::json;

// ---- writing ----

void write_strings(PrettyJsonWriter& out, std::string_view key,
                   const std::vector<std::string>& items) {
  // Writes `key` and then an array of the strings in order; an empty vector becomes `[]`.
  out.key(key);
  out.begin_array();
  for (const std::string& item : items) out.string(item);
  out.end_array();
}

void write_field(PrettyJsonWriter& out, std::string_view key, std::string_view value) {
  out.key(key);
  out.string(value);
}

// Writes one object per section, with keys in the order read_section reads them. The kind is
// written by its name so that read_variant can map it back.
void write_sections(PrettyJsonWriter& out, const std::vector<DocumentSection>& sections) {
  out.key("sections");
  out.begin_array();
  for (const DocumentSection& section : sections) {
    out.begin_object();
    write_field(out, "id", section.id);
    write_field(out, "title", section.title);
    write_field(out, "kind", name_of(section.kind));
    write_field(out, "content", section.content);
    write_strings(out, "sensitivity_tags", section.sensitivity_tags);
    out.end_object();
  }
  out.end_array();
}

// `output_pdf` is always present, as null when unset, although the reader also accepts it absent;
// `engine` is always written by name.
void write_project(PrettyJsonWriter& out, const LatexProject& project) {
  out.key("latex_project");
  out.begin_object();
  write_field(out, "main_tex", project.main_tex);
  write_field(out, "bibliography", project.bibliography);
  write_field(out, "compile_log", project.compile_log);
  out.key("output_pdf");
  if (project.output_pdf) {
    out.string(*project.output_pdf);
  } else {
    out.null();
  }
  write_field(out, "last_status", project.last_status);
  write_field(out, "engine", name_of(project.engine));
  // Only when known, so a document read without it is written back as it was.
  if (project.compile_log_inputs)
    write_field(out, "compile_log_inputs", *project.compile_log_inputs);
  // Only when there are files, so a project without any is written exactly as before. The
  // bytes are stored apart, each under its hash.
  if (!project.files.empty()) {
    out.key("files");
    out.begin_array();
    for (const ProjectFile& file : project.files) {
      out.begin_object();
      write_field(out, "path", file.path);
      // file_hash remembers the hash for each shared byte buffer, so a file whose bytes did not
      // change is not hashed again on every save.
      write_field(out, "hash", file_hash(file));
      out.key("size");
      // The size is the byte count of the content; a file with no bytes reads as empty and gets 0.
      out.number(file.content().size());
      out.end_object();
    }
    out.end_array();
  }
  out.end_object();
}

// ---- reading ----

// Reading fails by returning a message; `Reader` threads it through the nested records.
using Result = std::expected<void, std::string>;

// Joins a parent path and a key with a dot, except at the top level: at("", "title") gives
// "title", and at("latex_project", "files") gives "latex_project.files".
std::string at(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string type_name(const json& value) {
  return value.type_name();
}

// Looks up keys in one JSON object and knows that object's path for messages. It holds a
// reference, so the object must outlive the reader.
class ObjectReader {
 public:
  ObjectReader(const json& object, std::string path) : object_(object), path_(std::move(path)) {}

  // The value of a key the record cannot do without.
  std::expected<const json*, std::string> required(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end()) {
      // A missing `id` in the first section gives "missing field `id` in `sections[0]`"; at the
      // top level the location suffix is left off.
      return std::unexpected("missing field `" + std::string(key) + "`" + where());
    }
    return &*it;
  }

  // Absence is not an error here, and the caller picks the default. A key holding null is still
  // returned, so callers that accept null test for it themselves.
  const json* optional(std::string_view key) const {
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  std::string path_of(std::string_view key) const { return at(path_, key); }

 private:
  // Empty for the document itself, so top-level messages carry no location.
  std::string where() const { return path_.empty() ? std::string() : " in `" + path_ + "`"; }

  const json& object_;
  std::string path_;
};

// Builds the mismatch message, e.g. "invalid type for `title`: expected a string, found number",
// using the JSON library's name for the type it found.
std::unexpected<std::string> wrong_type(const std::string& path, std::string_view expected,
                                        const json& value) {
  return std::unexpected("invalid type for `" + path + "`: expected " + std::string(expected) +
                         ", found " + type_name(value));
}

Result read_string(const json& value, const std::string& path, std::string& out) {
  if (!value.is_string()) return wrong_type(path, "a string", value);
  out = value.get_ref<const std::string&>();
  return {};
}

// Each item gets its own indexed path, so a bad third note in the first source reports
// `sources[0].notes[2]`. `out` is cleared first so no earlier content survives; on failure it
// keeps the items read so far.
Result read_strings(const json& value, const std::string& path, std::vector<std::string>& out) {
  if (!value.is_array()) return wrong_type(path, "an array of strings", value);
  out.clear();
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::string item;
    if (auto r = read_string(value[i], path + "[" + std::to_string(i) + "]", item); !r) return r;
    out.push_back(std::move(item));
  }
  return {};
}

// Works like read_strings for any element type. read_one fills a fresh default T for each index,
// and the first failing item stops the loop with its error. Sections, sources, events, snapshots
// and files all share this loop by passing their own reader.
template <typename T, typename ReadOne>
Result read_array(const json& value, const std::string& path, std::vector<T>& out,
                  ReadOne read_one) {
  if (!value.is_array()) return wrong_type(path, "an array", value);
  out.clear();
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    T item;
    if (auto r = read_one(value[i], path + "[" + std::to_string(i) + "]", item); !r) return r;
    out.push_back(std::move(item));
  }
  return {};
}

// Reads a required string field into `out`.
Result field(const ObjectReader& reader, std::string_view key, std::string& out) {
  auto value = reader.required(key);
  if (!value) return std::unexpected(value.error());
  return read_string(**value, reader.path_of(key), out);
}

// The required array-of-strings counterpart of the string overload above.
Result field(const ObjectReader& reader, std::string_view key, std::vector<std::string>& out) {
  auto value = reader.required(key);
  if (!value) return std::unexpected(value.error());
  return read_strings(**value, reader.path_of(key), out);
}

// Maps a name to an enum value through `from_name`, whose result is tested and then dereferenced.
// On an unknown name the message lists every name in `all`, each in backticks and separated by ",
// ". The list is rebuilt with name_of, so it matches what the writer emits.
template <typename Enum>
Result read_variant(const json& value, const std::string& path, Enum& out, auto from_name,
                    const auto& all) {
  if (!value.is_string()) return wrong_type(path, "a string", value);
  const auto& name = value.get_ref<const std::string&>();
  if (auto parsed = from_name(name)) {
    out = *parsed;
    return {};
  }
  std::string expected;
  for (std::size_t i = 0; i < all.size(); ++i) {
    expected += (i == 0 ? "`" : ", `") + std::string(name_of(all[i])) + "`";
  }
  return std::unexpected("unknown variant `" + name + "` for `" + path + "`, expected one of " +
                         expected);
}

// An empty path means the root, which is reported as "document" so the message still names
// something.
Result require_object(const json& value, const std::string& path) {
  if (!value.is_object()) return wrong_type(path.empty() ? "document" : path, "an object", value);
  return {};
}

// Reads the keys in the order the writer emits them. All five are required, so the first missing
// one is the one reported.
Result read_section(const json& value, const std::string& path, DocumentSection& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  if (auto r = field(reader, "id", out.id); !r) return r;
  if (auto r = field(reader, "title", out.title); !r) return r;
  auto kind = reader.required("kind");
  if (!kind) return std::unexpected(kind.error());
  if (auto r = read_variant(**kind, reader.path_of("kind"), out.kind, section_kind_from_name,
                            kAllSectionKinds);
      !r)
    return r;
  if (auto r = field(reader, "content", out.content); !r) return r;
  return field(reader, "sensitivity_tags", out.sensitivity_tags);
}

// Every field is required, and `notes` is an array of strings.
Result read_source(const json& value, const std::string& path, ResearchSource& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  if (auto r = field(reader, "title", out.title); !r) return r;
  if (auto r = field(reader, "citation_key", out.citation_key); !r) return r;
  if (auto r = field(reader, "summary", out.summary); !r) return r;
  return field(reader, "notes", out.notes);
}

// Accepts exactly 64 lowercase hex digits. Uppercase letters or any other length fail, so for
// example a 63-digit string never reaches `source`.
bool is_hash(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Checks the path, then the hash, then the size, and asks `source` for bytes only after all three
// pass. `out` is assigned only at the end, so a failing entry leaves it untouched.
Result read_file_entry(const json& value, const std::string& path, const FileBytesSource& source,
                       ProjectFile& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  std::string stored;
  if (auto r = field(reader, "path", stored); !r) return r;
  // The path becomes a file in the build folder: it must meet the rule it met on the way in.
  auto checked = check_project_path(stored);
  // check_project_path must both succeed and return the text unchanged. A path it would rewrite is
  // refused rather than normalised, so the path that is used is the one the checks saw.
  if (!checked || *checked != stored) {
    return std::unexpected("invalid project file path `" + stored + "` for `" +
                           reader.path_of("path") +
                           "`: " + (checked ? "not in its stored form" : checked.error()));
  }
  std::string hash;
  if (auto r = field(reader, "hash", hash); !r) return r;
  // The hash names a file on disk: nothing but hex digits may reach a path.
  if (!is_hash(hash)) {
    return std::unexpected("invalid hash `" + hash + "` for `" + reader.path_of("hash") + "`");
  }
  auto size = reader.required("size");
  if (!size) return std::unexpected(size.error());
  // Negative or fractional sizes fail here with a type error instead of being converted.
  if (!(*size)->is_number_unsigned()) {
    return wrong_type(reader.path_of("size"), "an unsigned integer", **size);
  }
  auto bytes = source(hash, (*size)->get<std::uint64_t>());
  // The source's message is prefixed with the project path, not the hash, so the message names the
  // file the user knows.
  if (!bytes) return std::unexpected("project file `" + stored + "`: " + bytes.error());
  out.path = std::move(stored);
  out.bytes = std::move(*bytes);
  return {};
}

// Reads every entry first, then rejects the array if two paths share a project_path_key, reporting
// the later one. The comparison uses that key, not the raw text, so paths that differ in text but
// map to one key still collide.
Result read_files(const json& value, const std::string& path, const FileBytesSource& source,
                  std::vector<ProjectFile>& out) {
  auto read_one = [&source](const json& item, const std::string& at, ProjectFile& file) {
    return read_file_entry(item, at, source, file);
  };
  if (auto r = read_array(value, path, out, read_one); !r) return r;
  std::set<std::string> keys;
  for (const ProjectFile& file : out) {
    if (!keys.insert(project_path_key(file.path)).second) {
      return std::unexpected("duplicate project file `" + file.path + "` in `" + path + "`");
    }
  }
  return {};
}

// main_tex, bibliography, compile_log and last_status are required. Each optional field is reset
// or given a default before it is read, so a missing key never leaves behind a value that `out`
// already held. A missing or null `output_pdf` is unset, and a missing `compile_log_inputs` stays
// unset.
Result read_project(const json& value, const std::string& path, const FileBytesSource& source,
                    LatexProject& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  if (auto r = field(reader, "main_tex", out.main_tex); !r) return r;
  if (auto r = field(reader, "bibliography", out.bibliography); !r) return r;
  if (auto r = field(reader, "compile_log", out.compile_log); !r) return r;
  out.output_pdf.reset();
  if (const json* pdf = reader.optional("output_pdf"); pdf && !pdf->is_null()) {
    std::string path_text;
    if (auto r = read_string(*pdf, reader.path_of("output_pdf"), path_text); !r) return r;
    out.output_pdf = std::move(path_text);
  }
  if (auto r = field(reader, "last_status", out.last_status); !r) return r;
  // A project without an `engine` key reads as AutoLatexmk.
  out.engine = LatexEngine::AutoLatexmk;
  if (const json* engine = reader.optional("engine")) {
    if (auto r = read_variant(*engine, reader.path_of("engine"), out.engine, latex_engine_from_name,
                              kAllLatexEngines);
        !r)
      return r;
  }
  out.compile_log_inputs.reset();
  if (const json* inputs = reader.optional("compile_log_inputs")) {
    std::string fingerprint;
    if (auto r = read_string(*inputs, reader.path_of("compile_log_inputs"), fingerprint); !r)
      return r;
    out.compile_log_inputs = std::move(fingerprint);
  }
  out.files.clear();
  // An absent `files` key and an empty array both give no files; only entries that are present
  // call `source`.
  if (const json* files = reader.optional("files")) {
    if (auto r = read_files(*files, reader.path_of("files"), source, out.files); !r) return r;
  }
  return {};
}

// Besides the required fields, the send details are optional strings and the three counts are
// optional unsigned integers. Each count is reset first, so an entry without `words_changed` reads
// back with it unset, just as the writer leaves unset counts out.
Result read_event(const json& value, const std::string& path, PrivacyEvent& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  if (auto r = field(reader, "action", out.action); !r) return r;
  if (auto r = field(reader, "route", out.route); !r) return r;
  if (auto r = field(reader, "source", out.source); !r) return r;
  auto chars = reader.required("outgoing_chars");
  if (!chars) return std::unexpected(chars.error());
  if (!(*chars)->is_number_unsigned()) {
    return wrong_type(reader.path_of("outgoing_chars"), "an unsigned integer", **chars);
  }
  out.outgoing_chars = (*chars)->get<std::uint64_t>();
  if (auto r = field(reader, "masked_items", out.masked_items); !r) return r;
  // Entries written before the send details were recorded have none of them.
  for (auto [key, target] : {std::pair{"time", &out.time}, std::pair{"provider", &out.provider},
                             std::pair{"model", &out.model}, std::pair{"host", &out.host},
                             std::pair{"outcome", &out.outcome}}) {
    // An absent key leaves the target as the fresh PrivacyEvent built it.
    if (const json* value = reader.optional(key)) {
      if (auto r = read_string(*value, reader.path_of(key), *target); !r) return r;
    }
  }
  out.reported_model.reset();
  if (const json* reported = reader.optional("reported_model")) {
    std::string model;
    if (auto r = read_string(*reported, reader.path_of("reported_model"), model); !r) return r;
    out.reported_model = std::move(model);
  }
  for (auto [key, target] : {std::pair{"hunks_accepted", &out.hunks_accepted},
                             std::pair{"hunks_total", &out.hunks_total},
                             std::pair{"words_changed", &out.words_changed}}) {
    target->reset();
    const json* value = reader.optional(key);
    if (value == nullptr) continue;
    if (!value->is_number_unsigned()) {
      return wrong_type(reader.path_of(key), "an unsigned integer", *value);
    }
    *target = value->get<std::uint64_t>();
  }
  return {};
}

// A snapshot needs both its sections and its project. Unlike the document, a snapshot with no
// `latex_project` is an error rather than getting a sample.
Result read_snapshot(const json& value, const std::string& path, const FileBytesSource& source,
                     DocumentSnapshot& out) {
  if (auto r = require_object(value, path); !r) return r;
  ObjectReader reader(value, path);
  if (auto r = field(reader, "created_at", out.created_at); !r) return r;
  if (auto r = field(reader, "reason", out.reason); !r) return r;
  auto sections = reader.required("sections");
  if (!sections) return std::unexpected(sections.error());
  if (auto r = read_array(**sections, reader.path_of("sections"), out.sections, read_section); !r)
    return r;
  auto project = reader.required("latex_project");
  if (!project) return std::unexpected(project.error());
  return read_project(**project, reader.path_of("latex_project"), source, out.latex_project);
}

// `title`, `sections`, `sources` and `sensitive_terms` are required. `latex_project`,
// `privacy_history` and `snapshots` may be absent, so documents without them still load. The paths
// passed are the bare key names, as at("", key) would give.
Result read_document(const json& value, const FileBytesSource& source, CorvelDocument& out) {
  if (auto r = require_object(value, ""); !r) return r;
  ObjectReader reader(value, "");
  if (auto r = field(reader, "title", out.title); !r) return r;
  auto sections = reader.required("sections");
  if (!sections) return std::unexpected(sections.error());
  if (auto r = read_array(**sections, "sections", out.sections, read_section); !r) return r;
  auto sources = reader.required("sources");
  if (!sources) return std::unexpected(sources.error());
  if (auto r = read_array(**sources, "sources", out.sources, read_source); !r) return r;
  if (auto r = field(reader, "sensitive_terms", out.sensitive_terms); !r) return r;
  if (const json* project = reader.optional("latex_project")) {
    if (auto r = read_project(*project, "latex_project", source, out.latex_project); !r) return r;
  } else {
    // A document without a project gets LatexProject::sample(), and the next save writes that
    // sample out.
    out.latex_project = LatexProject::sample();
  }
  if (const json* history = reader.optional("privacy_history")) {
    if (auto r = read_array(*history, "privacy_history", out.privacy_history, read_event); !r)
      return r;
  }
  if (const json* snapshots = reader.optional("snapshots")) {
    // The source is passed into each snapshot, so snapshot projects get their file bytes the same
    // way as the main project.
    auto read_one = [&source](const json& item, const std::string& at, DocumentSnapshot& snapshot) {
      return read_snapshot(item, at, source, snapshot);
    };
    if (auto r = read_array(*snapshots, "snapshots", out.snapshots, read_one); !r) return r;
  }
  return {};
}

}  // namespace

// Keys come out in the order title, sections, sources, sensitive_terms, latex_project,
// privacy_history, snapshots. privacy_history and snapshots are written even when empty, as [].
std::string document_to_json(const CorvelDocument& document) {
  PrettyJsonWriter out;
  out.begin_object();
  write_field(out, "title", document.title);
  write_sections(out, document.sections);
  out.key("sources");
  out.begin_array();
  for (const ResearchSource& source : document.sources) {
    out.begin_object();
    write_field(out, "title", source.title);
    write_field(out, "citation_key", source.citation_key);
    write_field(out, "summary", source.summary);
    write_strings(out, "notes", source.notes);
    out.end_object();
  }
  out.end_array();
  write_strings(out, "sensitive_terms", document.sensitive_terms);
  write_project(out, document.latex_project);
  out.key("privacy_history");
  out.begin_array();
  for (const PrivacyEvent& event : document.privacy_history) {
    out.begin_object();
    write_field(out, "action", event.action);
    write_field(out, "route", event.route);
    write_field(out, "source", event.source);
    out.key("outgoing_chars");
    out.number(event.outgoing_chars);
    write_strings(out, "masked_items", event.masked_items);
    // The five send details are always written, even when empty, while reported_model and the
    // counts appear only when set.
    write_field(out, "time", event.time);
    write_field(out, "provider", event.provider);
    write_field(out, "model", event.model);
    write_field(out, "host", event.host);
    write_field(out, "outcome", event.outcome);
    if (event.reported_model) write_field(out, "reported_model", *event.reported_model);
    for (auto [key, count] : {std::pair{"hunks_accepted", &event.hunks_accepted},
                              std::pair{"hunks_total", &event.hunks_total},
                              std::pair{"words_changed", &event.words_changed}}) {
      // Skips only unset counts; a count set to 0 is still written, as `"hunks_total": 0`.
      if (!*count) continue;
      out.key(key);
      out.number(**count);
    }
    out.end_object();
  }
  out.end_array();
  out.key("snapshots");
  out.begin_array();
  for (const DocumentSnapshot& snapshot : document.snapshots) {
    out.begin_object();
    write_field(out, "created_at", snapshot.created_at);
    write_field(out, "reason", snapshot.reason);
    write_sections(out, snapshot.sections);
    write_project(out, snapshot.latex_project);
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

// Reads with a source that refuses every request. A document listing any project file therefore
// fails with that message, while one without a `files` key, or with an empty array, never calls
// it.
std::expected<CorvelDocument, std::string> document_from_json(std::string_view text) {
  return document_from_json(
      text,
      [](const std::string&,
         std::uint64_t) -> std::expected<std::shared_ptr<const std::string>, std::string> {
        return std::unexpected(std::string("no stored project files to read it from"));
      });
}

std::expected<CorvelDocument, std::string> document_from_json(std::string_view text,
                                                              const FileBytesSource& files) {
  // Parses first, then fills a default CorvelDocument. An error from either step is returned as it
  // is, and no partial document is returned.
  auto value = parse_json_strict(text);
  if (!value) return std::unexpected(value.error());

  CorvelDocument document;
  if (auto r = read_document(*value, files, document); !r) return std::unexpected(r.error());
  return document;
}

}  // namespace corvel

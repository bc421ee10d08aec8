/*
 * Loads a Hunspell dictionary once its .dic starts with a word count and its .aff names an
 * encoding this code can convert, then answers spelling questions in UTF-8. Words go to Hunspell
 * through encode and suggestions come back through decode. correct remembers each verdict per word
 * under the checker's mutex, and suggestions holds the same mutex while encoding and calling
 * Hunspell, then trims and decodes outside it. shared_checker keeps the last checker opened in a
 * static and returns it again while the same dictionary is asked for.
 */
#include "spelling/checker.hpp"

#include <hunspell.hxx>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <new>

#include "platform/files.hpp"
#include "platform/program_folder.hpp"
#include "platform/utf8_path.hpp"
#include "text/utf8.hpp"

namespace corvel::spelling {
namespace {

std::string_view first_line(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  // Stripping the mark and a trailing '\r' lets a count line or a "SET" line written with one
  // still parse.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

// The SET line of an .aff file; Hunspell reads a file without one as ISO-8859-1.
std::string encoding_named(std::string_view aff) {
  std::size_t pos = 0;
  while (pos < aff.size()) {
    std::string_view line = first_line(aff.substr(pos));
    const std::size_t next = aff.find('\n', pos);
    pos = next == std::string_view::npos ? aff.size() : next + 1;
    // The first line starting with "SET" decides; "SET  utf-8 \r" trims and upper-cases to
    // "UTF-8".
    if (!line.starts_with("SET")) continue;
    line.remove_prefix(3);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::string name(line);
    std::ranges::transform(name, name.begin(), [](char c) {
      // Only ASCII letters are raised, which is all an encoding name needs to compare against the
      // names below.
      return static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    });
    return name;
  }
  return "ISO8859-1";
}

// The characters ISO-8859-15 puts where ISO-8859-1 has others.
constexpr std::pair<unsigned char, char32_t> kLatin9[] = {
    {0xA4, U'\u20AC'}, {0xA6, U'\u0160'}, {0xA8, U'\u0161'}, {0xB4, U'\u017D'},
    {0xB8, U'\u017E'}, {0xBC, U'\u0152'}, {0xBD, U'\u0153'}, {0xBE, U'\u0178'},
};

}  // namespace

std::expected<std::shared_ptr<Checker>, std::string> Checker::open(const Dictionary& dictionary) {
  const std::string where = platform::path_to_utf8(dictionary.aff.parent_path());
  auto aff = platform::read_file(dictionary.aff);
  if (!aff) return std::unexpected(dictionary.name + ".aff could not be read: " + aff.error());
  auto dic = platform::read_file(dictionary.dic);
  if (!dic) return std::unexpected(dictionary.name + ".dic could not be read: " + dic.error());
  // A word list starts with its word count; anything else is not one Hunspell can use.
  const std::string_view count = first_line(*dic);
  std::size_t words = 0;
  // from_chars stops at the first non-digit, so "49569 extra" gives 49569; an empty line or one
  // starting with a non-digit fails, and a count of 0 is refused too.
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), words);
  if (parsed.ec != std::errc() || words == 0) {
    return std::unexpected(dictionary.name + ".dic in " + where +
                           " is damaged: it does not start with its word count");
  }
  const std::string encoding = encoding_named(*aff);
  Encoding chosen = Encoding::Utf8;
  if (encoding == "UTF-8") {
    chosen = Encoding::Utf8;
  } else if (encoding == "ISO8859-1" || encoding == "ISO-8859-1") {
    chosen = Encoding::Latin1;
  } else if (encoding == "ISO8859-15" || encoding == "ISO-8859-15") {
    chosen = Encoding::Latin9;
  } else {
    return std::unexpected(dictionary.name + " is written in " + encoding +
                           ", which Corvel cannot read (UTF-8, ISO8859-1 and ISO8859-15 it can)");
  }
  // Hunspell opens its files with the C library: hand it a form of the path that reaches them.
  const auto aff_path = platform::narrow_path_for_c_library(dictionary.aff);
  const auto dic_path = platform::narrow_path_for_c_library(dictionary.dic);
  if (!aff_path || !dic_path) {
    return std::unexpected(dictionary.name + " is in a folder whose name the spelling library " +
                           "cannot open (" + where + ")");
  }
  // Only running out of memory becomes a message; any other exception leaves open.
  try {
    auto hunspell = std::make_unique<Hunspell>(aff_path->c_str(), dic_path->c_str());
    return std::shared_ptr<Checker>(new Checker(dictionary, std::move(hunspell), chosen));
  } catch (const std::bad_alloc&) {
    return std::unexpected(dictionary.name + " could not be loaded: out of memory");
  }
}

Checker::Checker(Dictionary dictionary, std::unique_ptr<Hunspell> hunspell, Encoding encoding)
    : dictionary_(std::move(dictionary)), hunspell_(std::move(hunspell)), encoding_(encoding) {}

Checker::~Checker() = default;

bool Checker::encode(std::string_view word, std::string& out) const {
  if (encoding_ == Encoding::Utf8) {
    out.assign(word);
    return true;
  }
  out.clear();
  for (std::size_t pos = 0; pos < word.size();) {
    const utf8::Decoded step = utf8::decode(word, pos);
    pos += step.length;
    char32_t c = step.code_point;
    // The table is searched both ways: U+20AC becomes byte 0xA4, but U+00A4 fails, since byte 0xA4
    // means the euro sign in ISO-8859-15.
    if (encoding_ == Encoding::Latin9) {
      const auto* swapped = std::ranges::find_if(
          kLatin9, [&](const auto& entry) { return entry.second == c || entry.first == c; });
      if (swapped != std::end(kLatin9)) {
        // Those bytes hold other characters in ISO-8859-15.
        if (swapped->second != c) return false;
        c = swapped->first;
      }
    }
    // Any code point beyond one byte has no form in these encodings, so the word cannot be in the
    // dictionary.
    if (c > 0xFF) return false;
    out += static_cast<char>(c);
  }
  return true;
}

std::string Checker::decode(std::string_view word) const {
  if (encoding_ == Encoding::Utf8) return std::string(word);
  std::string out;
  for (const char byte : word) {
    // Each byte is its own code point in Latin-1; for Latin-9 the eight swapped bytes are
    // replaced, so 0xA4 comes back as "€".
    char32_t c = static_cast<unsigned char>(byte);
    if (encoding_ == Encoding::Latin9) {
      for (const auto& [from, code_point] : kLatin9) {
        if (from == c) c = code_point;
      }
    }
    utf8::append(out, c);
  }
  return out;
}

bool Checker::correct(std::string_view word) {
  std::string key(word);
  std::lock_guard lock(mutex_);
  // The cache key is the word's exact UTF-8 bytes, so "Word" and "word" are asked and remembered
  // separately.
  if (const auto known = verdicts_.find(key); known != verdicts_.end()) return known->second;
  std::string encoded;
  // A word with a character the dictionary's encoding lacks is none of its words.
  const bool verdict = encode(word, encoded) && hunspell_->spell(encoded);
  verdicts_.emplace(std::move(key), verdict);
  return verdict;
}

std::vector<std::string> Checker::suggestions(std::string_view word, std::size_t most) {
  std::string encoded;
  std::vector<std::string> found;
  {
    std::lock_guard lock(mutex_);
    if (!encode(word, encoded)) return {};
    found = hunspell_->suggest(encoded);
  }
  // Trimming and decoding happen outside the lock; decode reads only encoding_, which is fixed at
  // construction.
  if (found.size() > most) found.resize(most);
  for (std::string& each : found) each = decode(each);
  return found;
}

std::expected<std::shared_ptr<Checker>, std::string> shared_checker(const Dictionary& dictionary) {
  static std::mutex mutex;
  static std::shared_ptr<Checker> last;
  std::lock_guard lock(mutex);
  // Equal dictionaries (same name and both paths) get the very same checker, verdict cache
  // included.
  if (last && last->dictionary() == dictionary) return last;
  auto opened = Checker::open(dictionary);
  // A failed open leaves the previous checker in place for the next call.
  if (opened) last = *opened;
  return opened;
}

}  // namespace corvel::spelling

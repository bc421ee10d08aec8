#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace corvel::spelling {

// One dictionary: NAME.aff and NAME.dic side by side ("en_US").
struct Dictionary {
  std::string name;
  std::filesystem::path aff;
  std::filesystem::path dic;

  bool operator==(const Dictionary&) const = default;
};

// The checker over one loaded dictionary. Safe to share between threads: Hunspell itself is not,
// so every call takes the checker's lock. Verdicts are remembered, so a text checked again after
// an edit asks Hunspell only about words it has not seen.
class Checker {
 public:
  // Loads the dictionary; a missing, unreadable or damaged one is a message, never a crash.
  static std::expected<std::shared_ptr<Checker>, std::string> open(const Dictionary& dictionary);
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  const Dictionary& dictionary() const { return dictionary_; }
  // Whether the dictionary knows the word (UTF-8).
  bool correct(std::string_view word);
  // At most `most` suggestions for the word, best first (UTF-8).
  std::vector<std::string> suggestions(std::string_view word, std::size_t most = 6);

 private:
  enum class Encoding { Utf8, Latin1, Latin9 };
  Checker(Dictionary dictionary, std::unique_ptr<Hunspell> hunspell, Encoding encoding);
  bool encode(std::string_view word, std::string& out) const;
  std::string decode(std::string_view word) const;

  Dictionary dictionary_;
  std::unique_ptr<Hunspell> hunspell_;
  Encoding encoding_;
  std::mutex mutex_;
  std::unordered_map<std::string, bool> verdicts_;
};

// Checker::open, except that the dictionary loaded last is kept and handed out again: a second
// window or a dictionary chosen again costs nothing.
std::expected<std::shared_ptr<Checker>, std::string> shared_checker(const Dictionary& dictionary);

}  // namespace corvel::spelling

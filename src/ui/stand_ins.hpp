#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::ui {

// A toolkit built with 16-bit characters has text fields that would rewrite a character beyond
// U+FFFF as U+FFFD (Corvel's is built with 32-bit ones; wide_field uses these only otherwise).
// While such a field edits a text, each of those characters is shown as a private-use character
// that the text does not hold, and put back when the field hands the text over, so the round
// trip is exact whatever is edited around it.
class StandIns {
 public:
  // `usable` may turn down a stand-in (one the font would draw as something else).
  explicit StandIns(std::function<bool(char32_t)> usable = {}) : usable_(std::move(usable)) {}

  // The text as the field should hold it; nullopt when the private-use area has no stand-in
  // left for another character (the field then must not edit the text).
  std::optional<std::string> hide(std::string_view text);
  // The text with every stand-in put back; bytes that are not stand-ins are kept as they are.
  std::string restore(std::string_view shown) const;
  // The stand-in for one character typed into the field.
  std::optional<char32_t> stand_in_for(char32_t code_point);
  // Whether any character is stood in for.
  bool empty() const { return pairs_.empty(); }

 private:
  struct Pair {
    char32_t stand_in;
    char32_t original;
  };
  std::optional<char32_t> stand_in_of(char32_t original) const;
  bool is_stand_in(char32_t code_point) const;
  bool taken(char32_t code_point) const;

  std::function<bool(char32_t)> usable_;
  std::vector<Pair> pairs_;
  // Private-use characters met in the texts: never used as stand-ins.
  std::vector<char32_t> held_;
  char32_t next_ = kFirst;

  static constexpr char32_t kFirst = 0xE000;
  static constexpr char32_t kLast = 0xF8FF;
};

// Whether a text holds a character the toolkit's fields cannot keep, or one that could be
// mistaken for a stand-in: only then does a field need stand-ins.
bool needs_stand_ins(std::string_view text);

}  // namespace corvel::ui

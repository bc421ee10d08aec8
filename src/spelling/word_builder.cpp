#include "spelling/word_builder.hpp"

#include "spelling/latex_prose.hpp"

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel::spelling {
namespace {

bool is_apostrophe(char32_t c) {
  return c == U'\'' || c == U'\u2019';
}

}  // namespace

bool is_prose_letter(char32_t c) {
  return unicode::is_alphabetic(c);
}

void WordBuilder::character(char32_t c, std::size_t pos, std::size_t length) {
  // Plain ASCII letters and digits, most of any text, without building a piece for each.
  if (c < 0x80 && unicode::is_alphanumeric(c)) {
    start_piece(pos);
    if (c <= '9') digit_ = true;
    word_ += static_cast<char>(c);
    ++characters_;
    end_ = pos + length;
    return;
  }
  if (is_apostrophe(c)) {
    // Kept only if a letter follows; a second one in a row ('') is a closing quote.
    if (word_.empty() || apostrophe_) {
      finish();
    } else {
      apostrophe_ = true;
    }
    return;
  }
  const bool mark = unicode::is_mark(c);
  if (mark && word_.empty()) return;
  if (!mark && !unicode::is_alphanumeric(c)) {
    finish();
    return;
  }
  if (unicode::is_numeric(c)) digit_ = true;
  std::string text;
  utf8::append(text, c);
  letters(text, pos, pos + length);
  if (mark) --characters_;
}

void WordBuilder::start_piece(std::size_t pos) {
  if (word_.empty()) {
    begin_ = pos;
    characters_ = 0;
  } else if (apostrophe_) {
    // The apostrophe held back belongs inside the word now that a letter follows it.
    word_ += '\'';
    ++characters_;
  }
  apostrophe_ = false;
}

void WordBuilder::letters(std::string_view letters, std::size_t pos, std::size_t end) {
  start_piece(pos);
  for (const char byte : letters) {
    if (static_cast<unsigned char>(byte) >= 0x80) ascii_ = false;
  }
  word_ += letters;
  ++characters_;
  end_ = end;
}

void WordBuilder::finish() {
  apostrophe_ = false;
  if (word_.empty()) return;
  if (!digit_ && characters_ > 1) {
    out_.push_back({begin_, end_, ascii_ ? word_ : unicode::to_nfc(word_)});
  }
  word_.clear();
  digit_ = false;
  ascii_ = true;
}

}  // namespace corvel::spelling

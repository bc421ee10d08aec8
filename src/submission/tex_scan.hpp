#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// A command written in the text: `\name`, an optional star, optional [options], and its first
// braced argument when one follows.
struct TexCommand {
  std::size_t at = 0;  // the backslash
  std::string options;
  std::optional<std::string> argument;
  std::size_t end = 0;  // past what was read
};

// Every `\name` (not a longer command name) in the text, in order. An argument that does not
// close within a few thousand bytes is taken as absent.
std::vector<TexCommand> find_commands(std::string_view text, std::string_view name);

// The bytes of a braced group starting at `open` ("{"), without the braces; nullopt when it
// does not close within `limit` bytes.
std::optional<std::string_view> braced_group(std::string_view text, std::size_t open,
                                             std::size_t limit = 4000);

// Lower-case ASCII copy.
std::string ascii_lower(std::string_view text);

// Comma-separated options, trimmed, lower-cased ASCII.
std::vector<std::string> option_list(std::string_view options);

// True where the byte at `offset` of `tex` lies in a comment, given without_comments(tex).
bool in_comment(std::string_view tex, std::string_view blanked, std::size_t offset);

}  // namespace corvel

#pragma once

#include <string>

namespace corvel {

// One event of a streamed answer: zero or more `Delta`s, then exactly one `Done` or `Error`.
struct StreamEvent {
  enum class Kind { Delta, Done, Error };

  Kind kind = Kind::Done;
  // The piece of the answer for `Delta` (may be empty), the user's message for `Error`.
  std::string text;
  // On the end event: the exact model version the service named in its answer, empty when it
  // named none (or nothing came).
  std::string model{};

  static StreamEvent delta(std::string text) { return {Kind::Delta, std::move(text)}; }
  static StreamEvent done() { return {Kind::Done, {}}; }
  static StreamEvent error(std::string message) { return {Kind::Error, std::move(message)}; }

  bool operator==(const StreamEvent&) const = default;
};

}  // namespace corvel

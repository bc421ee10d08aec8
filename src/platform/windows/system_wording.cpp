/*
 * Windows wording for user-facing text: TeX distribution names and the key-protection sentence.
 */
#include "platform/system_wording.hpp"

namespace corvel::platform {

std::string_view tex_distributions() {
  return "MiKTeX or TeX Live";
}

std::string key_protection_note(std::string_view storage) {
  return "The key itself is protected by " + std::string(storage) + ".";
}

}  // namespace corvel::platform

/*
 * Gives the Linux wording for the TeX distribution to install and for the note on where a key is
 * kept.
 */
#include "platform/system_wording.hpp"

namespace corvel::platform {

std::string_view tex_distributions() {
  return "TeX Live";
}

std::string key_protection_note(std::string_view storage) {
  return "Protected with a key kept in " + std::string(storage) + ".";
}

}  // namespace corvel::platform

#pragma once

#include <string_view>

namespace corvel {

// True for the inside of a masking placeholder's brackets: a kind (ORGANIZATION, DATASET,
// PERSON, SENSITIVE, EMAIL, IDENTIFIER or PHONE), "_", a number, and optionally "." and a spelling
// number ("PERSON_5", "SENSITIVE_1.2"). Such text is never a citation key and never the user's.
bool looks_like_placeholder(std::string_view inner);

}  // namespace corvel

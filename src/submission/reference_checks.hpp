#pragma once

#include <string_view>
#include <vector>

#include "submission/finding.hpp"

namespace corvel {

// Broken or doubtful references: citations and references the compile log reports as
// undefined, cited keys missing from the bibliography, duplicate keys, entries never cited,
// entries without author, title or year, malformed DOIs. Each at its line.
std::vector<Finding> reference_findings(std::string_view main_tex, std::string_view bibliography,
                                        std::string_view compile_log);

}  // namespace corvel

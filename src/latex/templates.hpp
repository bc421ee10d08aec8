#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"

namespace corvel {

struct SectionSpec {
  std::string title;
  SectionKind kind;
  std::string content;
};

// A new document with numbered sections and a main.tex generated from them.
CorvelDocument from_template(std::string_view title, const std::vector<SectionSpec>& sections);

CorvelDocument blank_article();
CorvelDocument thesis_template();
CorvelDocument grant_proposal_template();

}  // namespace corvel

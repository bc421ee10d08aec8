/*
 * Maps review actions and privacy routes to the labels shown to the user, and gives each action
 * the character budget the safe cloud route compresses to.
 */
#include "privacy/preview.hpp"

namespace corvel {

std::string_view label_of(ReviewAction action) {
  switch (action) {
    case ReviewAction::RewriteFormal:
      return "Rewrite formal";
    case ReviewAction::Simplify:
      return "Simplify";
    case ReviewAction::Expand:
      return "Expand";
    case ReviewAction::Summarize:
      return "Summarize";
    case ReviewAction::ArgumentCheck:
      return "Argument check";
    case ReviewAction::SuggestStructure:
      return "Suggest structure";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; it falls
  // back to the first action's label.
  return "Rewrite formal";
}

// With 900 characters, compression keeps the first 450 and the last 300 characters of a longer
// context around its marker.
std::size_t budget_of(ReviewAction action) {
  switch (action) {
    case ReviewAction::RewriteFormal:
    case ReviewAction::Simplify:
    case ReviewAction::Expand:
      return 900;
    case ReviewAction::Summarize:
      return 1200;
    case ReviewAction::ArgumentCheck:
    case ReviewAction::SuggestStructure:
      return 1500;
  }
  return 900;
}

std::string_view label_of(PrivacyRoute route) {
  switch (route) {
    case PrivacyRoute::LocalOnly:
      return "Local model adapter";
    case PrivacyRoute::SafeCloud:
      return "Safe cloud adapter";
    case PrivacyRoute::FullContext:
      return "Full context cloud adapter";
  }
  return "Local model adapter";
}

}  // namespace corvel

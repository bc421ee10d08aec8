/*
 * Clears the AI session and forgets the review request it answered.
 */
#include "app/actions.hpp"

namespace corvel {

void reset_ai_session(CorvelApp& app) {
  app.ai_session = AiSession{};
  app.review_request.reset();
}

}  // namespace corvel

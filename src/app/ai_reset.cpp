#include "app/actions.hpp"

namespace corvel {

// Until the session lands nothing runs, so there is nothing to abandon.
void reset_ai_session(CorvelApp&) {}

}  // namespace corvel

#pragma once

namespace corvel::platform {

// Hands memory the allocator holds free back to the system; costs milliseconds, so only at a
// moment when a large amount was just freed.
void release_free_memory();

}  // namespace corvel::platform

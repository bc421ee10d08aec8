#pragma once

namespace corvel::platform {

// Hands memory the allocator keeps free back to the system, after a large temporary peak.
void return_free_memory();

}  // namespace corvel::platform

/*
 * Hands unused memory of the C runtime heap back to the system through _heapmin.
 */
#include "platform/memory.hpp"

#include <malloc.h>

namespace corvel::platform {

void release_free_memory() {
  _heapmin();
}

}  // namespace corvel::platform

/*
 * Hands freed heap memory back to the system through glibc's malloc_trim.
 */
#include "platform/memory.hpp"

#include <malloc.h>

namespace corvel::platform {

void release_free_memory() {
  malloc_trim(0);
}

}  // namespace corvel::platform

#include "platform/memory.hpp"

#include <malloc.h>

namespace corvel::platform {

void return_free_memory() {
  _heapmin();
}

}  // namespace corvel::platform

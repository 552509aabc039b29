#include "shell/memory_use.h"

namespace kobiran {

// The process heap hands blocks above its own bound (512 KiB on 64-bit
// Windows) to the system's virtual memory and back as they are freed; it
// has no bound to hold.
void give_large_blocks_back() {}

}  // namespace kobiran

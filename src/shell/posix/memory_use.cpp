#include "shell/memory_use.h"

#include <malloc.h>

namespace kobiran {

void give_large_blocks_back() {
    // Setting either bound keeps glibc from moving them.
    constexpr int LARGE_BLOCK = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
    mallopt(M_TRIM_THRESHOLD, LARGE_BLOCK);
}

}  // namespace kobiran

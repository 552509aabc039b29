/*
 * Does nothing, because POSIX streams make no difference between text and binary.
 */
#include "dos/binary_stream.h"

namespace kobiran {

void make_binary_stream(std::FILE*) {}

}  // namespace kobiran

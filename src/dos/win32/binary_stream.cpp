/*
 * Switches a stream to untranslated bytes, flushing earlier output first.
 */
#include "dos/binary_stream.h"

#include <fcntl.h>
#include <io.h>

namespace kobiran {

void make_binary_stream(std::FILE* stream) {
    std::fflush(stream);
    ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace kobiran

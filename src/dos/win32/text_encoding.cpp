/*
 * Reports cp932 when the system's ANSI code page is 932, and utf8 for any other.
 */
#include "dos/text_encoding.h"

#include <windows.h>

namespace kobiran {
namespace {

constexpr UINT CP_SHIFT_JIS = 932;

}  // namespace

TextEncoding user_text_encoding() {
    return ::GetACP() == CP_SHIFT_JIS ? TextEncoding::cp932 : TextEncoding::utf8;
}

}  // namespace kobiran

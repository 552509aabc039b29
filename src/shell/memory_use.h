#pragma once
// How the program's allocator uses memory.

namespace kobiran {

/// Has the allocator give a large block back to the system when it is
/// freed, whatever blocks came before. The filter reads every dictionary in
/// passing (a file's text, the tables of a step) while it keeps what it
/// found; an allocator that moves its bound for large blocks up to the
/// largest one freed keeps those passing blocks among the kept ones, and the
/// memory they took stays with the program. On POSIX the bound is held at
/// 128 KiB (glibc's own start); Windows' heap gives large blocks back as
/// they are freed already.
void give_large_blocks_back();

}  // namespace kobiran

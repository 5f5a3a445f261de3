// Memory of the big probe tables on Windows: committed pages of their own, zero when given.
#include <windows.h>

#include <cstdint>

#include "board/board.h"

void TableFree::operator()(void* p) const noexcept {
    if (p) VirtualFree(p, 0, MEM_RELEASE);
}

// Large pages need a privilege that a user's account seldom holds, so the pages are plain.
void* map_table(size_t bytes, size_t& mapped) {
    if (bytes == 0) return nullptr;
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) return nullptr;
    mapped = bytes;
    return p;
}

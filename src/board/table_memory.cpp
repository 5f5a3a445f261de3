// Memory of the big probe tables.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "board/board.h"

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;
constexpr size_t LINE = 64;

}  // namespace

void TableFree::operator()(void* p) const noexcept {
    std::free(p);
}

void* alloc_table_bytes(size_t bytes) {
    // A table of a huge page or more starts on one and fills whole ones; the advice is only a
    // hint, so a system without huge pages still gets plain memory.
    const size_t align = bytes >= HUGE_PAGE ? HUGE_PAGE : LINE;
    if (bytes == 0 || bytes > SIZE_MAX - align) return nullptr;
    const size_t rounded = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    if (!p) return nullptr;
#if defined(MADV_HUGEPAGE)
    if (align == HUGE_PAGE) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    std::memset(p, 0, rounded);
    return p;
}

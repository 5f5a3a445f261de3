// Memory of the big probe tables on POSIX: anonymous mappings, on huge pages where allowed.
#include <sys/mman.h>

#include <cstdint>

#include "board/board.h"

namespace {

constexpr size_t PAGE = 4096;
constexpr size_t HUGE_PAGE = size_t(2) << 20;

constexpr uintptr_t round_up(uintptr_t n, size_t align) {
    return (n + align - 1) / align * align;
}

}  // namespace

void TableFree::operator()(void* p) const noexcept {
    if (p) munmap(p, bytes);
}

void* map_table(size_t bytes, size_t& mapped) {
    // A table of a huge page or more starts on one and fills whole ones: map a huge page more
    // and trim both ends. The advice is only a hint; without huge pages the memory is plain.
    const size_t align = bytes >= HUGE_PAGE ? HUGE_PAGE : PAGE;
    if (bytes == 0 || bytes > SIZE_MAX - 2 * align) return nullptr;
    const size_t length = round_up(bytes, align);
    const size_t span = length + (align == HUGE_PAGE ? HUGE_PAGE : 0);
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = round_up(first, align);
    const size_t head = start - first, tail = span - head - length;
    if (head) munmap(raw, head);
    if (tail) munmap(reinterpret_cast<void*>(start + length), tail);
#if defined(MADV_HUGEPAGE)
    if (align == HUGE_PAGE) madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
    mapped = length;
    return reinterpret_cast<void*>(start);
}

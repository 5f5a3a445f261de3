// The evaluation cache: one score per placement, shared by both sides to move; and the pawn
// cache, the pawn tables of each pawn structure.
#include <utility>

#include "eval/eval.h"

// Each entry takes three whole cache lines.
alignas(64) PawnCacheEntry pawn_cache[1 << PAWN_CACHE_BITS];

// Empty until the shell sizes it; evaluate then works without a cache.
TableMemory<EvalCacheEntry> eval_cache;
int64_t ecache_entries = 0;

int64_t ecache_entries_for_mb(int mb) {
    const int64_t wanted = int64_t(mb) * 1048576 / int64_t(sizeof(EvalCacheEntry));
    int64_t entries = 1;
    while (entries < wanted) entries *= 2;
    return entries;
}

int resize_eval_cache(int mb) {
    const int64_t entries = ecache_entries_for_mb(mb);
    TableMemory<EvalCacheEntry> fresh = alloc_table<EvalCacheEntry>(size_t(entries));
    if (!fresh) return 0;  // the old table stays
    eval_cache = std::move(fresh);
    ecache_entries = entries;
    return 1;
}

// Only the check is cleared; a score without a matching check is never read.
void clear_eval_cache() {
    EvalCacheEntry* const table = eval_cache.get();
    const int64_t n = ecache_entries;
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i) table[i].check = 0;
}
